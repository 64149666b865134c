// The line-card trace settings driven by control name with scripted answers: the board selector and its
// default rows, the questions on changing index and board, the trigger-trace check, the trace-id type check,
// the activation boxes that write at once, hex typing, a read-only node and the batches from the window.
#include "core/base/ProgramContext.h"
#include "core/trace/TracePoints.h"
#include "gui/trace/SubscriberTRID.h"
#include "gui/trace/TraceSettingsDialog.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The question about unsaved changes, compared as a whole when the filter index is changed.
const QString kSave = "Wollen Sie die Änderungen speichern?";

struct World {
    // The dialog is declared last and therefore destroyed first, while the node it has open still
    // exists.
    StubNodeFixture node;
    ScriptedUserInterface ui;
    std::unique_ptr<TfrmTraceSettings> w;

    explicit World(bool readOnly = false) {
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        // The trace points are loaded before the dialog is created, as its location lists offer
        // them for choice.
        LoadTracePoints(QStringLiteral(CORDAVO_PROGRAM_DIR "/TracePoints.txt"));
        // The board numbers 3 and 7 differ from their places 0 and 1 in the selector, so a mix-up
        // of index and board number shows in the tests.
        node.AddBoard(3, "40");
        node.AddBoard(7, "41");
        node.AddSubscriber("4711", 3, 152);
        node.AddSubscriber("4712", 3, 89);
        w = std::make_unique<TfrmTraceSettings>();
        w->OpenNode(node.NodeDir(), "Knoten1", readOnly);
        w->show();
    }
    QComboBox* Box(const char* name) const { return Child<QComboBox>(w.get(), name); }
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(w.get(), name); }
    bool Enabled(const char* name) const { return Child<QWidget>(w.get(), name)->isEnabled(); }
    // Picks the list entry of a trace point as the user does.
    void Location(const char* list, const QString& name) {
        QComboBox* box = Box(list);
        // The search starts at 1 and leaves out the first entry. The first four characters of an
        // entry are skipped, and the name must be followed by a blank or the end, so that a longer
        // name starting the same way is not taken.
        for (int i = 1; i < box->count(); ++i)
            if (box->itemText(i).mid(4).startsWith(name + " ") || box->itemText(i).mid(4) == name) {
                box->setCurrentIndex(i);
                return;
            }
        // Leaves just this helper: the failure is recorded, but the calling test goes on with the
        // old location.
        QFAIL(qPrintable("no location " + name));
    }
    QVariant Value(const QString& sql) { return node.Value(sql); }
};

} // namespace

// Each slot builds its own node and dialog, so the rows one test writes are not there for the
// next. The database is read directly after the clicks, which tells what was stored apart from
// what is shown.
class TestTraceSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showAddsDefaultRowsOnce();
    void indexChangeAsks_data();
    void indexChangeAsks();
    void boardChangeCancelStays();
    void triggerTraceCheck();
    void locationRefusesTheIdType();
    void activationWritesAtOnce();
    void hexTyping();
    void readOnlyNodeWritesNothing();
    void databaseErrorIsToldAndTheDialogStays();
    void networkSaveWritesEveryMember();
    void batchesFromTheWindow();
    void statusRequestSavedAndShownAgain();
    void statusRequestPeriodAndReset();
    void subscriberTraceIdButton();
};

void TestTraceSettings::showAddsDefaultRowsOnce() {
    World s;
    QCOMPARE(s.Box("CmbBRQNo")->count(), 3);
    QCOMPARE(s.Box("CmbBRQNo")->currentText(), QString("3"));
    // Opening the dialog has already written the default rows. After the second opening the number
    // must still be 60, so rows that exist are not added again.
    QCOMPARE(s.Value("SELECT COUNT(*) FROM TR_TF").toInt(), 60);
    QCOMPARE(s.Box("CmbTraceLevel")->currentText(), QString("2"));
    QCOMPARE(s.Box("CmbBufferedTraceInterface")->currentText(), QString("HISTA"));
    // Default values filled in by the dialog don't count as a change by the user.
    QVERIFY(!s.Enabled("BtnGlobalSave"));
    s.w->close();
    s.w = std::make_unique<TfrmTraceSettings>();
    s.w->OpenNode(s.node.NodeDir(), "Knoten1", false);
    QCOMPARE(s.Value("SELECT COUNT(*) FROM TR_TF").toInt(), 60);
}

