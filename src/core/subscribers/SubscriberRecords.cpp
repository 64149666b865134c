/*
 * Reads one node's subscriber data into plain structs, lists and numbers for showing. Each loading
 * function opens the folder read-only for itself and copies what it needs, so two calls may see
 * different states of the tables. Fields come out as text, with a few turned into numbers, where
 * blank reads as 0. Which rows count differs: some queries take live rows only, some leave out
 * dummies as well, and ReadSubscriber takes any row with the key.
 */
#include "core/subscribers/SubscriberRecords.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

#include <algorithm>

namespace cordavo {

namespace {

// A table without the field gives the same empty text as a blank value, so tables of differing
// layout can be read. Where the difference matters it has to be tested separately, as
// ReadSubscriber does for the registration fields.
QString Text(ResultSet& rs, const char* field) {
    const Field f = rs.FindField(field);
    return f.IsValid() ? f.AsString().trimmed() : QString();
}

// Reading opens the folder read-only: nothing the editor shows can write.
FolderDatabase Reader(const QString& folder) {
    return FolderDatabase(folder, FolderDatabase::Mode::ReadOnly);
}

} // namespace

// The pointer leads into boards and holds only until that list is changed or the node is
// destroyed; nullptr when no board has the number.
const SubscriberBoard* SubscriberNode::Board(int krmb) const {
    for (const SubscriberBoard& b : boards)
        if (b.krmb == krmb) return &b;
    return nullptr;
}

SubscriberNode LoadSubscriberNode(const QString& folder) {
    SubscriberNode node;
    node.folder = folder;
    FolderDatabase db = Reader(folder);
    {
        RecordSet global(db, QStringLiteral("GLOBAL"));
        global.Open();
        SubscriberGlobals& g = node.global;
        // toInt gives 0 for blank, missing or non-numeric text, so these values cannot tell a
        // blank field from a stored 0.
        g.qmxVersion = Text(global, "QMX_VERS").toInt();
        g.pexonVersion = Text(global, "PEXON_VERS").toInt();
        g.amoLang = Text(global, "AMO_LANG").toInt();
        g.mdcSwitch = Text(global, "MDC_Global_Switch").toInt();
        g.pinLength = Text(global, "PIN_LAE").toInt();
        g.regNr = Text(global, "BRQ_REGNR");
        g.tapro = Text(global, "TAPRO");
        g.status = Text(global, "Status").toInt();
    }
    {
        RecordSet boards(db, QStringLiteral("KRMB"));
        boards.Open();
        for (boards.First(); !boards.Eof(); boards.Next()) {
            SubscriberBoard b;
            b.krmb = Text(boards, "KRMB").toInt();
            b.type = Text(boards, "BRQ_TYPE").toInt();
            b.ports = Text(boards, "Comm_Anz").toInt();
            b.deregNr = Text(boards, "DEREG_NR");
            b.bsDataPort = Text(boards, "BS_DATA_PORT");
            b.bsDataNumber = Text(boards, "BS_DATA_RUFNR");
            b.bKanalPort = Text(boards, "B_KANAL_PORT");
            b.status = Text(boards, "Status").toInt();
            node.boards.append(b);
        }
    }
    return node;
}

QStringList BoardChoices(const SubscriberNode& node) {
    QStringList boards;
    for (const SubscriberBoard& b : node.boards) {
        // Both ends of the ranges belong to them: 191, 256, 447 and 512 are offered, 192 and 511
        // are not.
        const bool visitor = (b.krmb >= 192 && b.krmb <= 255) || (b.krmb >= 448 && b.krmb <= 511);
        if (!visitor) boards << QString::number(b.krmb);
    }
    return boards;
}

std::optional<SubscriberRecord> ReadSubscriber(const QString& folder, const QString& number) {
    FolderDatabase db = Reader(folder);
    RecordSet users(db, QStringLiteral("USER"));
    users.Open();
    // The search is by key without a filter, so dummies and rows that are not live are found too;
    // dummy and status tell the caller.
    if (!users.FindKey({number})) return std::nullopt;
    SubscriberRecord r;
    r.number = Text(users, "Rufnummer");
    r.krmb = Text(users, "KRMB");
    r.port = Text(users, "Port");
    r.master = Text(users, "Master");
    r.dummy = Text(users, "Dummy");
    // Unlike the other texts, the name is not trimmed.
    r.name = users.FieldByName("Name").AsString();
    r.msn = Text(users, "MSN");
    r.qmxPin = Text(users, "QMX_PIN");
    r.pexonPin = Text(users, "Pexon_PIN");
    r.registrationFieldsMissing = !users.FindField("PP_ANMELDE_PIN").IsValid() ||
                                  !users.FindField("PP_AC_UAK_SELECT").IsValid() ||
                                  !users.FindField("PP_REGISTER_STATUS").IsValid();
    r.regPin = Text(users, "PP_ANMELDE_PIN");
    r.regSelect = Text(users, "PP_AC_UAK_SELECT");
    r.regStatus = Text(users, "PP_REGISTER_STATUS");
    r.authClass = Text(users, "PP_AuthorityClass");
    r.cos1 = Text(users, "COS1");
    r.cos2 = Text(users, "COS2");
    r.lcoss1 = Text(users, "LCOSS1");
    r.lcoss2 = Text(users, "LCOSS2");
    r.lcosd1 = Text(users, "LCOSD1");
    r.lcosd2 = Text(users, "LCOSD2");
    r.wabe = Text(users, "WABE");
    r.vbz = Text(users, "VBZ");
    r.rngi = Text(users, "RNGI");
    r.rngz1 = Text(users, "RNGZ1");
    r.rngz2 = Text(users, "RNGZ2");
    r.handset = Text(users, "Handset");
    r.mclDtb = Text(users, "MCL_DTB");
    r.ppType = Text(users, "PP_TYPE");
    r.mdcConfig = Text(users, "User_MDC_Config");
    r.ptCap = Text(users, "PT_CAP");
    r.brqCap = Text(users, "BRQ_CAP");
    r.tapro = Text(users, "TAPRO");
    r.deregFlag = Text(users, "DEREGFLAG");
    r.secrPhone = Text(users, "SECR_PHONE");
    r.ppLoc = Text(users, "PP_LOC");
    r.templId = Text(users, "Templ_ID");
    r.status = Text(users, "Status");
    return r;
}

QStringList SubscriberNumbers(const QString& folder, int board) {
    FolderDatabase db = Reader(folder);
    QString sql = QStringLiteral("SELECT Rufnummer FROM USER WHERE ") + kLiveNonDummySubscriber;
    QVariantList params;
    // In SQL, KRMB = 0 does not match a blank KRMB: board 0 gives here only rows with a stored 0,
    // while FirstSubscriberOfBoard takes blank ones too.
    if (board >= 0) {
        sql += QStringLiteral(" AND KRMB = ?");
        params << board;
    }
    Query q(db, sql);
    q.SetParams(params);
    q.Open();
    QStringList numbers;
    for (q.First(); !q.Eof(); q.Next())
        numbers << q.FieldByName("Rufnummer").AsString().trimmed();
    // Compared character by character, so 1000 comes before 200.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool NoSubscribers(const QString& folder) {
    FolderDatabase db = Reader(folder);
    // Dummies count here, so a node holding just a live dummy is not empty. The query selects the
    // constant 1, so a blank column cannot be mistaken for a missing row.
    return !db.QueryValue(QStringLiteral("SELECT 1 FROM USER WHERE ") + kLiveSubscriber + " LIMIT 1")
                .isValid();
}

QString FirstSubscriberOfBoard(const QString& folder, int board) {
    FolderDatabase db = Reader(folder);
    RecordSet users(db, QStringLiteral("USER"));
    // Board 0 needs its own condition, since blank stands for it as well; that condition has no
    // placeholder, so its parameter list must stay empty.
    users.SetFilter(QString::fromLatin1(kLiveNonDummySubscriber) +
                        (board == 0 ? QStringLiteral(" AND (KRMB IS NULL OR KRMB = 0)")
                                    : QStringLiteral(" AND KRMB = ?")),
                    board == 0 ? QVariantList{} : QVariantList{board});
    users.Open();
    users.First();
    return users.IsEmpty() ? QString() : Text(users, "Rufnummer");
}

int BoardOfSubscriber(const QString& folder, const QString& number) {
    FolderDatabase db = Reader(folder);
    return db
        .QueryValue(QStringLiteral("SELECT KRMB FROM USER WHERE Rufnummer = ? AND ") + kLiveSubscriber,
                    {number})
        .toInt();
}

qint64 SubscriberRowCount(const QString& folder) {
    FolderDatabase db = Reader(folder);
    return db.RowCount(QStringLiteral("USER"));
}

} // namespace cordavo
