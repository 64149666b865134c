// Writer for the crash test: appends transactions of <rows> rows to table LOAD of <folder> until it is
// killed. Prints "ready" once, then "committed <batch>" after every commit.
//   child_storewriter <folder> <rows>
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

#include <QCoreApplication>
#include <cstdio>

using namespace cordavo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    FolderDatabase db(args[1]);
    // A small page cache makes the transaction spill into the file before it commits, so a kill leaves a
    // half-written file that only the journal can repair.
    db.Exec(QStringLiteral("PRAGMA cache_size=20"));
    const int rows = args[2].toInt();
    qint64 batch = db.QueryValue(QStringLiteral("SELECT coalesce(max(Batch),0) FROM LOAD")).toLongLong();
    const QString payload(200, QLatin1Char('x'));
    std::printf("ready\n");
    std::fflush(stdout);
    RecordSet rs(db, QStringLiteral("LOAD"));
    rs.SetFilter(QStringLiteral("0"));
    rs.Open();
    for (;;) {
        ++batch;
        Transaction tx(db);
        db.Exec(QStringLiteral("UPDATE TOTAL SET Batches = Batches + 1"));
        for (int i = 0; i < rows; ++i) {
            rs.Append();
            rs.FieldByName("Batch").SetAsInteger(batch);
            rs.FieldByName("Seq").SetAsInteger(i);
            rs.FieldByName("Payload").SetAsString(payload);
            rs.Post();
        }
        tx.Commit();
        std::printf("committed %lld\n", static_cast<long long>(batch));
        std::fflush(stdout);
        rs.Close();
        rs.Open();
    }
}
