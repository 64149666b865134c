// The global settings dialog on a node: the values a new node shows, the control dependencies, the EIC pair's
// key and leave checks, OK storing through the one change, Cancel and a read-only node storing nothing.
#include "core/base/ProgramContext.h"
#include "gui/boards/ExtensionBlockDialog.h"
#include "gui/boards/FrameTable.h"
#include "gui/environment/GlobalSettingsDialog.h"
#include "platform/store/FolderDatabase.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

// The dialog is not built in init() but by Open(), so a test can first change the node and the
// session that the dialog reads.
class TestGlobalSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aNewNodeShowsTheDefaults();
    void controlsFollowEachOther();
    void bandChoiceSetsTheCarriers_data();
    void bandChoiceSetsTheCarriers();
    void eicKeysAndLeaving();
    void olderFormatHidesTheNewerSwitches();
    void okStoresTheShownValues();
    void cancelStoresNothing();
    void aReadOnlyNodeCannotBeSaved();
    void returnPressesOkOnly_data();
    void returnPressesOkOnly();
    void fieldMessagesNameTheirField_data();
    void fieldMessagesNameTheirField();
    void theFrameTableAndTheBlockDialogOpenFromIt();

private:
    void Open();
    QByteArray Bytes() const { return TestEnvironment::ReadFile(FolderDatabase::FileIn(node_->NodeDir())); }
    // The column name is pasted into the SQL, so pass a plain name. A NULL column comes back as
    // empty text.
    QString Field(const QString& f) const { return node_->Value("SELECT " + f + " FROM GLOBAL").toString(); }
    void Type(QLineEdit* edit, const QString& text);
    // Looks in dialog_, so it can be used only after Open().
    template <typename T> T* C(const char* name) const { return Child<T>(dialog_.get(), name); }

    // The dialog is declared last and works on the node's session, so it is destroyed first even
    // without cleanup().
    std::unique_ptr<StubNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TfrmGlobal1> dialog_;
};

void TestGlobalSettingsDialog::init() {
    node_ = std::make_unique<StubNodeFixture>();
    // Clearing these two columns makes the node look new: the EIC then shows as zero.
    node_->Exec("UPDATE GLOBAL SET DECT_SYS = NULL, BRQ_REGNR = NULL");
    node_->AddBoard(5, "30", {}, 1);
    // Gives the board just added the type whose echo defaults are checked in the first test.
    node_->Exec("UPDATE KRMB SET BRQ_TYPE = 4 WHERE KRMB = 5");
    ui_ = std::make_unique<ScriptedUserInterface>();
    // Adds the fourth frequency band to the list; the band tests choose it as index 3.
    Program().AddSwitch(Switch::ThailandBand);
}

// The dialog goes before the node whose session it was given.
void TestGlobalSettingsDialog::cleanup() {
    dialog_.reset();
    ui_.reset();
    node_.reset();
}

// Waits for the window to be active and not merely exposed. Without an active window Qt reports no
// focus widget, and the focus changes that start the leave checks would not arrive.
void TestGlobalSettingsDialog::Open() {
    dialog_ = std::make_unique<TfrmGlobal1>(nullptr, node_->Session());
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    dialog_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
}

