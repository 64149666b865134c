// Saves a picture of every window of the program in one UI language, on a fresh home directory, to look at
// cut-off labels and untranslated texts. Arguments: the output folder, the program folder (with Data/ and
// help/), "de" or "en". Run by scripts/screenshots under a virtual X server.
#include "core/app/NetUpload.h"
#include "core/base/Feedback.h"
#include "core/base/ProgramContext.h"
#include "core/base/Switches.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbUpdate.h"
#include "core/db/NetAdmin.h"
#include "core/db/NodeSession.h"
#include "core/db/NodeStore.h"
#include "core/trace/TracePoints.h"
#include "gui/app/FormErrorList.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormInit.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormSelectDir.h"
#include "gui/app/FormStart.h"
#include "gui/app/FormTest.h"
#include "gui/app/QtTranslations.h"
#include "gui/base/FormPrintStatus.h"
#include "gui/base/FrmCheckResult.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/boards/BoardEditor.h"
#include "gui/boards/ExtensionBlockDialog.h"
#include "gui/boards/FrameTable.h"
#include "gui/db/FormDB.h"
#include "gui/db/FormDBSelect.h"
#include "gui/db/FormLoadNet.h"
#include "gui/db/FormLoaddb.h"
#include "gui/db/FormLoaddbErrorDump.h"
#include "gui/db/FormNewName.h"
#include "gui/db/FormSaveNetDBState.h"
#include "gui/db/FormUpdateStatus.h"
#include "gui/environment/FormImportPlandor.h"
#include "gui/environment/FormQMXConfig.h"
#include "gui/environment/FormSetVersion.h"
#include "gui/environment/FormUpgrade.h"
#include "gui/environment/GlobalSettingsDialog.h"
#include "gui/link/FormAMO.h"
#include "gui/link/FormEdit.h"
#include "gui/link/FormPsw.h"
#include "gui/link/FormTerminal.h"
#include "gui/link/LinkConnectionDialog.h"
#include "gui/link/OptimizeBrqb.h"
#include "gui/network/FormAddNode.h"
#include "gui/network/FormDeleteNet.h"
#include "gui/network/FormNet.h"
#include "gui/network/FormNetAdminPorts.h"
#include "gui/network/FormNetNew.h"
#include "gui/network/FormQuer.h"
#include "gui/network/FormSelectNet.h"
#include "gui/network/FrmNetGenResult.h"
#include "gui/subscribers/KeyLayoutView.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "gui/trace/FormBSTracer.h"
#include "gui/trace/FormUploadTraceSettings.h"
#include "gui/trace/SubscriberTRID.h"
#include "gui/trace/TraceSettingsDialog.h"
#include "gui/views/FormGruppe.h"
#include "gui/views/FormPlaus.h"
#include "gui/views/FormShowBase.h"
#include "gui/views/FormShowPorts.h"
#include "gui/views/FormShowUser.h"
#include "gui/views/FormStat.h"
#include "linkserver/LinkHosts.h"
#include "linkserver/LinkServer.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/ui/RuleUserInterface.h"

#include "gui/upload/FormExecUpload.h"
#include "gui/upload/FormNetUploadConf.h"
#include "gui/upload/FormTimedUpload.h"
#include "gui/upload/FormUpload.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace cordavo;

