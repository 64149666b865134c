#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace cordavo {

// What the subscriber editor reads of a node: GLOBAL, the boards, the subscriber templates and single
// subscriber rows. Reading never writes; values that showing implies (a capability still to be upgraded, an
// RNGZ2 of "0" shown empty) are applied to the shown values only and reach the table with the next store.

// A row counts while its Status is below 16384 or blank.
inline constexpr const char* kLiveSubscriber = "(Status < 16384 OR Status IS NULL)";
// ... and it is no dummy holding a port.
inline constexpr const char* kLiveNonDummySubscriber =
    "(Status < 16384 OR Status IS NULL) AND (Dummy IS NULL OR Dummy = 0)";

// The GLOBAL values the editor reads.
struct SubscriberGlobals {
    int qmxVersion = 0;
    int pexonVersion = 0;
    int amoLang = 0;
    int mdcSwitch = 0;
    int pinLength = 0; // PIN_LAE
    QString regNr;     // BRQ_REGNR
    QString tapro;
    int status = 0;
    // The node's cordless version is 2.3 or higher (comfort handsets, capabilities, missed calls).
    bool QmxV23OrHigher() const { return qmxVersion > 1; }
};

// One KRMB row as far as its subscribers need it.
struct SubscriberBoard {
    int krmb = 0;
    int type = 0;  // BRQ_TYPE
    int ports = 0; // Comm_Anz (0 when blank)
    QString deregNr;
    QString bsDataPort; // as text, "" when blank
    QString bsDataNumber;
    QString bKanalPort;
    int status = 0;
};

struct SubscriberNode {
    QString folder;
    SubscriberGlobals global;
    QList<SubscriberBoard> boards; // key order

    const SubscriberBoard* Board(int krmb) const;
};

// Reads GLOBAL and KRMB of the node folder. Raises StoreError.
SubscriberNode LoadSubscriberNode(const QString& folder);

// The boards the board combo offers after "Alle": every board but the visitor boards 192..255 and 448..511.
QStringList BoardChoices(const SubscriberNode& node);

// One USER row, every field as text ("" for blank).
struct SubscriberRecord {
    QString number, krmb, port, master, dummy, name, msn, qmxPin, pexonPin, regPin, regSelect, regStatus,
        authClass, cos1, cos2, lcoss1, lcoss2, lcosd1, lcosd2, wabe, vbz, rngi, rngz1, rngz2, handset, mclDtb,
        ppType, mdcConfig, ptCap, brqCap, tapro, deregFlag, secrPhone, ppLoc, templId, status;
    // The table lacks one of the registration fields.
    bool registrationFieldsMissing = false;

    int Board() const { return krmb.toInt(); }
    // A call number without a port is the node's registration subscriber.
    bool IsRegistrationSubscriber() const { return port.isEmpty(); }
};

// The row of number; none when the table has no such row. Raises StoreError.
std::optional<SubscriberRecord> ReadSubscriber(const QString& folder, const QString& number);

// The call numbers of the live subscribers that are no dummies, of one board (board >= 0) or of all
// (board < 0), sorted as text. Raises StoreError.
QStringList SubscriberNumbers(const QString& folder, int board);
// The node holds no live subscriber at all. Raises StoreError.
bool NoSubscribers(const QString& folder);
// The first live subscriber (no dummy) of the board in table order; board 0 is the registration subscriber's.
// Empty when there is none. Raises StoreError.
QString FirstSubscriberOfBoard(const QString& folder, int board);
// The board of a live subscriber, 0 when there is none or the row has no board. Raises StoreError.
int BoardOfSubscriber(const QString& folder, const QString& number);
// Number of rows in USER (live or not). Raises StoreError.
qint64 SubscriberRowCount(const QString& folder);

} // namespace cordavo
