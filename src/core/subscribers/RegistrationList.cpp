/*
 * Builds, sorts and exports the list of handsets to register and turns it into the command lines
 * of the registration batch. ReadRegistrationRow makes a row of display texts from USER and KRMB;
 * sorting, the CSV and the batch then work on those texts alone, so a change stored in USER shows
 * up in a row only after its cells are read again. The functions that take a FolderDatabase do the
 * work on open tables. Their counterparts that take a node folder or context open the tables,
 * read-only for queries and through WriteNodeTables for changes.
 */
#include "core/subscribers/RegistrationList.h"

#include "core/base/Translation.h"
#include "core/db/DbAdmin.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CommandValues.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QFileDevice>
#include <QSaveFile>
#include <QTextStream>

namespace cordavo {

namespace {

constexpr int kRegistered = 16;
constexpr int kPinBytes = 8;

// The whole trimmed cell must be a number: "12a" and an empty cell give none rather than 0, which
// lets callers tell a missing number from a real zero.
std::optional<qint64> Number(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The type is recognised by its translated text, so a row must have been built in the language
// that is active now; after a change of language a static row would be treated as dynamic.
bool IsStaticRow(const RegistrationRow& row) {
    return row.value(RegColType) == Translate("Statisch");
}

// Fills the static PIN up to eight positions: the digits, then 0B as the end mark, then 00. A PIN
// of four digits gets one "-0B" and three "-00" (4 + 1 + 3 = 8); one of eight digits fills the
// field and gets no end mark. An empty PIN is valid here and is just the end mark and seven 00.
QString StaticPinBytes(const QString& pin, QString& fault) {
    if (pin.isEmpty()) return QStringLiteral("0B-00-00-00-00-00-00-00");
    if (pin.size() > kPinBytes) {
        fault = Translate("ist zu groß für das Feld");
        return QString();
    }
    QString bytes = CardBytes(pin, int(pin.size()), 0, fault);
    if (!fault.isEmpty()) return QString();
    if (pin.size() < kPinBytes) {
        bytes += QStringLiteral("-0B");
        for (qsizetype i = pin.size() + 1; i < kPinBytes; ++i)
            bytes += QStringLiteral("-00");
    }
    return bytes;
}

// The row's cell as it goes into a command: digits only.
QString CheckedCell(const RegistrationRow& row, int column, QString& fault) {
    const QString cell = row.value(column).trimmed();
    const QString reason = ValueKindFault(ValueKind::Digits, cell);
    // An empty cell is a fault even when ValueKindFault has no objection; otherwise the
    // placeholder would be replaced by nothing and the command would lack a value.
    if (!reason.isEmpty() || cell.isEmpty()) {
        fault = reason.isEmpty() ? Translate("ist keine gültige Zahl.") : reason;
        return QString();
    }
    return cell;
}

// The stores below are used on the open node: one held read-only is not written.
void RefuseHeldReadOnly(const FolderDatabase& db) {
    if (NodeHeldReadOnly(db.Folder()))
        throw StoreError(Translate("Die Datenbank ist schreibgeschützt.") + "\n" + db.Folder());
}

// A line need not contain the placeholder: it then stays as it is, so the caller can try every
// placeholder on each template line.
void ReplaceFirst(QString& line, const QString& placeholder, const QString& value) {
    const qsizetype at = line.indexOf(placeholder);
    if (at >= 0) line.replace(at, placeholder.size(), value);
}

} // namespace

// The order must match RegistrationColumn and RegistrationColumnWidths, since the three are tied
// together by index only. The texts are merely marked for translation here, not translated.
const QStringList& RegistrationHeaders() {
    static const QStringList headers{TrNoop("BRQ"),    TrNoop("Lage"),      TrNoop("Port"),
                                     TrNoop("Knoten"), TrNoop("Rufnummer"), TrNoop("Art der Registrierung"),
                                     TrNoop("PIN"),    TrNoop("Status")};
    return headers;
}

const QList<int>& RegistrationColumnWidths() {
    static const QList<int> widths{40, 60, 40, 40, 60, 105, 60, 90};
    return widths;
}

QString RegistrationTypeText(const QVariant& type) {
    // NULL is tested separately because toInt() turns it into 0, and a subscriber without a type
    // would then show as dynamic.
    if (!type.isNull() && type.toInt() == 0) return Translate("Dynamisch");
    if (!type.isNull() && type.toInt() == 1) return Translate("Statisch");
    return Translate("Fehler");
}

QString RegistrationPinText(const QVariant& type, const QString& cordlessPin, const QString& staticPin) {
    // The cordless PIN is padded on the left to eight digits: "1234" becomes "00001234". A longer
    // one is not cut.
    if (!type.isNull() && type.toInt() == 0) return cordlessPin.trimmed().rightJustified(8, u'0');
    if (!type.isNull() && type.toInt() == 1) return staticPin;
    return QStringLiteral("Error");
}

QString RegistrationStatusText(const QVariant& status) {
    // NULL becomes -1 and so falls into the default case. The number is appended to the text: 16
    // gives "Registriert: 16", 5 gives "Fehler: 5", and NULL gives "Fehler: " with nothing behind
    // it.
    const int value = status.isNull() ? -1 : status.toInt();
    QString text;
    switch (value) {
    case 0:
        text = Translate("Nicht Registriert");
        break;
    case 2:
    case 3:
        text = Translate("Im Gange");
        break;
    case kRegistered:
        text = Translate("Registriert");
        break;
    default:
        text = Translate("Fehler");
    }
    return text + QStringLiteral(": ") + (status.isNull() ? QString() : QString::number(value));
}

std::optional<RegistrationRow> ReadRegistrationRow(FolderDatabase& db, const QString& number) {
    // The LEFT JOIN keeps a subscriber whose board has no KRMB row; an inner join would report the
    // number as not found.
    Query q(db,
            QStringLiteral("SELECT u.KRMB, u.Rufnummer, u.QMX_PIN, u.PP_ANMELDE_PIN, u.PP_REGISTER_STATUS, "
                           "u.PP_AC_UAK_SELECT, u.Port, k.LTG, k.LTU, k.SLOT, k.BRQ_OWN_NODE_ID "
                           "FROM USER u LEFT JOIN KRMB k ON k.KRMB = u.KRMB WHERE u.Rufnummer = ?"));
    q.SetParams({number});
    q.Open();
    q.First();
    if (q.Eof()) return std::nullopt;
    auto text = [&q](const char* field) { return q.FieldByName(field).AsString(); };
    const QVariant type = q.FieldByName("PP_AC_UAK_SELECT").Value();
    RegistrationRow row(RegColumnCount);
    row[RegColBoard] = text("KRMB");
    // Later steps split this cell at the hyphens again: CompareRegistrationCells uses all three
    // parts, ExpandRegistrationLine the second and third.
    row[RegColPosition] = text("LTG") + u'-' + text("LTU") + u'-' + text("SLOT");
    row[RegColPort] = text("Port");
    row[RegColNode] = text("BRQ_OWN_NODE_ID");
    row[RegColNumber] = text("Rufnummer");
    row[RegColType] = RegistrationTypeText(type);
    // The type decides which of the two PIN fields is shown, so this cell has to be read again
    // after a change of type, as SetRegistrationType does.
    row[RegColPin] = RegistrationPinText(type, text("QMX_PIN"), text("PP_ANMELDE_PIN"));
    row[RegColStatus] = RegistrationStatusText(q.FieldByName("PP_REGISTER_STATUS").Value());
    return row;
}

QStringList RegistrationCandidates(FolderDatabase& db, int type, int board, bool registeredMode,
                                   const QStringList& listed) {
    // NULL has to be asked for explicitly: in SQL a comparison of NULL with 16 is not true, so
    // subscribers that have no status yet would be missing.
    QString where = registeredMode
                        ? QStringLiteral("PP_REGISTER_STATUS = 16")
                        : QStringLiteral("(PP_REGISTER_STATUS IS NULL OR PP_REGISTER_STATUS <> 16) "
                                         "AND PP_AC_UAK_SELECT = ?");
    // The parameters must be added in the order of the question marks: the type first, and only
    // without registeredMode, then the board.
    QVariantList params;
    if (!registeredMode) params << type;
    where += QStringLiteral(" AND KRMB IS NOT NULL");
    if (board >= 0) {
        where += QStringLiteral(" AND KRMB = ?");
        params << board;
    }
    RecordSet users(db, QStringLiteral("USER"));
    users.SetFilter(where, params);
    users.Open();
    QStringList numbers;
    for (users.First(); !users.Eof(); users.Next()) {
        const QString number = users.FieldByName("Rufnummer").AsString();
        const std::optional<qint64> n = Number(number);
        // Numbers that are not purely numeric, or not above 0, are skipped. The check against
        // listed compares the text exactly, so it needs the numbers as USER holds them.
        if (!n || *n <= 0 || listed.contains(number)) continue;
        numbers << number;
    }
    return numbers;
}

void StoreStaticRegistrationPin(FolderDatabase& db, const QStringList& numbers, const QString& pin) {
    // An empty PIN is allowed and clears the stored one. The check runs before the transaction
    // starts, so a bad PIN changes no subscriber.
    if (!pin.isEmpty() && !ValueKindFault(ValueKind::Digits, pin, 8).isEmpty())
        throw StoreError(Translate("Die PIN darf nur bis zu 8 Ziffern enthalten."));
    RefuseHeldReadOnly(db);
    // There is a single commit after the loop, so an error at one number keeps the changes to the
    // numbers before it from being committed.
    Transaction transaction(db);
    for (const QString& number : numbers)
        db.Exec(QStringLiteral("UPDATE USER SET PP_ANMELDE_PIN = ? WHERE Rufnummer = ?"), {pin, number});
    transaction.Commit();
}

void StoreRegistrationType(FolderDatabase& db, const QStringList& numbers, int type) {
    RefuseHeldReadOnly(db);
    Transaction transaction(db);
    for (const QString& number : numbers)
        db.Exec(QStringLiteral("UPDATE USER SET PP_AC_UAK_SELECT = ? WHERE Rufnummer = ?"), {type, number});
    transaction.Commit();
}

RegistrationCompare CompareModeOf(int column) {
    switch (column) {
    case RegColPosition:
        return RegistrationCompare::Position;
    case RegColType:
    case RegColStatus:
        return RegistrationCompare::Text;
    // This includes the PIN column, so PINs are ordered by value and leading zeros make no
    // difference.
    default:
        return RegistrationCompare::Numeric;
    }
}

int CompareRegistrationCells(const QString& a, const QString& b, RegistrationCompare mode) {
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    auto numbers = [](const std::optional<qint64>& x, const std::optional<qint64>& y) {
        // Exactly one missing number makes that side the smaller one; two missing numbers are
        // equal.
        if (!x || !y) return x ? 1 : (y ? -1 : 0);
        return *x < *y ? -1 : (*y < *x ? 1 : 0);
    };
    switch (mode) {
    case RegistrationCompare::Text:
        return sign(a, b);
    case RegistrationCompare::Numeric:
        return numbers(Number(a), Number(b));
    case RegistrationCompare::Position: {
        // "1-2-10" sorts before "1-10-2", because 2 is below 10 in the second field; as text the
        // order would be the reverse. A cell with fewer than three fields gives empty ones, which
        // hold no number and sort first.
        const QStringList pa = a.split(u'-'), pb = b.split(u'-');
        for (int i = 0; i < 3; ++i)
            if (const int c = numbers(Number(pa.value(i)), Number(pb.value(i)))) return c;
        return 0;
    }
    }
    return 0;
}

void SortRegistrationList(QList<RegistrationRow>& rows, int column, RegistrationCompare mode) {
    // After each pass the rows up to i are final: the smallest cell from i on has been swapped
    // into place i. The strict comparison takes the first of several equal smallest cells and
    // avoids needless swaps.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        qsizetype smallest = i;
        for (qsizetype j = i + 1; j < rows.size(); ++j)
            if (CompareRegistrationCells(rows[j].value(column), rows[smallest].value(column), mode) < 0)
                smallest = j;
        if (smallest != i) rows.swapItemsAt(i, smallest);
    }
}

bool StaticPinsDiffer(const QList<RegistrationRow>& rows) {
    // The first row alone decides whether the list counts as static; an empty or dynamic list has
    // nothing to compare and gives false.
    if (rows.isEmpty() || !IsStaticRow(rows.first())) return false;
    for (const RegistrationRow& row : rows)
        if (row.value(RegColPin) != rows.first().value(RegColPin)) return true;
    return false;
}

Result<QStringList> RegistrationTemplateLines(const TemplateSet& templates) {
    return FirstTemplateLines(templates, TplRegisterSubscriber, 3);
}

Result<QStringList> FirstTemplateLines(const TemplateSet& templates, int k, int count,
                                       bool virtualNumbering) {
    const QString path = templates.File(k, virtualNumbering);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Result<QStringList>::Failure(Translate("Fehler beim Öffnen der Datei") + " " + path);
    QTextStream in(&file);
    QStringList lines;
    // Reading stops at count lines, so whatever follows in the template has no effect on the
    // result.
    while (lines.size() < count && !in.atEnd())
        lines << in.readLine();
    if (lines.size() < count)
        return Result<QStringList>::Failure(Translate("Die Vorlage ist unvollständig:") + " " + path);
    return lines;
}

// The cells are checked one after another, and the first fault stops the rest, so fault describes
// the first bad cell. Substitution starts only when all values are good; no half-filled line is
// returned.
QString ExpandRegistrationLine(const RegistrationRow& row, const QString& templateLine, QString& fault) {
    fault.clear();
    const bool isStatic = IsStaticRow(row);
    const QStringList position = row.value(RegColPosition).split(u'-');
    // CheckedCell takes a row and a column, so a copy of the row carries one part of the position
    // at a time. For "1-2-5" the LTU is 2 and the slot is 5; the first part is not used.
    RegistrationRow fields = row;
    fields[RegColPosition] = position.value(1); // the LTU
    const QString ltu = CheckedCell(fields, RegColPosition, fault);
    fields[RegColPosition] = position.value(2); // the slot
    const QString slot = fault.isEmpty() ? CheckedCell(fields, RegColPosition, fault) : QString();
    const QString port = fault.isEmpty() ? CheckedCell(row, RegColPort, fault) : QString();
    QString pin;
    if (fault.isEmpty()) {
        const QString cell = row.value(RegColPin).trimmed();
        pin = isStatic ? StaticPinBytes(cell, fault) : CardBytes(cell, kPinBytes, 0, fault);
        // An empty dynamic PIN cell would pass as "00": it is no PIN.
        if (!isStatic && cell.isEmpty()) fault = Translate("ist keine gültige Zahl.");
    }
    if (!fault.isEmpty()) return QString();
    QString line = templateLine;
    ReplaceFirst(line, QStringLiteral("$LTU$"), ltu);
    ReplaceFirst(line, QStringLiteral("$SLOT$"), slot);
    ReplaceFirst(line, QStringLiteral("$PORT$"), port);
    // $POS$, $PPCMD$ and $PP_AC_UAK_SELECT$ depend on the type and must agree with the form of the
    // PIN: 21, 02 and 01 for a static row, 0, 01 and 00 for a dynamic one.
    ReplaceFirst(line, QStringLiteral("$POS$"), isStatic ? QStringLiteral("21") : QStringLiteral("0"));
    ReplaceFirst(line, QStringLiteral("$REG_PIN$"), pin);
    ReplaceFirst(line, QStringLiteral("$PPRESULT$"), QStringLiteral("00"));
    ReplaceFirst(line, QStringLiteral("$PPCMD$"), isStatic ? QStringLiteral("02") : QStringLiteral("01"));
    ReplaceFirst(line, QStringLiteral("$PP_AC_UAK_SELECT$"),
                 isStatic ? QStringLiteral("01") : QStringLiteral("00"));
    // The finished line is checked once more as a whole, since the checks above saw only the
    // single values and not the template text around them.
    fault = CommandLineFault(line);
    return fault.isEmpty() ? line : QString();
}

Result<QStringList> RegistrationBatchLines(const QList<RegistrationRow>& rows,
                                           const QStringList& templateLines) {
    QStringList lines;
    // All template lines of one row come before those of the next: two rows and three template
    // lines give six lines. The first fault discards everything collected so far, so the caller
    // never gets part of a batch.
    for (const RegistrationRow& row : rows)
        for (const QString& templateLine : templateLines) {
            QString fault;
            const QString line = ExpandRegistrationLine(row, templateLine, fault);
            if (!fault.isEmpty())
                return Result<QStringList>::Failure(Translate("Teilnehmer") + " " + row.value(RegColNumber) +
                                                    ": " + fault);
            lines << line;
        }
    return lines;
}

QByteArray RegistrationCsv(const QStringList& headers, const QList<RegistrationRow>& rows) {
    QByteArray out = headers.join(u',').toUtf8() + "\r\n";
    // An empty list is written as one row of eight empty cells, that is a line of seven commas
    // below the header.
    const QList<RegistrationRow> shown =
        rows.isEmpty() ? QList<RegistrationRow>{RegistrationRow(RegColumnCount)} : rows;
    for (const RegistrationRow& row : shown)
        out += row.join(u',').toUtf8() + "\r\n";
    return out;
}

CommandResult WritePinFile(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return CommandResult::Failure(Translate("Die Datei kann nicht geschrieben werden:") + " " + fileName +
                                      "\n" + file.errorString());
    // After open: the save file takes over the permissions of a file it replaces.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile writes to a temporary file, and only commit() puts it in place of the target.
    // After a short write commit() is not called, so an existing file stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return CommandResult::Failure(Translate("Die Datei kann nicht geschrieben werden:") + " " + fileName +
                                      "\n" + file.errorString());
    return {};
}

