/*
 * Holds the fixed profiles of the two programs and the small look-ups on them. The profiles are
 * compile-time constants that point into the tables above them, so references and pointers handed
 * out stay valid for the whole run and nobody has to free them. Table order matters: it sets the
 * order of the downgrade buttons and the order in which releases are tried.
 */
#include "core/base/BuildProfile.h"

#include <iterator>

namespace cordavo {

namespace {
// kNewer states the number of these rows as a plain 3, so a row added here must be counted there
// too or it is not offered.
constexpr DowngradeTarget kNewerTargets[] = {
    {"QMX DB V4", "QMX_DB_V50_TO_V40.AMO", 4},
    {"QMX DB V3", "QMX_DB_V50_TO_V30.AMO", 3},
    {"QMX DB V2", "QMX_DB_V50_TO_V20.AMO", 2},
};
// There is no row for major 4, so DowngradeTargetOf(4) gives nullptr for this profile. The count
// of 2 stands as a plain number in kOlder.
constexpr DowngradeTarget kOlderTargets[] = {
    {"QMX DB V3", "QMX_DB_V40_TO_V30.AMO", 3},
    {"QMX DB V2", "QMX_DB_V40_TO_V20.AMO", 2},
};

// The highest code, 15, matches NewestPexonVersion of kNewer; keep the two in step when adding a
// release.
constexpr ReleaseCode kNewerReleases[] = {
    {"6218", 15, "Norvane V11.0"}, {"6207", 14, "Norvane V10.0"}, {"6196", 13, "Norvane V8.0"},
    {"6185", 12, "Norvane V7.0"},  {"6174", 11, "Talvex V6.0"},   {"6163", 10, "Talvex V5.0"},
    {"6152", 9, "Talvex V4.0"},    {"7962", 8, "Talvex V3.0"},    {"6130", 7, "Talvex V2.0"}};
// The same code and name go with other digits than in the newer table: code 12, "Norvane V7.0", is
// "4900" here and "6185" there. The digits therefore have to be looked up in the table of the
// running program's profile.
constexpr ReleaseCode kOlderReleases[] = {{"4900", 12, "Norvane V7.0"}, {"4800", 11, "Talvex V6.0"},
                                          {"4700", 10, "Talvex V5.0"},  {"4600", 9, "Talvex V4.0"},
                                          {"4500", 8, "Talvex V3.0"},   {"4400", 7, "Talvex V2.0"}};
// Digits only, without code or name. The newer profile has nullptr and a count of 0 instead, so
// loops must go by the count.
constexpr const char* kBeyondOlderReleases[] = {"5200", "5100", "5000"};

// Designated initialisers must follow the order of the declaration. A field left out becomes 0,
// false or nullptr, so set each new field in both profiles.
constexpr BuildProfile kNewer{
    .ProgramName = "cordavo7",
    .OwnQmxVersion = 7,
    .OwnGenerationSwitch = 19,
    .DbStructureVersion = 56,
    .ProgramTitle = "Cordavo-QMXV7.0",
    .OtherGenerationProgram = "cordavo3",
    .OtherGenerationTag = " (QMXv3.0)",
    .ReadsV3ToV7 = true,
    .StoresPrinterOrientation = true,
    .FirstInstallPrefix = true,
    .BilingualRegistrationWarning = true,
    .AsksBoardRestartAfterAdaption = false,
    .AboutBlank = "  ",
    .AboutNewerFamily = "Norvane",
    .ProtocolKinds = 35,
    .HighestBoardType = 8,
    .BoardTypeCodes = 9,
    .TemplateCount = 175,
    .NewestPexonVersion = 15,
    .DowngradeTargets = kNewerTargets,
    .DowngradeTargetCount = 3,
    .UploadPexonPreset = 12,
    .UploadButton = "NRVX --> ZDV",
    .ReleaseCodes = kNewerReleases,
    .ReleaseCodeCount = int(std::size(kNewerReleases)),
    .NewerReleaseCodes = nullptr,
    .NewerReleaseCodeCount = 0,
    .ExtendedStationStatistics = true,
    .CentralClockSource = true,
    .FollowsUploadWithEnvironment = true,
    .OtherGenerationUploadRefusal = " cannot be uploaded using Cordavo V7. Use Cordavo V3 for this node.",
    .MissedCallEntries = 7,
    .ChecksBulkCapacity = true,
    .ExternalNumberMaxLength = 22,
    .HasNewerGlobalGroups = true,
    .FrameGatewayColumns = true,
    .FramePartNumbers = 6,
    .ChecksServiceClassOnChange = false,
    .ColonInExtensionMessages = true,
    .OverloadPartNumbers = 6,
};

// BoardTypeCodes of 7 makes KnowsKrmbBoards false here, while the 9 of kNewer makes it true.
// IsOlderBuild is true because OwnQmxVersion 5 differs from the newer 7.
constexpr BuildProfile kOlder{
    .ProgramName = "cordavo3",
    .OwnQmxVersion = 5,
    .OwnGenerationSwitch = 18,
    .DbStructureVersion = 54,
    .ProgramTitle = "Cordavo-QMXV3.0",
    .OtherGenerationProgram = "cordavo7",
    .OtherGenerationTag = " (QMXv7.0)",
    .ReadsV3ToV7 = false,
    .StoresPrinterOrientation = false,
    .FirstInstallPrefix = false,
    .BilingualRegistrationWarning = false,
    .AsksBoardRestartAfterAdaption = true,
    .AboutBlank = " ",
    .AboutNewerFamily = "Talvex",
    .ProtocolKinds = 33,
    .HighestBoardType = 6,
    .BoardTypeCodes = 7,
    .TemplateCount = 170,
    .NewestPexonVersion = 12,
    .DowngradeTargets = kOlderTargets,
    .DowngradeTargetCount = 2,
    .UploadPexonPreset = 6,
    .UploadButton = "PEXON --> ZDV",
    .ReleaseCodes = kOlderReleases,
    .ReleaseCodeCount = int(std::size(kOlderReleases)),
    .NewerReleaseCodes = kBeyondOlderReleases,
    .NewerReleaseCodeCount = int(std::size(kBeyondOlderReleases)),
    .ExtendedStationStatistics = false,
    .CentralClockSource = false,
    .FollowsUploadWithEnvironment = false,
    .OtherGenerationUploadRefusal = " cannot be uploaded using Cordavo V3. Use Cordavo V7 for this node.",
    .MissedCallEntries = 6,
    .ChecksBulkCapacity = false,
    .ExternalNumberMaxLength = 12,
    .HasNewerGlobalGroups = false,
    .FrameGatewayColumns = false,
    .FramePartNumbers = 5,
    .ChecksServiceClassOnChange = true,
    .ColonInExtensionMessages = false,
    .OverloadPartNumbers = 4,
};
} // namespace

const BuildProfile& BuildProfile::NewerBuild() {
    return kNewer;
}

const BuildProfile& BuildProfile::OlderBuild() {
    return kOlder;
}

// Goes by the mode passed in, not by a profile, so the newer program in older-generation mode
// shows "Cordavo-QMXV3.0".
QString BuildProfile::TitleFor(bool olderGenerationMode) {
    return QString::fromLatin1(olderGenerationMode ? kOlder.ProgramTitle : kNewer.ProgramTitle);
}

// Button i belongs to DowngradeTargets[i], so a button's position leads back to its target.
QStringList BuildProfile::DowngradeButtons() const {
    QStringList buttons;
    for (int i = 0; i < DowngradeTargetCount; ++i)
        buttons << QString::fromLatin1(DowngradeTargets[i].button);
    return buttons;
}

// The first row with that major wins. For 3 the newer profile passes over its V4 row and returns
// the second; callers must be ready for nullptr.
const DowngradeTarget* BuildProfile::DowngradeTargetOf(int major) const {
    for (int i = 0; i < DowngradeTargetCount; ++i)
        if (DowngradeTargets[i].major == major) return &DowngradeTargets[i];
    return nullptr;
}

} // namespace cordavo
