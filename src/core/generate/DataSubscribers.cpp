#include "core/generate/DataSubscribers.h"

#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CommandValues.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

#include <cstdlib>

namespace cordavo {

static_assert(TplTlnDasMsn == 127 && TplTlnDee == 128 && TplTlnDeeMsn == 129 && TplTln1Dee == 132 &&
              TplTlnlDee == 133 && TplVlvDee == 134 && TplVLVSADEE == 137 && TplVLVSAKZDEE == 138 &&
              TplMSNLDEE == 145 && TplMSNDEE == 149 && TplMSNDEENUNWabe == 150);

bool DecodeDataLinkCount(RecordSet& boardTable, int& generated, int& configured, bool& increase,
                         int& difference) {
    const int value = int(boardTable.FieldByName("Daten_VLV_Anz").AsInteger());
    generated = value / 100;
    configured = value % 100;
    difference = std::abs(configured - generated);
    if (configured == generated) return false;
    increase = configured > generated;
    return true;
}

bool MdcNodeCheck(RecordSet& boardTable, RecordSet& userTable, RecordSet& globalTable, QStringList& lines) {
    bool ok = true;
    globalTable.First();
    if (globalTable.FieldByName("QMX_VERS").AsInteger() <= 1) return true;
    const qint64 mdcSwitch = globalTable.FieldByName("MDC_Global_Switch").AsInteger();
    if (mdcSwitch == 1 && globalTable.FieldByName("BRQ_CONFIG").AsInteger() > 0) {
        FolderDatabase db(boardTable.DatabaseName());
        const QVariant found =
            db.QueryValue("SELECT count(*) FROM USER WHERE User_MDC_Config > 0 AND Status < 16384 AND (Port "
                          "IS NULL OR Port NOT IN "
                          "(SELECT BS_DATA_PORT FROM KRMB WHERE BS_DATA_PORT IS NOT NULL))");
        if (found.toInt() > 0) {
            QString missing;
            const int keep = boardTable.RecNo();
            for (boardTable.First(); !boardTable.Eof(); boardTable.Next()) {
                int generated = 0, configured = 0, difference = 0;
                bool increase = false;
                DecodeDataLinkCount(boardTable, generated, configured, increase, difference);
                if (configured == 0) {
                    ok = false;
                    missing += boardTable.FieldByName("KRMB").AsString() + u' ';
                }
            }
            boardTable.MoveTo(keep);
            if (!missing.isEmpty()) {
                lines << Translate("Daten-VLV fehlt in BRQ") + u' ' + missing;
                lines << Translate("Daten-VLV im Baugruppen-Dialog konfigurieren.");
            }
        }
    } else if (mdcSwitch != 1) {
        FolderDatabase db(userTable.DatabaseName());
        const QVariant found =
            db.QueryValue("SELECT count(*) FROM USER WHERE User_MDC_Config > 0 AND Status < 16384");
        if (found.toInt() > 0) {
            lines << Translate("Es existieren Datenteilnehmer, aber MDC ist nicht eingeschaltet!");
            lines << "Check NA: " + boardTable.FieldByName("PREFIX").AsString() +
                         "00,14,<Digits 13..15>,BG1,1";
            lines << Translate("MDC einschalten und AMO-Stapel generieren!");
            ok = false;
        }
    }
    return ok;
}

bool GenerateDataLinks(RecordSet& boardTable, TGenerateParam& gen, bool delta, bool keepGroup) {
    gen.Res.TableKRMB = &boardTable;
    const Field count = boardTable.FieldByName("Daten_VLV_Anz");
    const int generated = !count.IsNull() && delta ? int(count.AsInteger() / 100) : 0;
    const int configured = int(count.AsInteger() % 100);
    const bool changed = generated != configured;

    // One data link per port: the template's lines, a line holding "/*" giving way to the line after it.
    for (int port = generated + 24; port <= configured + 23; ++port) {
        gen.Res.DataLinkNumber = port;
        gen.SetInputFile(gen.Templates.File(TplVlvDee, gen.Res.VirtualNumbering));
        if (!gen.OpenFile(0)) throw TextFileError(2, gen.InputName);
        QString line;
        while (!gen.InputEof) {
            gen.ReadInputLine(line);
            if (line.contains(QLatin1String("/*"))) {
                if (gen.InputEof) break;
                gen.ReadInputLine(line);
            }
            gen.WriteLine(gen.ExpandLine(line));
        }
        gen.CloseFile(0);
    }

    // Both go literally into the hunt-group lines: of their kind, else the run stops with the refusal.
    const QString huntCode = CheckedBoardValue(boardTable, "SAKENNZ", ValueKind::DialNumber);
    const QString linkPrefix = CheckedBoardValue(boardTable, "SPREFIX", ValueKind::Digits);
    const bool english = gen.Res.TableGlobal->FieldByName("AMO_LANG").AsInteger() != 0;
    const QString group = huntCode.isEmpty() ? linkPrefix + "24" : huntCode;
    const QString head = english ? "ADD-SA:STN," + group + ",,,DTE," : "EINR-SA:TLN," + group + ",,,DEE,";
    int first = generated + 24;
    if (generated > 0 && keepGroup) {
        first = generated + 24;
    } else if (configured > 0) {
        gen.ProcessTemplate(huntCode.isEmpty() ? TplVLVSADEE : TplVLVSAKZDEE);
        first = 25; // port 24 is the group's head
    }
    QString line = head;
    int members = 0;
    for (int port = first; port <= configured + 23; ++port) {
        line += linkPrefix + QString::number(port) + u'&';
        if (++members == 10 || port == configured + 23) {
            line.chop(1);
            gen.WriteLine(line + u';');
            line = head;
            members = 0;
        }
    }

    if (boardTable.FieldByName("Status").AsInteger() > 0 && changed && gen.Delta)
        gen.ProcessTemplate(DatabaseFormatAtLeast3(boardTable.DatabaseName()) ? TplKrmbSwitchesQMXDBV3
                                                                              : TplKrmbSwitches);
    boardTable.Edit();
    count.SetAsInteger(configured * 101);
    boardTable.Post();
    return false;
}

namespace {

// Port 24 heads the data hunt group: its removal, with the dial-plan entry of the hunting code.
void RemoveDataGroupHead(RecordSet& boardTable, TGenerateParam& gen) {
    if (!gen.Res.VirtualNumbering) {
        gen.ProcessTemplate(TplSakzldee);
        return;
    }
    gen.ProcessTemplate(TplSakzldeeNUN);
    const QString folder = boardTable.DatabaseName();
    const QString code = boardTable.FieldByName("SAKENNZ").AsString();
    if (RemoveWabeStation(folder, StripVirtualNodePrefix(folder, code),
                          boardTable.FieldByName("WABE_VV").AsString()))
        gen.ProcessTemplate(TplSakzldeeNUNWabe);
}

} // namespace

bool GenerateDataLinkDecrease(RecordSet& boardTable, TGenerateParam& gen) {
    gen.Res.TableKRMB = &boardTable;
    if (boardTable.FieldByName("Status").AsInteger() == 0) return true;
    const Field count = boardTable.FieldByName("Daten_VLV_Anz");
    const int generated = int(count.AsInteger() / 100);
    const int configured = int(count.AsInteger() % 100);
    for (int port = generated + 23; port >= configured + 24; --port) {
        gen.Res.DataLinkNumber = port;
        if (port != 24)
            gen.ProcessTemplate(TplVlVlSaDee);
        else
            RemoveDataGroupHead(boardTable, gen);
        gen.ProcessTemplate(TplVlVlDee);
    }
    gen.ProcessTemplate(DatabaseFormatAtLeast3(boardTable.DatabaseName()) ? TplKrmbSwitchesQMXDBV3
                                                                          : TplKrmbSwitches);
    boardTable.Edit();
    count.SetAsInteger(configured * 101);
    boardTable.Post();
    return true;
}

bool GenerateDataHuntGroupDelete(RecordSet& boardTable, TGenerateParam& gen) {
    if (!boardTable.FieldByName("SAKENNZ").AsString().isEmpty())
        RemoveDataGroupHead(boardTable, gen);
    else
        gen.ProcessTemplate(gen.Res.VirtualNumbering ? TplSalDeeNUN : TplSalDee);
    return true;
}

bool GenerateDataSubscriber(RecordSet& userTable, TGenerateParam& gen, bool delta, int mdcSwitch,
                            int mdcConfig, const QString& msn, int cos1, int cos2) {
    if (mdcSwitch == 0) return true;
    if (!userTable.IsOpen()) {
        gen.Fb().Error(
            Translate("Datenbankfehler !") + "\r\n" + Translate("Beim Datenteilnehmer generieren."), false);
        return false;
    }
    gen.Res.TableUser = &userTable;
    if (delta && userTable.FieldByName("Status").AsInteger() != 0)
        return ChangeDataSubscriber(userTable, gen, mdcSwitch, mdcConfig, msn, cos1, cos2);
    if (mdcConfig <= 0) return true;
    if (msn.isEmpty()) {
        gen.ProcessTemplate(TplTln1Dee);
    } else if (gen.Res.VirtualNumbering) {
        gen.ProcessTemplate(TplTlnDeeMsnNUNFirst);
        const QString folder = userTable.DatabaseName();
        if (AddWabeStation(folder, StripVirtualNodePrefix(folder, msn),
                           userTable.FieldByName("WABE").AsString()))
            gen.ProcessTemplate(TplMSNDEENUNWabe);
        gen.ProcessTemplate(TplTlnDeeMsnNUN);
    } else {
        gen.ProcessTemplate(TplTlnDeeMsn);
    }
    return true;
}

namespace {

// The steps of a change of the data configuration, on the subscriber at the table's current row.
struct DataChange {
    RecordSet& user;
    TGenerateParam& gen;
    int config;
    QString msn;
    int cos1, cos2;