// Sends real keys instead of setText(), so the checks on each key run as they do for a user.
// Setting the focus also leaves the field used before, whose leave check then runs.
void TestGlobalSettingsDialog::Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void TestGlobalSettingsDialog::aNewNodeShowsTheDefaults() {
    Open();
    // The two EIC fields show zero differently: the decimal one is padded to ten digits, the
    // hexadecimal one is not.
    QCOMPARE(C<QLineEdit>("edtEICdec")->text(), QString("0000000000"));
    QCOMPARE(C<QLineEdit>("edtEIChex")->text(), QString("0"));
    QCOMPARE(C<QLineEdit>("edtACLAppl")->text(), QString("240"));
    QCOMPARE(C<QComboBox>("cbxFreqBand")->currentText(), QString("Europa/Welt"));
    QCOMPARE(C<QComboBox>("cbxFreqBand")->count(), 4); // Thailand offered
    for (int k = 1; k <= 10; ++k) {
        // The ten carrier boxes are named chk1 to chk10, so the name is built from the number. The
        // temporary text lives until the lookup has finished.
        auto* box = Child<QCheckBox>(dialog_.get(), qPrintable(QString("chk%1").arg(k)));
        QVERIFY(box->isChecked());
        QVERIFY(box->isEnabled());
    }
    QCOMPARE(C<QCheckBox>("chk1")->toolTip(), QString("1897,344 MHz"));
    QCOMPARE(C<QLabel>("lblFreqBandK")->text(), QString("Frequenzkanäle Europa/Welt"));
    QVERIFY(C<QRadioButton>("rgpQDCL0")->isChecked());
    QVERIFY(C<QRadioButton>("rgpEncryption0")->isChecked());
    QVERIFY(C<QRadioButton>("rgpPostMortenDump0")->isChecked());
    // Early roaming shows its second choice in a disabled group, so a user can see it but not
    // change it.
    QVERIFY(C<QRadioButton>("rgpEarlyRoaming1")->isChecked());
    QVERIFY(!C<QGroupBox>("rgpEarlyRoaming")->isEnabled());
    QVERIFY(C<QRadioButton>("rgpDPSDisable0")->isChecked());
    QVERIFY(C<QRadioButton>("rgpEcoOn1")->isChecked() && C<QRadioButton>("rgpEcoAdaptiveMode1")->isChecked());
    QCOMPARE(C<QListWidget>("EasyServicesListBox")->count(), 10);
    QCOMPARE(C<QListWidget>("EasyServicesListBox")->item(0)->text(), QString("BASIS SERVICE"));
    // The BRQ24 board's echo default is shown, not stored.
    QVERIFY(C<QRadioButton>("rgpEchoSuppr0")->isChecked() && C<QRadioButton>("rgpEchoArtif0")->isChecked() &&
            C<QRadioButton>("rgpEchoCanc0")->isChecked());
    // The three echo buttons above are set although the column is still empty. It is filled only
    // by OK, with "111".
    QCOMPARE(Field("QADPCM"), QString());
    // The cast gives both sides the same pointer type, which QCOMPARE requires.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(C<QLineEdit>("edtExtern")));
    QVERIFY(C<QPushButton>("BtnOK")->isEnabled());
}

void TestGlobalSettingsDialog::controlsFollowEachOther() {
    Open();
    // Starts from the other choice, so the switch forced by encryption is visible as a change.
    C<QRadioButton>("rgpEnhSec0")->setChecked(true);
    C<QRadioButton>("rgpEncryption1")->setChecked(true);
    QVERIFY(C<QRadioButton>("rgpEnhSec1")->isChecked());
    QVERIFY(!C<QGroupBox>("rgpEnhSec")->isEnabled());
    // Turning encryption off gives the group back.
    C<QRadioButton>("rgpEncryption0")->setChecked(true);
    QVERIFY(C<QGroupBox>("rgpEnhSec")->isEnabled());
    C<QRadioButton>("rgpQDCL1")->setChecked(true);
    QVERIFY(!C<QPushButton>("BtnFrameTable")->isEnabled());
    C<QRadioButton>("rgpQDCL0")->setChecked(true);
    QVERIFY(C<QPushButton>("BtnFrameTable")->isEnabled());
    // Both are switched to "ein" one after the other. The later choice stands and pushes the
    // earlier one back to its second button.
    C<QRadioButton>("rgpEcoOn0")->setChecked(true);
    C<QRadioButton>("rgpEcoAdaptiveMode0")->setChecked(true);
    QVERIFY(C<QRadioButton>("rgpEcoOn1")->isChecked()); // both "ein" never stands
    C<QPushButton>("btnEMC")->click();
    QCOMPARE(C<QLineEdit>("edtEMC3")->text(), QString("2"));
    // Moves the second entry up. The selection travels with it to row 0, so a second click meets
    // the upper end of the list.
    C<QListWidget>("EasyServicesListBox")->setCurrentRow(1);
    C<QPushButton>("ListBoxMoveUpBtn")->click();
    QCOMPARE(C<QListWidget>("EasyServicesListBox")->item(0)->text(), QString("MAILBOX"));
    QCOMPARE(C<QListWidget>("EasyServicesListBox")->currentRow(), 0);
    C<QPushButton>("ListBoxMoveUpBtn")->click(); // nothing above the first row
    QCOMPARE(C<QListWidget>("EasyServicesListBox")->item(0)->text(), QString("MAILBOX"));
    // Collect() gives the service codes in the order shown. MAILBOX has code 2 and now leads the
    // list.
    QCOMPARE(dialog_->Collect().easyServices[0], 2);
}

