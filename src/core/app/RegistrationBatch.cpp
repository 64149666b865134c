/*
 * Builds a single PBX command from a node's database and saves it as a batch file.
 * RegistrationCommand searches the subscribers, then looks up the board of the one it found, then
 * the command language, and returns the text or the reason for having none. WriteRegistrationBatch
 * asks for the file name first, calls it, and turns each outcome into a message or a written file.
 */
#include "core/app/RegistrationBatch.h"

#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/link/CommandValues.h"
#include "core/link/LiteralCommands.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QFileInfo>
#include <QSaveFile>

namespace cordavo {

namespace {
constexpr int kRegistrationPort = 88;
constexpr int kDeletedStatus = 16384;

// A position field of the board as it goes into the command: a number, never blank.
QString BoardPosition(RecordSet& board, const char* field) {
    return CheckedPosition(board.FieldByName(field).AsString(), BoardValueSource(board, field));
}
} // namespace

QString RegistrationCommand(const QString& dbPath, bool& noSubscriber, QString& errorText) {
    noSubscriber = false;
    errorText.clear();
    RecordSet users(dbPath, "User.DB", true);
    // Both conditions must hold: a status below 16384 and port 88.
    users.SetFilter("Status < ? AND Port = ?", {kDeletedStatus, kRegistrationPort});
    users.Open();
    bool found = false;
    qint64 lowest = 0;
    int board = 0;
    // Call numbers are text; they compare as numbers, and the first of equal numbers wins.
    for (users.First(); !users.Eof(); users.Next()) {
        bool ok = false;
        const qint64 number = users.FieldByName("Rufnummer").AsString().trimmed().toLongLong(&ok);
        // Blank or non-numeric text, zero and negative numbers cannot win. Of "0200", "31" and
        // "x5", "31" is taken, although "0200" sorts first as text.
        if (!ok || number <= 0) continue;
        if (!found || number < lowest) {
            found = true;
            lowest = number;
            board = int(users.FieldByName("KRMB").AsInteger());
        }
    }
    if (!found) {
        // Kept apart from errorText because the caller has its own message for this case.
        noSubscriber = true;
        return QString();
    }

    RecordSet boards(dbPath, "KRMB.DB", true);
    boards.SetFilter("KRMB = ?", {board});
    boards.Open();
    boards.First();
    if (boards.Eof()) {
        errorText = Translate("Baugruppe nicht gefunden") + ": " + QString::number(board);
        return QString();
    }
    const QString ltu = BoardPosition(boards, "LTU");
    const QString slot = BoardPosition(boards, "SLOT");

    RecordSet global(dbPath, "GLOBAL.DB", true);
    global.Open();
    global.First();
    const int language = int(global.FieldByName("AMO_LANG").AsInteger());
    return BuildCdacWriteCommand(language, "YES", ltu, slot, "0", "00-5A", -1, 0);
}

bool WriteRegistrationBatch(ProgramContext& program, const RegistrationBatchRequest& request, Feedback& fb) {
    if (!request.ChooseFile) return false;
    FileRequest choice;
    choice.mode = FileRequest::Mode::Save;
    choice.directory = GetBatchDir();
    choice.filter = "AMO-Stapel (*.amo);;Alle Dateien (*)";
    QString fileName = request.ChooseFile(choice);
    // A cancelled dialog ends here without a message, before the database is touched.
    if (fileName.isEmpty()) return false;
    // Added only when the name has no extension: "window" becomes "window.amo", "window.txt"
    // stays.
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += ".amo";

    QString command;
    bool noSubscriber = false;
    QString error;
    try {
        command = RegistrationCommand(request.NodeFolder, noSubscriber, error);
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return false;
    }
    // The folder is remembered even if there turns out to be no command to write, but not after a
    // database error.
    program.Settings().WriteString("SavePath", "Stapel", QFileInfo(fileName).absolutePath());
    if (noSubscriber) {
        fb.Error("Keine Teilnehmer vorhanden!");
        return false;
    }
    if (!error.isEmpty()) {
        fb.Error(error, false);
        return false;
    }
    if (command.isEmpty()) return false; // the builder has reported the refused value

    // QSaveFile writes to a temporary file and replaces the target only in commit(). If opening
    // fails, the write is short or the commit fails, an existing file keeps its content.
    QSaveFile file(fileName);
    const QByteArray line = command.toUtf8() + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(line) != line.size() || !file.commit()) {
        fb.Error(fileName + ": " + file.errorString(), false);
        return false;
    }
    fb.Inform(Translate("Die Daten wurden in die Datei geschrieben:") + " " + fileName, false);
    return true;
}

} // namespace cordavo
