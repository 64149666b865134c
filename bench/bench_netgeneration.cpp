// The first generation of a whole network of 3 members, each of 100 boards (2,400 base stations) and 3,000
// subscribers, through the network generation driver into a folder on the shipped templates (each member's
// batch checked), beside a baseline in the same run that reads every field of the rows the generation reads
// (a member's own tables, the other members' boards and subscribers), keeps the dial plan's rows of the
// other members' numbers and writes as many bytes into as many files, each synced to the disk once; the two
// in turn, pair by pair. Limit: within 4x.
#include "BenchRatio.h"
#include "core/app/NetGeneration.h"
#include "core/base/ProgramContext.h"
#include "core/generate/GenerationSwitches.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

using namespace cordavo;

namespace {

constexpr int kMembers = 3;
constexpr int kBoards = 100;
constexpr int kStationsPerBoard = 24;
constexpr int kSubscribers = 3000;
constexpr double kLimit = 4.0;
constexpr int kPairs = 9;

struct Fixture {
    QTemporaryDir dir;
    QString netDir;
    QStringList pristine;
    QList<qint64> batchBytes;

    QString Node(int m) const { return Program().WorkDir + QStringLiteral("Data/User%1.DB").arg(m); }
    QString Target() const { return dir.filePath(QStringLiteral("batches")); }

    Fixture() {
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        Program().SetSwitchWord(0);
        Program().WorkDirCache = dir.filePath(QStringLiteral("work"));
        Program().WorkDir = WithTrailingSlash(Program().WorkDirCache);
        QDir().mkpath(Program().WorkDir + QStringLiteral("Data"));
        const QString empty = QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty");
        netDir = Program().WorkDir + QStringLiteral("Data/Net1.DB");
        CopyFolderDatabase(empty, netDir);
        FolderDatabase net(netDir);
        Transaction ntx(net);
        net.Exec(QStringLiteral("INSERT INTO NETGLOB (NUMERIERUNG) VALUES (1)"));
        QString sd;
        for (int i = 1; i <= kStationsPerBoard; ++i)
            sd += QStringLiteral(", SD%1").arg(i);
        for (int m = 1; m <= kMembers; ++m) {
            net.Exec(QStringLiteral("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES (?, ?, 0)"),
                     {QStringLiteral("M%1").arg(m), m});
            for (int t = 1; t <= kMembers; ++t)
                if (t != m)
                    net.Exec(
                        QStringLiteral(
                            "INSERT INTO QUER (\"FROM\", \"TO\", NUMBER, NUMBERING) VALUES (?, ?, ?, 1)"),
                        {m, t, QString::number(t)});
            const QString source = dir.filePath(QStringLiteral("pristine%1").arg(m));
            CopyFolderDatabase(empty, source);
            FolderDatabase db(source);
            Transaction tx(db);
            db.Exec(QStringLiteral(
                        "UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, AMO_LANG = 0, "
                        "VERQMXDB = '5.00', DECT_SYS = '1234', BRQ_REGNR = ?, PIN_LAE = 4, "
                        "NODE_NR = ?, BRQ_CONFIG = 1, MDC_Global_Switch = 0, NUNP_ACTIVE = 0, NETZ = '1'"),
                    {QString::number(m * 100000 + 99999), QString::number(m)});
            db.Exec(QStringLiteral("INSERT INTO USER (Rufnummer, Status) VALUES (?, 1)"),
                    {QString::number(m * 100000 + 99999)});
            for (int b = 1; b <= kBoards; ++b) {
                const int board = (m - 1) * kBoards + b;
                db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX, SPREFIX, SAKENNZ, VV_Anz, "
                        "Status" +
                            sd + ") VALUES (?, 1, ?, ?, 5, ?, ?, '', 4, 0" +
                            QStringLiteral(", 1").repeated(kStationsPerBoard) + ")",
                        {board, 1 + b / 10, 1 + b % 10, QString::number(m * 1000 + b),
                         QString::number(m * 1000 + 500 + b)});
                for (int p = 0; p < kStationsPerBoard; ++p)
                    db.Exec(QStringLiteral("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer, CHANGED) "
                                           "VALUES (?, ?, ?, ?, 1)"),
                            {board, p, QStringLiteral("Station %1-%2").arg(board).arg(p),
                             QStringLiteral("%1%2").arg(m * 1000 + b).arg(p, 2, 10, QChar('0'))});
            }
            // A master on each of the 64 subscriber ports of the first boards, the others slaves on them.
            for (int i = 0; i < kSubscribers; ++i)
                db.Exec(
                    QStringLiteral("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, QMX_PIN, COS1, "
                                   "COS2, WABE, IPUI_N, Status) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 5, 6, '3', '1000000000000', 0)"),
                    {QString::number(m * 100000 + i), (m - 1) * kBoards + 1 + i % kBoards,
                     88 + (i / kBoards) % 64, i < kBoards * 64 ? 1 : 0,
                     QStringLiteral("Teilnehmer %1").arg(i), 10000000 + m * 100000 + i});
            tx.Commit();
            pristine << source;
        }
        ntx.Commit();
        Reset();
    }

