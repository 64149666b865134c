/*
 * Sends batches through the link component and the link server to a simulator on the local
 * machine. ServeAsLinkHost has to come before a link connects as "PBX", because it writes and
 * registers the host entry behind that name. Send counts a batch as done only when the result
 * class is 0 and as many commands as lines were collected.
 */
#include "support/SimulatedPbx.h"

#include "core/base/ProtocolFiles.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/ProgramLink.h"
#include "linkserver/LinkHosts.h"
#include "linkserver/LinkServer.h"

#include <QTextStream>

namespace cordavo::test {

bool ServeAsLinkHost(PbxSimulator& sim, const QString& folder) {
    sim.AddAccount("admin", "pw-4711");
    // Started before the host file is written, because the entry there needs the port of the
    // simulator.
    if (!sim.Start()) return false;
    const QString hostFile = folder + "/LinkHosts.ini";
    SaveLinkHost(hostFile, linkserver::LinkHost{"PBX", "127.0.0.1", sim.Port(), "admin", {}}, "pw-4711");
    linkserver::RegisterLinkServer({hostFile, QString(CORDAVO_PROGRAM_DIR) + "/Data/LinkDialect.ini"});
    return true;
}

TLinkora* IdleProgramLink() {
    TLinkora* link = ProgramLink();
    link->SetActive(false);
    link->SessionHeld = false;
    link->Stop = false;
    link->PexonUser.clear();
    link->PexonPW.clear();
    return link;
}

SimulatedPbx::SimulatedPbx(const QString& folder) {
    ServeAsLinkHost(sim, folder);
    link.SetActive(true);
    link.SetConnectionName("PBX");
}

QStringList SimulatedPbx::Send(const QStringList& batch) {
    QString text = batch.join("\r\n") + "\r\n";
    QTextStream input(&text, QIODevice::ReadOnly);
    QString logText;
    QTextStream log(&logText);
    QStringList commands, answers;
    // Starts at a value other than 0, so a run that never sets the result is not taken for a
    // success.
    quint8 result = 99;
    int sync = 0;
    link.ExecuteBatch(WriteProtocolStart, WriteProtocolEnd, ClassifyReply, result, input, log, &commands,
                      &answers, false, false, "130", sync);
    QStringList refused;
    // The strict classifier stops the run at the first answer that is not "completed".
    if (result != 0 || commands.size() != batch.size())
        refused << QString("class %1 after %2 of %3 lines").arg(result).arg(commands.size()).arg(batch.size())
                << logText.right(600);
    return refused;
}

} // namespace cordavo::test