namespace {
// Set once in main, before the first window is shown, and read by Shoot. main creates the folder
// with mkpath, so it need not exist before the run.
QString g_out;
// The third argument as given. Only "en" is tested for; another value runs in German but still
// ends up in the file names. The language in the name lets a German and an English run share one
// output folder: "FormInfo.de.png" beside "FormInfo.en.png".
QString g_language;

// Shows the window, lets it settle, saves its picture and closes it again.
void Shoot(QWidget* w, const QString& name, const std::function<void()>& prepare = {}) {
    // The window is shown before prepare runs, so what its show event fills in is there when the
    // callback changes fields or adds lines.
    w->show();
    // The default argument is an empty std::function, and calling that would throw, hence the
    // test.
    if (prepare) prepare();
    // Comes after prepare so that texts the callback put into the controls go through the
    // translation as well.
    TranslateControls(w);
    // qWait keeps the event loop running, so pending layout, paint and timer events are handled
    // before the picture is taken. A plain sleep would leave them waiting in the queue.
    QTest::qWait(150);
    // grab draws the widget itself into a pixmap, without the window manager's frame. The ".png"
    // ending also selects the format.
    w->grab().save(g_out + "/" + name + "." + g_language + ".png");
    // The window still belongs to the caller. Closing it hides it, and objects such as the network
    // window go on being used after their picture.
    w->close();
}
// A window of its own, made for the picture only.
template <typename T> void ShootNew(const QString& name) {
    // T needs a constructor that can be called without arguments. The window lives on the stack
    // and is gone before the next picture is begun.
    T window;
    Shoot(&window, name);
}

// The board editor on a small node of three boards made from the shipped empty tables.
void ShootBoardEditor(const QString& programDir, const QString& home) {
    const QString folder = home + "/Data/User1.DB";
    // programDir is joined without a separator, here and in the other functions that copy the
    // empty tables, so the program folder argument has to end with a slash. The copy must come
    // first: the statements below work on its tables.
    CopyFolderDatabase(programDir + "Data/Empty", folder);
    FolderDatabase db(folder);
    // An UPDATE changes existing rows and adds none, so this relies on the shipped empty tables
    // already holding a GLOBAL row.
    db.Exec(
        "UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, DECT_SYS = '1234567890', NODE_NR = '1', "
        "BRQ_CONFIG = 1, MDC_Global_Switch = 1, VLV_COS = 10, VLV_LCOSS = 11, VLV_LCOSD = 12, VLV_WABE = 1, "
        "VLV_VBZ = 2");
    db.Exec("INSERT INTO BRQNode (NodeNr, NodeName) VALUES (1, 'Zentrale')");
    const QString insert =
        "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, SPREFIX, DEREG_NR, "
        "VV_Anz, Daten_VLV_Anz, BRQ_OWN_NODE_ID, MAC, SD1, SD2, Status) "
        "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, 64, ?, '1', ?, 1, 1, 1)";
    // Values are bound to the question marks in order, skipping the fixed columns. This row reads
    // KRMB 1, LTU 1, SLOT 3, BRQ_TYPE 4, Comm_Anz 216, PREFIX 20, SPREFIX 30, DEREG_NR 3999,
    // Daten_VLV_Anz 2. The empty QVariant stores NULL as the MAC.
    db.Exec(insert, {1, 1, 3, 4, 216, "20", "30", "3999", 2, QVariant()});
    db.Exec(insert, {2, 1, 9, 6, 152, "21", "31", "3998", 0, "00-1A-2B-3C-4D-5E"});
    db.Exec(insert, {3, 2, 1, 7, 151, "22", "32", QVariant(), 1, QVariant()});
    // Made after the tables are filled, and shared by the editor and the session-based dialogs
    // below. Those taking a folder instead read the same tables through it.
    NodeSession session(Program(), 1, "Knoten1", folder);
    TFormBasestations editor;
    // If the node can't be opened, just this picture is left out and the dialogs below still get
    // theirs.
    if (editor.OpenNode(session)) Shoot(&editor, "BoardEditor");
    // The node's settings dialogs and the extension-link block asked for by the step to multi boards.
    TfrmGlobal1 global(nullptr, session);
    Shoot(&global, "GlobalSettings");
    TFormQMXConfig environment(nullptr, session);
    Shoot(&environment, "FormQMXConfig");
    TSetVersion pbxSettings(nullptr, session);
    Shoot(&pbxSettings, "SetVersion");
    TfrmRufNrBlockVLV block(folder, false);
    ExtensionBlockEntry entry;
    // Board, prefix and version repeat what the tables hold: the third board inserted above has
    // PREFIX 22, and GLOBAL has QMX_VERS 7.
    entry.board = 3;
    entry.prefix = "22";
    entry.qmxVersion = 7;
    block.SetEntry(entry);
    Shoot(&block, "ExtensionBlockDialog");
    // The base-station tracer on the same node, its shipped lists seeded into the working directory.
    TFormBSTracer tracer;
    tracer.OpenNode(folder);
    Shoot(&tracer, "FormBSTracer");
    // The checks against the PBX on the same node: the group check and the name keys' plausibility check
    // with the messages of a check.
    TFormGruppe groups(folder);
    Shoot(&groups, "FormGruppe");
    TFormPlaus plausibility(session);
    const QString log = home + "/namen.reg";
    QFile reg(log);
    // Sample lines for the check: number 2000 has entries 1, 2 and 4 in group BG001, and number
    // 2001 has entry 5 in BG003.
    if (reg.open(QIODevice::WriteOnly))
        reg.write("EINR-ZIEL:NA,2000,1,\"2x\",BG001,1;\r\nEINR-ZIEL:NA,2000,2,\"1x\",BG001,1;\r\n"
                  "EINR-ZIEL:NA,2000,4,\"#\",BG001,1;\r\nEINR-ZIEL:NA,2001,5,\"x\",BG003,1;\r\n");
    // Closing writes out the buffered text. It has to happen before Shoot, whose callback hands
    // the check the file's name and not this open object.
    reg.close();
    Shoot(&plausibility, "FormPlaus", [&plausibility, &log] {
        // The field is looked up by its object name. Renaming it in the dialog would make
        // findChild return null here, and the compiler would not notice.
        plausibility.findChild<QLineEdit*>("outfname")->setText(log);
        plausibility.CheckLogFile();
    });
    // The line-card trace settings of the same node.
    LoadTracePoints(programDir + "TracePoints.txt");
    TfrmTraceSettings traceSettings;
    if (traceSettings.OpenNode(folder, "Knoten1", false)) Shoot(&traceSettings, "TraceSettingsDialog");
    // Its read-back of board 1, offline (no answers kept: the protocol says so), and the trace id dialog.
    TraceReadBackRequest readBack;
    readBack.NodeFolder = folder;
    readBack.Key = 1;
    readBack.Offline = true;
    TFormUploadTraceSettings traceUpload(readBack);
    Shoot(&traceUpload, "FormUploadTraceSettings");
    // The subscriber list comes from the trace settings window opened above, so this dialog has to
    // follow it.
    TSubscriberTRID trid(traceSettings.SubscriberList());
    Shoot(&trid, "SubscriberTRID", [&trid] { trid.findChild<QLineEdit*>("EdtSubscriber")->setText("3001"); });
    // The upload dialog, its three small dialogs and the run window with the lines of a run.
    TuploForm upload(nullptr, session);
    Shoot(&upload, "FormUpload");
    TFormEnterEBT position;
    Shoot(&position, "FormEnterEBT");
    TFormEnterBRQNum board(nullptr, folder);
    Shoot(&board, "FormEnterBRQNum");
    TFormUplConfirm confirm(nullptr, "Knoten1");
    Shoot(&confirm, "FormUplConfirm");
    TfrmExecUpload run;
    // No upload takes place. The callback feeds the window the lines a run would report, after it
    // is shown and before the picture is taken.
    Shoot(&run, "FormExecUpload", [&run] {
        for (const char* line :
             {"Selektierte Upload-Funktion:", "-- KONFIGURATION -- ", "Connection: PBX",
              "Zustand der BRQ-Baugruppen lesen", "Start von AMO UPLO2", "Start reading Frame Types",
              "End reading Frame Types", "Start reading Base Station Status Container", "*****Fertig*******"})
            run.AddStatus(Translate(line));
    });
}

// The subscriber editor on a node of two boards with a comfort handset, a data subscriber and the
// registration subscriber; shown on the data subscriber and on the handset.
void ShootSubscriberEditor(const QString& programDir, const QString& home) {
    const QString folder = home + "/Data/User2.DB";
    CopyFolderDatabase(programDir + "Data/Empty", folder);
    FolderDatabase db(folder);
    db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, NODE_NR = '1', BRQ_CONFIG = 1, "
            "MDC_Global_Switch = 1, PIN_LAE = 4, BRQ_REGNR = '7999'");
    // The DEREG_NR 3999 of board 1 is the number of a subscriber inserted below, just as BRQ_REGNR
    // 7999 in GLOBAL is. Board 2 has none.
    db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, DEREG_NR, Status) "
            "VALUES (1, 1, 1, 3, 4, 216, '20', '3999', 1), (2, 1, 1, 9, 6, 151, '21', NULL, 1)");
    const QString insert =
        "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, QMX_PIN, Pexon_PIN, PP_ANMELDE_PIN, "
        "PP_AC_UAK_SELECT, PP_AuthorityClass, COS1, COS2, LCOSS1, LCOSS2, LCOSD1, LCOSD2, WABE, VBZ, RNGI, "
        "RNGZ1, "
        "Handset, MCL_DTB, User_MDC_Config, MSN, PT_CAP, BRQ_CAP, Status) "
        "VALUES (?, ?, ?, 1, ?, ?, ?, '7315', 0, 0, 5, 6, 7, 8, 9, 10, '3', '4', '10', 0, ?, ?, ?, ?, ?, ?, "
        "1)";
    // The last six values are Handset, MCL_DTB, User_MDC_Config, MSN, PT_CAP and BRQ_CAP. This
    // handset has 1, 6, 0 and no MSN; the data subscriber in the next row has 0, 0, 2 and MSN 55.
    // The PIN is bound once as a number for QMX_PIN and once as text for Pexon_PIN.
    db.Exec(insert, {"2001", 1, 88, "Empfang Erdgeschoss", 2001, "2001", 1, 6, 0, QVariant(), "3", "00016"});
    db.Exec(insert, {"2002", 1, 89, "Datenterminal Lager", 2002, "2002", 0, 0, 2, "55", "000", "00000"});
    db.Exec(insert,
            {"3999", 1, 152, "DEREGISTRIERTEILNEHMER", 3999, "3999", 0, 0, 0, QVariant(), "000", "00000"});
    // Has its own statement because it names neither KRMB nor Port: this subscriber sits on no
    // board.
    db.Exec("INSERT INTO USER (Rufnummer, Master, Name, Pexon_PIN, Status) "
            "VALUES ('7999', 1, 'REGISTRIERTEILNEHMER', '7999', 1)");
    NodeSession session(Program(), 2, "Knoten2", folder);
    for (const char* number : {"2002", "2001"}) {
        TFormUser editor;
        // A node that can't be opened ends the whole function, so the key layout picture is
        // missing as well.
        if (!editor.OpenNode(session)) return;
        auto* list = editor.findChild<QComboBox*>("CmbUser");
        list->setCurrentIndex(list->findText(number));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user.
        // Emitting it by hand makes the editor load the subscriber as if someone had picked it.
        emit list->activated(list->currentIndex());
        // The comparison goes through QString so that it compares the text and not two pointers.
        // 2002 gives "SubscriberEditorData" and 2001 gives "SubscriberEditor".
        Shoot(&editor, QString("SubscriberEditor%1").arg(number == QString("2002") ? "Data" : ""));
    }
    TfrmShowTapro keys("V7.0", g_language == "en" ? 1 : 0);
    Shoot(&keys, "KeyLayoutView");
}

