// The global settings of a node: loading them into the dialog's values, the checks of its fields and the
// registration number, the carriers of the frequency bands and the EIC pair.
#include "core/environment/GlobalSettings.h"

#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbRoutines.h"
#include "core/network/NetBoardNumber.h"
#include "core/network/NetTables.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

const char* const kBandNames[] = {TrNoop("Europa/Welt"), TrNoop("Lateinamerika"), TrNoop("China/Brasilien"),
                                  TrNoop("Thailand")};
constexpr int kBandEurope = 0;
constexpr int kBandLatinAmerica = 1;
constexpr int kBandChina = 2;
constexpr int kBandThailand = 3;

const char* const kEasyServices[] = {"BASIS SERVICE", "MAILBOX",      "QUERY NO.",    "QUERY ACL-NO.",
                                     "DTB",           "PHONEBOOK",    "DISPALY TEST", "CALLBACK",
                                     "(SMS)",         "EASY SERVICES"};

// "ja | nein" groups stored inverted: 1 for the first item, 0 for the second.
int InvertedItem(const QString& stored, int whenEmpty) {
    if (stored.trimmed().isEmpty()) return whenEmpty;
    return stored.trimmed().toInt() != 0 ? 0 : 1;
}

// Groups stored as the item index.
int IndexItem(const QString& stored, int whenEmpty) {
    if (stored.trimmed().isEmpty()) return whenEmpty;
    const int v = stored.trimmed().toInt();
    return v == 0 || v == 1 ? v : -1;
}

bool AllDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Members of the node's network (its member table), 0 when NETZ names none.
int NetworkMembers(const QString& netz) {
    if (!AllDigits(netz)) return 0;
    const QString folder = NetworkFolder(netz);
    if (folder.isEmpty() || !FolderDatabase::Exists(folder)) return 0;
    try {
        FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
        return db.TableExists("NETNODE") ? int(db.RowCount("NETNODE")) : 0;
    } catch (const StoreError&) {
        // Best effort: an unreadable network counts as none, so early roaming keeps its default.
        return 0;
    }
}

bool OnePrefixOfOther(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && (a.startsWith(b) || b.startsWith(a));
}

