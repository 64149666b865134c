/*
 * Turns PBX and cordless version codes into names and back, and fills the lists from which a
 * version is picked. The constructors read the build profile and switches once and fix the two
 * name lists; the lookups and fill methods then work from those lists and the stored flags. A PBX
 * code is a position in PbxVersions, while cordless codes come from a fixed table with a gap. Each
 * public fill method clears the caller's list first, so an empty result means there is nothing to
 * offer for that code and mode.
 */
#include "core/generate/Versions.h"

#include "core/base/ProgramContext.h"

namespace cordavo {

namespace {

struct CordlessName {
    int code;
    const char* name;
};
// Code 6 has no entry, so position and code part ways at the end: the table has to be searched by
// code, not indexed.
constexpr CordlessName kCordlessNames[] = {{0, "V2.1"}, {1, "V2.2"}, {2, "V2.3 Standard"}, {3, "V2.3 EN"},
                                           {4, "V2.3"}, {5, "V3.0"}, {7, "V7.0"}};

} // namespace

TVer::TVer() : TVer(false, true, false, true) {}

bool OwnGenerationIsNewer(const ProgramContext& program) {
    return !program.Profile().IsOlderBuild() && program.IsSwitchSet(Switch::NewerGeneration);
}

TVer::TVer(const ProgramContext& program)
    : TVer(program.Profile().IsOlderBuild(), OwnGenerationIsNewer(program),
           program.IsSwitchSet(Switch::OlderGeneration), program.IsSwitchSet(Switch::EnhancedVersion)) {}

TVer::TVer(bool olderBuild, bool newerGeneration, bool olderGeneration, bool enhancedVersion)
    : olderBuild_(olderBuild), newerGeneration_(newerGeneration), enhancedVersion_(enhancedVersion) {
    // The order is the code: "Talvex V1.0" is 6 and "Talvex V6.0" is 11. FillPbxVersions starts at
    // fixed codes, so inserting or reordering a name would shift its ranges as well as the
    // lookups.
    PbxVersions = {"V 3.4",       "Pexon V1.0",  "Pexon V2.0 (<06)", "Pexon V2.0 (>=06)",
                   "Pexon V3.0",  "Pexon V3.1",  "Talvex V1.0",      "Talvex V2.0",
                   "Talvex V3.0", "Talvex V4.0", "Talvex V5.0",      "Talvex V6.0"};
    if (olderBuild) {
        PbxVersions << "Norvane V7.0";
        // cordavo3 always takes its own generation's branch.
        CordlessVersions << "V3.0";
        return;
    }
    PbxVersions << "Norvane V7"
                << "Norvane V8"
                << "Norvane V10"
                << "Norvane V11";
    // The newer generation wins when both switches are set. With neither set the list stays empty,
    // which is why its readers test isEmpty() before first().
    if (newerGeneration)
        CordlessVersions << "V7.0";
    else if (olderGeneration)
        CordlessVersions << "V3.0";
}

QString TVer::PbxVersionName(int code) const {
    return code >= 0 && code < PbxVersions.size() ? PbxVersions[code] : QString();
}

// The whole name must match: "norvane v7" gives 12 in the newer build but 0 in the older one,
// whose entry is "Norvane V7.0". A result of 0 can also mean a real match with "V 3.4".
int TVer::PbxVersionIndex(const QString& name) const {
    for (int i = 0; i < PbxVersions.size(); ++i)
        if (PbxVersions[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return 0;
}

void TVer::CordlessVersionName(int code, QString& name) const {
    for (const CordlessName& c : kCordlessNames)
        if (c.code == code) name = QString::fromLatin1(c.name);
}

int TVer::CordlessVersionCode(const QString& name) const {
    // Must come before the search, which would find code 4 for this name. Code 4 therefore does
    // not survive a round trip: it is named "V2.3" and reads back as 2.
    if (name == "V2.3") return 2;
    for (const CordlessName& c : kCordlessNames)
        if (name == QLatin1String(c.name)) return c.code;
    return -1;
}

int TVer::ClampPbxIndex(int i) const {
    return i >= 0 && i < PbxVersions.size() ? i : 0;
}

// Also gives 0 when CordlessVersions is empty, so the result is a valid index only for a list with
// entries.
int TVer::ClampCordlessIndex(int i) const {
    return i >= 0 && i < CordlessVersions.size() ? i : 0;
}

void TVer::FillPbxVersions(QStringList& items, int mode, bool flag) const {
    items.clear();
    // 15 in the newer build, 12 in the older one.
    const int last = int(PbxVersions.size()) - 1;
    int from = 0;
    int to = last;
    switch (mode) {
    case 0:
        // Leaves codes 0 to 14 in the newer build and 0 to 11 in the older.
        if (!flag) to = last - 1;
        break;
    case 1:
        from = 2;
        break;
    case 2:
        from = 7;
        if (olderBuild_ && !flag) to = last - 1;
        break;
    case 3:
        from = flag || olderBuild_ ? 6 : 12;
        break;
    default:
        break;
    }
    // Rows are counted from the first name offered, not from code 0: in mode 2 row 0 is code 7,
    // "Talvex V2.0".
    for (int i = from; i <= to; ++i)
        items << PbxVersions[i];
}

void TVer::FillCordlessVersions(QStringList& items, int pbxCode, bool flag, int mode) const {
    items.clear();
    if (olderBuild_ && (mode == 2 || mode == 4)) {
        fillOlderCordlessVersions(items, pbxCode, flag, mode);
        return;
    }
    const bool newerPbx = pbxCode >= 6 && pbxCode <= 15;
    // newerGeneration_ is false in the older build, so there mode 3 needs flag.
    if (mode == 3 && newerPbx && (flag || newerGeneration_) && !CordlessVersions.isEmpty())
        items << CordlessVersions.first();
    else if (mode == 4 && newerPbx)
        items << "V3.0"
              << "V7.0";
}

void TVer::fillOlderCordlessVersions(QStringList& items, int pbxCode, bool flag, int mode) const {
    // first() needs a non-empty list, and CordlessVersions is public, so the name has a fallback.
    const QString own = CordlessVersions.isEmpty() ? QStringLiteral("V3.0") : CordlessVersions.first();
    if (mode == 2) {
        if (pbxCode >= 4 && pbxCode <= 6) {
            if (flag)
                items << "V2.3 Standard"
                      << "V2.3 EN";
        } else if (pbxCode >= 7 && pbxCode <= 11) {
            items << own;
        } else if (pbxCode == 12) {
            items << (flag ? QStringLiteral("V7.0") : own);
        }
        return;
    }
    // Only mode 4 gets here, as the caller passes on no other mode than 2 and 4. PBX codes below 6
    // or above 12 add nothing.
    if (pbxCode == 6 || pbxCode == 7)
        items << own;
    else if (pbxCode >= 8 && pbxCode <= 11)
        items << own << "V7.0";
    else if (pbxCode == 12)
        items << "V3.0"
              << "V7.0";
}

void TVer::FillCordlessVersionsNet(QStringList& items, int pbxCode, bool, int) const {
    items.clear();
    switch (pbxCode) {
    case 0:
        items << "V2.1";
        break;
    case 1:
        items << "V2.1"
              << "V2.2";
        break;
    case 2:
    case 3:
    case 5:
        items << "V2.2"
              << "V2.3";
        break;
    case 4:
        items << "V2.2"
              << "V2.3";
        // Only PBX code 4 can offer the EN variant, and it comes last, after the two versions
        // shared with codes 2, 3 and 5.
        if (enhancedVersion_) items << "V2.3 EN";
        break;
    default:
        break;
    }
}

} // namespace cordavo
