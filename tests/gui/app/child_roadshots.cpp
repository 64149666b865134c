// Pictures of the windows a new user goes through, from an empty working directory to the delta batch and a
// base-station trace container on the PBX simulator, each filled as the user has it at that step. Arguments:
// the output folder, the program folder (with Data/ and STAPEL/), "de" or "en". Run by scripts/screenshots
// --road under a virtual X server; the pictures of the README's "Trying it" are made this way. Ends with 1
// and one line per fault when a step did not go as a user would see it go.
#include "core/base/Switches.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/app/QtTranslations.h"
#include "gui/app/QtUserInterface.h"
#include "gui/boards/BoardEditor.h"
#include "gui/boards/ExtensionBlockDialog.h"
#include "gui/boards/NewModuleDialog.h"
#include "gui/db/FormDB.h"
#include "gui/db/FormDBSelect.h"
#include "gui/db/FormLoadNet.h"
#include "gui/environment/FormImportPlandor.h"
#include "gui/environment/FormQMXConfig.h"
#include "gui/environment/FormUpgrade.h"
#include "gui/environment/GlobalSettingsDialog.h"
#include "gui/link/FormAMO.h"
#include "gui/link/FormPsw.h"
#include "gui/link/LinkConnectionDialog.h"
#include "gui/network/FormAddNode.h"
#include "gui/network/FormNet.h"
#include "gui/network/FormNetAdminPorts.h"
#include "gui/network/FormNetNew.h"
#include "gui/network/FormQuer.h"
#include "gui/network/FormSelectNet.h"
#include "gui/network/FrmNetGenResult.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "gui/subscribers/UserNewDialog.h"
#include "gui/trace/FormBSTracer.h"
#include "gui/trace/FormUploadTraceSettings.h"
#include "gui/trace/TraceSettingsDialog.h"
#include "gui/upload/FormExecUpload.h"
#include "gui/upload/FormUpload.h"
#include "gui/views/FormGruppe.h"
#include "gui/views/FormISS.h"
#include "gui/views/FormPlaus.h"
#include "gui/views/FormShowBase.h"
#include "gui/views/FormShowPorts.h"
#include "gui/views/FormShowUser.h"
#include "gui/views/FormStat.h"
#include "linkserver/LinkServer.h"
#include "platform/store/FolderDatabase.h"
#include "platform/ui/RuleUserInterface.h"
#include "simulator/PbxSimulator.h"
#include "support/TestClock.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace cordavo;
using namespace cordavo::test;

namespace {

QString g_out;
QString g_language;
QString g_planningFile; // the README's example, from the repository the script runs in
QStringList g_faults;

void Fault(const QString& what) {
    if (!what.isEmpty()) g_faults << what;
}

// A window is mostly flat: a palette of its 256 most used colours, the rarer ones (edges of smoothed
// letters) drawn in their nearest, keeps the picture as it was at a fraction of the size.
bool SaveSmall(const QImage& shot, const QString& file) {
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qsizetype> uses;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++uses[line[x]];
    }
    QList<std::pair<qsizetype, QRgb>> byUse;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        byUse.append({it.value(), it.key()});
    std::sort(byUse.begin(), byUse.end(), std::greater<>());
    QList<QRgb> palette;
    for (qsizetype i = 0; i < qMin<qsizetype>(256, byUse.size()); ++i)
        palette << byUse[i].second;
    QHash<QRgb, uchar> index;
    for (qsizetype i = 0; i < palette.size(); ++i)
        index.insert(palette[i], uchar(i));
    const auto nearest = [&palette](QRgb c) {
        const auto distance = [c](QRgb p) {
            const int r = qRed(c) - qRed(p), g = qGreen(c) - qGreen(p), b = qBlue(c) - qBlue(p);
            return r * r + g * g + b * b;
        };
        qsizetype best = 0;
        for (qsizetype i = 1; i < palette.size(); ++i)
            if (distance(palette[i]) < distance(palette[best])) best = i;
        return uchar(best);
    };
    QImage small(image.size(), QImage::Format_Indexed8);
    small.setColorTable(palette);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* out = small.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            auto it = index.constFind(line[x]);
            if (it == index.cend()) it = index.insert(line[x], nearest(line[x]));
            out[x] = it.value();
        }
    }
    return small.save(file, "PNG", 0); // 0: the strongest compression
}

// The window as the user sees it now, saved as <name>.<language>.png.
void Shoot(QWidget* w, const QString& name) {
    QTest::qWait(150); // let layouts and late paints settle
    const QString file = g_out + "/" + name + "." + g_language + ".png";
    if (!SaveSmall(w->grab().toImage(), file)) Fault("could not save " + file);
}

