/*
 * Loads a node's environment settings from GLOBAL, checks the edited form and stores it together
 * with the board, shelf-node and user rows that depend on it. AcceptEnvironment checks the whole
 * form first and then hands ApplyWithJournal one change, which both writes the tables and returns
 * the command lines the new values call for. Inside that change the order counts: boards are
 * renumbered first, names and clocks are compared with the stored BRQNode rows next, and only then
 * are those rows replaced. WriteKeyStandardBatch stands apart and expands a template against a key
 * standard that is not kept.
 */
#include "core/environment/EnvironmentSettings.h"

#include "core/base/CommandResult.h"
#include "core/base/Translation.h"
#include "core/boardchanges/BoardChangeCommands.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbAdmin.h"
#include "core/db/NodeSession.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CardData.h"
#include "core/link/CommandValues.h"
#include "core/link/LiteralCommands.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QSet>
#include <algorithm>
#include <optional>

namespace cordavo {

namespace {

constexpr const char* kCosMessage = TrNoop("Nur Werte von 1 bis 1000 erlaubt.");
constexpr const char* kStarredMarker = "********";
constexpr const char* kPlainMarker = "BRQ2 = 6";

bool AllDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The whole number of a text of digits; nullopt for anything else.
std::optional<int> NumberOf(const QString& text) {
    const QString t = text.trimmed();
    // Nine digits at most, so toInt cannot overflow: 999999999 fits into a 32-bit int, while a
    // ten-digit number may not.
    if (!AllDigits(t) || t.size() > 9) return std::nullopt;
    return t.toInt();
}

// "05" and "5" are the same number. When either side is not a number the trimmed texts are
// compared, so two empty texts count as equal; callers that must not match an empty node test for
// that themselves.
bool SameNumber(const QString& a, const QString& b) {
    const auto x = NumberOf(a);
    const auto y = NumberOf(b);
    return x && y ? *x == *y : a.trimmed() == b.trimmed();
}

// Fields stored as numbers; the other edits are stored as text.
bool IsNumberField(const QString& field) {
    return field == QLatin1String("PIN_LAE");
}

// The board rows of the node, read fresh within the change, in table order.
struct BoardLine {
    QString ltu;
    QString slot;
    QString node;
};

// take sees the trimmed node number. LTU and slot are checked only for boards it accepts, so a
// faulty value on a board that is not concerned does not stop the change.
QList<BoardLine> BoardsOf(FolderDatabase& db, const std::function<bool(const QString& node)>& take) {
    QList<BoardLine> out;
    RecordSet boards(db, QStringLiteral("KRMB"));
    boards.Open();
    for (; !boards.Eof(); boards.Next()) {
        const QString node = boards.FieldByName("BRQ_OWN_NODE_ID").AsString().trimmed();
        if (!take(node)) continue;
        out << BoardLine{CheckedBoardValue(boards, "LTU", ValueKind::Digits),
                         CheckedBoardValue(boards, "SLOT", ValueKind::Digits), node};
    }
    return out;
}

QString Checked(const QString& line) {
    // An empty line means that the builder could not form the command. Raising ends the change
    // here, instead of returning a list in which one board's command is missing.
    if (line.isEmpty()) throw CommandError(Translate("Die Befehlszeile konnte nicht gebildet werden."));
    return line;
}

// Boards whose node is empty or the given number.
bool OnNodeOrNone(const QString& boardNode, const QString& number) {
    return boardNode.isEmpty() || SameNumber(boardNode, number);
}

// A generated board (Status above 0) gets flag 32 beside its other flags, bit 0 cleared.
void MarkAllBoardsChanged(FolderDatabase& db) {
    // Status 1 becomes 32, and 3 becomes (3 & ~1) | 32 = 34. A Status of 0 or NULL fails the
    // condition and stays.
    db.Exec(QStringLiteral("UPDATE KRMB SET Status = (Status & ~1) | 32 WHERE Status > 0"));
}

// The rows of the shelf-node grid, written within the change: renumbered boards with their lines, the node
// number of the first row, name and clock lines against the stored rows, then BRQNode rewritten.
class ShelfNodeWriter {
public:
    ShelfNodeWriter(FolderDatabase& db, int language, int pexonCode)
        : db_(db), language_(language), pexon_(pexonCode) {}