// The rows differ in the answer given. No and Yes leave the same picture in the dialog, so just
// the database check at the end of the test tells them apart.
void TestTraceSettings::indexChangeAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<QString>("shownFeature");
    QTest::addColumn<bool>("saveEnabled");
    // The cast gives the value the type declared for the column, which QTest checks when a row is
    // filled.
    QTest::newRow("cancel keeps index and change") << int(BtnCancel) << 0 << "12 34" << true;
    QTest::newRow("no loads the new index") << int(BtnNo) << 5 << "" << false;
    QTest::newRow("yes saves first") << int(BtnYes) << 5 << "" << false;
}

void TestTraceSettings::indexChangeAsks() {
    QFETCH(int, answer);
    QFETCH(int, shownIndex);
    QFETCH(QString, shownFeature);
    QFETCH(bool, saveEnabled);
    World s;
    // The filter is switched on first, as its fields are meant for input while it is active.
    s.w->findChild<QCheckBox*>("ChkActiveTraceFilter")->setChecked(true);
    Type(s.Edit("EditTFFeatureId"), "1234");
    QCOMPARE(s.Edit("EditTFFeatureId")->text(), QString("1234"));
    // Four digits in a row are kept as typed and not split into bytes, so the text is typed over
    // once more with the blank.
    Type(s.Edit("EditTFFeatureId"), "12 34");
    QVERIFY(s.Enabled("BtnTFSave"));
    s.ui.AnswerButton(answer);
    // Changing the index from code sends the same signal as a choice by the user, so the question
    // is asked inside this call and its answer must be queued before.
    s.Box("CmbTFIndex")->setCurrentIndex(5);
    QCOMPARE(s.ui.Texts().last(), kSave);
    // After Cancel the box has to return to 0, since the fields still show the change belonging to
    // that index.
    QCOMPARE(s.Box("CmbTFIndex")->currentIndex(), shownIndex);
    QCOMPARE(s.Edit("EditTFFeatureId")->text(), shownFeature);
    QCOMPARE(s.Enabled("BtnTFSave"), saveEnabled);
    // Looks at the row of the old index whichever index is shown now: Yes has written "12 34"
    // there, the other answers leave it empty.
    QCOMPARE(s.Value("SELECT FeatureID FROM TR_TF WHERE BRQ = 3 AND Filter_Index = 0").toString(),
             answer == BtnYes ? QString("12 34") : QString());
}

void TestTraceSettings::boardChangeCancelStays() {
    World s;
    s.Box("CmbTraceLevel")->setCurrentIndex(5);
    s.ui.AnswerButton(BtnCancel);
    s.Box("CmbBRQNo")->setCurrentIndex(1);
    // Cancel puts the selector back on board 3 and keeps the unsaved level 5, so the same change
    // can be tried again below with Yes.
    QCOMPARE(s.Box("CmbBRQNo")->currentText(), QString("3"));
    QCOMPARE(s.Box("CmbTraceLevel")->currentText(), QString("5"));
    s.ui.AnswerButton(BtnYes);
    s.Box("CmbBRQNo")->setCurrentIndex(1);
    // The level is saved under the board being left. Board 7 then shows its own level 2, so the 5
    // has not been carried over.
    QCOMPARE(s.Value("SELECT TraceLevel FROM TR_GLB WHERE BRQ = 3").toString(), QString("5"));
    QCOMPARE(s.Box("CmbTraceLevel")->currentText(), QString("2"));
    // The key is the board number 7, not the selector's index 1.
    QCOMPARE(s.w->SelectedBoardKey(), 7);
}

