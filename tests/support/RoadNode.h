#pragma once
// The node of the README's road, made through the program's windows only: created in the administration,
// its global settings and cordless environment typed into their dialogs, board 1 at LTU 2, slot 31 with the
// base stations 4000 to 4023, and the subscribers 3001 to 3020 in one run of the bulk creation.
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Switches.h"
#include "core/db/NodeSession.h"
#include "core/subscribers/SubscriberPins.h"
#include "gui/app/FormMain.h"
#include "gui/boards/BoardEditor.h"
#include "gui/boards/NewModuleDialog.h"
#include "gui/db/FormDB.h"
#include "gui/environment/FormQMXConfig.h"
#include "gui/environment/GlobalSettingsDialog.h"
#include "gui/link/FormPsw.h"
#include "gui/link/LinkConnectionDialog.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "gui/subscribers/UserNewDialog.h"
#include "platform/store/FolderDatabase.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QStringList>

namespace cordavo::test {

// The program as the road starts it: the shipped program folder, one node without shelf nodes, random PINs,
// and its batches going to the PBX.
inline void PrepareRoadProgram() {
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    ParseSwitches({"/NOINFO"});
    Program().AddSwitch(Switch::PortsAbove151);
    Program().RemoveSwitch(Switch::FixedDefaultPins);
    Program().RemoveSwitch(Switch::ShelfNodes); // one node, no shelf nodes to choose from
    SetRandomPins(Program(), true, true);
    Program().Settings().WriteInteger("Properties", "OUTPUT", 0);
}

// What a second node of the road (a network member) types differently.
struct RoadNodeValues {
    QString nodeNumber = QStringLiteral("1");
    QString board = QStringLiteral("1");
    QString ltu = QStringLiteral("2");
    QString numberBlock = QStringLiteral("40"); // the base stations 4000 to 4023 ...
    QString blockEnd = QStringLiteral("409");
    QString deregistration = QStringLiteral("4099");
    QString firstSubscriber = QStringLiteral("3001");
    QString registration = QStringLiteral("3098");
    // "Multi BRQ" before its first board, whose extension links get the road's classes.
    bool multiBoard = false;
};

// Makes the node name and leaves it open; what went wrong on the way, empty when nothing did.
inline QString BuildRoadNode(TFormMain& w, const QString& name = QStringLiteral("Strasse"),
                             const RoadNodeValues& v = {}) {
    QStringList faults;
    const auto fault = [&faults](const QString& what) {
        if (!what.isEmpty()) faults << what;
    };
    fault(DriveModal<TFormDB>(w.Action("mnuDB"), [&name](TFormDB* dialog) {
        Type(dialog, "EditDB", name);
        Click(dialog, "BtnDBNew");
        Click(dialog, "BtnClose");
    }));
    if (!CurrentNode() || CurrentNode()->Name() != name) return "the node " + name + " is not open";
    fault(DriveModal<TfrmGlobal1>(w.Action("mnuGlobal"), [&v](TfrmGlobal1* dialog) {
        Type(dialog, "edtEIChex", "1000ABCD");
        Type(dialog, "edtBRQ16Reg", v.registration);
        if (v.multiBoard) QTest::mouseClick(Child<QRadioButton>(dialog, "rgpBRQ16Konfig1"), Qt::LeftButton);
        Click(dialog, "BtnOK");
    }));
    fault(DriveModal<TFormQMXConfig>(w.Action("mnuQMXConfig"), [&v](TFormQMXConfig* dialog) {
        const struct {
            const char* edit;
            QString text;
        } fields[] = {{"EditCOS1", "1"},
                      {"EditCOS2", "2"},
                      {"EditLCOSS1", "1"},
                      {"EditLCOSS2", "8"},
                      {"EditLCOSD1", "9"},
                      {"EditLCOSD2", "10"},
                      {"EditWABE", "3"},
                      {"EditVBZ", "4"},
                      {"EditKeyStd", "1"},
                      {"EditPINLength", "4"},
                      {"EditNodeNumber", v.nodeNumber}};
        for (const auto& f : fields)
            Type(dialog, f.edit, f.text);
        Click(dialog, "BtnOK");
    }));
    fault(DriveModal<TFormBasestations>(w.Action("mnuBasestations"), [&fault, &v](TFormBasestations* editor) {
        fault(DriveModal<TFormNewModule>(editor, "BtnNewBRQ", [&v](TFormNewModule* dialog) {
            Type(dialog, "EditNewModule", v.board);
            Click(dialog, "BtnOK");
        }));
        Type(editor, "EditPos2", v.ltu);
        Type(editor, "EditPos3", "31");
        Type(editor, "EditPhone1", v.numberBlock);
        Type(editor, "EditPhone2", v.blockEnd);
        Type(editor, "EditDereg", v.deregistration);
        if (v.multiBoard)
            for (const auto& [edit, text] : {std::pair{"EditCOS", "1"},
                                             {"EditLCOSS", "1"},
                                             {"EditLCOSD", "9"},
                                             {"EditWABE", "3"},
                                             {"EditVBZ", "4"}})
                if (auto* line = Child<QLineEdit>(editor, edit); line->isVisible() && line->isEnabled())
                    Type(line, text);
        Click(editor, "btnAccept");
        Click(editor, "BtnOK");
    }));
    fault(DriveModal<TFormUser>(w.Action("itmUser"), [&fault, &v](TFormUser* editor) {
        if (!Choose(editor, "CmbBRQ", v.board))
            fault("board " + v.board + " not offered in the subscriber editor");
        fault(DriveModal<TfrmUserNew>(editor, "btnEinrichten", [&v](TfrmUserNew* dialog) {
            Type(dialog, "edtFrom", v.firstSubscriber);
            Type(dialog, "edtAnzahl", "20");
            Click(dialog, "btnOK");
        }));
        Click(editor, "BtnCancel");
    }));
    return faults.join("; ");
}

// The README's log-on: the connection taken over, the connection "PBX" chosen in the connection dialog. What
// went wrong, empty when nothing did.
inline QString LogOnToRoadPbx(TFormMain& w) {
    QString fault;
    const QString opened = DriveModal<TFormPsw>(w.Action("VerbindungOeffnen"), [&fault](TFormPsw* dialog) {
        auto* takeOver = Child<QCheckBox>(dialog, "ChkExternUebernehmen");
        if (!takeOver->isChecked()) QTest::mouseClick(takeOver, Qt::LeftButton);
        fault = DriveModal<TFormLinkConnection>(dialog, "BtnOK", [](TFormLinkConnection* connection) {
            auto* hosts = Child<QListWidget>(connection, "lstHosts");
            for (int i = 0; i < hosts->count(); ++i)
                if (hosts->item(i)->text().startsWith("PBX ")) hosts->setCurrentRow(i);
            Click(connection, "btnConnect");
        });
    });
    return opened.isEmpty() ? fault : opened;
}

// The rows of a table, the fields given, in key order.
inline QStringList TableRows(const QString& folder, const QString& table, const QString& fields,
                             const QString& order) {
    FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
    QStringList quoted;
    for (const QString& f : fields.split(", "))
        quoted << "quote(" + f + ")";
    return db
        .QueryValue(QString("SELECT group_concat(r, char(10)) FROM (SELECT %1 AS r FROM %2 ORDER BY %3)")
                        .arg(quoted.join(" || '|' || "), table, order))
        .toString()
        .split('\n');
}

// What the read-back of the road's node carries back and the simulator keeps of its batches (what it does
// not carry, and why, is listed in tst_readbackroad).
struct CarriedTable {
    const char* table;
    const char* fields;
    const char* order;
};
inline const CarriedTable kReadBackCarried[] = {
    {"KRMB", "KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz", "KRMB"},
    {"USER", "Rufnummer, KRMB, Port, Master, Name", "Rufnummer"},
    {"USER WHERE Port IS NOT NULL", "Rufnummer, COS1, COS2, LCOSS1, LCOSS2, LCOSD1, LCOSD2, TAPRO",
     "Rufnummer"},
    {"BS", "KRMB, Port, Rufnummer", "KRMB, Port"},
};

} // namespace cordavo::test