QStringList RegistrationBoards(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    RecordSet boards(db, QStringLiteral("KRMB"));
    boards.Open();
    QStringList numbers;
    for (boards.First(); !boards.Eof(); boards.Next())
        numbers << boards.FieldByName("KRMB").AsString();
    return numbers;
}

std::optional<RegistrationRow> ReadRegistrationRow(const QString& nodeFolder, const QString& number) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    return ReadRegistrationRow(db, number);
}

QStringList RegistrationCandidates(const QString& nodeFolder, int type, int board, bool registeredMode,
                                   const QStringList& listed) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    return RegistrationCandidates(db, type, board, registeredMode, listed);
}

CommandResult SetStaticRegistrationPin(const SubscriberAcceptContext& node, const QStringList& numbers,
                                       const QString& pin) {
    return WriteNodeTables(node, [&](FolderDatabase& db) { StoreStaticRegistrationPin(db, numbers, pin); });
}

Result<QHash<QString, QString>> SetRegistrationType(const SubscriberAcceptContext& node,
                                                    const QStringList& numbers, int type) {
    QHash<QString, QString> pins;
    // The PINs are read back on the same open tables right after the change, so they already
    // follow the new type: after a switch to static, the cell holds PP_ANMELDE_PIN instead of the
    // padded QMX_PIN. If the write fails, the collected PINs are dropped and only the error is
    // returned.
    const CommandResult done = WriteNodeTables(node, [&](FolderDatabase& db) {
        StoreRegistrationType(db, numbers, type);
        for (const QString& number : numbers)
            if (const std::optional<RegistrationRow> stored = ReadRegistrationRow(db, number))
                pins.insert(number, stored->value(RegColPin));
    });
    return done ? Result<QHash<QString, QString>>(pins)
                : Result<QHash<QString, QString>>::Failure(done.Error());
}

Result<QStringList> RegistrationBatchOf(const QString& nodeFolder, const QList<RegistrationRow>& rows) {
    // A StoreError from opening or reading the tables becomes a failure result here, whereas
    // RegistrationBoards and the read functions on a node folder let it through to the caller.
    try {
        FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
        // Three values of GLOBAL select the template set, so the batch follows the versions and
        // the AMO language of this node.
        const TemplateSet templates(db.QueryValue(QStringLiteral("SELECT PEXON_VERS FROM GLOBAL")).toInt(),
                                    db.QueryValue(QStringLiteral("SELECT QMX_VERS FROM GLOBAL")).toInt(),
                                    db.QueryValue(QStringLiteral("SELECT AMO_LANG FROM GLOBAL")).toInt());
        const Result<QStringList> templateLines = RegistrationTemplateLines(templates);
        // If the template could not be read, its own failure is passed on and no row is expanded.
        return templateLines ? RegistrationBatchLines(rows, templateLines.Value()) : templateLines;
    } catch (const StoreError& e) {
        return Result<QStringList>::Failure(e.Message());
    }
}

} // namespace cordavo
