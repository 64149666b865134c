#pragma once
#include "core/app/NetHandOver.h"
#include "core/app/NetMemberGeneration.h"
#include "core/generate/GenerationRequest.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace cordavo {

// The generation of a whole network or of its marked members: every member of the running build's cordless
// generation is written here, every other one is handed to the other build. Whichever build runs it, the
// request names its own generation and the other build. A member counts as generated (NodeStatus 1, whole
// runs only) only when its batch is whole; a failed member keeps its status and its line says why.
enum class NetGenerationKind { First, NodeTable, Delta, SubscriberDelta };

class ProgramContext;

struct NetGenerationRequest {
    ProgramContext* program = nullptr; // the members of this build's generation are written in it
    NetGenerationKind kind = NetGenerationKind::First;
    bool wholeNetwork = true;
    QString netDir;
    QString netName;
    QStringList marked; // marked runs: the selected names in list order
    int numbering = 0;  // of the network, for the checks
    bool checkNet = true;
    bool adminPorts = false;
    bool wabeCommands = true; // the answer to the dial-plan question

    // The running build: its cordless generation, the other build's program file and the tag of its lines.
    int ownQmxVersion = 7;
    QString otherProgram;
    QString otherTag = QStringLiteral(" (QMXv3.0)");
    QString workDir;      // shared with the other build (Launch.xml), with trailing '/'
    QString mainPosition; // "top x left" of the main window
    QString batchFolder;  // the remembered batch folder: start of the folder prompt, home of marked batches

    // Decisions. Whole runs: the folder of the batches, asked once before the first member (empty:
    // cancelled).
    std::function<QString(const QString& start)> ChooseTargetDir;
    // Stops the walk before the next member (a stop inside a member's run fails that member; the other
    // build of a handed-over member is ended).
    std::function<bool()> StopRequested;
    // Before each member, for the progress display.
    std::function<void(const QString& nodeName)> OnMember;
    // The per-member request: Fb tells and asks for the whole run, ChooseFile asks for a marked member's
    // file. Settings keeps the folder chosen.
    GenerationRequest generation;
    // Replaceable for tests; unset: GenerateNetMember and HandOverMember.
    std::function<NetMemberOutcome(NetMemberRun&, const QString& targetDir, GenerationRequest&)> GenerateOwn;
    std::function<NetHandOverOutcome(const NetHandOverRequest&)> HandOver;
};

struct NetMemberResult {
    QString nodeName;
    bool handedOver = false;
    bool ok = false;
    QString file;
    QString error;
};

struct NetGenerationOutcome {
    bool checkFailed = false;
    QStringList checkLines;
    // The folder prompt or a file choice was cancelled, a stop was asked for, or a delta member failed.
    bool cancelled = false;
    QList<NetMemberResult> members;
    QStringList lines;          // the result list, one line per batch or failed member
    QStringList deletedMembers; // removed members whose rows went
    // "Generierung abgebrochen", "Generierung mit Fehlern beendet" (a member failed) or "Generierung
    // abgeschlossen" (untranslated).
    const char* Summary() const;
};

// The line of one member in the result list: " " + file (+ tag), or the member and why it failed.
QString NetResultLine(const NetMemberResult& member, const QString& otherTag);

NetGenerationOutcome RunNetGeneration(NetGenerationRequest& request);

} // namespace cordavo