// The older generation's program, in the language and program folder of this run, until it goes.
std::unique_ptr<ProgramScope> OlderProgram() {
    // Folder and language have to be read before the scope below is made, because from then on
    // Program() gives the older program, which needs both set again.
    const QString programFolder = Program().ProgramFolder();
    const int language = Program().LanguageIndex;
    auto older = std::make_unique<ProgramScope>(BuildProfile::OlderBuild());
    Program().SetProgramFolder(programFolder);
    Program().LanguageIndex = language;
    Feedback fb;
    // Language 1 is English and needs its table opened for this program too. The German texts are
    // the keys that Translate looks up, so German needs no table here.
    if (language == 1) OpenLanguageTable(fb);
    // The caller must hold on to the result for as long as it takes pictures. Dropping it would
    // end the older program at once.
    return older;
}

// Runs shots in the older generation's program, in the same language.
void InOlderBuild(const std::function<void()>& shots) {
    // The named variable keeps the older program alive until the shots are done. On return the
    // program before it is current again.
    const auto older = OlderProgram();
    shots();
}

// The subscriber overview of both builds on a few subscribers.
void ShootSubscriberOverview(const QString& programDir, const QString& home) {
    const QString folder = home + "/Data/User3.DB";
    CopyFolderDatabase(programDir + "Data/Empty", folder);
    FolderDatabase db(folder);
    db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, PIN_LAE = 4");
    const QString insert =
        "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, QMX_PIN, Pexon_PIN, "
        "PP_ANMELDE_PIN, COS1, COS2, DEREGFLAG, REGCNT, BRQ_CAP, PT_CAP, Eco_PPSC, Status) "
        "VALUES (?, 1, ?, 1, ?, ?, ?, '7315', 5, 6, 0, 2, '00016', '3', 1, 1)";
    // This subscriber has two different PINs of eight and six digits, while the next two have the
    // same four digits in both columns. That shows the PIN columns with long and short values.
    db.Exec(insert, {"2001", 88, "Empfang Erdgeschoss", 12345678, "981234"});
    db.Exec(insert, {"2002", 89, "Lager", 2002, "2002"});
    db.Exec(insert, {"2003", 90, "Werkstatt", 4711, "4711"});
    NodeSession session(Program(), 3, "Knoten3", folder);
    {
        // The block destroys this window before the older program takes over, so neither view sees
        // the program change under it.
        TFormShowUser view;
        view.OpenNode(session);
        Shoot(&view, "FormShowUser");
    }
    // The session made under the newer program is used again; just the window is built inside the
    // older one. ShootOlderUpload differs, as it makes its session inside.
    InOlderBuild([&session] {
        TFormShowUser view;
        view.OpenNode(session);
        Shoot(&view, "FormShowUser.cordavo3");
    });
}