    void Reset() {
        for (int m = 1; m <= kMembers; ++m) {
            QDir(Node(m)).removeRecursively();
            CopyFolderDatabase(pristine[m - 1], Node(m));
        }
        FolderDatabase(netDir).Exec(QStringLiteral("UPDATE NETNODE SET NodeStatus = 0"));
        QDir(Target()).removeRecursively();
        QDir().mkpath(Target());
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

// Empty when every member got its whole batch and counts as generated, else what went wrong.
std::string Generate(Fixture& f) {
    NetGenerationRequest request;
    request.program = &Program();
    request.netDir = f.netDir;
    request.netName = QStringLiteral("Bench");
    request.checkNet = false;
    request.numbering = 1;
    request.generation.Switches = GenerationSwitchesOf(Program());
    request.ChooseTargetDir = [&f](const QString&) { return f.Target(); };
    const NetGenerationOutcome out = RunNetGeneration(request);
    if (out.cancelled || out.members.size() != kMembers)
        return "generation failed: " + (out.lines + request.generation.Fb.Texts()).join(" | ").toStdString();
    QList<qint64> bytes;
    for (const NetMemberResult& m : out.members) {
        if (!m.ok) return "member " + m.nodeName.toStdString() + " failed: " + m.error.toStdString();
        QFile batch(m.file);
        if (!batch.open(QIODevice::ReadOnly)) return "no batch of " + m.nodeName.toStdString();
        const QByteArray text = batch.readAll();
        if (text.contains('$')) return "a placeholder is left in " + m.nodeName.toStdString();
        const QByteArray last = QByteArray::number(m.nodeName.mid(1).toInt() * 100000 + kSubscribers - 1);
        if (!text.contains("EINR-QTLN:RUFNU=" + last + ","))
            return "the last subscriber of " + m.nodeName.toStdString() + " is missing";
        bytes << text.size();
    }
    f.batchBytes = bytes;
    return {};
}

// One first generation of the network on fresh copies of the members; its seconds, or negative with error
// set.
double NetFirstGeneration(std::string& error) {
    Fixture& f = Data();
    f.Reset();
    std::string wrong;
    const double seconds = bench::Seconds([&] { wrong = Generate(f); });
    if (!wrong.empty()) {
        error = wrong;
        return -1.0;
    }
    return seconds;
}

// Reads every field of the rows each member's generation reads, keeps the dial plan's rows and writes as many
// bytes as its batch, synced (the sizes the generation, which runs first in every pair, wrote).
double ReadRowsWriteBytes(std::string& error) {
    Fixture& f = Data();
    if (f.batchBytes.isEmpty()) {
        error = "no batch sizes to write";
        return -1.0;
    }
    f.Reset();
    return bench::Seconds([&] {
        for (int m = 1; m <= kMembers; ++m) {
            FolderDatabase db(f.Node(m));
            const auto readAll = [](FolderDatabase& from, const char* table) {
                RecordSet rs(from, QString::fromLatin1(table));
                rs.Open();
                const int fields = rs.FieldCount();
                for (rs.First(); !rs.Eof(); rs.Next())
                    for (int i = 0; i < fields; ++i)
                        benchmark::DoNotOptimize(rs.Fields(i).AsString());
            };
            for (const char* table : {"GLOBAL", "KRMB", "BS", "USER"})
                readAll(db, table);
            // The other members' boards (node table) and numbers (dial plan), kept as the dial plan's rows.
            Transaction tx(db);
            db.Exec(QStringLiteral("DELETE FROM WABENet"));
            for (int o = 1; o <= kMembers; ++o) {
                if (o == m) continue;
                FolderDatabase other(f.Node(o), FolderDatabase::Mode::ReadOnly);
                readAll(other, "KRMB");
                RecordSet users(other, QStringLiteral("USER"));
                users.Open();
                const int fields = users.FieldCount();
                for (users.First(); !users.Eof(); users.Next()) {
                    for (int i = 0; i < fields; ++i)
                        benchmark::DoNotOptimize(users.Fields(i).AsString());
                    db.Exec(QStringLiteral("INSERT OR REPLACE INTO WABENet (CallNum, DBNum, Status) "
                                           "VALUES (?, ?, 1)"),
                            {users.FieldByName("Rufnummer").AsString(), QString::number(o)});
                }
            }
            tx.Commit();
            QFile file(f.Target() + QStringLiteral("/baseline%1.amo").arg(m));
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            const QByteArray line = QByteArray("EINR-CMD:KRMB=1,PORT=2,TEXT=\"xxxxxxxxxxxxxxxxxxxx\";\r\n");
            const qint64 total = f.batchBytes.value(m - 1);
            for (qint64 written = 0; written < total; written += line.size())
                file.write(line.left(int(qMin<qint64>(line.size(), total - written))));
            file.flush();
            ::fsync(file.handle());
            file.close();
        }
    });
}

} // namespace

int main() {
    return bench::CheckInTurn(
               "whole-network first generation, 3 members of 100 boards and 3,000 subscribers, "
               "against reading the rows and writing the bytes",
               bench::TimeInTurn(NetFirstGeneration, ReadRowsWriteBytes, kPairs), kLimit)
               ? 0
               : 1;
}
