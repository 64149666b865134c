#pragma once

#include <QString>
#include <QStringList>

namespace cordavo {

struct BuildProfile;
class ProgramContext;

// The question of the program's own generation (version lists, environment, PBX settings and upgrade
// dialogs): cordavo7 asks switch bit 19, cordavo3 always takes the older generation's branch.
bool OwnGenerationIsNewer(const ProgramContext& program);

// Names of the PBX version codes (PEXON_VERS) and cordless version codes (QMX_VERS) of a node, and the lists
// the version dialogs offer.
class TVer {
public:
    // The lists of a program started without parameters: the newer generation, "V2.3 EN" offered.
    TVer();
    // The lists of program, as its build profile and switches say: cordavo3 has 13 PBX versions (code 12
    // "Norvane V7.0") and fills the lists of its own dialogs' modes.
    explicit TVer(const ProgramContext& program);

    // Index = PEXON_VERS code.
    QStringList PbxVersions;
    // The cordless versions this build works with: its own generation only.
    QStringList CordlessVersions;

    // Empty for a code outside the list.
    QString PbxVersionName(int code) const;
    // Index of the name (without regard to case); 0 for a name not in the list.
    int PbxVersionIndex(const QString& name) const;
    // The name of a cordless version code; name stays as it is for a code without a name (6, out of range).
    void CordlessVersionName(int code, QString& name) const;
    // Exact comparison; "V2.3" gives 2 (read back as the standard variant); -1 for anything else.
    int CordlessVersionCode(const QString& name) const;
    int ClampPbxIndex(int i) const;
    int ClampCordlessIndex(int i) const;

    // Mode 3: codes 6..15 with flag, 12..15 without (cordavo3: 6 on either way); mode 0: all (without the
    // last unless flag); mode 1: codes 2 on; mode 2: codes 7 on (cordavo3: without the last unless flag);
    // any other mode: all.
    void FillPbxVersions(QStringList& items, int mode, bool flag) const;
    // Mode 3: the own cordless version for PBX codes 6..15 (with flag or the newer generation); mode 4:
    // "V3.0" and "V7.0" for PBX codes 6..15. cordavo3 fills mode 2 (the own version for codes 7..11, for
    // 12 "V7.0" with flag; the V2.3 versions for 4..6 with flag) and mode 4 (the own version for 6 and 7,
    // then "V7.0" too for 8..12). Anything else leaves the list empty.
    void FillCordlessVersions(QStringList& items, int pbxCode, bool flag, int mode) const;
    // The older cordless versions the network upload offers for PBX codes 0..5.
    void FillCordlessVersionsNet(QStringList& items, int pbxCode, bool flag, int mode) const;

private:
    TVer(bool olderBuild, bool newerGeneration, bool olderGeneration, bool enhancedVersion);
    void fillOlderCordlessVersions(QStringList& items, int pbxCode, bool flag, int mode) const;
    bool olderBuild_ = false;
    bool newerGeneration_ = true;
    bool enhancedVersion_ = true;
};

} // namespace cordavo