// The statistics of a board with three base stations, one of them on two ports, in both builds.
void ShootStatistics(const QString& programDir, const QString& home) {
    // ShootPortsOverview and ShootOlderEditors use this same folder later. Each copies the empty
    // tables and inserts its own board 1, so nobody should count on these rows after this
    // function.
    const QString folder = home + "/Data/User4.DB";
    CopyFolderDatabase(programDir + "Data/Empty", folder);
    FolderDatabase db(folder);
    db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12");
    // Board 1 has ID1 to ID3 set to 1 and '20', '21', '21' in IBS1 to IBS3: the repeated '21' is
    // the base station on two ports. Board 2 has zeros and empty texts there, which gives a row
    // without base stations.
    db.Exec(
        "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX, SPREFIX, KRMB_Stat1, KRMB_Stat2, "
        "KRMB_Stat3, KRMB_Stat4, RESET_STATISTIK, Request_Statistik, RESET_CHO_STAT, ID1, IBS1, ID2, IBS2, "
        "ID3, IBS3) VALUES (1, 1, 1, 3, 4, '20', '30', 2, 17, 41, 0, '12010800', '12190730', '12150900', "
        "1, '20', 1, '21', 1, '21'), (2, 1, 1, 9, 4, '21', '31', 0, 3, 5, 1, '', '', '', 0, '', 0, '', 0, "
        "'')");
    // Rows exist for ports 0 and 2 of board 1. Port 1 has none, and neither has board 2.
    db.Exec(
        "INSERT INTO STAT (BRQ_NR, PORT, FP_Stat1, FP_Stat2, FP_Stat3, FP_Stat4, FP_Stat5, FP_Stat6, "
        "FP_Stat7, FP_Stat8, FP_Stat9, RESET_STATISTIK, Total_Frame_Cnt, Total_Crc_Err_Cnt, PWM, LLU_STATE) "
        "VALUES (1, 0, 120, 14, 2, 530, 0, 98, 1, 3, 2, '12010800', 815000, 12, 5, 1), "
        "(1, 2, 88, 9, 0, 311, 1, 61, 0, 0, 1, '12010800', 790000, 4, 6, 1)");
    NodeSession session(Program(), 4, "Knoten4", folder);
    {
        TFormStat stat(session);
        Shoot(&stat, "FormStat");
    }
    InOlderBuild([&session] {
        TFormStat stat(session);
        Shoot(&stat, "FormStat.cordavo3");
    });
}

