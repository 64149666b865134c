/*
 * Reads and writes single values in a node folder's tables and does small work on names, paths and
 * menu language codes. The queries open a read-only FolderDatabase for the length of one call,
 * while the status, version and card number updates can work on a RecordSet the caller has already
 * opened. Failures take different routes: some functions turn a StoreError into false, -1 or 0,
 * the counting ones pass a busy store on, and the master port lookups let every StoreError
 * through. Nothing is kept between calls.
 */
#include "core/db/DbRoutines.h"

#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/Tools.h"
#include "core/db/NodeStore.h"
#include "core/db/StoreTools.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace cordavo {

namespace {

// Spliced into SQL text after an AND. The parameter lists below hold no value for it, so it must
// stay free of placeholders.
const QString kLive = QString::fromLatin1(kLiveRowCondition);

struct LanguageItemStruct {
    int code;
    const char* name;
};
// The position is the index callers use, and it drifts from the code because 6 and 8 are absent:
// index 4 holds code 5, index 5 holds code 7. Reordering rows changes what an index means.
const LanguageItemStruct kHandsetLanguages[kHandsetLanguageCount] = {
    {1, "US"},          {2, "deutsch"},        {3, "international"},
    {4, "spanisch"},    {5, "portugiesisch"},  {7, "italienisch"},
    {9, "französisch"}, {10, "finnisch"},      {11, "norwegisch"},
    {12, "schwedisch"}, {13, "tschechisch"},   {14, "ungarisch"},
    {15, "polnisch"},   {16, "dänisch"},       {17, "flämisch"},
    {18, "türkisch"},   {19, "brasilianisch"}, {20, "russisch"}};

// ASCII digits only; QChar::isDigit would also accept digits of other scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Accented letters and umlauts fail here, so "Köln" is turned into "K_ln" by
// ReplaceInvalidNameChars.
bool nameCharOk(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || isDigit(c) || c == u' ' || c == u'(' ||
           c == u')' || c == u'.' || c == u'_';
}

int maxCardNumber(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    return db.QueryValue(QStringLiteral("SELECT max(KRMB) FROM KRMB")).toInt();
}

} // namespace

bool SetRecordStatus(RecordSet& dataset, int value) {
    try {
        // A row already in edit mode keeps the caller's pending values, and the Post below writes
        // them together with the status.
        if (!dataset.IsEditing()) dataset.Edit();
        const Field status = dataset.FieldByName("Status");
        if (value <= 1) {
            status.SetAsInteger(value);
        } else {
            const qint64 current = status.AsInteger();
            // Merging keeps the higher flags: status 5 with value 2 gives (5 & ~1) | 2 = 6. A
            // status of 0 stays 0, yet the row is still posted and true returned.
            if (current > 0) status.SetAsInteger((current & ~qint64(1)) | value);
        }
        dataset.Post();
        return true;
    } catch (const StoreError&) {
        return false; // the caller refuses the change on false
    }
}

void NormalizeQmxVersion(RecordSet& global) {
    // OpenNodeDatabase calls this before it reads GLOBAL for the menu, so a stored 4 already
    // arrives there as 2.
    if (global.FieldByName("QMX_VERS").AsInteger() != 4) return;
    global.Edit();
    global.FieldByName("QMX_VERS").SetAsInteger(2);
    global.Post();
}

int UpdateMaxCardNumber(const QString& nodeFolder, RecordSet& global) {
    try {
        // Read before Edit, so a failed read leaves the GLOBAL row untouched.
        const int highest = maxCardNumber(nodeFolder);
        global.Edit();
        global.FieldByName("BRQ_MAX_CARD_NUM").SetAsInteger(highest);
        global.Post();
        return highest;
    } catch (const StoreError& e) {
        if (e.IsBusy()) throw; // a number never read is no 0
        return 0;              // the field only caches the highest board; it is written again next time
    }
}

int UpdateMaxCardNumberInDb(const QString& nodeFolder) {
    try {
        const int highest = maxCardNumber(nodeFolder);
        FolderDatabase db(nodeFolder);
        // Without a WHERE the value goes into every row of GLOBAL.
        db.Exec(QStringLiteral("UPDATE GLOBAL SET BRQ_MAX_CARD_NUM = ?"), {highest});
        return highest;
    } catch (const StoreError& e) {
        if (e.IsBusy()) throw;
        return 0; // as UpdateMaxCardNumber
    }
}

