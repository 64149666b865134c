/*
 * Asks the PBX for its board state table, reads the printed answer by character column and stores
 * the states in the node's database. QueryBoardStates takes version and language from the
 * database, gets the lines through AskBoardStates and writes back what ParseBoardStates finds.
 * ParseBoardTable reads the same kind of answer in more detail, for callers that also need
 * loadware, board type and MAC address. Both parsers feed a ShelfReader in answer order, because
 * the location of a board can depend on headings that came before it.
 */
#include "core/link/BoardStateQuery.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/QueryBatch.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

const char* const kStateWords[] = {"READY", "NPR", "DEFECT", "WBT"};

// The column of the state word of the line: of the four words the last one (in their order) the line
// names; -1 when it names none.
int StateColumn(const QString& line) {
    int column = -1;
    for (const char* word : kStateWords) {
        // The case of the line does not matter here, whereas ParseBoardStates finds the words only
        // in upper case.
        const int at = int(line.toUpper().indexOf(word));
        if (at >= 0) column = at;
    }
    return column;
}

// The location as the board table gives it: a line naming "LTG" and "LTU" names the shelf of the board lines
// after it (slot in their first four columns); otherwise a board line has its location at the "LTG" column
// (LTG 1, LTU 2 and slot 3 characters).
struct ShelfReader {
    QString ltg, ltu;
    // Stays 0 until a line names "LTG", so a board line before any heading is read from its first
    // character.
    int ltgColumn = 0;

    enum Heading { None, Shelf, Column };
    Heading Take(const QString& line) {
        const int ltgAt = int(line.indexOf("LTG"));
        if (ltgAt < 0) return None;
        ltgColumn = ltgAt;
        const int ltuAt = int(line.indexOf("LTU"));
        if (ltuAt < 0) return Column;
        // Four characters after "LTG" and three after "LTU" are taken, so " 12 " becomes "12".
        ltg = line.mid(ltgAt + 3, 4).trimmed();
        ltu = line.mid(ltuAt + 3, 3).trimmed();
        return Shelf;
    }
    void Locate(const QString& line, QString& g, QString& u, QString& s) const {
        if (ltg.isEmpty() && ltu.isEmpty()) {
            // With ltgColumn 2 the line "  1 05 007" gives "1" from column 2, "05" from columns 4
            // and 5 and "007" from columns 7 to 9.
            g = line.mid(ltgColumn, 1).trimmed();
            u = line.mid(ltgColumn + 2, 2).trimmed();
            s = line.mid(ltgColumn + 5, 3).trimmed();
        } else {
            g = ltg;
            u = ltu;
            s = line.left(4).trimmed();
        }
    }
};

} // namespace

QList<BoardState> ParseBoardStates(const QStringList& lines) {
    int stateColumn = -1;
    // The column is found in a pass of its own, because a board line may come before the first
    // line with a state word.
    for (const QString& line : lines) {
        bool found = false;
        for (const char* word : kStateWords) {
            const int at = int(line.indexOf(word));
            if (at >= 0) {
                stateColumn = at;
                found = true;
            }
        }
        if (found) break;
    }
    // Without a state column the answer says nothing about any board: no state is taken from it.
    if (stateColumn < 0) return {};
    QList<BoardState> states;
    ShelfReader shelf;
    for (const QString& line : lines) {
        // Lines skipped below go to the reader too, since a shelf line need not name a board.
        shelf.Take(line);
        if (!line.contains("BRQ") || line.contains("BRQSM")) continue;
        BoardState board;
        shelf.Locate(line, board.ltg, board.ltu, board.slot);
        // A line that ends before the column gives an empty state; the board is still listed.
        board.state = line.mid(stateColumn, 8).trimmed();
        // A board without a complete location cannot be matched to a row. ParseBoardTable keeps
        // such a board.
        if (!board.ltg.isEmpty() && !board.ltu.isEmpty() && !board.slot.isEmpty()) states << board;
    }
    return states;
}