// The board overview of both builds on three boards, with and without shelf-node identification.
void ShootBoardOverview(const QString& programDir, const QString& home) {
    const QString folder = home + "/Data/User5.DB";
    CopyFolderDatabase(programDir + "Data/Empty", folder);
    FolderDatabase db(folder);
    db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, DECT_SYS = '305419896', AMO_LANG = 0, "
            "VERQMXDB = '7.00', BRQ_REGNR = '7999', TAPRO = '1', PIN_LAE = 4, VLV_COS = 5, VLV_LCOSS = 7, "
            "VLV_LCOSD = 9, EMC1 = '1', EMC2 = '2', HS_LANG = 2, SOFTKEY = 1, EXT_NR = '4711', "
            "EXT_TMR = '30', MDC_Global_Switch = 1, ACL_APPL = '240', Early_Roaming = 1, Post_Mortem = 0");
    db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, BRQ_OWN_NODE_ID, DEREG_NR, PREFIX, SPREFIX, "
            "VV_Anz, Comm_Anz, Daten_VLV_Anz, LOADWARE_VERS) VALUES "
            "(1, 1, 2, 31, 4, '1', '3999', '40', '41', 10, 216, 2, 'V7R3.12.004'), "
            "(2, 1, 2, 37, 4, '1', NULL, '42', '43', 20, 216, 105, 'V7R3.12.004'), "
            "(3, 1, 3, 31, 6, '2', NULL, NULL, NULL, 0, 151, -1, NULL)");
    // Gives the boards different subscriber counts: two on board 1, one on board 2, none on board
    // 3.
    db.Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Status) VALUES ('4001', 1, 0, 1), ('4002', 1, 1, 1), "
            "('4201', 2, 0, 1)");
    // Clears what the shipped tables may hold, so that the two nodes inserted next are the whole
    // table. Boards 1 and 2 belong to node 1, board 3 to node 2 with ExtShelf 1.
    db.Exec("DELETE FROM BRQNode");
    db.Exec(
        "INSERT INTO BRQNode (NodeNr, NodeName, ExtShelf) VALUES (1, 'Hauptgebäude', 0), (2, 'Halle 3', 1)");
    NodeSession session(Program(), 5, "Knoten5", folder);
    const auto shoot = [&](const QString& name) {
        for (const bool nodes : {false, true}) {
            // Set before OpenNode, which gets the session. The lambda holds the session by
            // reference, so the flag is changed in the one object that all four pictures share.
            session.JT6100Enabled = nodes;
            TFormShowBase view;
            view.OpenNode(session);
            Shoot(&view, name + (nodes ? ".nodes" : ""));
        }
    };
    shoot("FormShowBase");
    // Held until the function ends, so it covers the second call. The two calls save
    // "FormShowBase", "FormShowBase.nodes", "FormShowBase.cordavo3" and
    // "FormShowBase.cordavo3.nodes".
    const auto older = OlderProgram();
    shoot("FormShowBase.cordavo3");
}

// The cross-dial matrix of a network of three nodes under hidden numbering, the first one with virtual
// numbering and so with access codes, partly filled.
void ShootCrossDialMatrix() {
    Feedback fb;
    AdminContext ctx{Program(), fb};
    const QStringList names{"Zentrale", "Lager", "Werk Sued"};
    for (int i = 0; i < names.size(); ++i) {
        // The new database is expected to be the current node afterwards, since its path is taken
        // from there. A failure ends the function before a network exists, and ShootNetUpload then
        // finds none.
        if (!NewDatabase(ctx, names[i]) || !CurrentNode()) return;
        // Numbers the nodes 1 to 3 and turns NUNP_ACTIVE on for the first alone: "Zentrale" gets
        // NODE_NR 1 and NUNP_ACTIVE 1, "Lager" gets 2 and 0.
        FolderDatabase(CurrentNode()->Path())
            .Exec("UPDATE GLOBAL SET QMX_VERS = 7, BRQ_CONFIG = 1, DECT_SYS = '1000ABCD', NODE_NR = ?, "
                  "NUNP_ACTIVE = ?",
                  {QString::number(i + 1), i == 0 ? 1 : 0});
    }
    SetCurrentNode(nullptr);
    const NetCreation net = CreateNetwork("Ring", g_language == "en", fb);
    if (!net.created) return;
    AddNodesToNetwork(net.folder, names, fb);
    TFormQuer matrix(nullptr, net.folder, 1);
    matrix.resize(760, 300); // every column pair in sight
    Shoot(&matrix, "FormQuer", [&matrix] {
        const QList<QuerMember>& members = matrix.Members();
        for (int row = 1; row <= members.size(); ++row)
            for (int k = 1; k <= members.size(); ++k) {
                if (k == row) continue;
                // Member k owns two columns, 2k-1 for the node number and 2k for the access code;
                // row and column 0 are left alone. In row 1, "Lager" (k = 2) gets its node number
                // in column 3 and the code "82" in column 4. The diagonal is skipped because a
                // node does not dial itself.
                matrix.SetCell(2 * k - 1, row, members[k - 1].nodeNr);
                // The virtual member reaches the others by an access code.
                if (members[row - 1].virtualNumbering) matrix.SetCell(2 * k, row, "8" + QString::number(k));
            }
    });
}