void TellNumberError(Feedback& fb, const QString& number, const char* german) {
    fb.Error(number + ": " + Translate(german), false);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Lists

QStringList HandsetLanguageNames() {
    QStringList names;
    for (int i = 0; i < kHandsetLanguageCount; ++i) {
        QString name;
        HandsetLanguageName(i, name);
        names << Translate(name);
    }
    return names;
}

QStringList FrequencyBandNames(bool thaiBand) {
    QStringList names;
    for (int i = 0; i < (thaiBand ? 4 : 3); ++i)
        names << Translate(kBandNames[i]);
    return names;
}

QString EasyServiceName(int code) {
    return code >= 1 && code <= 10 ? QString::fromLatin1(kEasyServices[code - 1]) : QString();
}

QStringList EscSignalItems() {
    return {Translate("Standard"), Translate("über") + " \"ESC\""};
}

QStringList MwiSignalItems() {
    return {Translate("Standard"), Translate("nur Voicemail"), Translate("nur SMS"),
            Translate("nur DTB"),  Translate("nur MCL"),       Translate("keine")};
}

// ---------------------------------------------------------------------------------------------------------
// Carriers

void LoadCarrierMask(GlobalSettingsForm& form, const QString& storedMask) {
    bool ok = false;
    int mask = storedMask.trimmed().toInt(&ok);
    if (!ok) mask = 1023;
    for (int k = 0; k < 10; ++k)
        form.carrierChecked[k] = (mask >> (9 - k)) & 1;
}

int CarrierMask(const GlobalSettingsForm& form) {
    int mask = 0;
    for (int k = 0; k < 10; ++k)
        if (form.carrierChecked[k]) mask |= 1 << (9 - k);
    return mask;
}

int CheckedCarriers(const GlobalSettingsForm& form) {
    int count = 0;
    for (bool c : form.carrierChecked)
        count += c ? 1 : 0;
    return count;
}

QString CarrierHint(int band, int k) {
    if (k < 0 || k > 9) return QString();
    double mhz = 0;
    if (band == kBandThailand) {
        if (k > 2) return QString();
        mhz = 1904.256 - 1.728 * k;
    } else if (band == kBandLatinAmerica || band == kBandChina) {
        mhz = 1926.720 - 1.728 * k;
    } else {
        mhz = 1897.344 - 1.728 * k;
    }
    return QString::number(mhz, 'f', 3).replace(u'.', u',') + " MHz";
}

QString CarrierTableLabel(int band) {
    if (band < 0 || band > 3) return QString();
    return Translate("Frequenzkanäle") + " " +
           Translate(kBandNames[band == kBandChina ? kBandLatinAmerica : band]);
}

void SetCarrierStates(GlobalSettingsForm& form, bool enabled, bool setChecked) {
    for (int k = 0; k < 10; ++k) {
        bool on = enabled;
        if (form.band == kBandThailand && k <= 2) on = true;
        if (form.band == kBandChina && k >= 5) on = true;
        form.carrierEnabled[k] = on;
        if (setChecked) form.carrierChecked[k] = on;
    }
}

void ChangeBand(GlobalSettingsForm& form, int band, const QString& storedMask) {
    form.band = band;
    LoadCarrierMask(form, storedMask);
    SetCarrierStates(form, !(band == kBandChina || band == kBandThailand), true);
}

// ---------------------------------------------------------------------------------------------------------
// EIC

EicChange EicFromDecimal(const QString& decimal) {
    if (decimal.isEmpty()) return {EicChange::Show, QString()};
    if (!IsInteger(decimal)) return {EicChange::Refused, QString()};
    if (decimal.size() > 10) return {EicChange::Keep, QString()};
    bool ok = false;
    const qint64 value = decimal.toLongLong(&ok);
    if (!ok) return {EicChange::Refused, QString()}; // a lone "-"
    if (decimal.size() == 10 && value > 2147483647) return {EicChange::Keep, QString()};
    return {EicChange::Show, QString::number(value, 16).toUpper()};
}

EicChange EicFromHex(const QString& hex) {
    if (hex.isEmpty()) return {EicChange::Show, QString()};
    bool ok = false;
    const qint64 value = hex.toLongLong(&ok, 16);
    if (!ok || value < 0 || hex.startsWith(u'-') || hex.startsWith(u'+'))
        return {EicChange::Refused, QString()};
    return {EicChange::Show, QString::number(value)};
}

bool EicValid(const QString& decimal, const QString& hex) {
    if (decimal.size() > 10 || !AllDigits(decimal)) return false;
    if (decimal.toLongLong() > 2147483647) return false;
    return hex.size() == 8 && hex.startsWith(u'1');
}

// ---------------------------------------------------------------------------------------------------------
// Field checks

namespace {
constexpr const char* kInvalidValue = TrNoop("Der eingegebene Wert ist ungültig");
}

FieldFault EmcFault(const QString& text) {
    if (text.isEmpty()) return {};
    if (!IsInteger(text)) return {kInvalidValue, false};
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 0 || v > 255) return {TrNoop("Nur Werte von 0 bis 255 erlaubt."), true};
    return {};
}

FieldFault ExternFault(const QString& text, const QString& regNr, int maxLength) {
    if (text.isEmpty()) return {};
    if (!IsInteger(text)) return {kInvalidValue, false};
    if (text.size() > maxLength) return {TrNoop("Ungültige Rufnummer."), true};
    if (OnePrefixOfOther(text, regNr))
        return {TrNoop("Externes Ansagegerät und Registriernummer gleich/überschneidend!"), true};
    return {};
}

FieldFault WaitFault(const QString& text) {
    if (text.isEmpty()) return {};
    if (!IsInteger(text)) return {kInvalidValue, false};
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 26 || v > 255) return {TrNoop("Nur Werte von 26 bis 255 erlaubt."), true};
    return {};
}

FieldFault AclFault(const QString& text) {
    if (!IsInteger(text)) return {kInvalidValue, false};
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok) return {TrNoop("Ungültiger Timeout-Wert."), true};
    if (v < 0 || v > 255) return {TrNoop("Der Timeout-Wert muss zwischen 0 und 255 liegen."), true};
    return {};
}

FieldFault RegistrationFormatFault(const QString& text) {
    if (!IsInteger(text)) return {kInvalidValue, false};
    return {};
}

// ---------------------------------------------------------------------------------------------------------
// Registration number