void TestTraceSettings::triggerTraceCheck() {
    World s;
    s.w->findChild<QCheckBox*>("ChkActiveTraceFilter")->setChecked(true);
    s.w->findChild<QCheckBox*>("ChkTriggerTrace")->setChecked(true);
    s.Location("CmbTFLocation", "TP_DLCH_TO_LLME");
    // No to the question stops the save: the button stays on and the location in the database
    // stays empty.
    s.ui.AnswerButton(BtnNo);
    Click(s.w.get(), "BtnTFSave");
    QVERIFY(s.ui.Texts().last().contains("im Anwahlfeld Trace Filter Einstellung auf TP_TR_TRIGGER_REQ"));
    QVERIFY(s.Enabled("BtnTFSave"));
    QVERIFY(s.Value("SELECT Location FROM TR_TF WHERE BRQ = 3 AND Filter_Index = 0").toString().isEmpty());
    // On the trigger point itself nobody is asked.
    s.Location("CmbTFLocation", "TP_TR_TRIGGER_REQ");
    Click(s.w.get(), "BtnTFSave");
    QCOMPARE(s.ui.PendingAnswers(), 0);
    QCOMPARE(s.Value("SELECT Location FROM TR_TF WHERE BRQ = 3 AND Filter_Index = 0").toString(),
             QString("TP_TR_TRIGGER_REQ"));
    QVERIFY(!s.Enabled("BtnTFSave"));
}

void TestTraceSettings::locationRefusesTheIdType() {
    World s;
    s.w->findChild<QCheckBox*>("ChkActiveTraceFilter")->setChecked(true);
    s.w->findChild<QCheckBox*>("ChkEnhancedTP")->setChecked(true);
    // isVisibleTo() asks whether the box would be shown if the dialog were, so the check doesn't
    // depend on the state of the dialog itself.
    QVERIFY(s.Box("CmbTFIdType")->isVisibleTo(s.w.get()));
    s.Box("CmbTFIdType")->setCurrentIndex(2); // BS
    // The choice is written into the field as two hexadecimal bytes: index 2 gives 00 02, and
    // number 10 below gives 00 0A.
    QCOMPARE(s.Edit("EditTFIdType")->text(), QString("00 02"));
    QVERIFY(s.Box("CmbTFIdNumber")->isVisibleTo(s.w.get()));
    s.Box("CmbTFIdNumber")->setCurrentIndex(10);
    QCOMPARE(s.Edit("EditTFIdNumber")->text(), QString("00 0A"));
    // This trace point doesn't take the special type chosen before. The new location wins: the
    // type falls back to DONT_CARE, and both of its fields are emptied.
    s.Location("CmbTFLocation", "TP_CTRL2_MESSAGE");
    QCOMPARE(s.ui.Texts().last(),
             QString("Der selektierte Trace-Punkt unterstützt den speziellen Trace-Typ nicht."));
    QCOMPARE(s.Box("CmbTFIdType")->currentText(), QString("DONT_CARE"));
    QVERIFY(s.Edit("EditTFIdType")->text().isEmpty());
    QVERIFY(s.Edit("EditTFIdNumber")->text().isEmpty());
}

void TestTraceSettings::activationWritesAtOnce() {
    World s;
    // The status is set to 1 beforehand so that the 0 found later proves that the activation reset
    // it.
    s.node.Exec("UPDATE TR_GLB SET Status = 1");
    s.w->findChild<QCheckBox*>("ChkActiveStopFilter")->setChecked(true);
    // The box has written its value without a click on save, which is why the save button is still
    // off below.
    QCOMPARE(s.Value("SELECT TraceControl FROM TR_GLB WHERE BRQ = 3").toInt(), 2);
    QCOMPARE(s.Value("SELECT Status FROM TR_GLB WHERE BRQ = 3").toInt(), 0);
    QVERIFY(s.Enabled("EditSFFollowUpCount"));
    QVERIFY(!s.Enabled("BtnSFSave"));
    QVERIFY(!s.Enabled("EditSFValue1")); // type "0"
    s.Box("CmbSFType1")->setCurrentIndex(2);
    QVERIFY(s.Enabled("EditSFValue1"));
}