// The network upload of the matrix's network: one member timed, one immediate with its connection; the
// timed run after the immediate member came through, waiting for the next.
void ShootNetUpload() {
    // "Ring" is the network that ShootCrossDialMatrix creates, so that function has to run first.
    // Without it the folder is empty and the upload pictures are left out.
    const QString netDir = CatalogueNetFolder("Ring");
    if (netDir.isEmpty()) return;
    // The connection names come from the link server.
    linkserver::RegisterLinkServer(
        {linkserver::DefaultHostFileName(), Program().ProgramFolder() + "Data/LinkDialect.ini"});
    Feedback fb;
    // One minute before midnight today, so that the start of the timed member normally still lies
    // ahead and the run is pictured while waiting.
    const QDateTime evening(QDate::currentDate(), QTime(23, 59, 0));
    for (const auto& [name, inclusion] : {std::pair{QString("Zentrale"), UplInclusion::Timed},
                                          std::pair{QString("Lager"), UplInclusion::Immediate}}) {
        UplSettings s;
        s.Inclusion = inclusion;
        s.ContentChoice = 1;
        s.Start = evening;
        s.Connection = "Anlage Nord";
        s.User = "service";
        s.Password = "geheim";
        s.PinArt = 12;
        // The name from the loop is const, so the call gets a copy it may change.
        QString member = name;
        AcceptUplSettings(netDir, member, s, fb);
    }
    // The records are read back after the settings were accepted, and each one's NodeCount leads
    // to the folder of its node.
    for (const UplRec& rec : LoadUplRecs(netDir))
        FolderDatabase(NodeFolderPath(rec.NodeCount)).Exec("UPDATE GLOBAL SET PEXON_VERS = 12, AMO_LANG = 0");
    {
        TfrmNetUploadConf conf(nullptr, netDir, [](QWidget*) {});
        conf.resize(1100, 660);
        Shoot(&conf, "NetUploadConf");
    }
    // Takes the place of the real upload, so no connection is opened. It reports Result 1 and
    // three lines for whichever member the run hands it.
    TfrmTimedUpload timed(nullptr, netDir, [](const NodeUploadRequest&, Feedback&) {
        NodeUploadOutcome o;
        o.Result = 1;
        o.ResultList << "-- KONFIGURATION -- STATISTIK --"
                     << "Connection: Anlage Nord"
                     << "\r\n" + Translate("Upload durchgeführt");
        return o;
    });
    Shoot(&timed, "TimedUpload", [&timed] {
        // Calls the timer's handler directly instead of waiting for its next tick. The short wait
        // afterwards lets events raised by that step be handled before the picture.
        timed.Timer1Timer();
        QTest::qWait(100);
    });
}

// The base-station overview of both builds on a 24-port board with three base stations.
void ShootPortsOverview(const QString& programDir, const QString& home) {
    const QString folder = home + "/Data/User4.DB";
    CopyFolderDatabase(programDir + "Data/Empty", folder);
    FolderDatabase db(folder);
    db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12");
    db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, ID1, IBS1, ID2, IBS2, ID3, IBS3) "
            "VALUES (1, 1, 2, 31, 4, 1, '0', 1, '1', 0, '1')");
    // Port 2 has empty version texts and gets no name in BS below, so the overview is also seen
    // with blank fields.
    db.Exec("INSERT INTO STAT (BRQ_NR, PORT, Status, FP_HW_Vers, FP_SW_Vers, FP_FW_Vers) VALUES "
            "(1, 0, 'EIN', '0102', 'SW-04.11', 'FW-0815'), (1, 1, 'AUS', '0102', 'SW-04.11', 'FW-0815'), "
            "(1, 2, 'AUS', '', '', '')");
    db.Exec("INSERT INTO BS (KRMB, Port, PNAME) VALUES (1, 0, 'Empfang'), (1, 1, 'Lager Halle 3')");
    for (const bool older : {false, true}) {
        const QString programFolder = Program().ProgramFolder();
        const int language = Program().LanguageIndex;
        // Stays empty on the first pass. It is declared before the session and the window, so on
        // the second pass both are destroyed while the older program is still current.
        std::unique_ptr<ProgramScope> scope;
        if (older) {
            scope = std::make_unique<ProgramScope>(BuildProfile::OlderBuild());
            Program().SetProgramFolder(programFolder);
            Program().LanguageIndex = language;
            Feedback fb;
            if (language == 1) OpenLanguageTable(fb);
        }
        NodeSession session(Program(), 4, "Knoten4", folder);
        session.QmxV23OrHigher = true;
        TFormShowPorts view;
        view.OpenNode(session);
        Shoot(&view, older ? "FormShowPorts.cordavo3" : "FormShowPorts");
    }
}

