/*
 * Turns the text of container displays into rows of the GLOBAL, KRMB, BRQNode and STAT tables.
 * Records are hex bytes separated by blanks, and fields are addressed by byte position from 0.
 * Apart from the global container, which has its own loop, each parser fills a Frame with a Store
 * function and hands it to ParseBoardLog together with a record reader. Store collects field and
 * value pairs and writes them with Update; a field the record leaves unset is mostly not added, so
 * its column keeps its value. ParseGacLog must run before the CDAC and CDSC parsers, which find a
 * board's BRQNode row through the node number it stores.
 */
#include "core/upload/CardContainers.h"

#include "core/upload/ContainerRecords.h"

#include "core/base/Translation.h"
#include "core/link/CardData.h"
#include "core/upload/ProtocolRecord.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <optional>

namespace cordavo {

namespace {

// A record of n bytes has 3n - 1 characters, as the last pair has no blank after it. "00 03 00"
// has 8 characters, and (8 + 1) / 3 gives 3; an empty record gives 0.
int ByteCount(const QString& record) {
    return int((record.size() + 1) / 3);
}

// The position counts from 0, so a field of 7 bytes at 62 needs a record of at least 69 bytes.
bool Whole(const QString& record, int position, int length) {
    return ByteCount(record) >= position + length;
}

// A set big-endian number; nothing when its first byte is "FF" or the field is cut short.
std::optional<qint64> Number(const QString& record, int position, int length = 1) {
    // Only the first byte decides, also for longer fields: a two-byte number that starts with FF
    // counts as unset whatever its second byte holds.
    if (IsHexFieldUnset(record, position)) return std::nullopt;
    return HexFieldToInt(record, position, length, HexBigEndian);
}

void SetNumber(Fields& f, const QString& r, int position, int length, const QString& field) {
    // An unset number adds no pair, so the column is left out of the update instead of being
    // cleared.
    if (const auto n = Number(r, position, length)) f << qMakePair(field, QVariant(*n));
}

// Like SetNumber, but the value goes in as decimal text, for columns that hold text.
void SetNumberText(Fields& f, const QString& r, int position, int length, const QString& field) {
    if (const auto n = Number(r, position, length)) f << qMakePair(field, QVariant(QString::number(*n)));
}

// Numbers of two bytes each, decimal, two digits at least, joined ("00 03 00 0E" gives "0314").
std::optional<QString> Stamp(const QString& r, int position, int count) {
    if (IsHexFieldUnset(r, position)) return std::nullopt;
    QString text;
    // One number cut short drops the whole stamp, so a partial one is not stored. The padding only
    // widens: 3 becomes "03", while 120 keeps its three digits.
    for (int i = 0; i < count; ++i) {
        const auto n = HexFieldToInt(r, position + 2 * i, 2, HexBigEndian);
        if (!n) return std::nullopt;
        text += QString::number(*n).rightJustified(2, u'0');
    }
    return text;
}

// One character per byte (the byte's code), fillers and NULs dropped.
QString Characters(const QString& r, int position, int length) {
    QString hex = GetHexField(r, position, length);
    QString kept;
    // Walks the hex text pair by pair and drops the FF fillers before the conversion, so they do
    // not turn into characters.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        if (hex.mid(i, 2).compare("FF", Qt::CaseInsensitive) != 0) kept += hex.mid(i, 2);
    return HexToText(kept);
}

// Port field of a board ("TRANS_POW" + (port + 1)); empty when the board has no such column.
QString PortField(const char* prefix, int port, int columns) {
    // Ports count from 0 and columns from 1: port 3 with "TRANS_POW" gives "TRANS_POW4". With 24
    // columns port 23 is the last one, and port 24 gives the empty name that callers test for.
    if (port < 0 || port + 1 > columns) return QString();
    return QString(prefix) + QString::number(port + 1);
}

QString UnknownPort(const Located& at) {
    return at.Where + ": " + Translate("unbekannter Port, nicht übernommen");
}

// Tracks one node-wide value that every board's configuration container must hold alike.
struct SameOnAllBoards {
    // Set by the first record that has the byte at all, even as FF.
    bool Seen = false;
    // The value of the first record, against which later ones are compared; empty when that record
    // had the byte unset.
    std::optional<int> Stored;
    int Missing = 0;
    bool Differs = false;
    int Ltu = 0, Slot = 0; // where the difference showed