void TestTraceSettings::hexTyping() {
    World s;
    s.w->findChild<QCheckBox*>("ChkActiveStopFilter")->setChecked(true);
    // Typed, a refused key is dropped; pasted, the text is cut before it.
    Type(s.Edit("EditSFOffset1"), "0a x1");
    QCOMPARE(s.Edit("EditSFOffset1")->text(), QString("0A 1"));
    s.Edit("EditSFOffset1")->clear();
    // insert() hands over the text in one piece, as pasting does. It is cut at the x, so the 1 is
    // lost and the blank before the x stays.
    s.Edit("EditSFOffset1")->insert("0a x1");
    QCOMPARE(s.Edit("EditSFOffset1")->text(), QString("0A "));
    // The call number follows the same rule for pasted text, but with decimal digits: 089 remains.
    s.Edit("EditCallNumber")->insert("089x1");
    QCOMPARE(s.Edit("EditCallNumber")->text(), QString("089"));
}

void TestTraceSettings::readOnlyNodeWritesNothing() {
    World s(true);
    s.Box("CmbTraceLevel")->setCurrentIndex(5);
    // The level can be changed on the screen, but on a read-only node this must not offer a save.
    QVERIFY(!s.Enabled("BtnGlobalSave"));
    s.w->findChild<QCheckBox*>("ChkActiveStopFilter")->setChecked(true);
    // The activation box would write at once, so here the refusal has to come as a message instead
    // of through a disabled save button.
    QVERIFY(s.ui.Texts().last().contains("schreibgeschützt"));
    QVERIFY(!s.Enabled("BtnFirstGen"));
    // A null means that no activation was written for any board.
    QCOMPARE(s.Value("SELECT COUNT(*) FROM TR_GLB WHERE TraceControl IS NOT NULL").toInt(), 0);
}

void TestTraceSettings::databaseErrorIsToldAndTheDialogStays() {
    World s;
    s.w->findChild<QCheckBox*>("ChkActiveTraceFilter")->setChecked(true);
    Type(s.Edit("EditTFEvent"), "01 02");
    // With the table renamed the save fails in the database while the connection stays usable, and
    // renaming it back lets the same dialog try again.
    s.node.Exec("ALTER TABLE TR_TF RENAME TO TR_TF_AWAY");
    Click(s.w.get(), "BtnTFSave");
    QVERIFY(s.ui.Texts().last().startsWith("Datenbankfehler"));
    QVERIFY(s.Enabled("BtnTFSave")); // the change is still there to be saved
    QCOMPARE(s.Edit("EditTFEvent")->text(), QString("01 02"));
    s.node.Exec("ALTER TABLE TR_TF_AWAY RENAME TO TR_TF");
    // The second click saves the text typed before the error, without typing it again.
    Click(s.w.get(), "BtnTFSave");
    QVERIFY(!s.Enabled("BtnTFSave"));
    QCOMPARE(s.Value("SELECT Event FROM TR_TF WHERE BRQ = 3 AND Filter_Index = 0").toString(),
             QString("01 02"));
}