    QStringList Renumber(const QList<ShelfNodeRow>& rows) {
        // Each board is moved by the number it had when the dialog was loaded, so two rows that swap their
        // numbers swap their boards too.
        QList<std::pair<QString, QString>> moves; // loaded -> new
        // A row without a number now or at loading makes no move, and neither does a mere change
        // of spelling such as "5" to "05".
        for (const ShelfNodeRow& row : rows)
            if (!row.number.isEmpty() && !row.loaded.isEmpty() && !SameNumber(row.loaded, row.number))
                moves << std::pair{row.loaded, row.number};
        if (moves.isEmpty()) return {};
        RecordSet boards(db_, QStringLiteral("KRMB"));
        boards.Open();
        // Every target is settled before the first board is written. With the moves 1 to 2 and 2
        // to 1, updating move by move would take the boards just set to 2 straight back to 1.
        QList<std::pair<qint64, QString>> targets; // KRMB -> new node
        for (; !boards.Eof(); boards.Next()) {
            const QString node = boards.FieldByName("BRQ_OWN_NODE_ID").AsString().trimmed();
            // The first fitting move wins. A board without a node number fits each move and so
            // goes with the first in the grid.
            for (const auto& [from, to] : moves)
                if (OnNodeOrNone(node, from)) {
                    targets << std::pair{boards.FieldByName("KRMB").AsInteger(), to};
                    break;
                }
        }
        for (const auto& [krmb, to] : targets) {
            // Only a Status of exactly 1 turns into 32; a board with any other value keeps it.
            db_.Exec(QStringLiteral("UPDATE KRMB SET Status = 32 WHERE KRMB = ? AND Status = 1"), {krmb});
            // The number is stored without leading zeros, "05" as "5". NumberOf is dereferenced
            // untested here and below, so the rows must have passed CheckForm.
            db_.Exec(QStringLiteral("UPDATE KRMB SET BRQ_OWN_NODE_ID = ? WHERE KRMB = ?"),
                     {QString::number(*NumberOf(to)), krmb});
        }
        QStringList lines;
        for (const auto& move : moves) {
            const QString& to =
                move.second; // a name of its own: lambdas may not capture a structured binding
            const QString data = FormatCardValue(QString::number(*NumberOf(to)), 2, CardHex);
            // KRMB is read again after the updates, so the boards are found under their new
            // number, together with any that already carried it.
            for (const BoardLine& b : BoardsOf(db_, [&](const QString& n) { return SameNumber(n, to); })) {
                lines << Checked(BuildCdacWriteCommand(language_, QStringLiteral("NO"), b.ltu, b.slot,
                                                       QStringLiteral("4"), data, -1, CardHex));
                lines << Checked(
                    BuildCdacReadCommand(language_, b.ltu, b.slot, QStringLiteral("2"), QStringLiteral("6")));
            }
        }
        return lines;
    }