// Answers as the user of the road does: yes to the confirmations expected, otherwise by rule. Every message
// is printed, so a surprise shows in the script's output; the ones named in pictures are shown in the
// program's own message box and photographed, one name each, in turn.
class RoadUser : public RuleUserInterface {
public:
    int yes = 0; // confirmations to answer with yes
    QStringList pictures;
    int ShowMessage(const MessageRequest& request) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(QString(request.text).replace("\r\n", " / ")));
        int answer = RuleUserInterface::ShowMessage(request);
        if (yes > 0 && (request.buttons & BtnYes)) {
            --yes;
            answer = BtnYes;
        }
        if (!pictures.isEmpty()) {
            const QString name = pictures.takeFirst();
            Fault(DriveModal<QMessageBox>([&] { screen_.ShowMessage(request); },
                                          [&name](QMessageBox* box) {
                                              Shoot(box, name);
                                              box->done(0);
                                          }));
        }
        return answer;
    }
    bool IsInteractive() const override { return true; }
    // The files the road's file dialogs are answered with, in turn; then by rule.
    QStringList files;
    QString ChooseFile(const FileRequest& request) override {
        return files.isEmpty() ? RuleUserInterface::ChooseFile(request) : files.takeFirst();
    }
    QStringList folders; // folder choices, in turn
    QString ChooseFolder(const QString& caption, const QString& start) override {
        if (folders.isEmpty()) return RuleUserInterface::ChooseFolder(caption, start);
        return folders.takeFirst();
    }

private:
    QtUserInterface screen_;
};

// The batch runner as its run left it.
void ShootRunner(TFormMain& main, const QString& name) {
    TFormAMO* runner = main.Windows().Find<TFormAMO>();
    if (!runner) return Fault(name + ": no batch runner");
    runner->resize(900, 420); // widened as a user would, to read the lines
    // The end of the run in sight, as the runner left it on screen.
    if (auto* lines = runner->findChild<QPlainTextEdit*>("MemoPexon")) {
        QApplication::sendPostedEvents(); // the new size laid out first
        lines->moveCursor(QTextCursor::End);
        lines->ensureCursorVisible();
    }
    Shoot(runner, name);
}

// The road's cordless environment: the defaults of new subscribers, and the node's one shelf node numbered
// and named in the grid, its shelf type picked by double clicks.
void SetUpEnvironment(TFormQMXConfig* dialog, const QString& nodeNumber, const QString& name) {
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
                  {"EditNodeNumber", nodeNumber}};
    for (const auto& f : fields)
        if (auto* edit = Child<QLineEdit>(dialog, f.edit); edit->isVisible()) Type(edit, f.text);
    auto* grid = Child<QTableWidget>(dialog, "GridBRQNode");
    if (grid->isVisible() && grid->rowCount() > 0) {
        grid->item(0, 0)->setText(nodeNumber);
        grid->item(0, 2)->setText(name);
        // A double click as the mouse sends it: the first click, then the second as a double click.
        const QPoint type = grid->visualRect(grid->model()->index(0, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, type);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, type);
        if (grid->item(0, 1)->text().isEmpty()) Fault("no shelf type chosen by the double click");
        grid->clearSelection();
    }
}

