/*
 * Takes a node's card data and its VERQMXDB back to an older major version. It reads language,
 * version and boards read-only, asks for the way and then for the target, and builds the command
 * list from them. The list goes either into a batch file or over a terminal session to the PBX.
 * The new version reaches the database after the file is written or the session's outcome is
 * complete.
 */
#include "core/base/Translation.h"
#include "core/db/QMXDatabaseUpgrade.h"
#include "core/link/TerminalSession.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

namespace cordavo {

void UndoDatabaseUpgrade(const QmxUpgradeRequest& request, Feedback& fb) {
    if (request.readOnly || request.dbPath.isEmpty()) return;
    const QString& dbPath = request.dbPath;
    int language = 0;
    QString oldVersion;
    QList<UpgradeBoard> boards;
    try {
        FolderDatabase db(dbPath, FolderDatabase::Mode::ReadOnly);
        language = db.QueryValue("SELECT AMO_LANG FROM GLOBAL").toInt();
        oldVersion = db.QueryValue("SELECT VERQMXDB FROM GLOBAL").toString().trimmed();
        db.Close();
        boards = ReadUpgradeBoards(dbPath);
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return;
    }

    const QString method =
        QStringList{Translate("Methodenauswahl zur Rückrüstung der Datenbasis"),
                    Translate("1)Automatisch aus dem Cordavo via Linkora"),
                    Translate("2)Erzeugung eines AMO-Stapels, der manuell ausgeführt werden kann")}
            .join("\n");
    const int way = fb.Ask(QmxChoiceQuestion(method, BtnYes | BtnNo | BtnCancel, kDowngradeWayChoice));
    if (way != BtnYes && way != BtnNo) return;
    // The program's targets on Yes, No and OK, in their order.
    const BuildProfile& build = *request.build;
    // Target i belongs to button order[i], so both loops need the same bound. With two targets the
    // box offers Yes, No and Cancel. Cancel leaves target null and ends the run with nothing
    // changed.
    const int order[] = {BtnYes, BtnNo, BtnOk};
    int buttons = BtnCancel;
    for (int i = 0; i < build.DowngradeTargetCount && i < 3; ++i)
        buttons |= order[i];
    const int answer =
        fb.Ask(QmxChoiceQuestion(Translate("Zu welcher QMX DB version wollen Sie degradieren?") + "\n",
                                 buttons, kDowngradeTargetChoice));
    const DowngradeTarget* target = nullptr;
    for (int i = 0; i < build.DowngradeTargetCount && i < 3; ++i)
        if (answer == order[i]) target = &build.DowngradeTargets[i];
    if (!target) return;
    const int major = target->major;
    if (!UpgradeBoardsSafe(boards, fb)) return;
    const QString version = QString("%1.00").arg(major);
    // Opens its own writable connection for this one UPDATE, as the reading one is closed by now.
    // A StoreError is reported here and does not leave the function.
    auto writeVersion = [&] {
        try {
            FolderDatabase db(dbPath, FolderDatabase::Mode::ReadWrite);
            db.Exec("UPDATE GLOBAL SET VERQMXDB = ?", {version});
        } catch (const StoreError& e) {
            fb.Error(e.Message(), false);
        }
    };

    if (way == BtnNo) {
        const QString name = QString::fromLatin1(target->batchFile);
        if (WriteCommandBatch(DowngradeCommandList(major, language, boards, true), "QMX Database Downgrade",
                              name, request, fb))
            writeVersion();
        return;
    }
    const QStringList commands = DowngradeCommandList(major, language, boards, false);
    TerminalSession session(request.link);
    SendOutcome outcome;
    if (session.Connect()) {
        outcome = SendCommands(session, commands);
    } else {
        // Without a connection the whole list counts as unsent, and ReportSendOutcome shows it
        // together with oldVersion as the version kept.
        outcome.total = int(commands.size());
        outcome.linkUsable = false;
        outcome.unsent = commands;
    }
    session.Disconnect();
    if (outcome.Complete()) writeVersion();
    ReportSendOutcome(outcome, oldVersion, version, fb);
}

} // namespace cordavo
