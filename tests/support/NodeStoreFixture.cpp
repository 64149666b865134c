/*
 * Sets up a working directory with its own copies of the ZDV and NET catalogues and fills it with
 * nodes and networks made from the program's Data/Empty template. A node consists of a folder and
 * a catalogue row; AddNode makes both, while the two halves can be called alone to set up a
 * mismatch. Each method opens the database it needs and closes it on return, so none stays open
 * between calls. ExecIn and ValueIn work on a node whose folder was made before.
 */
#include "support/NodeStoreFixture.h"

#include "core/base/WorkingDir.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

#include <QDir>
#include <QFile>

namespace cordavo::test {

NodeStoreFixture::NodeStoreFixture(const BuildProfile& profile) : env_(profile) {
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    work_ = env_.Root() + "/work/";
    // The Data folder has to exist before the catalogue is created in it.
    QDir().mkpath(work_ + "Data");
    Program().WorkDirCache = work_;
    Program().WorkDir = work_;
    // Opened read-only because the program folder is shared: tests write only to the copies under
    // work_.
    FolderDatabase program(Program().ProgramFolder() + "Data", FolderDatabase::Mode::ReadOnly);
    FolderDatabase catalogue(work_ + "Data", FolderDatabase::Mode::Create);
    CopyTable(program, "ZDV", catalogue);
    CopyTable(program, "NET", catalogue);
}

// This body runs before env_ is destroyed, so the program stops pointing at the working directory
// first.
NodeStoreFixture::~NodeStoreFixture() {
    Program().WorkDirCache.clear();
    Program().WorkDir.clear();
}

void NodeStoreFixture::AddCatalogueRow(int n, const QString& name) {
    FolderDatabase catalogue(DataDir());
    catalogue.Exec("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES (?, ?)", {name, n});
}

// A qmx of 5 gives PEXON_VERS 11 and VERQMXDB 4.00, a qmx of 7 gives 12 and 5.00. BRQ_REGNR and
// the subscriber row must keep the same number, 7999.
void NodeStoreFixture::AddSmallGeneratableNode(int n, const QString& name, int qmx) {
    const bool older = qmx < 7;
    AddNode(n, name,
            {{"QMX_VERS", qmx},
             {"PEXON_VERS", older ? 11 : 12},
             {"AMO_LANG", 0},
             {"VERQMXDB", older ? "4.00" : "5.00"},
             {"DECT_SYS", "1234"},
             {"BRQ_REGNR", "7999"},
             {"PIN_LAE", 4},
             {"NODE_NR", QString::number(n)},
             {"BRQ_CONFIG", 1}});
    ExecIn(n, "INSERT INTO BRQNode (NodeNr, NodeName) VALUES (1, 'Shelf')");
    ExecIn(n, "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX, SPREFIX, BRQ_OWN_NODE_ID, Status) "
              "VALUES (1, 1, 2, 31, 5, '30', '39', '1', 1)");
    ExecIn(n, "INSERT INTO USER (Rufnummer, Status) VALUES ('7999', 1)");
}

void NodeStoreFixture::AddNodeFolder(int n, const QString& name, const QVariantMap& global,
                                     const QString& folderName) {
    // With a folderName given, n plays no part in the path.
    const QString dir = folderName.isEmpty() ? NodeDir(n) : DataDir() + folderName;
    CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", dir);
    // Column names cannot be bound as parameters, so each key is quoted into the statement and
    // only its value is bound. Without a WHERE the update reaches every row of GLOBAL.
    FolderDatabase node(dir);
    for (auto it = global.begin(); it != global.end(); ++it)
        node.Exec(QString("UPDATE GLOBAL SET %1 = ?").arg(QuoteIdentifier(it.key())), {it.value()});
    TestEnvironment::WriteFile(dir + "/user.dat", (name + "\n \nDatenbank wurde neu angelegt\n").toUtf8());
}

void NodeStoreFixture::AddNode(int n, const QString& name, const QVariantMap& global) {
    AddNodeFolder(n, name, global);
    AddCatalogueRow(n, name);
}

QString NodeStoreFixture::AddNetwork(int n, const QString& name, const QStringList& members) {
    const QString dir = DataDir() + QString("Net%1.DB").arg(n);
    CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", dir);
    TestEnvironment::WriteFile(dir + "/net.dat", (name + "\n").toUtf8());
    // The temporary catalogue connection closes at the end of this statement, before the network's
    // own database is opened.
    FolderDatabase(DataDir()).Exec("INSERT INTO NET (NET_NAME, NET_COUNT) VALUES (?, ?)", {name, n});
    FolderDatabase net(dir);
    for (const QString& m : members) {
        // "North=3:2" gives status 2, name North and number 3; "North=3" has no status part and
        // gets 1. A name must not contain '=' or ':', and a member without a number is stored with
        // 0.
        const QString status = m.section(':', 1);
        net.Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES (?, ?, ?)",
                 {m.section('=', 0, 0), m.section('=', 1).section(':', 0, 0).toInt(),
                  status.isEmpty() ? 1 : status.toInt()});
    }
    return dir;
}

QStringList NodeStoreFixture::CatalogueRows() const {
    FolderDatabase catalogue(DataDir(), FolderDatabase::Mode::ReadOnly);
    RecordSet zdv(catalogue, "ZDV");
    zdv.Open();
    QStringList rows;
    for (zdv.First(); !zdv.Eof(); zdv.Next())
        rows << zdv.FieldByName("DB_NAME").AsString() + "=" + zdv.FieldByName("DB_COUNT").AsString();
    return rows;
}

void NodeStoreFixture::ExecIn(int n, const QString& sql, const QVariantList& params) {
    FolderDatabase node(ResolvePath(NodeDir(n)));
    node.Exec(sql, params);
}

QVariant NodeStoreFixture::ValueIn(int n, const QString& sql, const QVariantList& params) {
    FolderDatabase node(ResolvePath(NodeDir(n)), FolderDatabase::Mode::ReadOnly);
    return node.QueryValue(sql, params);
}

} // namespace cordavo::test