// The text in the second column has one digit for each carrier from chk1 to chk10: "0000011111"
// means that carriers 6 to 10 are ticked. China/Brasilien shares its label with Lateinamerika.
void TestGlobalSettingsDialog::bandChoiceSetsTheCarriers_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("label");
    QTest::newRow("China/Brasilien") << 2 << "0000011111"
                                     << "Frequenzkanäle Lateinamerika";
    QTest::newRow("Thailand") << 3 << "1110000000"
                              << "Frequenzkanäle Thailand";
    QTest::newRow("Lateinamerika") << 1 << "1111111111"
                                   << "Frequenzkanäle Lateinamerika";
}

void TestGlobalSettingsDialog::bandChoiceSetsTheCarriers() {
    QFETCH(int, band);
    QFETCH(QString, checked);
    QFETCH(QString, label);
    Open();
    C<QComboBox>("cbxFreqBand")->setCurrentIndex(band);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // signal is sent by hand.
    emit C<QComboBox>("cbxFreqBand")->activated(band);
    QString shown;
    for (int k = 1; k <= 10; ++k) {
        auto* box = Child<QCheckBox>(dialog_.get(), qPrintable(QString("chk%1").arg(k)));
        shown += box->isChecked() ? u'1' : u'0';
        // A carrier outside the band is unticked and locked; one inside is ticked and free.
        QCOMPARE(box->isEnabled(), box->isChecked());
    }
    QCOMPARE(shown, checked);
    QCOMPARE(C<QLabel>("lblFreqBandK")->text(), label);
}

void TestGlobalSettingsDialog::eicKeysAndLeaving() {
    Open();
    // 268435456 is 2 to the power of 28, or 10000000 in hexadecimal, and the lowest value that the
    // field lets go.
    Type(C<QLineEdit>("edtEICdec"), "268435456");
    QCOMPARE(C<QLineEdit>("edtEIChex")->text(), QString("10000000"));
    QTest::keyClick(C<QLineEdit>("edtEICdec"), Qt::Key_A); // refused: the last valid text stays
    QCOMPARE(ui_->Texts(), QStringList{"EIC-Kennung (dez): Der eingegebene Wert ist ungültig"});
    QCOMPARE(C<QLineEdit>("edtEICdec")->text(), QString("268435456"));
    ui_->Clear();
    // The hex field writes the decimal one.
    Type(C<QLineEdit>("edtEIChex"), "1FFFFFFF");
    QCOMPARE(C<QLineEdit>("edtEICdec")->text(), QString("536870911"));
    // 536870911 is accepted on leaving, so no message appears.
    C<QLineEdit>("edtExtern")->setFocus();
    QCoreApplication::processEvents();
    QVERIFY(ui_->Messages().isEmpty());
    // Leaving with a value outside the range is refused and the field is focused again.
    Type(C<QLineEdit>("edtEICdec"), "268435455");
    QCOMPARE(C<QLineEdit>("edtEIChex")->text(), QString("FFFFFFF"));
    C<QLineEdit>("edtExtern")->setFocus();
    // Delivers the refusal and the return of the focus before they are compared.
    QCoreApplication::processEvents();
    QCOMPARE(ui_->Texts(), QStringList{"EIC-Kennung (dez): Der eingegebene Wert ist ungültig"});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(C<QLineEdit>("edtEICdec")));
    // The refused text is selected as a whole, so typing replaces it.
    QCOMPARE(C<QLineEdit>("edtEICdec")->selectedText(), QString("268435455"));
    // Leaving towards Cancel checks nothing.
    ui_->Clear();
    // A valid value, so that going on to edtACLAppl raises no message of its own and the empty
    // list below is about Cancel.
    Type(C<QLineEdit>("edtEICdec"), "268435456");
    Type(C<QLineEdit>("edtACLAppl"), "999");
    C<QPushButton>("BtnCancel")->setFocus();
    QCoreApplication::processEvents();
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join(QLatin1Char('|'))));
    // Letters beyond F are refused in the hex field as they are typed: both fields keep their values.
    Type(C<QLineEdit>("edtEIChex"), "10000000");
    ui_->Clear();
    QTest::keyClick(C<QLineEdit>("edtEIChex"), Qt::Key_End);
    // Takes one digit off first, so that the refusal of x and z cannot come from a full field.
    // What is left is 1000000, which is 16777216 in decimal.
    QTest::keyClick(C<QLineEdit>("edtEIChex"), Qt::Key_Backspace);
    QTest::keyClicks(C<QLineEdit>("edtEIChex"), "xz");
    QCOMPARE(C<QLineEdit>("edtEIChex")->text(), QString("1000000"));
    QCOMPARE(C<QLineEdit>("edtEICdec")->text(), QString("16777216"));
    // The hexadecimal field drops wrong keys silently, whereas the decimal one reports them.
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('|')));
}