// cordavo3's own editors on a node of QMX V3.0 with two shelf nodes and a "TVQ BRQ" board with its MAC:
// board editor, cordless environment, global settings, frame table and subscriber editor.
void ShootOlderEditors(const QString& programDir, const QString& home) {
    const QString programFolder = Program().ProgramFolder();
    const int language = Program().LanguageIndex;
    // Covers the rest of the function. Being declared before the session and the windows, it is
    // destroyed after them.
    ProgramScope older(BuildProfile::OlderBuild());
    Program().SetProgramFolder(programFolder);
    Program().LanguageIndex = language;
    // Set on the older program, not on the one main started. Together with JT6100Enabled on the
    // session below it turns on the shelf nodes for these pictures.
    Program().SetSwitch(Switch::ShelfNodes, true);
    Feedback fb;
    if (language == 1) OpenLanguageTable(fb);
    const QString folder = home + "/Data/User4.DB";
    CopyFolderDatabase(programDir + "Data/Empty", folder);
    FolderDatabase db(folder);
    db.Exec("UPDATE GLOBAL SET QMX_VERS = 5, PEXON_VERS = 11, DECT_SYS = '1234567890', NODE_NR = '1', "
            "BRQ_CONFIG = 1, PIN_LAE = 4, CONFIG_FLAGS = 1, ZAND_LW = '********'");
    db.Exec("INSERT INTO BRQNode (NodeNr, NodeName, ExtShelf, ClockOutput) VALUES (1, 'Zentrale', 0, 0), "
            "(2, 'Halle', 1, 1)");
    // The LTU values 1 and 2 are those of the two boards inserted below, so both boards have a
    // frame in the table.
    db.Exec("INSERT INTO Frames (LTU, Part_No, Frame_Type) VALUES (1, 'M7334-X', 'AP3700'), "
            "(2, 'M7334-X', 'AP3700')");
    const QString insert =
        "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, SPREFIX, DEREG_NR, "
        "VV_Anz, BRQ_OWN_NODE_ID, MAC, SD1, SD2, Status) VALUES (?, 1, ?, ?, ?, 216, ?, ?, ?, 64, ?, ?, 1, "
        "1, 1)";
    db.Exec(insert, {1, 1, 3, 4, "20", "30", "3999", "1", QVariant()});
    db.Exec(insert, {2, 2, 9, 6, "21", "31", "3998", "2", "00-1A-2B-3C-4D-5E"});
    db.Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, Pexon_PIN, COS1, COS2, Status) VALUES "
            "('2001', 1, 88, 1, 'Empfang', '2001', 5, 6, 1)");
    NodeSession session(Program(), 4, "Knoten4", folder);
    session.JT6100Enabled = true;
    TFormBasestations editor;
    if (editor.OpenNode(session)) Shoot(&editor, "BoardEditor.cordavo3");
    TFormQMXConfig environment(nullptr, session);
    Shoot(&environment, "FormQMXConfig.cordavo3");
    TfrmGlobal1 global(nullptr, session);
    Shoot(&global, "GlobalSettings.cordavo3");
    TFrmFrameTable frames(nullptr, session);
    Shoot(&frames, "FrameTable.cordavo3");
    TFormUser subscribers;
    if (subscribers.OpenNode(session)) Shoot(&subscribers, "SubscriberEditor.cordavo3");
    // The upgrade to QMX V7.0 chosen; the PBX settings and the planning import of its generation.
    TFormUpgrade upgrade(nullptr, session);
    // The entry is chosen by its text. findText gives -1 for a text not in the list, and the box
    // would then show no choice at all.
    Shoot(&upgrade, "FormUpgrade.cordavo3",
          [&upgrade] { upgrade.lstPexon->setCurrentIndex(upgrade.lstPexon->findText("Norvane V7.0")); });
    TSetVersion pbxSettings(nullptr, session);
    Shoot(&pbxSettings, "SetVersion.cordavo3");
    TFormImportPlandor plandor(nullptr, session);
    Shoot(&plandor, "FormImportPlandor.cordavo3");
}

// cordavo3's upload dialog ("PEXON --> ZDV") and its run window with the lines of a run on a QMX-5 node.
void ShootOlderUpload(const QString& programDir, const QString& home) {
    const QString folder = home + "/Data/User6.DB";
    CopyFolderDatabase(programDir + "Data/Empty", folder);
    // The temporary database object ends with this statement, before the session is made on the
    // folder.
    FolderDatabase(folder).Exec("UPDATE GLOBAL SET QMX_VERS = 5, PEXON_VERS = 12, PIN_ART = 1");
    InOlderBuild([&folder] {
        NodeSession session(Program(), 6, "Knoten6", folder);
        TuploForm upload(nullptr, session);
        Shoot(&upload, "FormUpload.cordavo3");
        TfrmExecUpload run;
        Shoot(&run, "FormExecUpload.cordavo3", [&run] {
            // Translate is applied first and toUpper afterwards, because the lookup needs the word
            // in its original spelling. The version line likewise translates its first part and
            // then appends the name.
            for (const QString& line :
                 {Translate("Selektierte Upload-Funktion:"),
                  "-- " + Translate("Konfiguration").toUpper() + " -- ", QString("Connection: PBX"),
                  Translate("Ermittlung der Systemversion"),
                  Translate("Systemversion gefunden: ") + "Norvane V7.0",
                  Translate("Zustand der BRQ-Baugruppen lesen"), Translate("Start von AMO UPLO2"),
                  QString("Start reading Common Data Admin Container"),
                  QString("End reading Common Data Admin Container"), Translate("*****Fertig*******")})
                run.AddStatus(line);
        });
    });
}
} // namespace

