/*
 * Carries out one read-back as a chain of steps that share a ReadBackRun, each working with what
 * earlier steps left there; the first failure ends the chain. ReadNodeBack loads the node's
 * values, opens a ReadBackSession unless offline, detects language and version, reads the board
 * states, then has the batch written, executed or checked, and split. The order matters: the
 * version values choose the batch's tags, and the board list decides whether a one-board location
 * is accepted.
 */
#include "core/upload/ReadBackRun.h"

#include "core/base/Feedback.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbAdmin.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "core/upload/UploadBatch.h"
#include "core/upload/UploadQueries.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

#include <QVariant>

#include <optional>

namespace cordavo {

namespace {

constexpr const char* kAbort = "*****Abbruch*******";

// The one board's location among the board table's: equal, or equal but for " RXNA".
bool BoardListed(const QStringList& locations, const QString& location) {
    // Whole texts are compared, so "1-1-1" does not match an entry "1-1-10".
    for (const QString& entry : locations)
        if (entry == location || entry == location + " RXNA") return true;
    return false;
}

} // namespace

ReadBackSession::ReadBackSession(TLinkora* link, Feedback& fb) : link_(link) {
    // Both flags record the link's state before this object changes it. The destructor decides by
    // them what to give back, so they must be read before SetActive.
    activated_ = !link_->Active;
    userHeld_ = link_->SessionHeld;
    link_->SetStop(false);
    if (activated_) link_->SetActive(true);
    if (link_->IsNotAvailable() || !link_->Active) {
        fb.Warning(Translate("Linkora ist nicht installiert oder steht nicht zur Verfügung.") + "\r\n",
                   false);
        link_->SetStop(true);
        return;
    }
    if (!link_->IsConnected() && !link_->IsLoggedOn()) {
        RunOnLinkThread([this] {
            link_->CloseConnection();
            link_->HoldSession();
        });
        // Set before the logon is tested: the constructor returns normally on failure, so the
        // destructor still runs and releases the session.
        held_ = true;
        if (link_->Stop || !link_->IsLoggedOn()) {
            fb.Error(Translate("Die Verbindung zur Anlage konnte nicht hergestellt werden"), false);
            return;
        }
    }
    ok_ = true;
}

ReadBackSession::~ReadBackSession() {
    if (userHeld_) return;
    if (held_) RunOnLinkThread([this] { link_->ReleaseSession(); });
    if (held_ || activated_) link_->SetActive(false);
}

void ReadBackRun::Status(const QString& line) {
    StatusLines << line;
    if (OnStatus) OnStatus(line);
}

TLinkora* ReadBackRun::link() const {
    return Link ? Link : ProgramLink();
}

const BuildProfile& ReadBackRun::build() const {
    return Build ? *Build : GetProgramProfile();
}

bool LoadNodeValues(ReadBackRun& run, Feedback& fb) {
    try {
        FolderDatabase db(run.Database(), FolderDatabase::Mode::ReadOnly);
        run.QmxVers = db.QueryValue("SELECT QMX_VERS FROM GLOBAL").toInt();
        run.PexonVers = db.QueryValue("SELECT PEXON_VERS FROM GLOBAL").toInt();
        run.AmoLang = db.QueryValue("SELECT AMO_LANG FROM GLOBAL").toInt();
        return true;
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return false;
    }
}

bool StoreGlobalValue(const ReadBackRun& run, const char* field, const QVariant& value, Feedback& fb) {
    try {
        FolderDatabase db(run.Database(), FolderDatabase::Mode::ReadWrite);
        // A column name cannot be bound as a parameter, so field goes into the SQL text and must
        // be a fixed name from the code; only value is bound. Without a WHERE the update reaches
        // every row of GLOBAL.
        db.Exec(QString("UPDATE GLOBAL SET %1 = ?").arg(QLatin1String(field)), {value});
        return true;
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return false;
    }
}

CommandResult ReadNodeBack(ReadBackRun& run, Feedback& fb) {
    run.BoardTagUsed.clear();
    run.NodeLineCounts.clear();
    run.BoardLocations.clear();
    run.MacAddressList.clear();
    run.Stopped = false;
    run.StopReason.clear();
    auto failed = [&]() {
        run.Status(Translate(kAbort));
        const QString why = run.StopReason.isEmpty() ? fb.LastError() : run.StopReason;
        return CommandResult::Failure(why.isEmpty() ? Translate("Upload abgebrochen") : why);
    };
    if (NodeHeldReadOnly(run.NodeFolder)) {
        fb.Error(Translate("Die Datenbank ist schreibgeschützt.") + "\r\n" + run.NodeFolder, false);
        return failed();
    }
    if (!LoadNodeValues(run, fb)) return failed();
    TLinkora* link = run.link();
    // Stays empty in an offline run. Otherwise it lives to the end of the function, so every later
    // return, failed or not, runs the destructor.
    std::optional<ReadBackSession> session;
    if (!run.Offline) {
        session.emplace(link, fb);
        if (!session->Ok()) return failed();
    }
    if (run.Offline) {
        // Both unknown leaves the stored values: the kept answers are read with them.
        DetectLanguageAndVersionOffline(run, fb);
        if (!run.StopReason.isEmpty()) return failed();
    } else if (!DetectAmoLanguage(run, fb) || !DetectSystemVersion(run, fb)) {
        return failed();
    }
    // Reads GLOBAL again after the detection, so the batch is built from the stored values; a
    // version or language set only in the run would be overwritten here.
    if (!LoadNodeValues(run, fb)) return failed();
    if (!ReadBoardStates(run, fb) || run.Stopped || (!run.Offline && link->Stop)) return failed();
    if (run.OneBoard()) {
        const QString location = run.Ltg + "-" + run.Ltu + "-" + run.Slot;
        if (!BoardListed(run.BoardLocations, location)) {
            run.Status(Translate("Auf der gewählten Lage existiert keine BRQ") + ": " + location);
            fb.Inform("Auf der gewählten Lage existiert keine BRQ");
            return failed();
        }
    }
    if (!CreateUploadBatch(run, fb)) return failed();
    run.Status(Translate("Start von AMO UPLO2"));
    // The batch is written offline too, because CheckKeptUploadAnswers counts its lines: answers
    // kept from a four-line batch are refused when PexonVers is now 6 and the batch has five.
    if (run.Offline ? !CheckKeptUploadAnswers(fb) : !ExecuteUploadBatch(run, fb)) return failed();
    if (!SplitUploadOutput(run, fb)) return failed();
    return {};
}

} // namespace cordavo
