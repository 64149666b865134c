#include "core/link/BoardStateQuery.h"

#include "core/base/MessageBox.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"

#include <QTextStream>

namespace cordavo {

QList<BoardState> ParseBoardStates(const QStringList& lines) {
    int stateColumn = -1;
    for (const QString& line : lines) {
        bool found = false;
        for (const char* word : {"READY", "NPR", "DEFECT", "WBT"}) {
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
    QString ltg;
    QString ltu;
    int ltgColumn = 0;
    for (const QString& line : lines) {
        const int ltgAt = int(line.indexOf("LTG"));
        if (ltgAt >= 0) {
            ltgColumn = ltgAt;
            const int ltuAt = int(line.indexOf("LTU"));
            if (ltuAt >= 0) {
                ltg = line.mid(ltgAt + 3, 4).trimmed();
                ltu = line.mid(ltuAt + 3, 3).trimmed();
            }
        }
        if (!line.contains("BRQ") || line.contains("BRQSM")) continue;
        BoardState board;
        if (ltg.isEmpty() && ltu.isEmpty()) {
            board.ltg = line.mid(ltgColumn, 1).trimmed();
            board.ltu = line.mid(ltgColumn + 2, 2).trimmed();
            board.slot = line.mid(ltgColumn + 5, 3).trimmed();
        } else {
            board.ltg = ltg;
            board.ltu = ltu;
            board.slot = line.left(4).trimmed();
        }
        board.state = line.mid(stateColumn, 8).trimmed();
        if (!board.ltg.isEmpty() && !board.ltu.isEmpty() && !board.slot.isEmpty()) states << board;
    }
    return states;
}

namespace {

bool ReadAll(QFile& f, QStringList& lines) {
    QTextStream in(&f);
    while (!in.atEnd())
        lines << in.readLine();
    return true;
}

void StoreStates(FolderDatabase& db, const QList<BoardState>& states) {
    for (const BoardState& b : states) {
        bool okG = false, okU = false, okS = false;
        const int g = b.ltg.toInt(&okG), u = b.ltu.toInt(&okU), s = b.slot.toInt(&okS);
        // The board position is numeric in the table: a text that is no number names no board.
        if (!okG || !okU || !okS) continue;
        db.Exec("UPDATE KRMB SET ZUSTAND = ? WHERE LTG = ? AND LTU = ? AND SLOT = ?", {b.state, g, u, s});
    }
}

} // namespace

void QueryBoardStates(const QString& nodeFolder, bool offline, bool keepConnection, TLinkora* link) {
    int pexonVers = 0;
    int amoLang = 0;
    try {
        FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
        pexonVers = db.QueryValue("SELECT PEXON_VERS FROM GLOBAL").toInt();
        amoLang = db.QueryValue("SELECT AMO_LANG FROM GLOBAL").toInt();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    if (pexonVers <= 0) return;

    const QString workDir = GetWorkDir();
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        BatchWorkLock::ReportBusy();
        return;
    }
    QFile batch;
    if (!OpenTextFile(workDir + kTempBatchFile, FileRewrite, batch)) return;
    batch.write(amoLang != 0 ? "DISP-BCSU:TBL;\r\n" : "ABFR-BCSU:TAB;\r\n");
    batch.close();

    MakePrtklDir();
    const QString logName = GetProtocolDir() + "/" + kBoardStateLogFile;
    QFile log;
    if (offline) {
        if (!OpenTextFile(logName, FileRead, log)) return;
    } else {
        if (!OpenPrivateTextFile(logName, FileRewrite, log)) return;
        if (!link) link = ProgramLink();
        const bool wasActive = link->Active;
        if (!wasActive) link->SetActive(true);
        QString errorText;
        if (link->IsNotAvailable() || link->IsNotInstalled(errorText) || !link->Active) {
            MessageRequest request;
            request.kind = MessageKind::Warning;
            request.text = Translate("Linkora ist nicht installiert oder steht nicht zur Verfügung.") + "\n" +
                           link->ErrorText;
            Ui().ShowMessage(request);
            return;
        }
        if (!batch.open(QIODevice::ReadOnly)) return;
        QTextStream input(&batch);
        QTextStream output(&log);
        quint8 result = 0;
        int syncState = kSyncNoFinalAnswer;
        RunOnLinkThread([&] {
            link->ExecuteBatch(ProtocolStartWriter, ProtocolEndWriter, ProtocolLineFilter, result, input,
                               output, nullptr, nullptr, false, false, "130", syncState);
        });
        Program().LastBatchResult = result;
        // A session the user holds stays logged on: that is a connection too.
        if (!link->IsConnected() && !link->IsLoggedOn()) {
            link->SetActive(false);
            return;
        }
        if (!wasActive && !keepConnection) link->SetActive(false);
        log.close();
        if (!OpenTextFile(logName, FileRead, log)) return;
    }
    BringAppToFront();
    QStringList lines;
    ReadAll(log, lines);
    try {
        FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadWrite);
        Transaction tx(db);
        StoreStates(db, ParseBoardStates(lines));
        tx.Commit();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
}

} // namespace cordavo