void TestGlobalSettingsDialog::olderFormatHidesTheNewerSwitches() {
    // The format version has to be changed before Open(), since the dialog arranges its groups
    // from it.
    node_->Exec("UPDATE GLOBAL SET VERQMXDB = '2.00'");
    Open();
    // isHidden() asks whether the group itself was hidden, so a hidden parent alone would not
    // satisfy it.
    for (QWidget* w :
         {static_cast<QWidget*>(C<QGroupBox>("rgpNoInerHwLwId")),
          static_cast<QWidget*>(C<QGroupBox>("rgpMirvane")),
          static_cast<QWidget*>(C<QGroupBox>("rgpDevCtrl")), static_cast<QWidget*>(C<QGroupBox>("rgpEcoOn")),
          static_cast<QWidget*>(C<QGroupBox>("rgpEcoAdaptiveMode")),
          static_cast<QWidget*>(C<QGroupBox>("rgpEnhSec"))})
        QVERIFY(w->isHidden());
    // The list of services is left empty for this format too.
    QCOMPARE(C<QListWidget>("EasyServicesListBox")->count(), 0);
}

void TestGlobalSettingsDialog::okStoresTheShownValues() {
    // The test changes five settings and leaves the others as shown, so both typed values and
    // untouched defaults can be checked after OK.
    Open();
    Type(C<QLineEdit>("edtEICdec"), "300000000");
    Type(C<QLineEdit>("edtEMC2"), "17");
    Type(C<QLineEdit>("edtWait"), "40");
    C<QRadioButton>("rgpEcoAdaptiveMode0")->setChecked(true);
    // The list position is not the stored value: entry 5 is stored as 9.
    C<QComboBox>("cbxMWISignal")->setCurrentIndex(5);
    QTest::mouseClick(C<QPushButton>("BtnOK"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(Field("DECT_SYS"), QString("300000000"));
    QCOMPARE(Field("EMC2"), QString("17"));
    // Not typed by the test: the default shown in the field is stored along with the rest.
    QCOMPARE(Field("EMC1"), QString("2"));
    QCOMPARE(Field("EXT_TMR"), QString("40"));
    // Adaptive mode chosen above is stored as 250 in this single column.
    QCOMPARE(Field("Eco_Mode"), QString("250"));
    QCOMPARE(Field("MWI_SIGNAL"), QString("9"));
    QCOMPARE(Field("QADPCM"), QString("111"));
    // One bit for each carrier: all ten ticked give 1023, which is 2 to the power of 10 less 1.
    QCOMPARE(Field("FP_FREQ"), QString("1023"));
    QVERIFY(QFileInfo::exists(node_->NodeFile("DELTA.ZDV")));
}

void TestGlobalSettingsDialog::cancelStoresNothing() {
    // The registration number has to belong to a subscriber in this state for the rename question
    // to come up on leaving the field.
    node_->Exec("UPDATE USER SET Status = 0 WHERE Rufnummer = '7999'");
    node_->Exec("UPDATE GLOBAL SET BRQ_REGNR = '7999'");
    Open();
    const QByteArray before = Bytes();
    C<QRadioButton>("rgpEcoOn0")->setChecked(true);
    // Queued first, because the question is asked as soon as the field loses the focus below.
    ui_->AnswerButton(BtnYes); // rename the generated registration subscriber
    Type(C<QLineEdit>("edtBRQ16Reg"), "7998");
    C<QLineEdit>("edtExtern")->setFocus();
    QCoreApplication::processEvents();
    // Answers the file question of the batch button. The batch goes to the work folder, so it does
    // not count as a change to the node.
    ui_->AnswerText(Program().WorkDir + "eco.amo");
    C<QPushButton>("btnCreateBatch")->click();
    QTest::mouseClick(C<QPushButton>("BtnCancel"), Qt::LeftButton);
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    // Even the rename answered with yes must leave no trace: it was only pending until OK.
    QCOMPARE(Bytes(), before);
    QVERIFY(!QFileInfo::exists(node_->NodeFile("DELTA.ZDV")));
}

void TestGlobalSettingsDialog::aReadOnlyNodeCannotBeSaved() {
    // Has to precede Open(), since the button state and the title are checked as the dialog comes
    // up.
    node_->Session().SetReadOnly(true);
    Open();
    QVERIFY(!C<QPushButton>("BtnOK")->isEnabled());
    QVERIFY(C<QPushButton>("BtnCancel")->isEnabled());
    QCOMPARE(dialog_->windowTitle(), QString("Globale Einstellungen [schreibgeschützt]"));
    const QByteArray before = Bytes();
    // Calls the saving directly, past the disabled button, to show that it refuses by itself and
    // reports false.
    QVERIFY(!dialog_->SaveSettings());
    QCOMPARE(Bytes(), before);
}

void TestGlobalSettingsDialog::returnPressesOkOnly_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("registration number") << "edtBRQ16Reg";
    QTest::newRow("ACL timeout") << "edtACLAppl";
    QTest::newRow("EMC code") << "edtEMC3";
}

// Return in a line edit goes to the dialog's default button. The test runs for three fields to
// show that this is OK for each of them.
void TestGlobalSettingsDialog::returnPressesOkOnly() {
    QFETCH(QString, field);
    Open();
    // A new node shows an EIC of 0, below the accepted range, so a valid one is typed to keep it
    // from holding up OK.
    Type(C<QLineEdit>("edtEICdec"), "268435456");
    Type(C<QLineEdit>("edtBRQ16Reg"), "3098");
    // Having had the focus makes no side button the default either.
    C<QPushButton>("btnCreateBatch")->setFocus();
    QLineEdit* edit = C<QLineEdit>(qPrintable(field));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    // No file dialog was asked for (it would fail the test unanswered); OK stored and closed.
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(Field("BRQ_REGNR"), QString("3098"));
}

void TestGlobalSettingsDialog::fieldMessagesNameTheirField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // edtEMC2 is labelled "Code 1", so the number in the message is one lower than the one in the
    // field name.
    QTest::newRow("EMC code") << "edtEMC2"
                              << "300"
                              << "Code 1: Nur Werte von 0 bis 255 erlaubt.";
    // 5 lies under the lower limit of 26; the row before goes over an upper limit instead.
    QTest::newRow("forwarding") << "edtWait"
                                << "5"
                                << "Rufweiterschaltung in Sekunden: Nur Werte von 26 bis 255 erlaubt.";
    QTest::newRow("registration number")
        << "edtBRQ16Reg"
        << "x"
        << "BRQ Registriernummer (für Erstgen.): Der eingegebene Wert ist ungültig";
}