void WalkTheRoad(TFormMain& main, RoadUser& user, quint16 port) {
    Shoot(&main, "01-start");

    Fault(DriveModal<TFormDB>(main.Action("mnuDB"), [](TFormDB* dialog) {
        Type(dialog, "EditDB", "Strasse");
        Click(dialog, "BtnDBNew");
        Shoot(dialog, "02-node");
        Click(dialog, "BtnClose");
    }));
    if (!CurrentNode()) return Fault("no node open after creating it");

    Fault(DriveModal<TfrmGlobal1>(main.Action("mnuGlobal"), [](TfrmGlobal1* dialog) {
        Type(dialog, "edtEIChex", "1000ABCD");
        Type(dialog, "edtBRQ16Reg", "3098");
        Shoot(dialog, "03-global");
        Click(dialog, "BtnOK");
    }));

    Fault(DriveModal<TFormQMXConfig>(main.Action("mnuQMXConfig"), [](TFormQMXConfig* dialog) {
        SetUpEnvironment(dialog, "1", "Strasse");
        Shoot(dialog, "04-environment");
        Click(dialog, "BtnOK");
    }));

    // The upgrade dialog as it opens on the road's node; cancelled, the node stays as it is.
    Fault(DriveModal<TFormUpgrade>(main.Action("mnuUpgrade"), [](TFormUpgrade* dialog) {
        Shoot(dialog, "28-upgrade");
        dialog->reject();
    }));

    Fault(DriveModal<TFormBasestations>(main.Action("mnuBasestations"), [](TFormBasestations* editor) {
        Fault(DriveModal<TFormNewModule>(editor, "BtnNewBRQ", [](TFormNewModule* dialog) {
            Type(dialog, "EditNewModule", "1");
            Shoot(dialog, "05-new-board");
            Click(dialog, "BtnOK");
        }));
        Type(editor, "EditPos2", "2");
        Type(editor, "EditPos3", "31");
        Type(editor, "EditPhone1", "40");
        Type(editor, "EditPhone2", "409");
        Type(editor, "EditDereg", "4099");
        Click(editor, "btnAccept");
        Shoot(editor, "06-board");
        Click(editor, "BtnOK");
    }));

    Fault(DriveModal<TFormUser>(main.Action("itmUser"), [](TFormUser* editor) {
        if (!Choose(editor, "CmbBRQ", "1")) Fault("board 1 not offered in the subscriber editor");
        Fault(DriveModal<TfrmUserNew>(editor, "btnEinrichten", [](TfrmUserNew* dialog) {
            Type(dialog, "edtFrom", "3001");
            Type(dialog, "edtAnzahl", "20");
            Shoot(dialog, "07-new-subscribers");
            Click(dialog, "btnOK");
        }));
        if (!Choose(editor, "CmbUser", "3001")) Fault("subscriber 3001 not listed after the bulk creation");
        Shoot(editor, "08-subscribers");
        Click(editor, "BtnCancel");
    }));

    // No connection is known yet: the log-on window takes over one chosen in the connection dialog, where
    // the simulator is added first.
    Fault(DriveModal<TFormPsw>(main.Action("VerbindungOeffnen"), [port](TFormPsw* dialog) {
        auto* takeOver = Child<QCheckBox>(dialog, "ChkExternUebernehmen");
        if (!takeOver->isChecked()) QTest::mouseClick(takeOver, Qt::LeftButton);
        Shoot(dialog, "09-log-on");
        Fault(DriveModal<TFormLinkConnection>(dialog, "BtnOK", [port](TFormLinkConnection* connections) {
            Type(connections, "edtName", "Simulator");
            Type(connections, "edtAddress", "127.0.0.1");
            Child<QSpinBox>(connections, "edtPort")->setValue(port);
            Type(connections, "edtUser", "admin");
            Type(connections, "edtPassword", "admin");
            Click(connections, "btnSave");
            Shoot(connections, "10-connection");
            Click(connections, "btnConnect");
        }));
    }));

    user.yes = 1; // the first batch goes to this connection
    user.pictures = QStringList{"11-first-batch-confirm", "13-first-batch-done"};
    main.Action("mnuGenerateNew")->trigger();
    ShootRunner(main, "12-first-batch");
    if (user.yes || !user.pictures.isEmpty()) Fault("the first batch was not confirmed and summed up");

    // A board and a subscriber change; the delta batch takes only what changed.
    Fault(DriveModal<TFormBasestations>(main.Action("mnuBasestations"), [](TFormBasestations* editor) {
        // The board reports base-station overloads from now on.
        QTest::mouseClick(Child<QCheckBox>(editor, "ChkBSOverloadEnable"), Qt::LeftButton);
        Shoot(editor, "14-board-change");
        if (!Child<QPushButton>(editor, "btnAccept")->isEnabled()) Fault("the board change is not taken");
        Click(editor, "btnAccept");
        Click(editor, "BtnOK");
    }));
    Fault(DriveModal<TFormUser>(main.Action("itmUser"), [](TFormUser* editor) {
        if (!Choose(editor, "CmbBRQ", "1") || !Choose(editor, "CmbUser", "3005"))
            return Fault("subscriber 3005 not offered in the subscriber editor");
        Type(editor, "EditName", "Empfang");
        Shoot(editor, "15-subscriber-change");
        Click(editor, "BtnUpdate");
        Click(editor, "BtnCancel");
    }));

    user.pictures = QStringList{"17-delta-batch-done"};
    main.Action("mnuGenerateDelta")->trigger();
    ShootRunner(main, "16-delta-batch");
    if (!user.pictures.isEmpty()) Fault("the delta batch was not summed up");

    // From here on the link may ask for the connection again (a node opened anew): the simulator's.
    auto* connectAgain = new QTimer(&main);
    QObject::connect(connectAgain, &QTimer::timeout, [] {
        auto* connection = qobject_cast<TFormLinkConnection*>(QApplication::activeModalWidget());
        if (!connection) return;
        auto* hosts = Child<QListWidget>(connection, "lstHosts");
        for (int i = 0; i < hosts->count(); ++i)
            if (hosts->item(i)->text().startsWith("Simulator")) hosts->setCurrentRow(i);
        Click(connection, "btnConnect");
    });
    connectAgain->start(50);

    // The node read back into a new node database; the run window photographed at its end and closed.
    bool runShot = false;
    QTimer runDone;
    QObject::connect(&runDone, &QTimer::timeout, [&runShot] {
        auto* run = qobject_cast<TfrmExecUpload*>(QApplication::activeModalWidget());
        if (!run || runShot || run->Busy() || !Child<QPushButton>(run, "btnClose")->isEnabled()) return;
        runShot = true;
        if (!run->Outcome().Ok()) Fault("the upload failed: " + run->Outcome().Error);
        Shoot(run, "17c-upload-run");
        Click(run, "btnClose");
    });
    runDone.start(20);
    const QString roadNode = CurrentNode()->Name();
    Fault(DriveModal<TuploForm>(main.Action("mnuUpload"), [](TuploForm* dialog) {
        Shoot(dialog, "17a-upload");
        Fault(DriveModal<TFormUplConfirm>(dialog, "btnDatenRueck", [](TFormUplConfirm* confirm) {
            QTest::mouseClick(confirm->NewDb, Qt::LeftButton);
            Shoot(confirm, "17b-upload-new-database");
            Click(confirm, "BtnOK");
        }));
    }));
    runDone.stop();
    if (!runShot) Fault("the upload's run window did not end");
    if (!CurrentNode() || CurrentNode()->Name() == roadNode) Fault("the uploaded node is not open");
    // The road's own node again for the steps below.
    Fault(DriveModal<TFormDBSelect>(main.Action("mnuDBSelect"), [&roadNode](TFormDBSelect* dialog) {
        auto* list = Child<QListWidget>(dialog, "ListBoxDB");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == roadNode) list->setCurrentRow(i);
        Click(dialog, "BtnOK");
    }));
    if (!CurrentNode() || CurrentNode()->Name() != roadNode) Fault("the road's node is not open again");

    // The base-station tracer: a trace mask of the shipped list, sent to board 1 for port 3.
    Fault(DriveModal<TFormBSTracer>(main.Action("mnuConfigBSTrace"), [](TFormBSTracer* tracer) {
        if (!Choose(tracer, "CmbTraceMaske", "Funkschicht")) return Fault("no trace mask \"Funkschicht\"");
        Click(tracer, "BtnTrMaskUebernehmen");
        Type(tracer, "EdtRufnummer", "4711");
        if (!Choose(tracer, "CmbBRQ", "1") || !Choose(tracer, "CmbPort", "3"))
            Fault("board 1 or port 3 not offered in the tracer");
        Click(tracer, "btnGenerate");
        const QString protocol = Child<QPlainTextEdit>(tracer, "StatusMemo")->toPlainText();
        if (!protocol.contains("BRQ 1: updating BRQ database"))
            Fault("the trace container did not reach board 1");
        Shoot(tracer, "18-bs-trace");
        Click(tracer, "BtnCancel");
    }));

    // The line-card trace settings of board 1: a trace filter on TP_DLCH_TO_LLME and a status request saved,
    // the first trace batch run on the PBX, and the card's settings read back.
    const QString traceBatch = QDir::homePath() + "/Cordavo/BRQTracer_First_BRQ1.amo";
    // The generations' runner closed, as the user has it before opening it again from the trace settings.
    if (TFormAMO* runner = main.Windows().Find<TFormAMO>()) runner->close();
    user.files = QStringList{traceBatch, traceBatch};
    Fault(DriveModal<TfrmTraceSettings>(main.Action("mnuConfigTrace"), [](TfrmTraceSettings* dialog) {
        if (!Choose(dialog, "CmbBRQNo", "1")) return Fault("board 1 not offered in the trace settings");
        Child<QCheckBox>(dialog, "ChkActiveTraceFilter")->click();
        auto* locations = Child<QComboBox>(dialog, "CmbTFLocation");
        for (int i = 1; i < locations->count(); ++i)
            if (locations->itemText(i).contains("TP_DLCH_TO_LLME")) locations->setCurrentIndex(i);
        Click(dialog, "BtnTFSave");
        Child<QComboBox>(dialog, "CmbSRIndex")->setCurrentIndex(1);
        if (!Choose(dialog, "CmbSRComponent", "STB") ||
            !Choose(dialog, "CmbSRStatusType", "STB_STATUS_TYP_READ_BLOCK - Code: 7"))
            return Fault("no status request STB_STATUS_TYP_READ_BLOCK");
        Type(dialog, "EdtSRAdditionalHex_1", "00 12 AB 00");
        Type(dialog, "EdtSRAdditionalHex_2", "01 00");
        Click(dialog, "BtnSRSave");
        Shoot(dialog, "18-line-card-trace");
        Click(dialog, "BtnFirstGen");
        Fault(DriveModal<TFormAMO>(dialog, "BtnExecuteAMOs", [](TFormAMO* runner) {
            Child<QCheckBox>(runner, "CBxStapelAlsMakro")->setChecked(false);
            Click(runner, "BtnAMOFile");
            Click(runner, "BtnStart");
            if (!runner->LastReport().AllAccepted()) Fault("the first trace batch was not accepted");
            Click(runner, "BtnClose");
        }));
        // The read-back runs in the window's own event loop: looked at from a timer, never waited on inside
        // it.
        bool shot = false;
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&watch, &shot] {
            auto* window = qobject_cast<TFormUploadTraceSettings*>(QApplication::activeModalWidget());
            if (!window || !Child<QPushButton>(window, "BtnClose")->isEnabled() ||
                window->MemoLines().join("").isEmpty())
                return;
            watch.stop();
            shot = true;
            if (!window->Outcome().Read) Fault("the trace settings of board 1 were not read back");
            Shoot(window, "18c-line-card-trace-upload");
            window->accept();
        });
        watch.start();
        Click(dialog, "BtnUpload");
        watch.stop();
        if (!shot) Fault("the read-back window of the trace settings did not finish");
        Click(dialog, "BtnClose");
    }));

    // The subscriber overview, sorted by board and port.
    Fault(DriveModal<TFormShowUser>(main.Action("mnuViewUser"), [](TFormShowUser* view) {
        if (!Choose(view, "cbxSort", "KRMB/Port")) return Fault("no sort \"KRMB/Port\" in the overview");
        Click(view, "BtnSort");
        if (view->GridTexts().size() < 21) Fault("the overview does not list the 20 subscribers");
        Shoot(view, "18b-subscriber-overview");
        Click(view, "BtnOK");
    }));

    // The board overview: the node's global data and board 1 with its 20 subscribers.
    Fault(DriveModal<TFormShowBase>(main.Action("mnuViewBRQ"), [](TFormShowBase* view) {
        const QList<QStringList> grid = view->GridTexts();
        if (grid.size() != 2 || grid[1].value(0) != "1") Fault("the board overview does not list board 1");
        Shoot(view, "18c-board-overview");
        Click(view, "BtnOK");
    }));

    // The base-station overview of board 1, refreshed from the PBX.
    Fault(DriveModal<TFormShowPorts>(main.Action("mnuViewBasestations"), [](TFormShowPorts* view) {
        Click(view, "BtnUpdateBaugr");
        Shoot(view, "18c-ports-overview");
        Click(view, "BtnClose");
    }));

    // The statistics of board 1, with counters as the statistics upload stores them; the board's counters
    // reset in the PBX, then the base-station counters of the whole node.
    {
        FolderDatabase db(CurrentNode()->Path());
        db.Exec(
            "UPDATE KRMB SET KRMB_Stat1 = 2, KRMB_Stat2 = 17, KRMB_Stat3 = 41, KRMB_Stat4 = 0, "
            "RESET_STATISTIK = '12010800', Request_Statistik = '12190730', ID1 = 1, IBS1 = '10', ID2 = 1, "
            "IBS2 = '11', ID3 = 1, IBS3 = '12', ID4 = 1, IBS4 = '12' WHERE KRMB = 1");
        db.Exec("DELETE FROM STAT WHERE BRQ_NR = 1");
        db.Exec("INSERT INTO STAT (BRQ_NR, PORT, FP_Stat1, FP_Stat2, FP_Stat3, FP_Stat4, FP_Stat5, FP_Stat6, "
                "FP_Stat7, FP_Stat8, FP_Stat9, RESET_STATISTIK, Total_Frame_Cnt, Total_Crc_Err_Cnt, PWM, "
                "LLU_STATE) SELECT 1, Port, 120, 14, 2, 530, 0, 98, 1, 3, 2, '12010800', 815000, 12, 5, 1 "
                "FROM (SELECT 0 AS Port UNION SELECT 1 UNION SELECT 2 UNION SELECT 3)");
    }
    Fault(DriveModal<TFormStat>(main.Action("mnuStat"), [](TFormStat* stat) {
        Click(stat, "ResetBRQ");
        if (!stat->LastReset().allAccepted) Fault("board 1 was not reset: " + stat->LastReset().caption);
        Click(stat, "BtnResBSAll");
        if (!stat->LastReset().allAccepted) Fault("the node was not reset: " + stat->LastReset().caption);
        Shoot(stat, "18c-statistics");
        Click(stat, "BtnOK");
    }));

    // Before the network: the group check: the PBX's groups regenerated into a regen file, then evaluated
    // into the protocol.
    const QString checks = QDir::homePath() + "/Cordavo/";
    user.files = QStringList{checks + "gruppen.reg", checks + "gruppen.reg"};
    user.pictures = QStringList{"24-groups-regenerated", "26-group-protocol"};
    Fault(DriveModal<TFormGruppe>(main.Action("mnuGruppe"), [&checks](TFormGruppe* window) {
        Click(window, "BtnRegGrp");
        if (window->Runner()) window->Runner()->close();
        Type(window, "ProtFile", checks + "gruppen.txt");
        Shoot(window, "25-group-check");
        Click(window, "BtnAuswert");
        Click(window, "BtnClose");
    }));
    if (!user.pictures.isEmpty() || !user.files.isEmpty()) Fault("the group check did not go through");

    // The name keys of all boards regenerated into a log file and checked.
    Fault(DriveModal<TFormPlaus>(main.Action("mnuplaus"), [&checks](TFormPlaus* window) {
        Type(window, "outfname", checks + "namen.reg");
        Click(window, "startplaus");
        if (window->Check().admin1bis15.isEmpty()) Fault("the plausibility check found no name key");
        Shoot(window, "27-plausibility");
        Click(window, "abbr");
    }));

    // The synchronisation overview of the road's board, a detail dialog and the handover statistics.
    Fault(DriveModal<TFormISS>(main.Action("mnISS"), [](TFormISS* window) {
        QTest::qWaitFor(
            [window] { return window->Grid()->item(1, 1) && !window->Grid()->item(1, 1)->text().isEmpty(); },
            10000);
        if (window->Location(0)->text().isEmpty()) return Fault("the overview found no master board");
        window->adjustSize(); // its read may still run inside the first show
        Shoot(window, "28-iss");
        Fault(DriveModal<TDlgISS>([window] { window->GridDoubleClick(1, 1); },
                                  [](TDlgISS* dialog) {
                                      Shoot(dialog, "29-iss-details");
                                      Click(dialog, "OKBtn");
                                  }));
        Fault(DriveModal<TCHO_Stat>(window, "btnReadCHO", [](TCHO_Stat* stat) {
            QTest::qWaitFor(
                [stat] { return stat->Grid()->item(1, 1) && !stat->Grid()->item(1, 1)->text().isEmpty(); },
                10000);
            stat->adjustSize();
            Shoot(stat, "30-iss-cho");
            Click(stat, "btnClose");
        }));
        Click(window, "OKBtn");
    }));

    // A network of the road's node and a second one, backed up, and loaded in a second working directory.
    // A network's members are multi-board nodes; the second node shares the road node's system identity
    // and has a node number of its own, so the network's checks pass.
    const auto multiBoard = [](TfrmGlobal1* dialog) {
        QTest::mouseClick(Child<QRadioButton>(dialog, "rgpBRQ16Konfig1"), Qt::LeftButton);
    };
    Fault(DriveModal<TfrmGlobal1>(main.Action("mnuGlobal"), [&](TfrmGlobal1* dialog) {
        multiBoard(dialog);
        // Board 1 becomes one of several: its extension links get a number block and their classes.
        Fault(DriveModal<TfrmRufNrBlockVLV>(dialog, "BtnOK", [](TfrmRufNrBlockVLV* block) {
            for (const auto& [edit, text] : {std::pair{"edtRBVLV", "41"},
                                             {"EditCOS", "1"},
                                             {"EditLCOSS", "1"},
                                             {"EditLCOSD", "9"},
                                             {"EditWABE", "3"},
                                             {"EditVBZ", "4"}})
                Type(block, edit, text);
            Click(block, "btnOK");
        }));
    }));
    Fault(DriveModal<TFormDB>(main.Action("mnuDB"), [](TFormDB* dialog) {
        Type(dialog, "EditDB", "Hof");
        Click(dialog, "BtnDBNew");
        Click(dialog, "BtnClose");
    }));
    Fault(DriveModal<TfrmGlobal1>(main.Action("mnuGlobal"), [&](TfrmGlobal1* dialog) {
        Type(dialog, "edtEIChex", "1000ABCD");
        Type(dialog, "edtBRQ16Reg", "5098");
        multiBoard(dialog);
        Click(dialog, "BtnOK");
    }));
    Fault(DriveModal<TFormQMXConfig>(main.Action("mnuQMXConfig"), [](TFormQMXConfig* dialog) {
        SetUpEnvironment(dialog, "2", "Hof");
        Click(dialog, "BtnOK");
    }));
    // Its board: a number of its own in the network, and the classes of its extension links.
    Fault(DriveModal<TFormBasestations>(main.Action("mnuBasestations"), [](TFormBasestations* editor) {
        Fault(DriveModal<TFormNewModule>(editor, "BtnNewBRQ", [](TFormNewModule* dialog) {
            Type(dialog, "EditNewModule", "2");
            Click(dialog, "BtnOK");
        }));
        for (const auto& [edit, text] : {std::pair{"EditPos2", "3"},
                                         {"EditPos3", "31"},
                                         {"EditPhone1", "50"},
                                         {"EditPhone2", "509"},
                                         {"EditDereg", "5099"},
                                         {"EditCOS", "1"},
                                         {"EditLCOSS", "1"},
                                         {"EditLCOSD", "9"},
                                         {"EditWABE", "3"},
                                         {"EditVBZ", "4"}})
            if (auto* line = Child<QLineEdit>(editor, edit); line->isVisible() && line->isEnabled())
                Type(line, text);
        Click(editor, "btnAccept");
        Click(editor, "BtnOK");
    }));
    const QString backups = QDir::homePath() + "/Sicherungen";
    QDir().mkpath(backups);
    const auto openRing = [](TFormSelectNet* d) {
        if (!d->SelectName("Ring")) Fault("network Ring not offered");
        Click(d, "BtnOK");
    };
    Fault(DriveModal<TFormNet>(main.Action("mnuNetConfig"), [&](TFormNet* net) {
        Fault(DriveModal<TFormNetNew>(net, "BtnNew", [](TFormNetNew* d) {
            Type(d, "EditName", "Ring");
            Shoot(d, "19-network-new");
            Click(d, "BtnOK");
        }));
        Fault(DriveModal<TFormAddNode>(net, "BtnAddNode", [](TFormAddNode* d) {
            // The road's two nodes; the uploaded copy stays out of the network.
            for (int i = 0; i < d->ListBoxNodes()->count(); ++i) {
                QListWidgetItem* item = d->ListBoxNodes()->item(i);
                item->setSelected(item->text() == "Strasse" || item->text() == "Hof");
            }
            Shoot(d, "20-network-add");
            Click(d, "BtnOK");
        }));
        Shoot(net, "21-network");
        // The cross-dial matrix: under hidden numbering each member reaches the other by its node number.
        Fault(DriveModal<TFormQuer>(net, "BtnQuer", [](TFormQuer* matrix) {
            const QList<QuerMember>& members = matrix->Members();
            for (int row = 1; row <= members.size(); ++row)
                for (int k = 1; k <= members.size(); ++k)
                    if (k != row) matrix->SetCell(2 * k - 1, row, members[k - 1].nodeNr);
            Shoot(matrix, "21b-network-matrix");
            Click(matrix, "BtnOK");
        }));
        user.pictures = QStringList{"21c-network-checked"};
        Fault(DriveModal<QDialog>(net, "BtnCheck", [](QDialog* ports) { Click(ports, "BtnOK"); }));
        if (!user.pictures.isEmpty()) Fault("the network check did not say it found nothing");
        // The whole network's first generation, one batch per member into a folder of its own.
        const QString batches = QDir::homePath() + "/Stapel/Ring";
        QDir().mkpath(batches);
        user.folders << batches + "/";
        Fault(DriveModals([net] { Click(net, "BtnGenerate"); },
                          {{TFormNetAdminPorts::staticMetaObject.className(),
                            [](QDialog* ports) { Click(ports, "BtnOK"); }},
                           {TfrmNetGenResult::staticMetaObject.className(), [](QDialog* result) {
                                Shoot(result, "21d-network-generated");
                                Click(result, "BtnOK");
                            }}}));
        for (const char* name : {"/First_Hof.amo", "/First_Strasse.amo"})
            if (!QFile::exists(batches + name)) Fault(QString("the network generation wrote no ") + name);
        user.folders << backups + "/";
        Fault(DriveModal<TFormSelectNet>(net, "BtnSichern", openRing));
        Click(net, "BtnExit");
    }));
    if (!QDir(backups + "/net1.DB").exists()) Fault("the network was not backed up");
    const QString second = QDir::homePath() + "/Cordavo2";
    QDir().mkpath(second);
    user.folders << second + "/";
    user.yes = 1;
    main.Action("mnuWorkingDir")->trigger();
    Fault(DriveModal<TFormNet>(main.Action("mnuNetConfig"), [&](TFormNet* net) {
        Fault(DriveModal<TfrmLoadNet>(net, "BtnLaden", [&backups](TfrmLoadNet* d) {
            d->SelectFolder(backups + "/net1.DB");
            Child<QListWidget>(d, "lstNet")->setCurrentRow(0);
            Shoot(d, "22-network-load");
            Click(d, "btnLoad");
        }));
        Fault(DriveModal<TFormSelectNet>(net, "BtnOpen", openRing));
        if (ItemTexts(net->ListBoxNodes()) != QStringList({"Hof", "Strasse"}))
            Fault("the loaded network lacks its members");
        Shoot(net, "23-network-loaded");
        Click(net, "BtnExit");
    }));

    // A new node from a planning file: its boards get their numbers in the board dialog.
    Fault(DriveModal<TFormDB>(main.Action("mnuDB"), [](TFormDB* dialog) {
        Type(dialog, "EditDB", "Plan");
        Click(dialog, "BtnDBNew");
        Click(dialog, "BtnClose");
    }));
    user.files << g_planningFile;
    Fault(DriveModal<TFormImportPlandor>(main.Action("mnuPlandor"), [](TFormImportPlandor* dialog) {
        Click(dialog, "BtnReadPlandor");
        if (dialog->Findings().boards.size() != 2) Fault("the planning file's boards were not read");
        Shoot(dialog, "29-plandor");
        const auto ask = dialog->AskBoardNumber;
        int next = 1;
        dialog->AskBoardNumber = [ask, &next](const PlanningBoard& board) {
            std::optional<int> number;
            Fault(DriveModal<TFormNewModule>([&] { number = ask(board); },
                                             [&next](TFormNewModule* d) {
                                                 Type(d, "EditNewModule", QString::number(next));
                                                 if (next++ == 1) Shoot(d, "29b-plandor-board");
                                                 Click(d, "BtnOK");
                                             }));
            return number;
        };
        Click(dialog, "BtnImport");
        Click(dialog, "BitBtn1");
    }));
    if (FolderDatabase(CurrentNode()->Path()).RowCount("KRMB") != 2)
        Fault("the planning file's boards are not in");
}

} // namespace

