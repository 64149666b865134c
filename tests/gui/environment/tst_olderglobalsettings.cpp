// The global settings dialog as cordavo3 builds it, on a fixture node of the older program: the newer
// generation's groups are neither shown nor stored, the external number is held to 12 characters, and an
// empty ENCRYPT counts as a change.
#include "core/base/ProgramContext.h"
#include "gui/environment/GlobalSettingsDialog.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

// A test prepares the node with SQL, then calls Open, Type and Ok in that order, and reads the
// outcome from the node with Field and Journal and not from the dialog. Pointer members are
// destroyed in reverse order, so dialog_ goes before the node it works on.
class TestOlderGlobalSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theNewerGroupsAreNotShown();
    void aThirteenCharacterNumberIsRefused();
    void savingKeepsTheNewerFields();
    void anEmptyEncryptionCountsAsAChange();

private:
    void Open();
    void Ok();
    void Type(QLineEdit* edit, const QString& text);
    // A column name cannot be bound as an SQL parameter, so it is pasted into the statement; pass
    // literal column names only. NULL comes back as an empty string.
    QString Field(const QString& f) const { return node_->Value("SELECT " + f + " FROM GLOBAL").toString(); }
    QStringList Journal() const { return StubNode::Lines(node_->NodeFile("DELTA.ZDV")); }
    // Searches the dialog that is open now, so Open must have been called before.
    template <typename T> T* C(const char* name) const { return Child<T>(dialog_.get(), name); }

    std::unique_ptr<StubNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TfrmGlobal1> dialog_;
};

// Board 5 is there for the encryption test, which later sets its Status to 1 so that the save has
// card data to write.
void TestOlderGlobalSettings::init() {
    node_ = std::make_unique<StubNodeFixture>(BuildProfile::OlderBuild());
    node_->Exec("UPDATE GLOBAL SET DECT_SYS = NULL, BRQ_REGNR = NULL");
    node_->AddBoard(5, "30", {}, 1);
    node_->Exec("UPDATE KRMB SET BRQ_TYPE = 4 WHERE KRMB = 5");
    ui_ = std::make_unique<ScriptedUserInterface>();
}

void TestOlderGlobalSettings::cleanup() {
    dialog_.reset();
    ui_.reset();
    node_.reset();
}

// Being exposed is not enough here: the window must also be active, because a widget gets keyboard
// focus only in the active window and one test checks where the focus is.
void TestOlderGlobalSettings::Open() {
    dialog_ = std::make_unique<TfrmGlobal1>(nullptr, node_->Session());
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    dialog_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
}

// Pending events are handled before the caller looks at the outcome. Whether the dialog accepted
// is not checked here, so callers compare result() themselves.
void TestOlderGlobalSettings::Ok() {
    QTest::mouseClick(C<QPushButton>("BtnOK"), Qt::LeftButton);
    QCoreApplication::processEvents();
}

// The text is typed key by key, so it meets the limits and signals that a user's input would meet
// and that setText would partly pass by. Selecting and deleting first keeps the old value from
// being joined to the new one.
void TestOlderGlobalSettings::Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void TestOlderGlobalSettings::theNewerGroupsAreNotShown() {
    Open();
    // These controls still exist and are found by name; they are merely hidden in this program.
    for (const char* name : {"grpEcoMode", "grpEasyServices", "rgpEnhSec", "lblEnhSec", "btnCreateBatch",
                             "EasyServicesListBox", "ListBoxMoveUpBtn", "rgpEcoOn"})
        QVERIFY2(!Child<QWidget>(dialog_.get(), name)->isVisible(), name);
    QVERIFY(C<QGroupBox>("rgpEncryption")->isVisible());
    // Encryption "nein" is not coupled with anything.
    C<QRadioButton>("rgpEncryption1")->setChecked(true);
    QVERIFY(C<QGroupBox>("rgpEnhSec")->isEnabled());
}

void TestOlderGlobalSettings::aThirteenCharacterNumberIsRefused() {
    Open();
    Type(C<QLineEdit>("edtExtern"), "1234567890123");
    // Leaving the field is what starts the check. The 13 characters are one too many, so a message
    // appears and the focus returns to the number.
    C<QLineEdit>("edtWait")->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(ui_->Texts().size(), 1);
    QVERIFY2(ui_->Texts().first().endsWith("Ungültige Rufnummer."), qPrintable(ui_->Texts().first()));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(C<QLineEdit>("edtExtern")));
    ui_->Clear();
    // With 12 characters, the longest number allowed, the same move of focus brings no message.
    Type(C<QLineEdit>("edtExtern"), "123456789012");
    C<QLineEdit>("edtWait")->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(ui_->Texts(), QStringList());
}

void TestOlderGlobalSettings::savingKeepsTheNewerFields() {
    node_->Exec(
        "UPDATE GLOBAL SET Eco_Mode = '252', Enhanced_Sec = '1', Easy_Services = '9 8 7 6 5 4 3 2 1 0', "
        "ENCRYPT = '0'");
    Open();
    // One visible field is changed along with the hidden ones set above. EXT_TMR arriving as 40
    // proves that the save took place, so the other values were kept and not just left alone by a
    // save that did nothing.
    Type(C<QLineEdit>("edtWait"), "40");
    Ok();
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(Field("EXT_TMR"), QString("40"));
    QCOMPARE(Field("Eco_Mode"), QString("252"));
    QCOMPARE(Field("Enhanced_Sec"), QString("1"));
    QCOMPARE(Field("Easy_Services"), QString("9 8 7 6 5 4 3 2 1 0"));
}

void TestOlderGlobalSettings::anEmptyEncryptionCountsAsAChange() {
    node_->Exec("UPDATE KRMB SET Status = 1 WHERE KRMB = 5");
    // The journal is removed before each save, so afterwards Journal() tells what that one save
    // wrote. Dropping the dialog makes the next round read the node anew.
    const auto save = [this] {
        QFile::remove(node_->NodeFile("DELTA.ZDV"));
        Open();
        Ok();
        QCOMPARE(dialog_->result(), int(QDialog::Accepted));
        dialog_.reset();
    };
    // The first save settles every field the dialog stores; a second one has nothing to write.
    save();
    save();
    QCOMPARE(Journal(), QStringList());
    // An empty ENCRYPT alone makes the save write the card data of the generated board.
    node_->Exec("UPDATE GLOBAL SET ENCRYPT = NULL");
    // After the two settling saves only ENCRYPT differs from what the dialog stores, so the
    // journal lines come from it alone, and the NULL ends up as 0.
    save();
    QCOMPARE(Field("ENCRYPT"), QString("0"));
    const QStringList journal = Journal();
    QVERIFY2(!journal.isEmpty(), "no card-data commands");
    for (const QString& line : journal)
        QVERIFY2(!line.contains("BSSU"), qPrintable(line)); // no boards off and on around it
}

QTEST_MAIN(TestOlderGlobalSettings)
#include "tst_olderglobalsettings.moc"