// Doesn't use World, because the second node and the network must exist before the dialog opens
// the first node.
void TestTraceSettings::networkSaveWritesEveryMember() {
    StubNodeFixture node;
    StubNode second(2, "Knoten2", false);
    MakeStubNetwork(4, {{"Knoten1", 1}, {"Knoten2", 2}});
    // The cast gives both pointers one type; the list in braces could not be deduced from two
    // different ones.
    for (StubNode* n : {static_cast<StubNode*>(&node), &second})
        n->Exec("UPDATE GLOBAL SET NETZ = '4'");
    ScriptedUserInterface ui;
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    TfrmTraceSettings w;
    w.OpenNode(node.NodeDir(), "Knoten1", false);
    auto* boards = Child<QComboBox>(&w, "CmbBRQNo");
    // The entry is found by its text and not by a fixed position, which would depend on the number
    // of boards.
    boards->setCurrentIndex(boards->findText("Whole QMX Network..."));
    Child<QComboBox>(&w, "CmbTraceLevel")->setCurrentIndex(6);
    Click(&w, "BtnGlobalSave");
    // The settings for the whole network are kept under board number -2, and one save writes that
    // row in both nodes.
    QCOMPARE(node.Value("SELECT TraceLevel FROM TR_GLB WHERE BRQ = -2").toString(), QString("6"));
    QCOMPARE(second.Value("SELECT TraceLevel FROM TR_GLB WHERE BRQ = -2").toString(), QString("6"));
    QCOMPARE(boards->currentText(), QString("Whole QMX Network..."));
    QVERIFY(!Child<QPushButton>(&w, "BtnUpload")->isEnabled());

    // A member another copy holds is named; the open node is written and stays shown.
    second.Session().SetReadOnly(true);
    Child<QComboBox>(&w, "CmbTraceLevel")->setCurrentIndex(3);
    Click(&w, "BtnGlobalSave");
    QVERIFY(ui.Texts().join(" ").contains("Ausgelassen: Knoten2"));
    QCOMPARE(node.Value("SELECT TraceLevel FROM TR_GLB WHERE BRQ = -2").toString(), QString("3"));
    // The node that was left out keeps the 6 of the first save, while the open node has the new 3.
    QCOMPARE(second.Value("SELECT TraceLevel FROM TR_GLB WHERE BRQ = -2").toString(), QString("6"));
    QCOMPARE(Child<QComboBox>(&w, "CmbTraceLevel")->currentText(), QString("3"));
}

void TestTraceSettings::batchesFromTheWindow() {
    World s;
    const QString file = s.node.Env().Root() + "/BRQTracer_First_BRQ3.amo";
    // The answer is the file name that the click below asks for.
    s.ui.AnswerText(file);
    Click(s.w.get(), "BtnFirstGen");
    // On failure the messages collected so far are printed, which gives the reason why no file was
    // written.
    QVERIFY2(QFile::exists(file), qPrintable(s.ui.Texts().join(" | ")));
    QVERIFY(s.ui.Texts().last().startsWith("Der Stapel wurde in die Datei geschrieben:"));
    const QStringList lines = StubNode::Lines(file);
    // The second line names the board number 3, while the commands address the same board by its
    // place, LTU=4.
    QCOMPARE(lines.at(1), QString("// BRQ Nr. = 3"));
    QVERIFY(lines.contains("EXEC-BRQB:CTYP=CDAC,LTU=4,EBT=31,POS=101,LAENGE=777;"));

    // Unsaved changes: No writes nothing at all.
    s.Box("CmbTraceLevel")->setCurrentIndex(4);
    // No stops the batch before anything is written. The changed level stays in the dialog
    // unsaved, and the database keeps the 2.
    s.ui.AnswerButton(BtnNo);
    Click(s.w.get(), "BtnDeltaGen");
    QCOMPARE(s.ui.PendingAnswers(), 0);
    QVERIFY(s.Enabled("BtnGlobalSave"));
    QCOMPARE(s.Value("SELECT TraceLevel FROM TR_GLB WHERE BRQ = 3").toString(), QString("2"));
}