bool CheckRegistrationNumberOverlap(const GlobalSettingsNode& node, const QString& number, Feedback& fb) {
    const QString dir = node.folder;
    QString nodeWabe;
    {
        RecordSet global(dir, "GLOBAL.DB", true);
        global.Open();
        global.First();
        nodeWabe = global.FieldByName("WABE").AsString().trimmed();
    }
    QString numberVnac;
    if (node.virtualNumbering) {
        GetVirtualNodePrefix(dir, number, numberVnac);
        if (numberVnac.isEmpty()) {
            TellNumberError(fb, number,
                            TrNoop("Fuer den angegebenen Teilnehmernummernbereich ist kein "
                                   "virtueller Knoten konfiguriert."));
            return false;
        }
        QString vnid;
        GetVirtualNodeId(dir, number, vnid);
        if (!vnid.isEmpty() && !VirtualNodeHasWabe(dir, vnid, nodeWabe)) {
            const QString text =
                Translate("Fuer BRQ Registriernummer ") +
                Translate("ist der Virtuelle Knoten mit Kennzahl ") + " " + numberVnac +
                Translate(" nicht konfiguriert für WABE") + ": " + nodeWabe + ". " + "\n" +
                Translate("Gerateprozedur mit \"Registrierungsnummer\" kann nur fur WABE") + " " + nodeWabe +
                Translate(" (Standard) angewendet werden. ") + "\n" +
                Translate("Bei anderen definierten WABE muss die Gerateprozedur mit "
                          "\"Teilnehmernummer des zu registrierenden Gerats\" verwendet werden.");
            fb.Inform(text, false);
        }
    }

    RecordSet boards(dir, "KRMB.DB", true);
    boards.Open();
    const QString strippedNumber = node.virtualNumbering ? StripVirtualNodePrefix(dir, number) : number;
    for (boards.First(); !boards.Eof(); boards.Next()) {
        const QString dereg = boards.FieldByName("DEREG_NR").AsString().trimmed();
        const QString prefix = boards.FieldByName("PREFIX").AsString().trimmed();
        const QString sprefix = boards.FieldByName("SPREFIX").AsString().trimmed();
        const QString sakennz = boards.FieldByName("SAKENNZ").AsString().trimmed();
        const QString wabeVv = boards.FieldByName("WABE_VV").AsString().trimmed();
        if (!dereg.isEmpty()) {
            const int n = int(qMin(number.size(), dereg.size()));
            if (number.left(n) == dereg.left(n)) {
                TellNumberError(fb, number,
                                TrNoop("Diese Nummer überschneidet sich mit einer Deregistriernummer."));
                return false;
            }
        }
        if (!node.virtualNumbering) {
            for (int p = 0; p <= 87; ++p) {
                const QString& base = p < 24 ? prefix : sprefix;
                if (!base.isEmpty() && number == base + QStringLiteral("%1").arg(p, 2, 10, QChar(u'0'))) {
                    TellNumberError(fb, number,
                                    TrNoop("Diese Nummer überschneidet sich mit einem BRQ-Rufnummernblock."));
                    return false;
                }
            }
            if (number.size() > 6) {
                TellNumberError(
                    fb, number,
                    TrNoop("Die maximale Lange fur die BRQ-Registrierungsnummer betragt 6 Ziffern."));
                return false;
            }
            continue;
        }
        if (strippedNumber.size() > 6) {
            TellNumberError(
                fb, number,
                TrNoop("Bei der VNR-Konfiguration kann die Lange der Blocknummer neben VNAC nicht "
                       "langer als 6 Ziffern sein."));
            return false;
        }
        const QString strippedDereg = StripVirtualNodePrefix(dir, dereg);
        if (!strippedDereg.isEmpty() && strippedDereg != strippedNumber &&
            OnePrefixOfOther(strippedDereg, strippedNumber)) {
            TellNumberError(fb, number,
                            TrNoop("Diese Nummer überschneidet sich mit einer Deregistriernummer."));
            return false;
        }
        const QString strippedCode = StripVirtualNodePrefix(dir, sakennz);
        if (nodeWabe == wabeVv && OnePrefixOfOther(strippedCode, strippedNumber)) {
            TellNumberError(fb, number, TrNoop("Diese Nummer überschneidet sich mit einer SA Kennzahl."));
            return false;
        }
        // The blocks count only in the number's own virtual node and dial-plan group.
        if (nodeWabe != wabeVv) continue;
        for (int blockKind = 0; blockKind < 2; ++blockKind) {
            const QString& base = blockKind == 0 ? prefix : sprefix;
            if (base.isEmpty()) continue;
            QString blockVnac;
            GetVirtualNodePrefix(dir, base, blockVnac);
            if (blockVnac != numberVnac) continue;
            const QString strippedBase = StripVirtualNodePrefix(dir, base);
            const int from = blockKind == 0 ? 0 : 24;
            const int to = blockKind == 0 ? 23 : 87;
            for (int p = from; p <= to; ++p) {
                const QString block = strippedBase + QStringLiteral("%1").arg(p, 2, 10, QChar(u'0'));
                if (OnePrefixOfOther(block, strippedNumber)) {
                    TellNumberError(fb, number,
                                    TrNoop("Diese Nummer überschneidet sich mit einem BRQ-Rufnummernblock."));
                    return false;
                }
            }
        }
    }
    return true;
}

