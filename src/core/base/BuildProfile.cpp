#include "core/base/BuildProfile.h"

namespace cordavo {

namespace {
constexpr DowngradeTarget kNewerTargets[] = {
    {"QMX DB V4", "QMX_DB_V50_TO_V40.AMO", 4},
    {"QMX DB V3", "QMX_DB_V50_TO_V30.AMO", 3},
    {"QMX DB V2", "QMX_DB_V50_TO_V20.AMO", 2},
};
constexpr DowngradeTarget kOlderTargets[] = {
    {"QMX DB V3", "QMX_DB_V40_TO_V30.AMO", 3},
    {"QMX DB V2", "QMX_DB_V40_TO_V20.AMO", 2},
};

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

QString BuildProfile::TitleFor(bool olderGenerationMode) {
    return QString::fromLatin1(olderGenerationMode ? kOlder.ProgramTitle : kNewer.ProgramTitle);
}

QStringList BuildProfile::DowngradeButtons() const {
    QStringList buttons;
    for (int i = 0; i < DowngradeTargetCount; ++i)
        buttons << QString::fromLatin1(DowngradeTargets[i].button);
    return buttons;
}

const DowngradeTarget* BuildProfile::DowngradeTargetOf(int major) const {
    for (int i = 0; i < DowngradeTargetCount; ++i)
        if (DowngradeTargets[i].major == major) return &DowngradeTargets[i];
    return nullptr;
}

} // namespace cordavo
