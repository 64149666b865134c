/*
 * Builds node and network folders and plays the user who changes media. The mount point is a link,
 * so changing the medium only points it at another folder, and what was written to the earlier one
 * stays there to be read back. Use names that link in the settings, and ShowMessage moves it when
 * a prompt asks for a medium.
 */
#include "support/RemovableMedia.h"

#include "core/base/Settings.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "support/NodeStoreFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace cordavo::test {

void WriteInfoFile(const QString& folder, const QString& file, const QString& name) {
    TestEnvironment::WriteFile(folder + "/" + file, (name + "\n \nNotiz\nDatum : 01.02.03\n").toUtf8());
}

void WriteRingNetwork(const QString& folder, bool withWest) {
    QDir().mkpath(folder);
    for (int n : {4, 5}) {
        if (n == 5 && !withWest) continue;
        const QString node = folder + QString("User%1.DB").arg(n);
        CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", node);
        WriteInfoFile(node, "user.dat", n == 4 ? "Ost" : "West");
        TestEnvironment::WriteFile(node + "/DELTA.ZDV", QByteArray(20000 * n, 'x'));
    }
    const QString net = folder + "Net12.DB";
    CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", net);
    WriteInfoFile(net, "net.dat", "Ring");
    FolderDatabase db(net);
    // Both members are listed even when the folder of West was left out, which is what makes it a
    // missing member.
    db.Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES ('Ost', 4, 1), ('West', 5, 1)");
    db.Exec("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER) VALUES (4, 5, '1')");
}

MediaUserInterface::MediaUserInterface(const QString& root) : root_(root) {
    mount(1);
}

void MediaUserInterface::mount(int k) {
    QDir().mkpath(root_ + QString("/media/%1").arg(k));
    // The old link has to go first, since QFile::link does not replace an existing name. Only the
    // link is removed, not the folder it points to.
    QFile::remove(Mount());
    QFile::link(root_ + QString("/media/%1").arg(k), Mount());
}

void MediaUserInterface::Use(qint64 capacity) const {
    Program().Settings().WriteString("SavePath", "MediumFolder", Mount());
    Program().Settings().WriteInteger("SavePath", "MediumCapacity", int(capacity));
}

void PrepareMediumInUse(NodeStoreFixture& fx, const MediaUserInterface& ui) {
    fx.AddNode(1, "Gross");
    fx.AddNode(2, "Klein");
    TestEnvironment::WriteFile(fx.NodeDir(1) + "/DELTA.ZDV", QByteArray(300000, 'g'));
    // The slack over the database file of Klein is 250000 bytes, and the 300000 bytes added to
    // Gross alone exceed it.
    ui.Use(QFileInfo(FolderDatabase::FileIn(fx.NodeDir(2))).size() + 250000);
    TestEnvironment::WriteFile(ui.Mount() + "/alt.txt", "x");
}

int MediaUserInterface::ShowMessage(const MessageRequest& request) {
    static const QRegularExpression nr("NR (\\d+)");
    const auto m = nr.match(request.text);
    if (request.buttons == (BtnOk | BtnCancel) && m.hasMatch()) {
        prompts << request.text;
        // A text with "leere" and "NR 3" mounts medium 3. Without "leere" the number is ignored: a
        // readOrder of 2, 1 inserts medium 2 at the first prompt.
        if (request.text.contains("leere"))
            mount(m.captured(1).toInt());
        else if (!readOrder.isEmpty())
            mount(readOrder.takeFirst());
        else
            return BtnCancel;
        return BtnOk;
    }
    // Answered here without using up a queued answer or recording the message.
    if (request.buttons == (BtnYes | BtnNo)) return BtnYes;
    return ScriptedUserInterface::ShowMessage(request);
}

} // namespace cordavo::test