int main(int argc, char** argv) {
    // A fresh home directory and with it an empty working directory, as a new user has them.
    QTemporaryDir home(QDir::tempPath() + "/home-XXXXXX");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() != 3) {
        std::fputs("usage: child_roadshots <output folder> <program folder> de|en\n", stderr);
        return 2;
    }
    g_out = args[0];
    g_language = args[2];
    g_planningFile = QFileInfo(QStringLiteral("docs/plandor/example.mml")).absoluteFilePath();
    QDir().mkpath(g_out);
    // The batches go to the PBX, not to a file: set in the working directory's settings before the first
    // start, as the output mode has no menu command.
    QDir().mkpath(home.path() + "/Cordavo");
    if (QFile ini(home.path() + "/Cordavo/ZDV.INI");
        !ini.open(QIODevice::WriteOnly) || ini.write("[Properties]\nOUTPUT=0\n") < 0) {
        std::fputs("could not write the settings\n", stderr);
        return 1;
    }
    Program().SetProgramFolder(args[1]);
    RoadUser user;
    InstallUserInterface(&user);
    InstallLinkConnectionDialog();
    const int language = g_language == "en" ? 1 : 0;
    ParseSwitches(language == 1 ? QStringList{"/ENG", "/NOINFO"} : QStringList{"/NOINFO"});
    TestClock clock; // the log-on pauses of the link take no real time

    // The simulator as the README starts it; another port when that one is taken.
    PbxSimulator sim;
    sim.AddAccount("admin", "admin");
    if (!sim.Start(4711) && !sim.Start()) {
        std::fputs("the PBX simulator could not listen\n", stderr);
        return 1;
    }
    linkserver::RegisterLinkServer();
    // What the checks of the road find in the PBX: groups of the road's subscribers and the name keys of
    // board 1.
    sim.AddGroup({"NAVAR", "5", {}, {}, {}, "3001&&3004", 0});
    sim.AddGroup({"SA", {}, "3010", "FAX", "Fax", "3011&3012", 0});
    sim.SetNameKey("4000", "1", "2x");
    sim.SetNameKey("4000", "4", "#");
    // The synchronisation data of board 1 (2-31), the road's only master.
    sim.SetContainerBytes("CDAC", 2, 31, 62, QByteArray::fromHex("00000000010000"));
    sim.SetContainerBytes("CDSC", 2, 31, 0, QByteArray("GPS-FW 1.04  A-17 rev2BRQSM 3.2"));
    sim.SetContainerBytes("CDDC", 2, 31, 0,
                          QByteArray("0000001000000000000000000000000000000011000000000000000000000000"));
    sim.SetContainerBytes("CDDC", 2, 31, 64,
                          QByteArray::fromHex("010100012c000000000000000000000000000000000000050000"));

    int rc = 0;
    {
        TFormMain main;
        main.SetLanguage(language);
        InstallQtTranslations(language);
        main.show();
        QTest::qWait(300);
        WalkTheRoad(main, user, sim.Port());
        main.close();
    }
    SetCurrentNode(nullptr);
    for (const QString& fault : g_faults) {
        std::fprintf(stderr, "road: %s\n", qPrintable(fault));
        rc = 1;
    }
    CloseLanguageTable();
    InstallUserInterface(nullptr);
    return rc;
}