void TestTraceSettings::statusRequestSavedAndShownAgain() {
    World s;
    s.Box("CmbSRIndex")->setCurrentIndex(2);
    QVERIFY(Choose(s.w.get(), "CmbSRComponent", "STB"));
    // Choosing a component clears the status type, since the types offered depend on it.
    QCOMPARE(s.Box("CmbSRStatusType")->currentIndex(), -1);
    QVERIFY(Choose(s.w.get(), "CmbSRStatusType", "STB_STATUS_TYP_READ_BLOCK - Code: 7"));
    QCOMPARE(Child<QLabel>(s.w.get(), "LblSRAdditional_1")->text(), QString("Memory Address:"));
    // The status type decides which additional fields appear: two hexadecimal ones for this type,
    // and no third.
    QVERIFY(s.Edit("EdtSRAdditionalHex_1")->isVisibleTo(s.w.get()));
    QVERIFY(s.Edit("EdtSRAdditionalHex_2")->isVisibleTo(s.w.get()));
    QVERIFY(!s.Box("CmbSRAdditional_3")->isVisibleTo(s.w.get()));
    Type(s.Edit("EdtSRAdditionalHex_1"), "00 12 ab 00");
    Type(s.Edit("EdtSRAdditionalHex_2"), "01 00");
    QVERIFY(s.Enabled("BtnSRSave"));
    Click(s.w.get(), "BtnSRSave");
    QVERIFY(!s.Enabled("BtnSRSave"));
    const QString row = "FROM TR_STAT WHERE BRQ = 3 AND Filter_Index = 2";
    // The fields are joined without blanks and in capitals: four bytes and two bytes make six, and
    // FF fills them up to eight.
    QCOMPARE(s.Value("SELECT Additional_Digits " + row).toString(), QString("0012AB000100FFFF"));
    QCOMPARE(s.Value("SELECT Component " + row).toInt(), 9);
    QCOMPARE(s.Value("SELECT Type " + row).toString(), QString("7"));
    QCOMPARE(s.Value("SELECT Status " + row).toInt(), 0);

    // Another index and back: shown as saved.
    s.Box("CmbSRIndex")->setCurrentIndex(0);
    QCOMPARE(s.Box("CmbSRComponent")->currentIndex(), -1);
    s.Box("CmbSRIndex")->setCurrentIndex(2);
    QCOMPARE(s.Box("CmbSRComponent")->currentText(), QString("STB"));
    // The stored digits are cut into the two fields again, and the blanks that were not saved are
    // put back.
    QCOMPARE(s.Edit("EdtSRAdditionalHex_1")->text(), QString("00 12 AB 00"));
    QVERIFY(!s.Enabled("BtnSRSave"));

    // LLME "Switch on/off the ELIC driver trace" shares its code with two others: shown again as itself.
    QVERIFY(Choose(s.w.get(), "CmbSRComponent", "LLME"));
    QVERIFY(Choose(s.w.get(), "CmbSRStatusType", "Switch on/off the ELIC driver trace - Code: 3"));
    // This type has a fixed value that is shown as a label and not typed.
    QCOMPARE(Child<QLabel>(s.w.get(), "LblSRAdditionalData_1")->text(), QString("93"));
    Click(s.w.get(), "BtnSRSave");
    // The 93 is stored as the codes of its two characters, 39 and 33, and then filled up with FF
    // to eight bytes.
    QCOMPARE(s.Value("SELECT Additional_Digits " + row).toString(), QString("3933FFFFFFFFFFFF"));
    QCOMPARE(s.Box("CmbSRStatusType")->currentText(),
             QString("Switch on/off the ELIC driver trace - Code: 3"));
}