    // older: cordavo3 writes no clock-source command.
    QStringList NamesAndClocks(const QList<ShelfNodeRow>& rows, bool older) {
        QStringList lines;
        RecordSet nodes(db_, QStringLiteral("BRQNode"));
        nodes.Open();
        for (int i = 0; !nodes.Eof(); nodes.Next(), ++i) {
            const QString stored = nodes.FieldByName("NodeNr").AsString().trimmed();
            const ShelfNodeRow row = i < rows.size() ? rows.at(i) : ShelfNodeRow{};
            // The boards of the node as they are numbered now.
            const QString now = row.number.isEmpty() ? stored : row.number;
            // The test for empty keeps boards without a node out, since SameNumber treats two
            // empty texts as equal.
            const auto ofNode = [&](const QString& n) { return !n.isEmpty() && SameNumber(n, now); };
            if (nodes.FieldByName("NodeName").AsString() != row.name) {
                QString fault;
                const QString data = NameToCardData(row.name, fault);
                // A name that cannot be turned into card data ends the whole change, even when the
                // node has no boards.
                if (!fault.isEmpty())
                    throw CommandError(Translate("Knoten-Name") + " " + row.name + ": " + fault);
                for (const BoardLine& b : BoardsOf(db_, ofNode))
                    lines << Checked(BuildCdscWriteCommand(language_, QStringLiteral("YES"), b.ltu, b.slot,
                                                           QStringLiteral("95"), data, -1, CardHex));
            }
            const int clock = ClockSourceCode(row.clock);
            // Compared by code, not by the text in the grid; a command is due only when the stored
            // code differs.
            if (!older && nodes.FieldByName("ClockOutput").AsInteger() != clock) {
                const QString data = ClockOutputCardValue(pexon_, clock);
                for (const BoardLine& b : BoardsOf(db_, ofNode))
                    lines << Checked(BuildCdacWriteCommand(language_, QStringLiteral("YES"), b.ltu, b.slot,
                                                           QStringLiteral("69"), data, -1, CardHex));
            }
        }
        return lines;
    }

    // older: cordavo3 keeps the stored shelf type and an untouched row's clock source.
    void Rewrite(const QList<ShelfNodeRow>& rows, bool older) {
        // The table is emptied and filled again from the grid, so whatever still needs the old
        // rows must have read them by now.
        db_.Exec(QStringLiteral("DELETE FROM BRQNode"));
        RecordSet nodes(db_, QStringLiteral("BRQNode"));
        nodes.Open();
        for (const ShelfNodeRow& row : rows) {
            // Leaving out rows without a number is what removes a shelf node whose number was
            // cleared.
            if (row.number.isEmpty()) continue;
            nodes.Append();
            nodes.FieldByName("NodeNr").SetAsInteger(*NumberOf(row.number));
            nodes.FieldByName("ExtShelf").SetAsInteger(ExtShelfOf(row));
            nodes.FieldByName("NodeName").SetAsString(row.name);
            nodes.FieldByName("ShelfType").SetAsString(older ? row.loadedType : row.type);
            nodes.FieldByName("ClockOutput")
                .SetAsInteger(older ? OlderClockCode(row) : ClockSourceCode(row.clock));
            nodes.Post();
        }
    }