// Sets up a private home, the language and two sample connections, then shows one window after
// another and saves each. The order matters: the environment comes before code that reads or
// writes settings, the main window stays open until the end as parent of several dialogs, and the
// cross-dial matrix creates the network that the upload pictures need. It returns 2 for a wrong
// number of arguments, otherwise 0, even when a picture was left out because its node did not
// open.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    if (args.size() != 3) {
        std::fputs("usage: child_windowshots <output folder> <program folder> de|en\n", stderr);
        return 2;
    }
    g_out = args[0];
    g_language = args[2];
    QDir().mkpath(g_out);
    // A fresh home directory, as a new user has it.
    QTemporaryDir home;
    // Done before settings are touched, so the user's own files stay out of the run. The
    // configuration folder is set too, because an inherited XDG_CONFIG_HOME would win over HOME.
    // The directory is deleted when main returns.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    Program().SetProgramFolder(args[1]);
    RuleUserInterface rules; // nobody is there to answer
    // Installed by its address, so the object has to live as long as the windows; it is declared
    // before them for that.
    InstallUserInterface(&rules);
    const int language = g_language == "en" ? 1 : 0;
    ParseSwitches(language == 1 ? QStringList{"/ENG", "/NOINFO"} : QStringList{"/NOINFO"});
    // ShootNetUpload refers to this connection by its name, so the two spellings must stay the
    // same.
    linkserver::SaveLinkHost(linkserver::DefaultHostFileName(),
                             {"Anlage Nord", "192.0.2.10", 4711, "service", {}}, "geheim");
    // The very long name is there to show how the connection lists cope with text that does not
    // fit.
    linkserver::SaveLinkHost(linkserver::DefaultHostFileName(),
                             {"Eine Verbindung mit einem sehr langen Namen für das Labor im zweiten Stock",
                              "192.0.2.11",
                              4712,
                              "service",
                              {}},
                             "geheim");

    TFormMain main;
    TFormInfo info;
    TFormStart start;
    main.Windows().Use(&info);
    main.Windows().Use(&start);
    main.SetLanguage(language);
    // Loads the translations for Qt's own texts, which the message box and file dialog at the end
    // depend on. SetLanguage above deals with the program's texts.
    InstallQtTranslations(language);
    main.show();
    QTest::qWait(300);
    // Saved by hand instead of through Shoot, which would close the window.
    main.grab().save(g_out + "/FormMain." + g_language + ".png");

    ShootNew<TFormInit>("FormInit");
    Shoot(&info, "FormInfo");
    Shoot(&start, "FormStart");
    ShootNew<TFormErrorList>("FormErrorList");
    ShootNew<TFormPrintStatus>("FormPrintStatus");
    ShootNew<TFormDBSelect>("FormDBSelect");
    ShootNew<TfrmNewName>("FormNewName");
    ShootNew<TfrmUpdateStatus>("FormUpdateStatus");
    ShootNew<TfrmLoaddbErrorDump>("FormLoaddbErrorDump");
    ShootNew<TFormDB>("FormDB");
    ShootNew<TfrmSelectDir>("FormSelectDir");
    {
        // Declared before the dialog that is built on it, so it is destroyed after it.
        TdtmDBUpdate dtm(Program().Profile());
        TfrmLoaddb load(dtm);
        Shoot(&load, "FormLoaddb");
    }
    ShootNew<TfrmLoadNet>("FormLoadNet");
    {
        TfrmSaveNetDBState state;
        state.ShowLists(true);
        state.ShowCancel(true);
        Shoot(&state, "FormSaveNetDBState");
    }
    {
        // The network window and its dialogs.
        TFormNet net(&main);
        // Shoot closes this window, but the object lives on for the dialogs below. They are
        // declared after it and so destroyed first; a Qt parent going first would try to delete
        // children that are on the stack.
        Shoot(&net, "FormNet");
        TFormSelectNet select(&net);
        Shoot(&select, "FormSelectNet");
        TFormNetNew made(&net);
        Shoot(&made, "FormNetNew");
        TFormDeleteNet deleted(&net);
        Shoot(&deleted, "FormDeleteNet");
        TFormAddNode added(&net);
        Shoot(&added, "FormAddNode");
    }
    ShootNew<TFormNetAdminPorts>("FormNetAdminPorts");
    ShootNew<TfrmNetGenResult>("FrmNetGenResult");
    ShootNew<TfrmCheckResult>("FrmCheckResult");
    ShootNew<TOptimizeBrqb>("OptimizeBrqb");
    ShootNew<TfrmTest>("FormTest");
    TFormPsw psw(&main);
    Shoot(&psw, "FormPsw");
    // Reads the file that the two sample connections were saved to above, so the dialog has
    // entries to show.
    TFormLinkConnection connections(linkserver::DefaultHostFileName());
    Shoot(&connections, "LinkConnectionDialog");
    TFormTerminal terminal(&main);
    Shoot(&terminal, "FormTerminal");
    TFormEdit editor(&main);
    Shoot(&editor, "FormEdit");
    TFormAMO runner(&main);
    Shoot(&runner, "FormAMO");
    ShootNew<THelpWindow>("HelpWindow");
    ShootBoardEditor(args[1], home.path());
    ShootSubscriberEditor(args[1], home.path());
    ShootSubscriberOverview(args[1], home.path());
    ShootStatistics(args[1], home.path());
    ShootBoardOverview(args[1], home.path());
    // Has to run before ShootNetUpload, which looks up the network created here.
    ShootCrossDialMatrix();
    ShootNetUpload();
    ShootPortsOverview(args[1], home.path());
    ShootOlderEditors(args[1], home.path());
    ShootOlderUpload(args[1], home.path());

    // Qt's own dialogs follow the language too.
    QMessageBox box(QMessageBox::Question, "Cordavo", "?",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Shown with show() and not exec(), so it does not wait for an answer.
    Shoot(&box, "QtMessageBox");
    QFileDialog files(nullptr, "Cordavo", home.path());
    // A native dialog is drawn by the desktop, so grab would not get its content and Qt's
    // translations would not apply to it.
    files.setOption(QFileDialog::DontUseNativeDialog);
    Shoot(&files, "QtFileDialog");
    main.close();
    return 0;
}