int QueryCount(const QString& database, const QString& statement, const QVariantList& params) {
    try {
        FolderDatabase db(database, FolderDatabase::Mode::ReadOnly);
        Query q(db, statement);
        q.SetParams(params);
        q.Open();
        // Counts result rows, so the statement must select the rows themselves; a SELECT count(*)
        // would give 1.
        return q.RecordCount();
    } catch (const StoreError& e) {
        if (e.IsBusy()) throw; // rows never counted are no 0
        return 0;              // a missing table or column counts no rows, as callers expect
    }
}

// A busy store also ends in false here, unlike in QueryCount. A statement that matches no rows
// still returns true.
bool ExecSql(const QString& database, const QString& statement, const QVariantList& params) {
    try {
        FolderDatabase db(database);
        db.Exec(statement, params);
        return true;
    } catch (const StoreError&) {
        return false; // the caller decides on false
    }
}

int NextFreePort(const QString& database, int board) {
    try {
        FolderDatabase db(database, FolderDatabase::Mode::ReadOnly);
        const QVariant highest = db.QueryValue(
            QStringLiteral("SELECT max(Port) FROM USER WHERE KRMB = ? AND Port < 152 AND ") + kLive, {board});
        // Gaps are not filled: ports 88 and 90 give 91. With 151 in use the result is 152, past
        // the range searched, so the upper limit is for the caller to check.
        return highest.isValid() ? highest.toInt() + 1 : 88;
    } catch (const StoreError&) {
        return -1; // the caller reports -1
    }
}

void GetMasterCallNumber(const QString& callNumber, const QString& database, QString& master) {
    FolderDatabase db(database, FolderDatabase::Mode::ReadOnly);
    // Port and board are matched independently: a number on port 90 of board 1 and port 95 of
    // board 2 also finds a master on port 95 of board 1. The ordering settles which of several
    // masters is taken.
    const QVariant found = db.QueryValue(
        QStringLiteral("SELECT Rufnummer FROM USER WHERE Master = 1 AND ") + kLive +
            QStringLiteral(" AND Port IN (SELECT Port FROM USER WHERE Rufnummer = ? AND ") + kLive +
            QStringLiteral(") AND KRMB IN (SELECT KRMB FROM USER WHERE Rufnummer = ? AND ") + kLive +
            QStringLiteral(") ORDER BY Rufnummer"),
        {callNumber, callNumber});
    master = found.isValid() ? found.toString() : QStringLiteral("NO_MASTER");
}

void FindFreeMasterPortIn(const QString& database, const QString& board, int pbxVersion, bool fromTop,
                          int& port, bool& found) {
    FolderDatabase db(database, FolderDatabase::Mode::ReadOnly);
    RecordSet krmb(db, QStringLiteral("KRMB"));
    krmb.SetFilter(QStringLiteral("KRMB = ?"), {board});
    krmb.Open();
    const int commAnz = int(krmb.FieldByName("Comm_Anz").AsInteger());
    const int type = int(krmb.FieldByName("BRQ_TYPE").AsInteger());
    int upper;
    // The highest port to try follows from Comm_Anz: 88 gives 151, or 207 for type 4 and up with
    // version 6 and up; 120 gives 119; 216 gives 207.
    if (commAnz <= 88)
        upper = (type >= 4 && pbxVersion >= 6) ? 207 : 151;
    else if (commAnz <= 151)
        upper = commAnz - 1;
    else
        upper = commAnz - 9;

    Query masters(db,
                  QStringLiteral("SELECT Port FROM USER WHERE KRMB = ? AND Master = 1 AND Port <= ? AND ") +
                      kLive + QStringLiteral(" ORDER BY Port"));
    masters.SetParams({board, upper});
    masters.Open();
    // A set of the used ports: two masters on one port or a port below 88 must not hide a used port.
    QSet<int> used;
    for (masters.First(); !masters.Eof(); masters.Next())
        used.insert(int(masters.FieldByName("Port").AsInteger()));

    // When no port is free, port keeps the caller's value, so found has to be tested first.
    found = false;
    if (upper < 88) return;
    if (fromTop) {
        for (int p = upper; p >= 88; --p)
            if (!used.contains(p)) {
                port = p;
                found = true;
                return;
            }
    } else {
        // With 88, 89 and 91 used this yields 90, whereas the search from the top returns the
        // highest gap.
        for (int p = 88; p <= upper; ++p)
            if (!used.contains(p)) {
                port = p;
                found = true;
                return;
            }
    }
}