    QString Folder() const { return user.DatabaseName(); }
    QString Wabe() { return user.FieldByName("WABE").AsString(); }

    void RemoveMsn() {
        const QString current = user.FieldByName("MSN").AsString();
        if (current.isEmpty()) return;
        if (gen.Res.VirtualNumbering) {
            gen.ProcessTemplate(TplMSNLDEENUNFIRST);
            if (RemoveWabeStation(Folder(), StripVirtualNodePrefix(Folder(), current), Wabe()))
                gen.ProcessTemplate(TplMSNLDEENUNWABE);
            gen.ProcessTemplate(TplMSNLDEENUN);
        } else {
            gen.ProcessTemplate(TplMSNLDEE);
        }
    }
    void AddMsn() {
        if (gen.Res.VirtualNumbering) {
            if (AddWabeStation(Folder(), StripVirtualNodePrefix(Folder(), msn), Wabe()))
                gen.ProcessTemplate(TplMSNDEENUNWabe);
            gen.ProcessTemplate(TplMSNDEENUN);
        } else {
            gen.ProcessTemplate(TplMSNDEE);
        }
    }
    void RemoveData() { gen.ProcessTemplate(TplTlnlDee); }
    void Store(bool configOnly) {
        user.Edit();
        user.FieldByName("User_MDC_Config").SetAsInteger(config);
        if (!configOnly) {
            user.FieldByName("COS1").SetAsInteger(cos1);
            user.FieldByName("COS2").SetAsInteger(cos2);
            user.FieldByName("MSN").SetAsString(msn);
        }
        user.Post();
    }
    void CreateData() {
        if (msn.isEmpty()) {
            gen.ProcessTemplate(TplTlnDee);
        } else if (gen.Res.VirtualNumbering) {
            gen.ProcessTemplate(TplTlnDeeMsnNUNFirst);
            if (AddWabeStation(Folder(), StripVirtualNodePrefix(Folder(), msn), Wabe()))
                gen.ProcessTemplate(TplMSNDEENUNWabe);
            gen.ProcessTemplate(TplTlnDeeMsnNUN);
        } else {
            gen.ProcessTemplate(TplTlnDeeMsn);
        }
    }
    // Old and new configuration 0..3; others change nothing here.
    void Transition(int from) {
        if (from < 0 || from > 3 || config < 0 || config > 3 || from == config) return;
        if (from == 0) {
            if (config == 1) {
                Store(true);
                gen.ProcessTemplate(TplTln1Dee);
            } else {
                Store(false);
                CreateData();
            }
            return;
        }
        if (from == 1 && config == 0) {
            RemoveData();
            Store(false);
            return;
        }
        RemoveMsn();
        RemoveData();
        Store(false);
        if (config == 0) return;
        // Into configuration 1, and from 2 to 3, the data part is set up as for configuration 1.
        if (config == 1 || (from == 2 && config == 3))
            gen.ProcessTemplate(TplTln1Dee);
        else
            CreateData();
    }
};

} // namespace

bool ChangeDataSubscriber(RecordSet& userTable, TGenerateParam& gen, int mdcSwitch, int mdcConfig,
                          const QString& msn, int cos1, int cos2) {
    if (mdcSwitch == 0) return true;
    if (!userTable.IsOpen()) {
        gen.Fb().Error(Translate("Datenbankfehler !") + "\r\nCHANGE_DATEN_TEILNEHMER", false);
        return false;
    }
    gen.Res.TableUser = &userTable;
    gen.Res.Number = userTable.FieldByName("Rufnummer").AsString();
    const int storedConfig = int(userTable.FieldByName("User_MDC_Config").AsInteger());
    const bool configChanged = storedConfig != mdcConfig;
    const bool classesChanged = userTable.FieldByName("COS1").AsInteger() != cos1 ||
                                userTable.FieldByName("COS2").AsInteger() != cos2;
    const QString storedMsn = userTable.FieldByName("MSN").AsString();
    const bool msnChanged = storedMsn != msn;
    const bool msnAdded = msnChanged && storedMsn.isEmpty();

    DataChange change{userTable, gen, mdcConfig, msn, cos1, cos2};
    if (configChanged) change.Transition(storedConfig);
    if (classesChanged) {
        userTable.Edit();
        userTable.FieldByName("COS1").SetAsInteger(cos1);
        userTable.FieldByName("COS2").SetAsInteger(cos2);
        userTable.Post();
        if (!msn.isEmpty()) gen.ProcessTemplate(TplTlnDasMsn);
    }
    if (msnChanged) {
        change.RemoveMsn();
        userTable.Edit();
        userTable.FieldByName("MSN").SetAsString(msn);
        userTable.Post();
        if (!msn.isEmpty()) {
            change.AddMsn();
            if (!classesChanged && msnAdded) gen.ProcessTemplate(TplTlnDasMsn);
        }
    }
    return true;
}

} // namespace cordavo