BoardTable ParseBoardTable(const QStringList& lines, int amoLang, bool krmbBoards) {
    BoardTable table;
    int stateColumn = -1;
    for (const QString& line : lines) {
        // Start column for boards whose own line names no state word. If it stays -1, stateKnown
        // is false for every board of the answer.
        stateColumn = StateColumn(line);
        if (stateColumn >= 0) break;
    }
    static const char* const olderKinds[] = {"SC16 = 0", "BRQ0 = 0", "BRQ0 = 3",
                                             "BRQ0 = 4", "BRQ0 = 5", "BRQ0 = 6"};
    ShelfReader shelf;
    bool distributed = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        for (const char* kind : olderKinds) {
            // The first hit in the answer wins, and within one line the first kind of the list.
            if (!table.loadware.isEmpty() || !line.contains(kind)) continue;
            table.loadware = kind;
            table.loadwareLine = int(i);
        }
        for (const char* kind : {"BRQ2 = 4", "BRQ2 = 6"}) {
            if (!table.loadwareBrq2.isEmpty() || !line.contains(kind)) continue;
            table.loadwareBrq2 = kind;
            table.loadwareBrq2Line = int(i);
        }
        const ShelfReader::Heading heading = shelf.Take(line);
        // A shelf of the main node ends a distributed one; an "IP" before the "LTG" column starts one.
        if (heading == ShelfReader::Shelf) distributed = false;
        // A heading without "IP" leaves the flag as it was, so it holds for the following boards
        // until a shelf line resets it.
        if (heading == ShelfReader::Column && line.left(shelf.ltgColumn).contains("IP")) distributed = true;
        const bool boardLine =
            (line.contains("BRQ16") || line.contains("BRQ24") || (krmbBoards && line.contains("KRMB"))) &&
            !line.contains("BRQSM");
        if (!boardLine) continue;
        BoardTableEntry board;
        board.line = int(i);
        // A line whose first "BRQ" name is BRQ24 keeps that type even if it also names KRMB. In
        // the last branch brq cannot be -1, because a board line not taken as KRMB contains BRQ16
        // or BRQ24.
        const qsizetype brq = line.indexOf("BRQ");
        if (brq >= 0 && line.mid(brq, 6).trimmed() == "BRQ24")
            board.type = "BRQ24";
        else if (krmbBoards && line.contains("KRMB"))
            board.type = line.mid(line.indexOf("KRMB"), 6).trimmed();
        else
            board.type = line.mid(brq, 6).trimmed();
        if (board.type == "BRQ24" || board.type == "KRMB") table.qmxV23OrHigher = true;
        if ((board.type == "BRQ24" && line.contains("M7425-X200")) ||
            (board.type == "KRMB" && line.contains("M7409-X"))) {
            // The two lines after such a board name its MAC address; they are no board lines.
            const QString macLine = lines.value(i + 2);
            const char* key = amoLang != 0 ? "MAC ADDRESS" : "MAC ADRESSE";
            const qsizetype at = macLine.indexOf(key);
            // Both keys have 11 characters; the offsets skip two more in the English line and
            // three in the German one. 17 characters hold six two-digit bytes with their
            // separators.
            if (at >= 0) board.mac = macLine.mid(at + (amoLang != 0 ? 13 : 14), 17).trimmed();
            // With the loop's own step, reading goes on at the third line after the board. The
            // reference line and board.line still belong to the board line.
            i += 2;
        }
        shelf.Locate(line, board.ltg, board.ltu, board.slot);
        board.distributed = distributed;
        const int column = StateColumn(line);
        // A state word on a board line moves the column for the boards after it as well.
        if (column >= 0) stateColumn = column;
        board.stateKnown = stateColumn >= 0;
        board.state = board.stateKnown ? line.mid(stateColumn, 8).trimmed() : line;
        table.boards << board;
    }
    return table;
}

BoardStateAnswer AskBoardStates(const BoardStateRequest& request, Feedback& fb) {
    BoardStateAnswer answer;
    const QString logName = GetProtocolDir() + "/" + kBoardStateLogFile;
    if (request.offline) {
        // Set before the log is read, so the class says completed even when reading fails; callers
        // must test answered.
        answer.answerClass = kAnswerCompleted;
        answer.answered = ReadAnswerLines(logName, answer.lines);
        return answer;
    }
    const bool english = request.amoLang != 0;
    QueryBatch query;
    if (request.withLoadware) query.commands << (english ? "DISP-ZAND:LOADWARE;" : "ABFR-ZAND:LOADWARE;");
    query.commands << (english ? "DISP-BCSU:TBL;" : "ABFR-BCSU:TAB;");
    query.logFile = logName;
    query.strict = request.strict;
    query.keepConnection = request.keepConnection;
    query.link = request.link;
    query.echo = request.echo;
    const QueryBatchRun run = RunQueryBatch(query, fb);
    answer.ran = run.ran;
    answer.answerClass = run.answerClass;
    answer.disconnected = run.disconnected;
    // Class and lines are handed over for a failed run too, so answered decides whether the lines
    // may be parsed.
    answer.answered = run.ran && !run.disconnected &&
                      (run.answerClass == kAnswerCompleted || run.answerClass == kAnswerWrongLanguage);
    answer.lines = run.lines;
    return answer;
}

CommandResult QueryBoardStates(const BoardStateRequest& given, Feedback& fb) {
    // A copy is needed because the language from the node's database replaces the caller's. The
    // loadware is not asked for, since ParseBoardStates does not read it.
    BoardStateRequest request = given;
    request.withLoadware = false;
    request.strict = false;
    int pexonVers = 0;
    try {
        // This database object goes out of scope before the PBX is asked; storing opens another
        // one.
        FolderDatabase db(request.nodeFolder, FolderDatabase::Mode::ReadOnly);
        pexonVers = db.QueryValue("SELECT PEXON_VERS FROM GLOBAL").toInt();
        request.amoLang = db.QueryValue("SELECT AMO_LANG FROM GLOBAL").toInt();
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return CommandResult::Failure(e.Message());
    }
    // A version that is no number converts to 0 and ends here too, before anything is sent.
    if (pexonVers <= 0) return {};
    const BoardStateAnswer answer = AskBoardStates(request, fb);
    if (!answer.answered)
        return CommandResult::Failure(Translate("Der Zustand der Baugruppen wurde nicht gelesen."));
    const CommandResult stored = Attempt([&] {
        FolderDatabase db(request.nodeFolder, FolderDatabase::Mode::ReadWrite);
        Transaction tx(db);
        for (const BoardState& b : ParseBoardStates(answer.lines)) {
            bool okG = false, okU = false, okS = false;
            // "05" becomes 5, so leading zeros in the answer do not hinder the match.
            const int g = b.ltg.toInt(&okG), u = b.ltu.toInt(&okU), s = b.slot.toInt(&okS);
            // The board position is numeric in the table: a text that is no number names no board.
            if (!okG || !okU || !okS) continue;
            db.Exec("UPDATE KRMB SET ZUSTAND = ? WHERE LTG = ? AND LTU = ? AND SLOT = ?", {b.state, g, u, s});
        }
        // The commit follows the last update, so the states of one answer are stored together.
        tx.Commit();
    });
    if (!stored) fb.Error(stored.Error(), false);
    return stored;
}

} // namespace cordavo
