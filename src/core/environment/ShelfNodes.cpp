/*
 * Loads the shelf rows of a node and holds the rules by which they are changed, checked and turned
 * into stored values. Loading turns the numbers in ExtShelf and ClockOutput into the texts the
 * rows work with; ExtShelfOf, ClockSourceCode and OlderClockCode turn them back. A row keeps the
 * loaded values beside the edited ones, so that a value the grid cannot show is not lost. The
 * functions beginning with Older serve the yes/no column of cordavo3, while loading and resizing
 * serve both builds through a flag.
 */
#include "core/environment/ShelfNodes.h"

#include "core/base/Translation.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

#include <QHash>

namespace cordavo {

namespace {

constexpr const char* kMainShelf = TrNoop("cPCI/Ekvaro main shelf");
constexpr const char* kRxna = TrNoop("RXNA");
constexpr const char* kBranch = TrNoop("Kelbrix/Norvane Branch");
constexpr const char* kGateway = TrNoop("Gatrix");
constexpr const char* kPelagor = TrNoop("Pelagor main shelf");

constexpr const char* kCentral = TrNoop("Zentral");
constexpr const char* kBoardMaster = TrNoop("BRQ Master");
constexpr const char* kCentralQxtba = TrNoop("Zentral QXTBA");

constexpr int kStoredTypeWidth = 20; // BRQNode.ShelfType

// The type a stored text stands for: the German name, its translation, or either cut to the field's width
// (the longer names do not fit it); any other text stays as it is.
QString CanonicalType(const QString& stored) {
    // Only a text of exactly 20 characters is also compared with the cut names. "Kelbrix/Norvane
    // Branch" has 22 characters, so a stored "Kelbrix/Norvane Bran" is read back as the full name.
    const QString text = stored.trimmed();
    if (text.isEmpty()) return text;
    for (const QString& name : ShelfTypeNames())
        for (const QString& form : {name, Translate(name)})
            if (text == form || (text.size() == kStoredTypeWidth && form.left(kStoredTypeWidth) == text))
                return name;
    return text;
}

// The type of a row stored without one, from ExtShelf, the clock source and the boards of the node.
QString DerivedType(qint64 extShelf, qint64 clock, const QString& branchOrRxna) {
    // A combination not named here, such as ExtShelf 0 with clock 2, gives an empty type. Only
    // ExtShelf 1 with clock 1 fits two types, which is why the boards are asked for that case.
    if (extShelf == 0 && clock == 0) return QString::fromLatin1(kMainShelf);
    if (extShelf == 0 && clock == 1) return QString::fromLatin1(kPelagor);
    if (extShelf == 1 && clock == 0) return QString::fromLatin1(kGateway);
    if (extShelf == 1 && clock == 2) return QString::fromLatin1(kBranch);
    if (extShelf == 1 && clock == 1) return branchOrRxna;
    return QString();
}

} // namespace

const QStringList& ShelfTypeNames() {
    static const QStringList names = {QString::fromLatin1(kMainShelf), QString::fromLatin1(kRxna),
                                      QString::fromLatin1(kBranch), QString::fromLatin1(kGateway),
                                      QString::fromLatin1(kPelagor)};
    return names;
}

const QStringList& ClockSourceNames() {
    // The index of a name is its clock code: ClockSourceText reads the list by it, while
    // ClockSourceCode has the same numbers written out, so the two must change together.
    static const QStringList names = {QString::fromLatin1(kCentral), QString::fromLatin1(kBoardMaster),
                                      QString::fromLatin1(kCentralQxtba)};
    return names;
}

QString NextShelfType(const QString& type) {
    const QStringList& names = ShelfTypeNames();
    const int i = names.indexOf(type);
    // The last type wraps to the first: index 4 of 5 names gives (4 + 1) % 5 = 0.
    return i < 0 ? names.first() : names.at((i + 1) % names.size());
}

QString DefaultClockSource(const QString& type) {
    // These are the two types DerivedType expects on clock 0; every other text, an empty one
    // included, starts on the board clock.
    if (type == QLatin1String(kMainShelf) || type == QLatin1String(kGateway))
        return QString::fromLatin1(kCentral);
    return QString::fromLatin1(kBoardMaster);
}

QString NextBranchClock(const QString& type, const QString& clock) {
    if (type != QLatin1String(kBranch)) return QString();
    // Any clock other than "BRQ Master", also an empty one or "n/a", goes to "BRQ Master" first.
    return clock == QLatin1String(kBoardMaster) ? QString::fromLatin1(kCentralQxtba)
                                                : QString::fromLatin1(kBoardMaster);
}

bool TypeStarsMarker(const QString& type) {
    return type != QLatin1String(kPelagor);
}

int ExtShelfOf(const QString& type) {
    return type == QLatin1String(kRemoteYes) || type == QLatin1String(kRxna) ||
                   type == QLatin1String(kBranch) || type == QLatin1String(kGateway)
               ? 1
               : 0;
}

int ExtShelfOf(const ShelfNodeRow& row) {
    // Without this, a row whose type could not be derived would be stored with ExtShelf 0 even if
    // it was loaded with 1. A new row has -1 and goes by its type, which gives 0 when empty.
    if (row.type.isEmpty() && row.extShelf >= 0) return row.extShelf;
    return ExtShelfOf(row.type);
}

int ClockSourceCode(const QString& clock) {
    if (clock == QLatin1String(kCentralQxtba)) return 2;
    if (clock == QLatin1String(kBoardMaster)) return 1;
    return 0;
}

QString ClockSourceText(qint64 code) {
    if (code < 0 || code > 2) return QStringLiteral("n/a");
    return ClockSourceNames().at(int(code));
}

QList<ShelfNodeRow> LoadShelfNodeRows(const QString& nodeDir, bool olderBuild) {
    FolderDatabase db(nodeDir, FolderDatabase::Mode::ReadOnly);
    return LoadShelfNodeRows(db, olderBuild);
}

QList<ShelfNodeRow> LoadShelfNodeRows(FolderDatabase& db, bool olderBuild) {
    QList<ShelfNodeRow> rows;
    if (db.TableExists(QStringLiteral("BRQNode"))) {
        // Per node number the type its boards suggest for an extension shelf on board clock: the last board
        // in table order that tells wins.
        QHash<QString, QString> boardHint;
        if (db.TableExists(QStringLiteral("KRMB"))) {
            RecordSet boards(db, QStringLiteral("KRMB"));
            boards.Open();
            for (; !boards.Eof(); boards.Next()) {
                const qint64 type = boards.FieldByName("BRQ_TYPE").AsInteger();
                // Trimmed like the row number below, because the two are matched as text.
                const QString node = boards.FieldByName("BRQ_OWN_NODE_ID").AsString().trimmed();
                if (type == 6 || type == 8) boardHint[node] = QString::fromLatin1(kBranch);
                if (type == 4 || type == 5 || type == 7) boardHint[node] = QString::fromLatin1(kRxna);
            }
        }
        RecordSet nodes(db, QStringLiteral("BRQNode"));
        nodes.Open();
        for (; !nodes.Eof(); nodes.Next()) {
            ShelfNodeRow row;
            row.number = nodes.FieldByName("NodeNr").AsString().trimmed();
            row.loaded = row.number;
            row.name = nodes.FieldByName("NodeName").AsString();
            const qint64 clock = nodes.FieldByName("ClockOutput").AsInteger();
            row.clock = ClockSourceText(clock);
            row.extShelf = int(nodes.FieldByName("ExtShelf").AsInteger());
            row.loadedClock = int(clock);
            row.loadedType = nodes.FieldByName("ShelfType").AsString();
            if (olderBuild) {
                // cordavo3 rows take their type from ExtShelf alone. A ClockOutput of 2 is shown
                // as "Zentral" here, while loadedClock keeps the 2 for OlderClockCode.
                row.type = QString::fromLatin1(row.extShelf == 1 ? kRemoteYes : kRemoteNo);
                row.clock = QString::fromLatin1(clock == 1 ? kBoardMaster : kCentral);
                rows << row;
                continue;
            }
            row.type = CanonicalType(row.loadedType);
            if (row.type.isEmpty()) row.type = DerivedType(row.extShelf, clock, boardHint.value(row.number));
            rows << row;
        }
    }
    // A missing or empty table still gives one row to edit; its extShelf and loadedClock stay -1,
    // which marks it as new.
    if (rows.isEmpty()) rows << ShelfNodeRow{};
    return rows;
}

void ResizeShelfNodeRows(QList<ShelfNodeRow>& rows, int count, bool olderBuild) {
    // Bounded to 1..84 first, so a count of 0 or less still leaves the first row.
    count = qBound(1, count, kMaxShelfNodes);
    while (rows.size() > count)
        rows.removeLast();
    while (rows.size() < count)
        rows << ShelfNodeRow{};
    // New rows, and rows still without them, get the remote shelf's type and clock.
    if (count > 1)
        for (ShelfNodeRow& row : rows) {
            // A single shelf does not come here and may stay without type and clock; values
            // already filled in are kept.
            if (row.type.isEmpty()) row.type = QString::fromLatin1(olderBuild ? kRemoteYes : kRxna);
            if (row.clock.isEmpty()) row.clock = QString::fromLatin1(kBoardMaster);
        }
}

int OlderClockCode(const ShelfNodeRow& row) {
    const QString loadedText = QString::fromLatin1(row.loadedClock == 1 ? kBoardMaster : kCentral);
    // Only the text is compared: a row loaded with 2 shows "Zentral", gives 1 once toggled to "BRQ
    // Master", and gives 2 again when toggled back.
    if (row.loadedClock >= 0 && row.clock == loadedText) return row.loadedClock;
    return row.clock == QLatin1String(kBoardMaster) ? 1 : 0;
}

void OlderShelfDoubleClick(QList<ShelfNodeRow>& rows, int row, int column, bool cpci) {
    if (row < 0 || row >= rows.size()) return;
    ShelfNodeRow& r = rows[row];
    const QString master = QString::fromLatin1(kBoardMaster), central = QString::fromLatin1(kCentral);
    if (column == 1) {
        // Anything that is not "Nein", an empty type included, turns to "Nein".
        r.type = QString::fromLatin1(r.type == QLatin1String(kRemoteNo) ? kRemoteYes : kRemoteNo);
        // At most one shelf node is not remote.
        for (int i = 0; i < rows.size(); ++i)
            if (i != row) {
                rows[i].type = QString::fromLatin1(kRemoteYes);
                rows[i].clock = master;
            }
        // The clock follows the type just set: central only for the shelf that is not remote while
        // the cPCI box is ticked.
        r.clock = r.type == QLatin1String(kRemoteNo) && cpci ? central : master;
    } else if (column == 3) {
        if (cpci && r.type == QLatin1String(kRemoteNo)) return;
        r.clock = r.clock == master ? central : master;
    }
}

void OlderCpciClicked(QList<ShelfNodeRow>& rows, bool cpci, bool jt6100) {
    const QString master = QString::fromLatin1(kBoardMaster), central = QString::fromLatin1(kCentral);
    if (rows.isEmpty()) return;
    // Without the JT6100 box only the first row follows the cPCI box, whatever its type; with it,
    // every row is set by its type.
    if (!jt6100) {
        rows.first().clock = cpci ? central : master;
        return;
    }
    for (ShelfNodeRow& r : rows)
        r.clock = cpci && r.type == QLatin1String(kRemoteNo) ? central : master;
}

bool CheckNodeNumberCell(const QString& text, QString& padded, QString& message) {
    padded = text;
    message.clear();
    if (text.isEmpty()) return true;
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt also takes a sign and surrounding blanks, so "+5" and " 5" are refused by this digit
    // check. The value counts, not the length: "7" and "0007" both become "007". On refusal padded
    // keeps the text as typed.
    bool digits = !text.isEmpty();
    for (const QChar c : text)
        digits = digits && c >= u'0' && c <= u'9';
    if (!ok || !digits || value < 0 || value > 999) {
        message = Translate("Nur Werte von 0 bis 999 erlaubt.");
        return false;
    }
    padded = QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
    return true;
}

QString NameToCardData(const QString& name, QString& fault) {
    fault.clear();
    QStringList bytes;
    for (const QChar c : name.left(30)) {
        // Looked at only within the first 30 characters; one further on is cut off and does no
        // harm.
        if (c.unicode() > 0xFF) {
            fault = Translate("Das Zeichen kann nicht gesendet werden:") + " " + c;
            return QString();
        }
        bytes << QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    }
    // "Ab" becomes "41-62" followed by 28 times "FF", so a result without fault has 30 bytes.
    while (bytes.size() < 30)
        bytes << QStringLiteral("FF");
    return bytes.join(u'-');
}

} // namespace cordavo