RegistrationCheck CheckRegistrationNumber(const GlobalSettingsNode& node, const QString& number,
                                          const QString& extNr, Feedback& fb,
                                          const QString& confirmedRename) {
    RegistrationCheck result;
    const QString stored = node.storedRegNr;
    int storedStatus = -1;
    if (!stored.isEmpty()) {
        RecordSet users(node.folder, "USER.DB", true);
        users.Open();
        if (users.FindKey({stored})) storedStatus = int(users.FieldByName("Status").AsInteger());
    }
    if (!number.isEmpty()) {
        bool ok = AllDigits(number) && number.size() <= 12;
        const qint64 value = ok ? number.toLongLong() : 0;
        if (!ok || value < 1 || value > 999999999999LL) {
            fb.Error(Translate("Ungültige Registriernummer."), false);
            return result;
        }
        if (!CheckRegistrationNumberOverlap(node, number, fb)) return result;
    }
    QString checked = number;
    if (storedStatus == 0 && number != stored) {
        if (!number.isEmpty() && number == confirmedRename) {
            result.rename = true;
        } else {
            const QString question =
                Translate("Die Registriernummer wurde bereits generiert!") + " " +
                Translate("Eine Änderung wird nur durch Erstgenerierung übernommen.") + "\n" +
                Translate("Soll die Registriernummer in der ZDV-Datenbank geändert werden ?");
            // An empty number cannot be given to the subscriber: it keeps the stored one. Nobody there to
            // ask: Yes, the box's first button.
            if (!number.isEmpty() && fb.AskYes(question, true, MessageKind::Confirmation, false,
                                               QStringLiteral("RenameRegistrationSubscriber"))) {
                result.rename = true;
            } else {
                result.restoredText = stored;
                checked = stored;
            }
        }
    }
    if (OnePrefixOfOther(checked, extNr)) {
        fb.Error(Translate("Externes Ansagegerät und Registriernummer gleich/überschneidend!"), false);
        result.rename = false;
        return result;
    }
    result.ok = result.restoredText.isEmpty();
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Loading

GlobalSettingsForm LoadGlobalSettings(const QString& nodeDir, bool thaiBand, bool virtualNumbering,
                                      GlobalSettingsNode& node) {
    GlobalSettingsForm form;
    node = GlobalSettingsNode();
    node.folder = nodeDir;
    node.thaiBand = thaiBand;
    node.virtualNumbering = virtualNumbering;

    TdtmNet net;
    net.SetTable(TdtmNet::Global, nodeDir);
    net.OpenTable(TdtmNet::Global, false, true);
    node.hasRecord = net.RecordCount(TdtmNet::Global) > 0;
    const auto text = [&net](const char* field) {
        return net.GetFieldAsString(TdtmNet::Global, field).trimmed();
    };
    if (!node.hasRecord) {
        form.handsetLanguage = 1;
        return form;
    }
    form.handsetLanguage = text("HS_LANG").isEmpty() ? 1 : HandsetLanguageIndex(text("HS_LANG").toInt());
    node.format3 = DatabaseFormatAtLeast3(nodeDir);
    node.pexonVersion = text("PEXON_VERS").toInt();
    node.qmxVersion = text("QMX_VERS").toInt();
    node.amoLanguage = text("AMO_LANG").toInt();
    node.storedRegNr = text("BRQ_REGNR");

    form.eicDec = text("DECT_SYS").isEmpty() ? QStringLiteral("0000000000") : text("DECT_SYS");
    const EicChange eic = EicFromDecimal(form.eicDec);
    form.eicHex = eic.action == EicChange::Show ? eic.text : QString();

    if (node.qmxVersion > 1)
        node.brq24Count = QueryCount(nodeDir, "SELECT KRMB FROM KRMB WHERE BRQ_TYPE = 4 OR BRQ_TYPE = 6");

    for (int i = 0; i < 5; ++i)
        form.emc[i] = text(qPrintable(QStringLiteral("EMC%1").arg(i + 1)));
    LoadCarrierMask(form, text("FP_FREQ"));
    const QString band = text("BS_FREQ_BAND");
    form.band = band.isEmpty() ? 0 : band.toInt();
    if (form.band < 0 || form.band > (thaiBand ? 3 : 2)) form.band = -1;
    SetCarrierStates(form, !(form.band == kBandChina || form.band == kBandThailand), false);

    form.extNr = text("EXT_NR");
    form.extTmr = text("EXT_TMR");
    form.regNr = node.storedRegNr;
    form.aclAppl = text("ACL_APPL").isEmpty() ? QStringLiteral("240") : text("ACL_APPL");

    form.brqConfig = text("BRQ_CONFIG").toInt() == 1 ? 1 : 0;
    form.brqConfigEnabled = form.brqConfig == 0;

    form.qdcl = IndexItem(text("QDCL"), 0);
    form.qdclEnabled = !(node.pexonVersion < 2 || node.qmxVersion < 1);
    if (!form.qdclEnabled) form.qdcl = 1;

    form.encryption = IndexItem(text("ENCRYPT"), 0);
    form.dps = InvertedItem(text("DPS_DISABLE"), 0);
    form.enhancedSecurityEnabled = form.encryption != 1;
    if (!form.enhancedSecurityEnabled) form.enhancedSecurity = 1;

    if (!text("Early_Roaming").isEmpty()) {
        form.earlyRoaming = InvertedItem(text("Early_Roaming"), 1);
    } else {
        form.earlyRoaming = NetworkMembers(text("NETZ")) > 1 ? 0 : 1;
    }
    if (form.earlyRoaming == 0) {
        node.earlyRoamingNotice = true;
        form.earlyRoaming = 1;
    }
    form.postMortem = InvertedItem(text("Post_Mortem"), 0);

    if (node.format3) {
        form.noInterHwLwId = InvertedItem(text("No_Inter_HW_LW_ID"), 1);
        form.mirvane = InvertedItem(text("Mirvane"), 1);
        form.devCtrl = IndexItem(text("Dev_Ctrl"), 1);
        if (form.enhancedSecurityEnabled) form.enhancedSecurity = text("Enhanced_Sec").toInt() != 0 ? 0 : 1;
        const QString eco = text("Eco_Mode");
        if (eco.isEmpty() || eco == "254" || eco == "255") {
            form.ecoOn = 1;
            form.ecoAdaptive = 1;
        } else if (eco == "250") {
            form.ecoOn = 1;
            form.ecoAdaptive = 0;
        } else if (eco == "252") {
            form.ecoOn = 0;
            form.ecoAdaptive = 1;
        } else {
            form.ecoOn = -1;
            form.ecoAdaptive = -1;
        }
        const QStringList pieces = SplitByChars(text("Easy_Services"), " ");
        bool valid = pieces.size() == 10;
        std::array<int, 10> order{};
        for (int i = 0; valid && i < 10; ++i) {
            order[i] = pieces[i].toInt(&valid);
            valid = valid && order[i] >= 1 && order[i] <= 10;
        }
        if (valid) form.easyServices = order;
    }

    form.escSignal = qBound(0, text("ESC_SIGNAL").toInt(), 1);
    const int mwi = text("MWI_SIGNAL").toInt();
    form.mwiSignal = mwi > 4 ? 5 : qMax(0, mwi);

    QString qadpcm = text("QADPCM");
    if (node.brq24Count > 0 && qadpcm.isEmpty()) qadpcm = QStringLiteral("111");
    if (!qadpcm.isEmpty()) {
        QString padded;
        PadText(false, 3, "0", qadpcm, padded);
        form.echoSuppressor = (padded[0] == u'1') ? 0 : 1;
        form.echoArtificial = (padded[1] == u'1') ? 0 : 1;
        form.echoCanceller = (padded[2] == u'1') ? 0 : 1;
    }
    return form;
}

} // namespace cordavo