    // The clock-source lines of every board of a shelf node when the ZAND_LW marker changes.
    QStringList MarkerLines() {
        QStringList lines;
        for (const BoardLine& b : BoardsOf(db_, [](const QString& n) { return !n.isEmpty(); })) {
            const auto number = NumberOf(b.node);
            const qint64 clock =
                number ? db_.QueryValue(QStringLiteral("SELECT ClockOutput FROM BRQNode WHERE NodeNr = ?"),
                                        {*number})
                             .toLongLong()
                       : 0;
            lines << Checked(BuildCdacWriteCommand(language_, QStringLiteral("YES"), b.ltu, b.slot,
                                                   QStringLiteral("69"),
                                                   ClockOutputCardValue(pexon_, int(clock)), -1, CardHex));
        }
        return lines;
    }

private:
    FolderDatabase& db_;
    int language_;
    int pexon_;
};

// Checks every edit and grid row before anything is written; pads the grid's numbers. False (told) with the
// failing field named in outcome.
bool CheckForm(EnvironmentForm& form, EnvironmentOutcome& outcome, Feedback& fb) {
    for (const EnvironmentTextField& f : EnvironmentTextFields()) {
        const QString field = QString::fromLatin1(f.field);
        const QString fault = EnvironmentFieldFault(field, form.values.texts.value(field));
        if (fault.isEmpty()) continue;
        fb.Error(fault, false);
        outcome.failedField = field;
        return false;
    }
    if (!form.shelfNodeMode) return true;
    // A pass of its own, so a zero in any row is told before another fault in an earlier row.
    for (int i = 0; i < form.shelfNodes.size(); ++i)
        if (const auto n = NumberOf(form.shelfNodes.at(i).number); n && *n == 0) {
            fb.Error(Translate("Knoten-Nr. 0 ist nicht in QMX V3.0 erlaubt."), false);
            // Grid rows are named from 1: index 0 gives "NodeGrid:1".
            outcome.failedField = QStringLiteral("NodeGrid:%1").arg(i + 1);
            return false;
        }
    QSet<int> seen;
    for (int i = 0; i < form.shelfNodes.size(); ++i) {
        ShelfNodeRow& row = form.shelfNodes[i];
        QString padded;
        QString message;
        if (!CheckNodeNumberCell(row.number, padded, message)) {
            fb.Error(Translate("Knotennummer") + " " + row.number + ": " + message, false);
            outcome.failedField = QStringLiteral("NodeGrid:%1").arg(i + 1);
            return false;
        }
        // The padded number goes back into the caller's form and stays there even when a later row
        // fails.
        row.number = padded;
        if (padded.isEmpty()) continue;
        // The set holds numbers, not texts, so spellings that differ only in leading zeros count
        // as duplicates.
        if (seen.contains(padded.toInt())) {
            fb.Error(Translate("Knotennummer") + " " + padded + ": " +
                         Translate("Die Nummer ist mehrfach vergeben."),
                     false);
            outcome.failedField = QStringLiteral("NodeGrid:%1").arg(i + 1);
            return false;
        }
        seen.insert(padded.toInt());
        // In shelf-node mode the first row decides the node's own number, which is later stored as
        // NODE_NR. An empty first row leaves the number from the form.
        if (i == 0) form.values.nodeNumber = padded;
    }
    return true;
}

// Gives one warning at most and stops nothing. When both the key standard and the PIN length need
// attention, the combined text takes the place of the first.
void Remind(const EnvironmentForm& form, Feedback& fb) {
    const bool keyStd = form.keyStdModified && !form.keyStdSetUp;
    QString text;
    if (keyStd)
        text =
            Translate("Stellen Sie sicher, dass der gewählte Tastenstandard in der Pexon eingerichtet ist.");
    if (form.pinLengthModified)
        text = keyStd ? Translate(
                            "Stellen Sie sicher, dass der gewählte Tastenstandard in der Pexon eingerichtet "
                            "und die PIN Länge konfiguriert ist.")
                      : Translate("Stellen Sie sicher, dass die PIN Länge in der Pexon konfiguriert ist.");
    if (!text.isEmpty()) fb.Warning(text, false);
}

void SetText(RecordSet& global, const QString& field, const QString& text) {
    const Field f = global.FieldByName(field);
    if (!IsNumberField(field)) {
        f.SetAsString(text);
    } else if (text.trimmed().isEmpty()) {
        // An empty edit is stored as NULL in a number field; text fields take the empty text
        // itself.
        f.Clear();
    } else {
        // Relies on the field check having passed, which leaves only digits in a text that is not
        // empty.
        f.SetAsInteger(*NumberOf(text));
    }
}

} // namespace

// This one list drives the check, the loading and the storing, so each entry must name a column of
// GLOBAL. Both limits are allowed values. The messages are only marked here and translated when a
// fault is told, which keeps the static list independent of the language.
const QList<EnvironmentTextField>& EnvironmentTextFields() {
    static const QList<EnvironmentTextField> fields = {
        {"COS1", 1, 1000, kCosMessage},
        {"COS2", 1, 1000, kCosMessage},
        {"COS1_DATA", 1, 1000, kCosMessage},
        {"COS2_DATA", 1, 1000, kCosMessage},
        {"LCOSS1", 1, 1000, kCosMessage},
        {"LCOSS2", 1, 1000, kCosMessage},
        {"LCOSD1", 1, 1000, kCosMessage},
        {"LCOSD2", 1, 1000, kCosMessage},
        {"RNGZ2", 1, 15, TrNoop("Nur Werte von 1 bis 15 erlaubt.")},
        {"WABE", 0, 15, TrNoop("Nur Werte von 0 bis 15 erlaubt.")},
        {"VBZ", 0, 15, TrNoop("Nur Werte von 0 bis 15 erlaubt.")},
        {"PIN_LAE", 1, 12, TrNoop("Nur Werte von 1 bis 12 erlaubt fuer PIN Laenge.")},
        {"TAPRO", 0, 127, TrNoop("Nur Werte von 0 bis 127 erlaubt.")},
    };
    return fields;
}

QString EnvironmentFieldFault(const QString& field, const QString& text) {
    // Empty is allowed for every field, even where 0 is not.
    if (text.isEmpty()) return QString();
    for (const EnvironmentTextField& f : EnvironmentTextFields()) {
        if (field != QLatin1String(f.field)) continue;
        // Digits only: the values go into commands as they are stored.
        const auto n = NumberOf(text);
        // NumberOf trims by itself, so " 5" would pass without the comparison with the trimmed
        // text. For WABE, "15" passes and "16" fails.
        if (!n || text != text.trimmed() || *n < f.min || *n > f.max) return Translate(f.message);
        return QString();
    }
    // A field that is not in the list has no limits and passes.
    return QString();
}

QStringList PinTypeItems(int pbxCode) {
    QStringList items = {"1", "2", "3", "4", "5"};
    if (pbxCode >= 6 && pbxCode <= 15) items << QStringList{"10", "11", "12", "13", "14", "15"};
    return items;
}

// The position in PinTypeItems for a stored type: 3 gives 2, and 12 gives 12 - 5 = 7. Zero and
// negative values give 0. A very large value is capped at 1000 before it is narrowed to int, and
// then falls out of the list below.
int PinTypeIndex(qint64 stored, int itemCount) {
    int index = 0;
    if (stored >= 10 && stored <= 15)
        index = int(stored) - 5;
    else if (stored >= 1)
        index = int(std::min<qint64>(stored, 1000)) - 1;
    // A type the shorter list does not offer falls back to the first item: a stored 12 gives index
    // 7, which five items do not reach.
    return index < itemCount ? index : 0;
}

// The way back from PinTypeIndex across the gap between 5 and 10: index 4 gives 5, index 5 gives
// 10 and index 10 gives 15.
int PinTypeValue(int index) {
    return index < 5 ? index + 1 : index + 5;
}

QString ConvertedRngi(const QString& rngi, int pexonCode) {
    if (pexonCode < 6) {
        return rngi == QLatin1String("10") || rngi == QLatin1String("20") || rngi == QLatin1String("30")
                   ? QStringLiteral("0")
                   : QStringLiteral("1");
    }
    // From code 6 on only "1" changes, to "10"; "20" stays "20", and converting again alters
    // nothing.
    return rngi == QLatin1String("1") ? QStringLiteral("10") : rngi;
}

EnvironmentValues LoadEnvironment(const QString& nodeDir) {
    EnvironmentValues v;
    FolderDatabase db(nodeDir, FolderDatabase::Mode::ReadOnly);
    RecordSet global(db, QStringLiteral("GLOBAL"));
    global.Open();
    // Without a row in GLOBAL the defaults are returned and found is not set, so the caller must
    // look at found first.
    if (global.Eof()) return v;
    v.found = true;
    for (const EnvironmentTextField& f : EnvironmentTextFields()) {
        const QString field = QString::fromLatin1(f.field);
        v.texts[field] = global.FieldByName(field).AsString().trimmed();
    }
    // 0 lies outside the 1 to 15 allowed for RNGZ2 and would make an untouched form fail its
    // check; empty passes.
    if (v.texts.value("RNGZ2") == QLatin1String("0")) v.texts["RNGZ2"].clear();
    v.nodeNumber = global.FieldByName("NODE_NR").AsString().trimmed();
    v.rngz1 = int(global.FieldByName("RNGZ1").AsInteger());
    v.pinType = global.FieldByName("PIN_ART").AsInteger();
    v.language = int(global.FieldByName("AMO_LANG").AsInteger());
    v.pexonCode = int(global.FieldByName("PEXON_VERS").AsInteger());
    v.qmxCode = int(global.FieldByName("QMX_VERS").AsInteger());
    // Codes 4 and 2 both reach the form as 2.
    if (v.qmxCode == 4) v.qmxCode = 2;
    v.storeCall = int(global.FieldByName("STORECALL").AsInteger());
    v.mdcSwitch = int(global.FieldByName("MDC_Global_Switch").AsInteger());
    v.boardConfig = int(global.FieldByName("BRQ_CONFIG").AsInteger());
    v.virtualNumbering = global.FieldByName("NUNP_ACTIVE").AsInteger() == 1;
    v.markerStarred = global.FieldByName("ZAND_LW").AsString() == QLatin1String(kStarredMarker);
    return v;
}

// Until the store has succeeded, each return leaves stored unset; failedField is filled only when
// the form check fails. form is changed on the way, because the check pads its node numbers.
EnvironmentOutcome AcceptEnvironment(NodeSession& session, EnvironmentForm& form, Feedback& fb) {
    EnvironmentOutcome outcome;
    if (session.ReadOnly()) {
        fb.Error(Translate("Die Datenbank ist schreibgeschützt."), false);
        return outcome;
    }
    if (!CheckForm(form, outcome, fb)) return outcome;
    Remind(form, fb);

    const EnvironmentValues& v = form.values;
    bool missingDefaultNode = false;
    bool vlvUnset = false;
    int nunp = 0;
    FolderDatabase db;
    // Captures by reference: db is opened only after this definition, and nunp, vlvUnset and
    // missingDefaultNode carry results out to the messages that follow the store.
    const auto change = [&]() -> QStringList {
        QStringList lines;
        RecordSet global(db, QStringLiteral("GLOBAL"));
        global.Open();
        if (global.Eof()) throw StoreError(Translate("Datenbankfehler!"));
        // The old values are read before anything is written, since the comparisons below need
        // them. The commands use the stored language, even when the form changes AMO_LANG in the
        // same step.
        const int language = int(global.FieldByName("AMO_LANG").AsInteger());
        const int storedPexon = int(global.FieldByName("PEXON_VERS").AsInteger());
        const QString storedNode = global.FieldByName("NODE_NR").AsString().trimmed();
        const QString storedMarker = global.FieldByName("ZAND_LW").AsString();
        // A negative code in the form means that the stored version is kept; the same holds for
        // qmxCode below.
        const int newPexon = form.pexonCode >= 0 ? form.pexonCode : storedPexon;

        // The commands are built for the stored version, while the user rows further down are
        // converted for the new one.
        ShelfNodeWriter shelves(db, language, storedPexon);
        if (form.shelfNodeMode) {
            lines << shelves.Renumber(form.shelfNodes);
            if (!SameNumber(storedNode, v.nodeNumber)) MarkAllBoardsChanged(db);
            lines << shelves.NamesAndClocks(form.shelfNodes, form.olderBuild);
            shelves.Rewrite(form.shelfNodes, form.olderBuild);
        } else if (storedNode != v.nodeNumber) {
            // Without the shelf grid only the row with the lowest node number follows the change;
            // any other shelf nodes keep theirs.
            if (const auto n = NumberOf(v.nodeNumber))
                db.Exec(
                    QStringLiteral("UPDATE BRQNode SET NodeNr = ? WHERE NodeNr = (SELECT min(NodeNr) FROM "
                                   "BRQNode)"),
                    {*n});
            if (!storedNode.isEmpty()) {
                const QString match =
                    QStringLiteral("(BRQ_OWN_NODE_ID IS NULL OR trim(BRQ_OWN_NODE_ID) = '' OR "
                                   "trim(BRQ_OWN_NODE_ID) = ?)");
                // The order of these three steps counts. Boards of the old node go from 1 to 2
                // while they can still be found under the old number, and marking then makes them
                // (2 & ~1) | 32 = 34. Generated boards of other nodes go from 1 to 32.
                db.Exec("UPDATE KRMB SET Status = 2 WHERE Status = 1 AND " + match, {storedNode});
                db.Exec("UPDATE KRMB SET BRQ_OWN_NODE_ID = ? WHERE " + match, {v.nodeNumber, storedNode});
                MarkAllBoardsChanged(db);
            }
        }

        global.Refresh();
        global.First();
        global.Edit();
        for (const EnvironmentTextField& f : EnvironmentTextFields()) {
            const QString field = QString::fromLatin1(f.field);
            SetText(global, field, v.texts.value(field));
        }
        global.FieldByName("PIN_ART").SetAsInteger(PinTypeValue(form.pinTypeIndex));
        global.FieldByName("AMO_LANG").SetAsInteger(v.language);
        global.FieldByName("NODE_NR").SetAsString(v.nodeNumber);
        global.FieldByName("RNGZ1").SetAsInteger(v.rngz1);

        // Virtual numbering is switched on only when the default virtual node exists. Otherwise 0
        // is stored, and the user is told after the store instead of being refused.
        if (form.vnrChecked && HasDefaultVirtualNode(session.Path())) {
            nunp = 1;
        } else {
            missingDefaultNode = form.vnrChecked;
        }
        global.FieldByName("NUNP_ACTIVE").SetAsInteger(nunp);

        // Counted after the grid was written, so rows just added or dropped are included.
        const qint64 shelfRows = db.RowCount(QStringLiteral("BRQNode"));
        // Switching the marker on needs a stored marker that is neither empty nor starred already;
        // switching it off needs the starred one. In any other case ZAND_LW stays and no lines are
        // made.
        const bool markerChanges =
            shelfRows > 0 &&
            ((form.markerStarred && !storedMarker.isEmpty() && storedMarker != kStarredMarker) ||
             (!form.markerStarred && storedMarker == kStarredMarker));
        if (markerChanges) {
            lines << shelves.MarkerLines();
            global.FieldByName("ZAND_LW").SetAsString(form.markerStarred ? kStarredMarker : kPlainMarker);
        }

        const auto blank = [&](const char* f) {
            return global.FieldByName(f).AsString().trimmed().isEmpty();
        };
        const int qmx = form.qmxCode >= 0 ? form.qmxCode : int(global.FieldByName("QMX_VERS").AsInteger());
        // Noted only when all five VLV fields are blank and both QMX_VERS as it will be stored and
        // BRQ_CONFIG are above 0. One filled field is enough to suppress the reminder.
        vlvUnset = blank("VLV_COS") && blank("VLV_LCOSS") && blank("VLV_LCOSD") && blank("VLV_WABE") &&
                   blank("VLV_VBZ") && qmx > 0 && global.FieldByName("BRQ_CONFIG").AsInteger() > 0;

        const qint64 flags = global.FieldByName("CONFIG_FLAGS").AsInteger();
        // Only bit 0 changes: flags of 6 become 7 when it is set and 6 again when it is cleared.
        // Without an explicit jt6100 choice the shelf-node mode decides.
        global.FieldByName("CONFIG_FLAGS")
            .SetAsInteger(form.jt6100.value_or(form.shelfNodeMode) ? (flags | 1) : (flags & ~qint64(1)));
        global.FieldByName("PEXON_VERS").SetAsInteger(newPexon);
        global.FieldByName("QMX_VERS").SetAsInteger(qmx);
        // With a QMX code of 1 or less the stored STORECALL is left as it was, whatever the form
        // holds.
        if (qmx > 1) global.FieldByName("STORECALL").SetAsInteger(v.storeCall);
        global.Post();

        RecordSet users(db, QStringLiteral("USER"));
        users.Open();
        for (; !users.Eof(); users.Next()) {
            const QString rngi = users.FieldByName("RNGI").AsString().trimmed();
            const QString converted = ConvertedRngi(rngi, newPexon);
            // Rows that the conversion leaves alone are not written at all.
            if (converted == rngi) continue;
            users.Edit();
            users.FieldByName("RNGI").SetAsString(converted);
            users.Post();
        }
        outcome.journal = lines;
        return lines;
    };
    // A node that cannot be opened is told as any failure to store, never raised into the dialog.
    const CommandResult opened = Attempt([&] { db.Open(session.Path()); });
    // When opening failed, its error becomes the result and the change never runs.
    const CommandResult result = opened ? ApplyWithJournal(db, change) : opened;
    if (!result) {
        // The change may have filled the journal before the store failed; cleared, it cannot pass
        // for commands that are due.
        outcome.journal.clear();
        fb.Error(Translate("Die Einstellungen konnten nicht gespeichert werden:") + "\n" + result.Error(),
                 false);
        return outcome;
    }
    outcome.stored = true;
    // The settings are stored by now, so a failure to reload the limits is told but leaves the
    // outcome as stored.
    const CommandResult limits = Attempt([&] { session.LoadVersionLimits(); });
    if (!limits) fb.Error(limits.Error(), false);
    // The session takes over the numbering only after the store, so a failed one leaves it as it
    // was.
    session.VirtualNumbering = nunp == 1;
    if (missingDefaultNode)
        fb.Inform(
            Translate("Der virtuelle Standard-Knoten muss in VirtualNodesTable eigegeben werden. Bitten "
                      "geben Sie ihn ein!"),
            false);
    if (vlvUnset)
        fb.Inform(Translate("Bitte alle VLV-COS,...,VBZ Daten im Baugruppendialog konfigurieren") + ".\n" +
                      Translate("Die COS der Teilnehmer und VLVs sollten unterschiedlich sein."),
                  false);
    return outcome;
}

// The template set follows the codes passed in, not those in GLOBAL, so the batch can be written
// for versions that are not stored. An empty tapro passes the check.
void WriteKeyStandardBatch(const QString& nodeDir, int pexonCode, int qmxCode, int language,
                           const QString& tapro, const QString& file) {
    if (!EnvironmentFieldFault(QStringLiteral("TAPRO"), tapro).isEmpty())
        throw StoreError(Translate("Nur Werte von 0 bis 127 erlaubt."));
    // The template reads the key standard from GLOBAL: it is set there for the expansion only and rolled
    // back.
    FolderDatabase db(nodeDir);
    // Declared after db and therefore destroyed before it, so the transaction ends while the
    // database object still exists.
    Transaction unstored(db);
    db.Exec(QStringLiteral("UPDATE GLOBAL SET TAPRO = ?"), {tapro});
    TGenerateParam gen;
    if (!gen.OpenResources(nodeDir, ContextEnvironment)) {
        gen.CloseResources();
        throw StoreError(QStringLiteral("The node's tables cannot be opened: ") + nodeDir);
    }
    gen.Res.TableGlobal->First();
    // The generator is told the stored numbering mode; this function does not take it from the
    // caller.
    gen.Res.VirtualNumbering = gen.Res.TableGlobal->FieldByName("NUNP_ACTIVE").AsInteger() == 1;
    gen.Templates = TemplateSet(pexonCode, qmxCode, language);
    gen.SetOutputFile(file);
    try {
        if (!gen.OpenFile(1)) throw StoreError(Translate("Fehler beim Öffnen der Datei") + " " + file);
        gen.ProcessTemplate(TplTapro);
        gen.CloseFile(1);
    } catch (...) {
        // The resources are released on this path too, and the error then goes on to the caller
        // unchanged.
        gen.CloseResources();
        throw;
    }
    // The generator lets go of its tables before the value it read from GLOBAL is taken back.
    gen.CloseResources();
    unstored.Rollback();
}

} // namespace cordavo