void TestGlobalSettingsDialog::fieldMessagesNameTheirField() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Open();
    Type(C<QLineEdit>(qPrintable(field)), typed);
    // Moving the focus starts the leave check, and running events lets its message appear.
    C<QLineEdit>("edtExtern")->setFocus();
    QCoreApplication::processEvents();
    // Compares the whole list, so a second message from the same leave would fail as well.
    QCOMPARE(ui_->Texts(), QStringList{message});
}

void TestGlobalSettingsDialog::theFrameTableAndTheBlockDialogOpenFromIt() {
    // Starts from a single configuration with no class of service and no prefix for the extension
    // link, so that OK has something left to ask for.
    node_->Exec("UPDATE GLOBAL SET BRQ_CONFIG = 0, VLV_COS = NULL");
    node_->Exec("UPDATE KRMB SET SPREFIX = NULL");
    Open();
    QStringList opened;
    // Called from the event loop of the modal dialog: notes its class name, which includes the
    // namespace, and rejects it so that the blocked call returns.
    const auto closeModal = [&opened] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        opened << QString::fromLatin1(modal->metaObject()->className());
        static_cast<QDialog*>(modal)->reject();
    };
    // Queued before the click, which blocks until the frame table is closed.
    QTimer::singleShot(0, closeModal);
    C<QPushButton>("BtnFrameTable")->click();
    // "Multi BRQ" chosen on a node of one board: OK asks for the extension-link block; cancelled, it stays
    // open.
    C<QRadioButton>("rgpBRQ16Konfig1")->setChecked(true);
    // The timer fires once only, so the second dialog needs its own.
    QTimer::singleShot(0, closeModal);
    dialog_->BtnOKClick();
    QCOMPARE(opened, QStringList({"cordavo::TFrmFrameTable", "cordavo::TfrmRufNrBlockVLV"}));
    QVERIFY(dialog_->isVisible());
    // The choice of "Multi BRQ" is not stored when the block dialog is cancelled.
    QCOMPARE(Field("BRQ_CONFIG"), QString("0"));
}

QTEST_MAIN(TestGlobalSettingsDialog)
#include "tst_globalsettingsdialog.moc"
