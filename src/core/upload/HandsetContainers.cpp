/*
 * Copies what the PBX holds about its handsets into the live rows of USER. RefreshHandsetData
 * writes a display command to the work file, runs it on the link (or skips the run when offline)
 * and passes the resulting protocol file to the PPAC or PPSC parser. Both parsers go through
 * ParseHandsetLog, which finds the row by board and port and lets a per-container lambda turn the
 * record into fields. Command, run and parse must follow in that order for one container before
 * the next begins, because both containers use the same work file.
 */
#include "core/upload/HandsetContainers.h"

#include "core/upload/ContainerRecords.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/db/DbAdmin.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/CardData.h"
#include "core/link/QueryBatch.h"
#include "core/link/TerminalSession.h"
#include "core/upload/ProtocolRecord.h"
#include "core/upload/WorkFileRun.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

#include <functional>

namespace cordavo {

namespace {

// A row without a status counts as live; the comparison alone would yield NULL for it in SQL and
// drop the row.
constexpr const char* kLiveRow = "(Status < 16384 OR Status IS NULL)";
constexpr const char* kPpscWithoutEnhanced = "Could not find a valid value at position 75 and/or 76 in "
                                             "PPSC.\r\nPlease upgrade to the latest version of "
                                             "QMX database.";

// Fields of one record for its USER row; counts what the caller reports.
using RecordFields = std::function<Fields(const QString& record, ContainerParseReport& report)>;

// Does the record hold every byte of the field?
bool Whole(const QString& record, int position, int length) {
    // A byte takes three characters, its two digits and a blank, and the last one has no blank.
    // Eight bytes at position 21 therefore need 29 * 3 - 1 = 86 characters.
    return record.size() >= (position + length) * 3 - 1;
}

// A set one-byte number (nothing when unset or missing).
void Number(Fields& f, const QString& record, int position, int length, const char* field) {
    // FF means unset, so the column keeps its old value instead of receiving 255. A byte beyond
    // the record's end passes this test and is stopped by HexFieldToInt, which returns nothing.
    if (IsHexFieldUnset(record, position)) return;
    if (const auto n = HexFieldToInt(record, position, length, HexBigEndian))
        f << qMakePair(QString(field), QVariant(*n));
}

// Shared walk of both containers: ParseBoardLog is given a Store callback that looks up the
// subscriber, asks fieldsOf for the columns and updates the row. The callback returns true only
// after an update. It holds references to locals of this function, so it must not outlive the
// call.
ContainerParseReport ParseHandsetLog(FolderDatabase& db, int amoLang, const QString& fileName,
                                     const char* container, const RecordFields& fieldsOf) {
    ContainerParseReport report;
    Frame frame;
    frame.Container = container;
    frame.WithPort = true;
    frame.Store = [&](const Located& at) {
        const QVariant number = db.QueryValue(
            QString("SELECT Rufnummer FROM USER WHERE KRMB = ? AND Port = ? AND %1").arg(kLiveRow),
            {at.Board, at.Reader.RecordPort});
        // Without a live subscriber on the port there is no row to update; LTU 1, slot 3, port 5
        // is noted as "1-3-5".
        if (number.isNull()) {
            report.MissingRows << QString("%1-%2-%3")
                                      .arg(at.Reader.RecordLtu)
                                      .arg(at.Reader.RecordSlot)
                                      .arg(at.Reader.RecordPort);
            return false;
        }
        const Fields fields = fieldsOf(at.Record, report);
        // A record with nothing set leaves the row alone, though fieldsOf may already have counted
        // it in the report.
        if (fields.isEmpty()) return false;
        Update(db, "USER", fields, "Rufnummer = ?", {number});
        return true;
    };
    ProtocolRecordReader reader;
    ContainerParseReport walked = ParseBoardLog(db, amoLang, fileName, frame, reader);
    // The callback filled its own report while ParseBoardLog returned another, so the two are
    // merged here. After a database error the callback's findings are dropped, since nothing of
    // the file was stored.
    walked.MissingRows = walked.Failure.isEmpty() ? report.MissingRows : QStringList();
    walked.WithoutEnhancedData = walked.Failure.isEmpty() ? report.WithoutEnhancedData : 0;
    return walked;
}

} // namespace

QString ContainerParseReport::Text(const QString& container) const {
    QStringList lines;
    lines << container + ": " + Translate("Datensätze gelesen:") + " " + QString::number(Records) + ", " +
                 Translate("übernommen:") + " " + QString::number(Stored);
    if (!Failure.isEmpty()) lines << Failure;
    lines << Skipped;
    for (const QString& where : MissingRows)
        lines << "Subscriber missing on port " + where;
    // One line, however many records were short.
    if (WithoutEnhancedData > 0) lines << kPpscWithoutEnhanced;
    lines << Notices;
    return lines.join("\r\n");
}

// The code must come padded to two characters: a bare "1" would miss "01" and give "1" instead of
// "0".
QString HandsetTypeFromCode(const QString& code) {
    if (code == "32") return "3";
    if (code == "01") return "0";
    if (code == "00") return "2";
    return "1";
}

ContainerParseReport ParsePpacLog(FolderDatabase& db, int amoLang, const QString& fileName) {
    return ParseHandsetLog(db, amoLang, fileName, "PPAC", [](const QString& r, ContainerParseReport&) {
        Fields f;
        // The low digits form one number and FF bytes are passed over: "01 02 03 04 FF FF FF FF"
        // gives 1234. Leading zeros are lost, unlike in the digit text stored for PP_ANMELDE_PIN.
        if (!IsHexFieldUnset(r, 0))
            if (const auto pin = HexFieldToInt(r, 0, 8, HexDigitPerByte))
                f << qMakePair(QString("QMX_PIN"), QVariant(*pin));
        Number(f, r, 15, 1, "MCL_DTB");
        Number(f, r, 16, 1, "User_MDC_Config");
        Number(f, r, 17, 1, "SMS");
        Number(f, r, 18, 1, "PP_AC_UAK_SELECT");
        if (!IsHexFieldUnset(r, 21) && Whole(r, 21, 8))
            f << qMakePair(QString("PP_ANMELDE_PIN"), QVariant(HexFieldDigits(r, 21, 8)));
        Number(f, r, 29, 1, "PP_AuthorityClass");
        return f;
    });
}

ContainerParseReport ParsePpscLog(FolderDatabase& db, int amoLang, const QString& fileName,
                                  const BuildProfile& build) {
    // Copied into a bool so that the lambda needs no reference to the build profile.
    const bool newerBytes = build.HasNewerGlobalGroups;
    return ParseHandsetLog(
        db, amoLang, fileName, "PPSC", [newerBytes](const QString& r, ContainerParseReport& report) {
            Fields f;
            if (!IsHexFieldUnset(r, 0)) {
                if (const auto code = HexFieldToInt(r, 0, 1, HexBigEndian)) {
                    // The code is the byte's decimal value: hex 20 is 32 and gives type 3, hex 01
                    // is padded to "01" and gives type 0.
                    const QString type = HandsetTypeFromCode(QString::number(*code).rightJustified(2, u'0'));
                    f << qMakePair(QString("PP_TYPE"), QVariant(type.toInt()))
                      << qMakePair(QString("Handset"), QVariant(type.toInt()));
                }
            }
            Number(f, r, 1, 1, "REGCNT");
            Number(f, r, 2, 1, "DEREGFLAG");
            if (!IsHexFieldUnset(r, 3) && Whole(r, 3, 13))
                f << qMakePair(QString("IPUI_N"), QVariant(HexFieldDigits(r, 3, 13)));
            Number(f, r, 16, 1, "OK_FLAG");
            // Two bytes, high byte first, stored as decimal text: "01 2C" becomes "300". The first
            // byte alone decides whether the field is unset.
            auto numberText = [&](int position, const char* field) {
                if (IsHexFieldUnset(r, position)) return;
                if (const auto n = HexFieldToInt(r, position, 2, HexBigEndian))
                    f << qMakePair(QString(field), QVariant(QString::number(*n)));
            };
            numberText(17, "PT_CAP");
            numberText(19, "BRQ_CAP");
            numberText(37, "PP_LOC");
            // GetHexField returns whatever part of a cut field is there, so Whole has to keep a
            // shortened key out of the row.
            if (!IsHexFieldUnset(r, 41) && Whole(r, 41, 16))
                f << qMakePair(QString("PP_UAK"), QVariant(GetHexField(r, 41, 16)));
            // HexFieldToText ends the name at the first FF, so a short name needs no other end
            // mark. A name that begins with FF leaves the old one in place.
            if (!IsHexFieldUnset(r, 57) && Whole(r, 57, 18))
                f << qMakePair(QString("PP_DEV_NAME"), QVariant(HexFieldToText(r, 57, 18)));
            if (!newerBytes) return f;
            // Tests for a missing byte, not for FF: a record of exactly 75 bytes ends at position
            // 74 and is counted here.
            if (IsHexFieldEmpty(r, 75, 1)) {
                ++report.WithoutEnhancedData;
            } else {
                const auto eco = HexFieldToInt(r, 75, 1, HexBigEndian);
                // Unlike the fields above, an unset or unreadable byte is written, as 255, so an
                // older value does not survive.
                f << qMakePair(QString("Eco_PPSC"),
                               QVariant(IsHexFieldUnset(r, 75) || !eco ? 255 : int(*eco)));
                // A record that ends after byte 75 still delivers its eco value and is not counted
                // as short.
                if (!IsHexFieldEmpty(r, 76, 1)) {
                    const auto enhanced = HexFieldToInt(r, 76, 1, HexBigEndian);
                    // Only the lowest bit is kept: 3 is stored as 1, 2 as 0.
                    f << qMakePair(QString("Enhanced_PPSC"),
                                   QVariant(IsHexFieldUnset(r, 76) || !enhanced ? 255 : int(*enhanced % 2)));
                }
            }
            return f;
        });
}

QString PpacDisplayCommand(int amoLang) {
    return amoLang != 0 ? "DISP-BRQB:CTYPE=PPAC;" : "AB-BRQB:CTYP=PPAC;";
}

QString PpscDisplayCommand(int amoLang) {
    return amoLang != 0 ? "DISP-BRQB:CTYPE=PPSC;" : "AB-BRQB:CTYP=PPSC;";
}

HandsetRefreshResult RefreshHandsetData(const QString& nodeFolder, bool offline, TLinkora* link) {
    HandsetRefreshResult result;
    // Tested before the database is opened for writing and before anything goes to the PBX.
    if (NodeHeldReadOnly(nodeFolder)) {
        result.Failed = true;
        result.Text = Translate("Die Datenbank ist schreibgeschützt.") + "\n" + nodeFolder;
        return result;
    }
    int amoLang = 0;
    QStringList lines;
    try {
        FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadWrite);
        amoLang = db.QueryValue("SELECT AMO_LANG FROM GLOBAL").toInt();
        // Held until the try block ends, so it covers both containers. It is needed offline too,
        // because the loop writes the work file in either case.
        const BatchWorkLock lock;
        if (!lock.IsHeld()) {
            result.Failed = true;
            result.Text = Translate(BatchFilesBusyText()) + "\r\n" +
                          Translate("Es wurde nichts an die Anlage gesendet.");
            return result;
        }
        TerminalSession session(link);
        const bool connected = !offline && session.Connect();
        const struct {
            int kind;
            QString command;
            const char* name;
            // A plain function pointer carries no default argument, hence the lambda around
            // ParsePpscLog, which brings in the default build profile.
            ContainerParseReport (*parse)(FolderDatabase&, int, const QString&);
        } steps[] = {{PrtPpac, PpacDisplayCommand(amoLang), "PPAC", ParsePpacLog},
                     {PrtPpsc, PpscDisplayCommand(amoLang), "PPSC",
                      [](FolderDatabase& d, int l, const QString& f) { return ParsePpscLog(d, l, f); }}};
        for (const auto& step : steps) {
            // What goes wrong is said in the result's text: the outcome of a run names why it stopped.
            Feedback fb;
            if (!WriteWorkFile({step.command}, fb)) {
                result.Failed = true;
                result.Text = fb.Texts().join("\r\n");
                return result;
            }
            if (!offline) {
                // An answer that did not come in full is not read: the rows keep what they hold.
                UploadRunOutcome outcome;
                // Without a connection the outcome stays as constructed, and its text becomes this
                // container's line.
                if (connected) outcome = UploadRun({.Kind = step.kind, .Link = link}, fb);
                result.Ran = result.Ran || outcome.Ran;
                if (!outcome.Completed) {
                    result.Failed = true;
                    lines << QString(step.name) + ": " + UploadRunOutcomeText(outcome);
                    // The other container is still tried; Failed stays set whatever it brings.
                    continue;
                }
            }
            const ContainerParseReport report = step.parse(db, amoLang, ProtocolFileName(step.kind));
            result.Changed = result.Changed || report.Stored > 0;
            // Skipped records and ports without a subscriber are told in the text but do not make
            // the refresh a failure.
            result.Failed = result.Failed || !report.Failure.isEmpty();
            lines << report.Text(step.name);
        }
    } catch (const StoreError& e) {
        result.Failed = true;
        // Lines of a container finished before the error stay in the text, ahead of this one.
        lines << Translate("Datenbankfehler") + ": " + e.Message();
    }
    if (offline) lines.prepend(Translate("Offline: Es wurde nichts an die Anlage gesendet."));
    result.Text = lines.join("\r\n");
    return result;
}

} // namespace cordavo