    // The value to store, when this record sets it.
    std::optional<int> Take(const QString& r, int position, int ltu, int slot, int modulo = 0) {
        // A record too short to hold the byte is only counted. It neither settles the value nor
        // counts as a difference.
        if (IsHexFieldEmpty(r, position, 1)) {
            ++Missing;
            return std::nullopt;
        }
        std::optional<int> result;
        // After a stored value, an unset byte on another board is a difference too.
        if (IsHexFieldUnset(r, position)) {
            if (Seen && Stored && *Stored != 255) differ(ltu, slot);
        } else if (const auto n = HexFieldToInt(r, position, 1, HexBigEndian)) {
            const int v = modulo > 0 ? int(*n % modulo) : int(*n);
            // Only the first record can return a value to store. With the bytes 1, 1 and 2 on
            // three boards, the first call returns 1, the second nothing, and the third returns
            // nothing but notes the difference.
            if (!Seen) {
                Stored = v;
                result = v;
            } else if (Stored && *Stored != v) {
                differ(ltu, slot);
            }
        }
        Seen = true;
        return result;
    }

private:
    void differ(int ltu, int slot) {
        // Keeps the location of the first difference only, which is the one the message names.
        if (!Differs) {
            Ltu = ltu;
            Slot = slot;
        }
        Differs = true;
    }
};

QString MissingPosition(int position) {
    return QString("Could not find a valid value at position %1 in one or multiple CDAC(s).\r\n"
                   "Please upgrade to the latest version of QMX database.")
        .arg(position);
}

// Gives the display command in both languages, filled with the location where the first difference
// showed, so that it can be entered as it stands.
QString CheckPosition(const QString& what, const SameOnAllBoards& s, int position) {
    const QString ltu = QString::number(s.Ltu), slot = QString::number(s.Slot),
                  pos = QString::number(position);
    return what +
           " is not the same on all BRQ24/KRMB boards.\r\n"
           "Please check the position " +
           pos +
           " in all containers with the following commands:\r\nDISPLAY-BRQB:CTYPE=CDAC,TYPE=DATA,LTU=" + ltu +
           ",SLOT=" + slot + ",POS=" + pos +
           ",LENGTH=1; (English AMO command)\r\nABFRAGEN-BRQB:CTYP=CDAC,TYP=DATEN,LTU=" + ltu +
           ",EBT=" + slot + ",POS=" + pos + ",LAENGE=1; (German AMO command)";
}

} // namespace

// Finds the system type in the answer to "REG-DBC;" and returns a code from 0 to 4, or -1 when the
// file, the command or a known combination is missing.
int ReadSystemType(const QString& dbcFileName) {
    QFile f(dbcFileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    QTextStream in(&f);
    QString line;
    qsizetype at = -1;
    // The first line that holds the command is used; whatever stands before the command on that
    // line is cut off below, so the offsets count from its start.
    while (in.readLineInto(&line)) {
        at = line.indexOf("EXEC-DBC:");
        if (at >= 0) break;
    }
    if (at < 0) return -1;
    line = line.mid(at);
    const qsizetype comma = line.indexOf(u',');
    // The command takes 9 characters and one more stands on each side of the type, so a comma
    // before offset 12 leaves no room for even one character of type.
    if (comma < 12) return -1;
    // For a type 845K at offsets 10 to 13 the comma stands at 15, and the length is 15 - 11 = 4.
    const QString type = line.mid(10, comma - 11).trimmed();
    bool ok = false;
    // The last character of the line is dropped before the conversion, so "91;" is read as 91.
    const int value = line.mid(comma + 1).chopped(1).trimmed().toInt(&ok);
    // These two types are settled by the type alone, before the test of the number, so they are
    // recognised even when the number cannot be read.
    if (type == "7962") return 3;
    if (type == "7904") return 4;
    if (!ok) return -1;
    auto in_ = [value](std::initializer_list<int> l) {
        return std::find(l.begin(), l.end(), value) != l.end();
    };
    // Type and number decide together: 845K with 92 gives 1, but with 91 gives 0. No pair fits two
    // of the tests, so their order does not matter.
    if (type == "865K" && in_({35, 36, 95})) return 2;
    if (type == "845K" && in_({3, 4, 11, 31, 92})) return 1;
    if (type == "7948" && in_({2, 92})) return 1;
    if (type == "7926" && value == 91) return 1;
    if (type == "845K" && value == 91) return 0;
    if (type == "7948" && in_({1, 91})) return 0;
    return -1;
}

// Reads the one node-wide record: a head, then from byte 24 a table with one entry of 18 bytes for
// each board number. Board values are written entry by entry, while the GLOBAL values are
// collected and written once at the end, all in one transaction.
ContainerParseReport ParseGacLog(FolderDatabase& db, int amoLang, const QString& fileName,
                                 const QString& dbcFileName) {
    ContainerParseReport report;
    ProtocolRecordReader reader;
    reader.SetLanguage(amoLang);
    // A file that cannot be opened, like one without a record, gives an empty report and not a
    // failure.
    if (!reader.Open(fileName)) return report;
    const QString r = reader.ReadProtocolRecord();
    reader.Close();
    if (r.isEmpty()) return report;
    report.Records = 1;
    // Two bytes are the least that is accepted, because the version below takes both values
    // without testing them.
    if (!reader.RecordIsWellFormed() || !Whole(r, 0, 2)) {
        report.Skipped << "GAC: " + Translate("fehlerhafter Datensatz, nicht übernommen");
        return report;
    }
    try {
        Transaction tx(db);
        Fields global;
        // The two bytes are joined in decimal: "05 0C" gives "5.12".
        global << qMakePair(QString("VERQMXDB"),
                            QVariant(QString::number(*HexFieldToInt(r, 0, 1, HexBigEndian)) + "." +
                                     QString::number(*HexFieldToInt(r, 1, 1, HexBigEndian))));
        // Without a stored maximum the table is searched up to board 511; the limit itself is
        // included.
        const QVariant maxCard = db.QueryValue("SELECT BRQ_MAX_CARD_NUM FROM GLOBAL LIMIT 1");
        const int highest = maxCard.isNull() ? 511 : maxCard.toInt();
        std::optional<int> systemType;
        for (int n = 0; n <= highest; ++n) {
            // The entry's place follows from the board number alone: board 2 starts at 24 + 18 * 2
            // = 60.
            const int base = 24 + 18 * n;
            const auto ltu = HexFieldToInt(r, base, 1, HexBigEndian);
            if (!ltu) break; // the record ends before the table's end mark
            // 254 ends the table, while 253 only passes over this board's entry.
            if (*ltu == 254) break;
            if (*ltu == 253) continue;
            // The replacement by -1 keeps two cases apart: a null result means that the board has
            // no row, and -1 means a row without an LTU, which can equal no byte of the record.
            const QVariant rowLtu = db.QueryValue("SELECT coalesce(LTU, -1) FROM KRMB WHERE KRMB = ?", {n});
            if (rowLtu.isNull()) continue;
            Fields board;
            SetNumberText(board, r, base + 2, 2, "BRQ_OWN_NODE_ID");
            SetNumber(board, r, base + 4, 2, "BRQ_OWN_GRPID");
            if (!IsHexFieldUnset(r, base + 6) && Whole(r, base + 6, 12)) {
                const QString digits = HexFieldDigits(r, base + 6, 12);
                const QString own =
                    db.QueryValue("SELECT coalesce(SPREFIX, '') FROM KRMB WHERE KRMB = ?", {n}).toString() +
                    "24";
                // The number that follows from the board's own prefix is stored as empty text.
                // With the prefix "7", the digits "724" are stored empty and any other digits are
                // stored as they are.
                board << qMakePair(QString("SAKENNZ"),
                                   digits == own ? QVariant(QString()) : QVariant(digits));
            }
            Update(db, "KRMB", board, "KRMB = ?", {n});
            // Compares the LTU in the database with the one in the container. Each board adds its
            // own QDCL, so the last board compared decides. The type file is read once at most in
            // this loop, at the first match.
            if (rowLtu.toInt() == *ltu) {
                if (!systemType) systemType = ReadSystemType(dbcFileName);
                global << qMakePair(QString("QDCL"), QVariant(0))
                       << qMakePair(QString("PexonType"), QVariant(*systemType));
            } else {
                global << qMakePair(QString("QDCL"), QVariant(1));
            }
        }
        if (ReadSystemType(dbcFileName) == 4) global << qMakePair(QString("ZAND_LW"), QVariant("********"));
        // A field named twice takes its last value, as posting the row at the end would.
        Fields last;
        // An earlier pair of the same name is removed before the new one is added: QDCL 0 from
        // board 3 and 1 from board 7 leave just QDCL 1.
        for (const auto& fv : global) {
            last.removeIf([&](const auto& x) { return x.first == fv.first; });
            last << fv;
        }
        Update(db, "GLOBAL", last, QString(), {});
        tx.Commit();
        // Counted only after the commit, so a database error leaves Stored as it was and sets
        // Failure.
        report.Stored = 1;
    } catch (const StoreError& e) {
        report.Failure = Translate("Datenbankfehler") + ": " + e.Message();
    }
    return report;
}

// Reads one configuration container per board. Board values go to the board's KRMB row and
// node-wide ones to GLOBAL. The variables declared before the frame live across all records; they
// compare the values every board should hold alike, and the last function turns the result into
// notices.
ContainerParseReport ParseCdacLog(FolderDatabase& db, int amoLang, const QString& fileName,
                                  const BuildProfile& build) {
    const bool newerFields = build.HasNewerGlobalGroups;
    SameOnAllBoards eco, security;
    int missingServices = 0;
    bool servicesSeen = false, servicesDiffer = false;
    QString services;
    Frame frame;
    frame.Container = "CDAC";
    // Take returns a value only when a record sets one, so the old values are cleared here;
    // otherwise they would stay when no container holds any.
    if (newerFields) frame.Begin = [&] { db.Exec("UPDATE GLOBAL SET Eco_Mode = NULL, Enhanced_Sec = NULL"); };
    frame.Store = [&](const Located& at) {
        const QString& r = at.Record;
        // GLOBAL is updated for each record, so for most node-wide fields the last container that
        // sets the field decides. Eco_Mode, Enhanced_Sec and Easy_Services come from the first one
        // instead.
        Fields board, global;
        SetNumberText(global, r, 46, 1, "ACL_APPL");
        SetNumber(global, r, 47, 1, "MWI_SIGNAL");
        SetNumber(global, r, 48, 1, "ESC_SIGNAL");
        SetNumber(global, r, 50, 1, "HS_LANG");
        if (const auto v = Number(r, 51)) {
            const QString bits = IntToBinText(*v, 3); // b2 b1 b0
            // The lowest bit moves to the front: the value 3 is "011" as text and is stored as
            // "101".
            global << qMakePair(QString("QADPCM"), QVariant(QString(bits[2]) + bits[0] + bits[1]));
        }
        SetNumber(global, r, 53, 1, "GAP");
        SetNumber(global, r, 54, 1, "Early_Roaming");
        SetNumber(global, r, 55, 1, "Post_Mortem");
        SetNumber(global, r, 56, 1, "MDC_Global_Switch");
        if (const auto v = Number(r, 57))
            board << qMakePair(QString("Daten_VLV_Anz"), QVariant(*v * 100 + *v));
        SetNumberText(board, r, 58, 1, "Hidden_Errors");
        SetNumberText(board, r, 59, 1, "B_KANAL_PORT");
        SetNumber(global, r, 60, 1, "DPS_DISABLE");
        SetNumber(board, r, 61, 1, "BS_DATA_PORT");
        if (!IsHexFieldUnset(r, 62) && Whole(r, 62, 7)) {
            // Seven bytes without any digit count as "1000000".
            const QString digits = HexFieldDigits(r, 62, 7);
            board << qMakePair(QString("ISS_Triggers"), QVariant(digits.isEmpty() ? "1000000" : digits));
        }
        if (const auto c = Number(r, 69, 2)) {
            // The value 2 is possible only in a build with a central clock source: 40 gives 2
            // there and 1 elsewhere. Below 16 the result is 0 in either build.
            const int clock = *c >= 32 && build.CentralClockSource ? 2 : *c < 16 ? 0 : 1;
            // Uses the node number that ParseGacLog stored for this board, so the global container
            // has to be parsed first.
            const QVariant node =
                db.QueryValue("SELECT BRQ_OWN_NODE_ID FROM KRMB WHERE KRMB = ?", {at.Board});
            bool ok = false;
            const int nodeNr = node.toString().trimmed().toInt(&ok);
            // A board whose shelf node has no row keeps nothing of it: the row is the environment's to make.
            if (ok) db.Exec("UPDATE BRQNode SET ClockOutput = ? WHERE NodeNr = ?", {clock, nodeNr});
        }
        // Three cases: an unset byte changes nothing, a value other than 0 switches the output on
        // and takes the interval, and 0 switches it off and clears the interval so that no old one
        // remains.
        if (const auto v = Number(r, 95)) {
            if (*v != 0) {
                board << qMakePair(QString("DisconnCalls_OutputMode"), QVariant(1));
                SetNumberText(board, r, 96, 1, "DisconnCalls_TimeInterval");
            } else {
                board << qMakePair(QString("DisconnCalls_OutputMode"), QVariant(0))
                      << qMakePair(QString("DisconnCalls_TimeInterval"), QVariant());
            }
        }
        // Follows the same pattern as byte 95, here with three dependent values that are cleared
        // together.
        if (const auto v = Number(r, 97)) {
            if (*v != 0) {
                board << qMakePair(QString("BS_Overload_OutputMode"), QVariant(1));
                SetNumberText(board, r, 98, 1, "BS_Overload_Max_Threshold");
                SetNumberText(board, r, 99, 1, "BS_Overload_Min_Threshold");
                SetNumberText(board, r, 100, 1, "BS_Overload_TimeInterval");
            } else {
                board << qMakePair(QString("BS_Overload_OutputMode"), QVariant(0))
                      << qMakePair(QString("BS_Overload_Max_Threshold"), QVariant())
                      << qMakePair(QString("BS_Overload_Min_Threshold"), QVariant())
                      << qMakePair(QString("BS_Overload_TimeInterval"), QVariant());
            }
        }
        // Records that end before byte 959 do not have these fields at all.
        if (ByteCount(r) > 959) {
            SetNumber(global, r, 959, 1, "No_Inter_HW_LW_ID");
            SetNumber(global, r, 960, 1, "Mirvane");
            // Only the lowest bit counts: 2 gives 0 and 3 gives 1.
            if (const auto v = Number(r, 963)) global << qMakePair(QString("Dev_Ctrl"), QVariant(*v % 2));
        }
        // A record that reaches byte 959 but ends before 966, 967 or 982 is counted as missing
        // that position. A shorter one does not get here and raises no notice.
        if (newerFields && ByteCount(r) > 959) {
            const int ltu = at.Reader.RecordLtu, slot = at.Reader.RecordSlot;
            if (const auto v = eco.Take(r, 966, ltu, slot))
                global << qMakePair(QString("Eco_Mode"), QVariant(*v));
            // Works like Take for a list of 15 bytes, with one difference: an unset list is passed
            // over, so it does not settle the value and is no difference.
            if (IsHexFieldEmpty(r, 967, 1)) {
                ++missingServices;
            } else if (!IsHexFieldUnset(r, 967)) {
                const QString list = HexFieldDigitList(r, 967, 15).value_or(QString());
                // The first list found is stored and kept; later boards are only compared with it.
                if (!servicesSeen) {
                    services = list;
                    global << qMakePair(QString("Easy_Services"), QVariant(list));
                } else if (list != services) {
                    servicesDiffer = true;
                }
                servicesSeen = true;
            }
            if (const auto v = security.Take(r, 982, ltu, slot))
                global << qMakePair(QString("Enhanced_Sec"), QVariant(*v));
        }
        Update(db, "KRMB", board, "KRMB = ?", {at.Board});
        Update(db, "GLOBAL", global, QString(), {});
        // False when the record set no field at all.
        return !board.isEmpty() || !global.isEmpty();
    };
    ProtocolRecordReader reader;
    // These findings are notices and not failures, so the values already stored stay in place.
    return ParseBoardLog(db, amoLang, fileName, frame, reader, [&](ContainerParseReport& report) {
        if (eco.Missing > 0) report.Notices << MissingPosition(966);
        if (security.Missing > 0) report.Notices << MissingPosition(982);
        if (missingServices > 0) report.Notices << MissingPosition(967);
        if (eco.Differs) report.Notices << CheckPosition("ECO Mode", eco, 966);
        if (security.Differs) report.Notices << CheckPosition("The Enhanced DECT Security", security, 982);
        if (servicesDiffer)
            report.Notices
                << "Different Easy Service item order:\r\n- please check all CDAC, positions 967-981. "
                   "Cordavo will use the menu item list acording to first container.\r\n- Easy "
                   "Services item order must be the same for all affected BRQ linecards.";
    });
}

ContainerParseReport ParseCdscLog(FolderDatabase& db, int amoLang, const QString& fileName) {
    Frame frame;
    frame.Container = "CDSC";
    frame.Store = [&](const Located& at) {
        const QString& r = at.Record;
        // The node name belongs to the shelf node and not to the board. Its row is found through
        // the number that ParseGacLog stored; when that is no number, the name is left out.
        if (!IsHexFieldUnset(r, 95) && Whole(r, 95, 30)) {
            bool ok = false;
            const int nodeNr = db.QueryValue("SELECT BRQ_OWN_NODE_ID FROM KRMB WHERE KRMB = ?", {at.Board})
                                   .toString()
                                   .toInt(&ok);
            if (ok)
                db.Exec("UPDATE BRQNode SET NodeName = ? WHERE NodeNr = ?",
                        {HexFieldToText(r, 95, 30), nodeNr});
        }
        // An unset date or version stays empty: the previous board's is not this one's.
        QString date, version;
        if (!IsHexFieldUnset(r, 81) && Whole(r, 81, 6)) {
            date = HexFieldToText(r, 81, 6);
            // The dot further back goes in first, so it does not shift the place of the other:
            // "310523" becomes "3105.23" and then "31.05.23".
            if (date.size() > 4) date.insert(4, u'.');
            if (date.size() > 2) date.insert(2, u'.');
        }
        if (!IsHexFieldUnset(r, 87) && Whole(r, 87, 3)) version = HexFieldToText(r, 87, 3);
        // With version "123" and that date the text is "KV123 (31.05.23)". If only one of them is
        // set the other part stays blank, and with neither the column is cleared.
        const QVariant loadware =
            date.isEmpty() && version.isEmpty() ? QVariant() : QVariant("KV" + version + " (" + date + ")");
        db.Exec("UPDATE KRMB SET LOADWARE_VERS = ? WHERE KRMB = ?", {loadware, at.Board});
        return true;
    };
    ProtocolRecordReader reader;
    return ParseBoardLog(db, amoLang, fileName, frame, reader);
}

ContainerParseReport ParseCddcLog(FolderDatabase& db, int amoLang, const QString& fileName) {
    Frame frame;
    frame.Container = "CDDC";
    // Declared before Store because the function refers to it for the start stamp of the protocol.
    ProtocolRecordReader reader;
    frame.Store = [&](const Located& at) {
        const QString& r = at.Record;
        Fields board;
        // One test of the first byte covers all four counters. They take two bytes each, so
        // KRMB_STAT3 is read at 91 + 4 = 95.
        if (!IsHexFieldUnset(r, 91))
            for (int i = 0; i < 4; ++i)
                if (const auto n = HexFieldToInt(r, 91 + 2 * i, 2, HexBigEndian))
                    board << qMakePair(QString("KRMB_STAT%1").arg(i + 1), QVariant(*n));
        // The request time is stored only together with a reset time, so the two belong to the
        // same read.
        if (const auto reset = Stamp(r, 99, 4))
            board << qMakePair(QString("RESET_STATISTIK"), QVariant(*reset))
                  << qMakePair(QString("Request_Statistik"), QVariant(reader.ProtocolStartStamp));
        if (const auto reset = Stamp(r, 1131, 4))
            board << qMakePair(QString("RESET_CHO_STAT"), QVariant(*reset));
        Update(db, "KRMB", board, "KRMB = ?", {at.Board});
        return !board.isEmpty();
    };
    return ParseBoardLog(db, amoLang, fileName, frame, reader);
}

ContainerParseReport ParseBsacLog(FolderDatabase& db, int amoLang, const QString& fileName) {
    Frame frame;
    frame.Container = "BSAC";
    frame.WithPort = true;
    // Handles the part of the record that concerns the whole node. The carriers must be stored
    // before the band, because the band is worked out from the stored carriers.
    frame.BeforeBoard = [&](const QString& r) {
        if (!IsHexFieldUnset(r, 0) && Whole(r, 0, 10)) {
            bool ok = false;
            // The ten digits are read as one binary number: "0000011111" gives 31 and ten ones
            // give 1023.
            const int carriers = HexFieldDigits(r, 0, 10).toInt(&ok, 2);
            if (ok) db.Exec("UPDATE GLOBAL SET FP_FREQ = ?", {carriers});
        }
        if (const auto b = Number(r, 13)) {
            const QVariant stored = db.QueryValue("SELECT FP_FREQ FROM GLOBAL LIMIT 1");
            // Without stored carriers all ten count as in use.
            const int carriers = stored.isNull() ? 1023 : stored.toInt();
            // Byte 1 gives band 2 when the carriers are below 32, and band 1 otherwise; byte 2
            // gives 3, and other values stay as they are. With carriers of 31 a 1 is therefore
            // stored as 2.
            const qint64 band = *b == 1 && carriers < 32 ? 2 : *b == 2 ? 3 : *b;
            db.Exec("UPDATE GLOBAL SET BS_FREQ_BAND = ?", {band});
        }
    };
    // Store has no access to the report, so it gathers its messages here, and they are added once
    // the log has been parsed.
    QStringList skipped;
    frame.Store = [&](const Located& at) {
        const QString& r = at.Record;
        const int port = at.Reader.RecordPort;
        Fields board;
        // Only the first 16 ports have an LTG column, while the power columns reach up to 24.
        if (port < 16) SetNumber(board, r, 10, 2, PortField("LTG", port, 16));
        const QString power = PortField("TRANS_POW", port, 24);
        // A port beyond the last column is named, and nothing of its record is written to the
        // board's row.
        if (power.isEmpty()) {
            skipped << UnknownPort(at);
            return false;
        }
        SetNumber(board, r, 14, 1, power);
        Update(db, "KRMB", board, "KRMB = ?", {at.Board});
        return !board.isEmpty();
    };
    ProtocolRecordReader reader;
    ContainerParseReport report = ParseBoardLog(db, amoLang, fileName, frame, reader);
    report.Skipped << skipped;
    return report;
}

namespace {

// The STAT row of a base-station record; nothing (and reported) when the upload prepared none.
bool HasStatRow(FolderDatabase& db, const Located& at, QStringList& skipped) {
    if (db.QueryValue("SELECT 1 FROM STAT WHERE BRQ_NR = ? AND PORT = ?", {at.Board, at.Reader.RecordPort})
            .isValid())
        return true;
    skipped << at.Where + ": " + Translate("keine Statistikzeile für diesen Port, nicht übernommen");
    return false;
}

} // namespace

// Reads one status record per base station. The versions go to the STAT row of the board and port,
// the identity to the port's columns in the board's KRMB row. A location other than -1, -1 is
// passed on in the frame.
ContainerParseReport ParseBsscLog(FolderDatabase& db, int amoLang, const QString& fileName, int ltu,
                                  int slot) {
    QStringList skipped;
    Frame frame;
    frame.Container = "BSSC";
    frame.WithPort = true;
    frame.Ltu = ltu;
    frame.Slot = slot;
    frame.Store = [&](const Located& at) {
        const QString& r = at.Record;
        const int port = at.Reader.RecordPort;
        // Without a STAT row the record is left out whole, including the values meant for the
        // board's row.
        if (!HasStatRow(db, at, skipped)) return false;
        Fields stat;
        if (!IsHexFieldUnset(r, 0) && Whole(r, 0, 10))
            stat << qMakePair(QString("FP_FW_Vers"), QVariant(Characters(r, 0, 10)));
        // Unlike the firmware and software versions, this one is kept as hex digits and not turned
        // into characters.
        if (!IsHexFieldUnset(r, 10) && Whole(r, 10, 2))
            stat << qMakePair(QString("FP_HW_Vers"), QVariant(GetHexField(r, 10, 2)));
        if (!IsHexFieldUnset(r, 14) && Whole(r, 14, 13))
            stat << qMakePair(QString("FP_SW_Vers"), QVariant(Characters(r, 14, 13)));
        Update(db, "STAT", stat, "BRQ_NR = ? AND PORT = ?", {at.Board, port});
        Fields board;
        if (const auto id = Number(r, 12)) {
            const QString idField = PortField("ID", port, 24);
            if (idField.isEmpty()) {
                skipped << UnknownPort(at);
            } else {
                // An identity of 2 is stored as 0; all others are stored unchanged.
                board << qMakePair(idField, QVariant(*id == 2 ? 0 : int(*id)));
                const auto ibs = Number(r, 13);
                // A set byte 13 is stored as decimal text. An FF stands for the port's own number,
                // so port 5 then stores "5".
                if (ibs || IsHexFieldUnset(r, 13))
                    board << qMakePair(PortField("IBS", port, 24),
                                       QVariant(QString::number(ibs ? int(*ibs) : port)));
            }
        }
        Update(db, "KRMB", board, "KRMB = ?", {at.Board});
        return !stat.isEmpty() || !board.isEmpty();
    };
    ProtocolRecordReader reader;
    ContainerParseReport report = ParseBoardLog(db, amoLang, fileName, frame, reader);
    report.Skipped << skipped;
    return report;
}

ContainerParseReport ParseBsscLogAll(FolderDatabase& db, int amoLang, const QString& fileName) {
    // The pair -1, -1 asks for all boards instead of one location.
    return ParseBsscLog(db, amoLang, fileName, -1, -1);
}

ContainerParseReport ParseBsdcLog(FolderDatabase& db, int amoLang, const QString& fileName, int ltu, int slot,
                                  const BuildProfile& build) {
    const bool extended = build.ExtendedStationStatistics;
    QStringList skipped;
    // Stands before the frame because both Store and the closing function read its fill length.
    ProtocolRecordReader reader;
    Frame frame;
    frame.Container = "BSDC";
    frame.WithPort = true;
    frame.WithFillLength = true;
    frame.Ltu = ltu;
    frame.Slot = slot;
    frame.Store = [&](const Located& at) {
        const QString& r = at.Record;
        if (!HasStatRow(db, at, skipped)) return false;
        Fields stat;
        if (const auto reset = Stamp(r, 0, 4))
            stat << qMakePair(QString("RESET_STATISTIK"), QVariant(*reset));
        // Nine counters of two bytes each fill the bytes 8 to 25, and the first byte alone tells
        // whether they are set.
        if (!IsHexFieldUnset(r, 8))
            for (int i = 0; i < 9; ++i)
                if (const auto n = HexFieldToInt(r, 8 + 2 * i, 2, HexBigEndian))
                    stat << qMakePair(QString("FP_STAT%1").arg(i + 1), QVariant(*n));
        // The last of these fields is byte 45, so the container must be filled with at least 46
        // bytes before any of them is read.
        if (extended && reader.RecordFillLength > 45) {
            SetNumber(stat, r, 36, 4, "Total_Frame_Cnt");
            SetNumber(stat, r, 40, 4, "Total_Crc_Err_Cnt");
            SetNumber(stat, r, 44, 1, "PWM");
            SetNumber(stat, r, 45, 1, "LLU_STATE");
        }
        Update(db, "STAT", stat, "BRQ_NR = ? AND PORT = ?", {at.Board, at.Reader.RecordPort});
        return !stat.isEmpty();
    };
    ContainerParseReport report =
        ParseBoardLog(db, amoLang, fileName, frame, reader, [&](ContainerParseReport& r) {
            // The same limit seen from the other side: a length of 45 or less brings the advice to
            // raise it to 46, and builds without the extended statistics give none.
            if (!extended || reader.RecordFillLength >= 46) return;
            r.Notices
                << (amoLang == 0
                        ? Translate("Um in der zukunft vollstandige Statistiken im Zusammenhang mit den "
                                    "Basisstationen zu erhalten, fuhren Sie folgenden Befehl in Linkora "
                                    "aus:\r\nAENDERN-BRQB:CTYP=BSDC,TYP=FUELLNG,FUELLNG=46;")
                        : Translate("In order to have full statistics related with the base stations in "
                                    "the future, execute following command in Linkora:\r\nCHANGE-BRQB:"
                                    "CTYPE=BSDC,TYPE=FILLEN,FILLEN=46;"));
        });
    report.Skipped << skipped;
    return report;
}

ContainerParseReport ParseBsdcLogAll(FolderDatabase& db, int amoLang, const QString& fileName,
                                     const BuildProfile& build) {
    return ParseBsdcLog(db, amoLang, fileName, -1, -1, build);
}

} // namespace cordavo
