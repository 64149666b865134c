/*
 * Builds the node and network databases that tests run against. The StubNode constructor copies
 * the empty tables, makes a session on the copy, fills GLOBAL and the first rows, and writes the
 * stub templates last, because their paths depend on the versions in GLOBAL. Exec and Value open
 * the database folder anew for each call, and the other StubNode helpers that touch tables go
 * through them.
 */
#include "support/StubNodeFixture.h"

#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/FolderDatabase.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace cordavo::test {

StubNode::StubNode(int number, const QString& name, bool open, const QString& emptyTables) {
    // Must come before WorkDir is read: a fresh test environment knows no folders yet.
    GetWorkingDir();
    node_ = Program().WorkDir + QStringLiteral("Data/User%1.DB").arg(number);
    CopyFolderDatabase(emptyTables, node_);
    auto session = std::make_unique<NodeSession>(Program(), number, name, node_);
    // Taken before the move below, which leaves the local pointer null. Either scope_ or own_
    // receives the session, and session_ serves both cases.
    session_ = session.get();
    if (open)
        scope_ = std::make_unique<CurrentNodeScope>(std::move(session));
    else
        own_ = std::move(session);
    // An UPDATE adds no row, so the copied tables must bring the GLOBAL row with them.
    Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, AMO_LANG = 0, VERQMXDB = '5.00', DECT_SYS = "
         "'1234', "
         "BRQ_REGNR = '7999', PIN_LAE = 4, NODE_NR = '1', BRQ_CONFIG = 1, MDC_Global_Switch = 0");
    Exec("INSERT INTO BRQNode (NodeNr, NodeName) VALUES (1, 'Shelf')");
    // The registration subscriber: a call number without a port, generated.
    Exec("INSERT INTO USER (Rufnummer, Status) VALUES ('7999', 1)");
    WriteStubTemplates();
}

StubNode::~StubNode() = default;

void StubNode::Exec(const QString& sql, const QVariantList& params) {
    FolderDatabase db(node_);
    db.Exec(sql, params);
}

QVariant StubNode::Value(const QString& sql, const QVariantList& params) {
    FolderDatabase db(node_);
    return db.QueryValue(sql, params);
}

void StubNode::AddBoard(int krmb, const QString& prefix, const QList<int>& states, int status) {
    Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX, SPREFIX, Status) VALUES (?, 1, ?, ?, 5, "
         "?, ?, ?)",
         {krmb, krmb + 1, 31, prefix, prefix.isEmpty() ? QString() : prefix + "9", status});
    // Column names cannot be bound, so the number goes into the text: states {1, 4} set SD1 to 1
    // and SD2 to 4, and further SD columns stay untouched.
    for (int i = 0; i < states.size(); ++i)
        Exec(QString("UPDATE KRMB SET SD%1 = ? WHERE KRMB = ?").arg(i + 1), {states[i], krmb});
}

void StubNode::AddSubscriber(const QString& number, int krmb, int port, int master, int status) {
    Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES (?, ?, ?, ?, ?)",
         {number, krmb, port, master, status});
}

TemplateSet StubNode::Templates() {
    return TemplateSet(Value("SELECT PEXON_VERS FROM GLOBAL").toInt(),
                       Value("SELECT QMX_VERS FROM GLOBAL").toInt(),
                       Value("SELECT AMO_LANG FROM GLOBAL").toInt());
}

void StubNode::WriteStubTemplates() {
    const TemplateSet templates = Templates();
    QHash<QString, int> owner;
    shared_.clear();
    for (int k = 0; k < kTemplateCount; ++k) {
        const QString path = templates.File(k, session_->VirtualNumbering);
        // The first template to name a path owns the file. If 3 and 5 share one, it holds T3 and
        // shared_ gets "5=3".
        if (owner.contains(path)) {
            shared_ << QString("%1=%2").arg(k).arg(owner[path]);
            continue;
        }
        owner.insert(path, k);
        TestEnvironment::WriteFile(path, QString("T%1\r\n").arg(k).toUtf8());
    }
}

// Just one final line break is dropped, so "a\r\n\r\n" gives "a" and an empty line. An empty or
// unreadable file gives no lines.
QStringList StubNode::Lines(const QString& file) {
    QString text = QString::fromUtf8(TestEnvironment::ReadFile(file));
    text.replace("\r\n", "\n");
    if (text.endsWith(u'\n')) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Uses WorkDir as it stands, so the working directory must be settled first, as the StubNode
// constructor does.
void MakeStubNetwork(int net, const QList<std::pair<QString, int>>& members) {
    FolderDatabase db(Program().WorkDir + QString("Data/Net%1.DB").arg(net), FolderDatabase::Mode::Create);
    db.Exec("CREATE TABLE NETNODE (NodeName VARCHAR(30) PRIMARY KEY, NodeCount INTEGER, NodeStatus INTEGER)");
    for (const auto& [name, number] : members)
        db.Exec("INSERT INTO NETNODE VALUES (?, ?, 1)", {name, number});
}

} // namespace cordavo::test