void TestTraceSettings::statusRequestPeriodAndReset() {
    World s;
    // The period counts for the second request type; with the first one it is locked and shows 0.
    QVERIFY(!s.Enabled("EditSRPeriod"));
    QCOMPARE(s.Edit("EditSRPeriod")->text(), QString("0"));
    s.Box("CmbRequestType")->setCurrentIndex(1);
    QVERIFY(s.Enabled("EditSRPeriod"));
    s.Edit("EditSRPeriod")->clear();
    // The field takes three digits at most, so 4 and 5 are dropped.
    Type(s.Edit("EditSRPeriod"), "12345");
    QCOMPARE(s.Edit("EditSRPeriod")->text(), QString("123"));
    s.Edit("EditSRPeriod")->clear();
    // Pasted text is cut at the first character that is not a digit, as in the hexadecimal fields,
    // so the 5 is lost.
    s.Edit("EditSRPeriod")->insert("4x5");
    QCOMPARE(s.Edit("EditSRPeriod")->text(), QString("4"));
    QVERIFY(Choose(s.w.get(), "CmbSRComponent", "MDB"));
    QVERIFY(Choose(s.w.get(), "CmbSRStatusType", "Query the subscriber data - Code: 1"));
    // For this query the additional field offers the node's subscribers, so 4711 from the fixture
    // must be in it.
    QVERIFY(s.Box("CmbSRAdditional_1")->findText("4711") >= 0);
    Click(s.w.get(), "BtnSRSave");
    QCOMPARE(s.Value("SELECT Period FROM TR_STAT WHERE BRQ = 3 AND Filter_Index = 0").toString(),
             QString("4"));
    // Reset: nothing written until Save; Reset All empties every row of the key.
    Click(s.w.get(), "BtnSRReset");
    QCOMPARE(s.Box("CmbSRComponent")->currentIndex(), -1);
    QCOMPARE(s.Edit("EditSRPeriod")->text(), QString("0"));
    QVERIFY(s.Enabled("BtnSRSave"));
    // The row still has the component saved before, as the reset has so far changed just the
    // fields and switched the save button on.
    QCOMPARE(s.Value("SELECT Component FROM TR_STAT WHERE BRQ = 3 AND Filter_Index = 0").toInt(), 8);
    Click(s.w.get(), "BtnSRResetAll");
    // No click on save follows here: resetting all writes at once, and the 20 rows of board 3 have
    // neither a component nor a status.
    QCOMPARE(
        s.Value("SELECT COUNT(*) FROM TR_STAT WHERE BRQ = 3 AND Component IS NULL AND Status = 0").toInt(),
        20);
}

void TestTraceSettings::subscriberTraceIdButton() {
    World s;
    s.w->findChild<QCheckBox*>("ChkActiveTraceFilter")->setChecked(true);
    s.w->findChild<QCheckBox*>("ChkEnhancedTP")->setChecked(true);
    s.Box("CmbTFIdType")->setCurrentIndex(1); // USER
    QVERIFY(s.w->findChild<QPushButton*>("BtnTFIdNumber")->isVisibleTo(s.w.get()));
    // The click doesn't return while the modal dialog is open, so the steps inside it are passed
    // along as a function. A failed comparison in there leaves that function, not the whole test.
    QString fault = DriveModal<TSubscriberTRID>(s.w.get(), "BtnTFIdNumber", [](TSubscriberTRID* d) {
        QCOMPARE(d->windowTitle(), QString("Subscriber - Trace Id Number"));
        Type(d, "EdtSubscriber", "4711");
        QCOMPARE(d->TraceId(), QString("03 00"));
        Child<QLineEdit>(d, "EdtSubscriber")->setText("47x12"); // a non-digit cuts the number there
        QCOMPARE(Child<QLineEdit>(d, "EdtSubscriber")->text(), QString("47"));
        // No subscriber has the number 47, so there is no trace id, although the field holds valid
        // digits.
        QCOMPARE(d->TraceId(), QString());
        Child<QLineEdit>(d, "EdtSubscriber")->setText("4712");
        QCOMPARE(d->TraceId(), QString("03 03"));
        Click(d, "BtnOk");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // OK hands the id to the field and to the button's own text, so both have to agree.
    QCOMPARE(s.Edit("EditTFIdNumber")->text(), QString("03 03"));
    QCOMPARE(s.w->findChild<QPushButton*>("BtnTFIdNumber")->text(), QString("03 03"));
    fault = DriveModal<TSubscriberTRID>(s.w.get(), "BtnTFIdNumber",
                                        [](TSubscriberTRID* d) { Click(d, "BtnCancel"); });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Cancel doesn't keep the id chosen before: the field is empty afterwards.
    QVERIFY(s.Edit("EditTFIdNumber")->text().isEmpty());
}

QTEST_MAIN(TestTraceSettings)
#include "tst_tracesettings.moc"