bool IsValidCallNumber(const QString& text, bool virtualNumbering) {
    return IsInteger(text) && text.size() <= (virtualNumbering ? 12 : 6);
}

bool IsInRange(const QString& text, qint64 min, qint64 max) {
    bool ok = false;
    qint64 value = text.toLongLong(&ok, 10);
    // Unreadable text counts as -1: it fails a range of 0 to 10 but passes one that includes -1.
    if (!ok) value = -1;
    return value >= min && value <= max;
}

bool CheckNameChars(const QString& text, int& badPosition) {
    for (int i = 0; i < text.size(); ++i)
        if (!nameCharOk(text[i])) {
            badPosition = i + 1;
            return false;
        }
    badPosition = 0;
    return true;
}

void ReplaceInvalidNameChars(const QString& text, QString& result) {
    result = text;
    int bad = 0;
    // Each pass removes or replaces one character and "_" is itself accepted, so the loop ends.
    // After a removal the next character becomes the first, so a rejected run at the front
    // vanishes whole: "##a#" becomes "a_".
    while (!CheckNameChars(result, bad)) {
        if (bad == 1)
            result.remove(0, 1);
        else
            result[bad - 1] = u'_';
    }
}

void NodeNameFromPath(const QString& nodeFolder, QString& name) {
    // Cleared first, so the early return and a failed query both leave an empty name.
    name.clear();
    // The digits right before the "." of the folder's own name, so a "." elsewhere in the path does not
    // count.
    const QString own = QFileInfo(WithoutTrailingSlash(nodeFolder)).fileName();
    // For "User12.DB" end is 6 and start walks back to 4, giving 12. Without a dot the digits at
    // the very end count.
    int end = int(own.indexOf('.'));
    if (end < 0) end = int(own.size());
    int start = end;
    while (start > 0 && isDigit(own[start - 1]))
        --start;
    if (start == end) return;
    const int number = own.mid(start, end - start).toInt();
    try {
        FolderDatabase catalogue(WorkDataDir(), FolderDatabase::Mode::ReadOnly);
        name = catalogue.QueryValue(QStringLiteral("SELECT DB_NAME FROM ZDV WHERE DB_COUNT = ?"), {number})
                   .toString();
    } catch (const StoreError&) {
        // An unreadable catalogue names no node, as a missing row does; the caller keeps what it had.
    }
}

void NetNumberFromPath(const QString& netFolder, QString& number) {
    QString rest = netFolder;
    const QString prefix = WorkDataDir() + QStringLiteral("Net");
    // Letter case is ignored for the prefix. A path that does not start with it is cut at its
    // first dot as it stands.
    if (rest.startsWith(prefix, Qt::CaseInsensitive)) rest = rest.mid(prefix.size());
    const int dot = int(rest.indexOf('.'));
    number = dot < 0 ? rest : rest.left(dot);
}

bool DeleteDirectoryTree(const QString& folder, Feedback& fb) {
    // A failure reported here returns without a message; fb hears of a folder that still exists
    // after a removal reported as done.
    if (!RemoveDirectoryTree(folder)) return false;
    const QString path = ResolvePath(WithoutTrailingSlash(folder));
    if (QFileInfo::exists(path)) {
        fb.Error(path + ": Directory could not be deleted.", false);
        return false;
    }
    return true;
}

void PadText(bool append, int length, const QString& padText, const QString& source, QString& result) {
    result = source;
    // An empty padText would never lengthen the result and the loop below would not end.
    if (padText.isEmpty()) return;
    // Whole copies of padText are added, so the result can exceed length: "7" padded in front with
    // "00" to 4 becomes "00007".
    while (result.size() < length)
        result = append ? result + padText : padText + result;
}

int HandsetLanguageCode(int index) {
    // The fallback code 2 belongs to index 1, the same entry the two functions below fall back to.
    return index >= 0 && index < kHandsetLanguageCount ? kHandsetLanguages[index].code : 2;
}

int HandsetLanguageIndex(int code) {
    for (int i = 0; i < kHandsetLanguageCount; ++i)
        if (kHandsetLanguages[i].code == code) return i;
    return 1;
}

void HandsetLanguageName(int index, QString& name) {
    if (index < 0 || index >= kHandsetLanguageCount) index = 1;
    // The table holds umlauts and a cedilla, so the bytes are read as UTF-8, which the source
    // file's encoding has to match.
    name = QString::fromUtf8(kHandsetLanguages[index].name);
}

} // namespace cordavo
