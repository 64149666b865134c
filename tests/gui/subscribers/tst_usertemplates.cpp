// The template dialog on a fixture node, driven by control name: its defaults, a refused and an accepted
// store, a service configuration that is not realised, new templates by name, generation from the
// subscribers, a node another copy holds, and the subscriber editor's side (applying and matching).
#include "core/db/NodeSession.h"
#include "core/subscribers/SubscriberTemplates.h"
#include "gui/db/FormNewName.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "gui/subscribers/UserTemplates.h"
#include "platform/store/FolderDatabase.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/SubscriberNodeFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The entries come back in display order, so comparing the result checks sorting as well as
// content.
QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Qt emits activated only for a choice made by the user, so setCurrentIndex alone would not reach
// code that listens to that signal. The helper emits it by hand after the index is set.
void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// clear() does not emit textEdited; the simulated key presses do. With an empty text no key is
// sent at all, so a test that empties a field has to emit textEdited itself afterwards.
void Type(QLineEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it, and repeats
// this for each row of a _data function. No test therefore sees templates stored by another. Most
// tests prepare the node, call Open, work the controls and then compare the dialog with the
// database.
class TestUserTemplates : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultsOnFirstOpening_data();
    void defaultsOnFirstOpening();
    void refusedStoreKeepsTheChange_data();
    void refusedStoreKeepsTheChange();
    void storesTheShownTemplate();
    void serviceNotRealisedGoesBack();
    void newTemplateNeedsAnUnusedName();
    void generatesFromSubscribers();
    void readOnlyNodeChangesNothing();
    void editorAppliesAndMatchesTemplates();
    void editorOpensTheDialog();

private:
    // Declared outside the slots section so that Qt Test does not run it as a test. Database
    // settings that the dialog should pick up must be made before this call.
    void Open(bool readOnly = false);
    QComboBox* Combo(const char* name) { return Child<QComboBox>(dialog_.get(), name); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(dialog_.get(), name); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(dialog_.get(), name); }
    // Reads the stored templates from the node directory rather than from the dialog, so it shows
    // what was really written.
    QStringList Names() {
        QStringList names;
        for (const SubscriberTemplate& t : LoadTemplates(node_->NodeDir()))
            names << t.name;
        return names;
    }

    // The node is declared first and so destroyed last, after the dialog that was opened on its
    // directory.
    std::unique_ptr<SubscriberNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TfrmUserTemplates> dialog_;
};

void TestUserTemplates::init() {
    node_ = std::make_unique<SubscriberNodeFixture>();
    // Switched off, the node gets a single default template, which lets tests query UserTempl
    // without a WHERE clause. Tests that need data services set the switch to 1 before opening.
    node_->Exec("UPDATE GLOBAL SET MDC_Global_Switch = 0");
    ui_ = std::make_unique<ScriptedUserInterface>();
}

// The dialog goes before the node it works on. Resetting here also matters for the next init:
// assigning a new fixture would otherwise build it while the old one still exists.
void TestUserTemplates::cleanup() {
    dialog_.reset();
    ui_.reset();
    node_.reset();
}

void TestUserTemplates::Open(bool readOnly) {
    dialog_ = std::make_unique<TfrmUserTemplates>();
    dialog_->OpenNode(node_->NodeDir(), readOnly);
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
}

// The names are listed as the combo box sorts them. DATA is followed by two spaces, which must be
// kept for the comparison to hold.
void TestUserTemplates::defaultsOnFirstOpening_data() {
    QTest::addColumn<int>("mdc");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("serviceShown");
    QTest::newRow("voice only") << 0 << QStringList{"GLOBAL DEFAULT"} << false;
    QTest::newRow("data switched on")
        << 1 << QStringList{"DATA  GLOBAL DEFAULT", "VOICE GLOBAL DEFAULT"} << true;
}

void TestUserTemplates::defaultsOnFirstOpening() {
    QFETCH(int, mdc);
    QFETCH(QStringList, names);
    QFETCH(bool, serviceShown);
    node_->Exec("UPDATE GLOBAL SET MDC_Global_Switch = ?", {mdc});
    Open();
    QCOMPARE(Items(Combo("CmbTemplate")), names); // by name
    // isVisible is true only when the parent window is shown too, which Open has already waited
    // for.
    QCOMPARE(Combo("CmbStnoConfig")->isVisible(), serviceShown);
    // The first template in table order is shown, with the node's values.
    QCOMPARE(Edit("EdtBezeichnung")->text(),
             mdc ? QString("VOICE GLOBAL DEFAULT") : QString("GLOBAL DEFAULT"));
    QCOMPARE(Edit("edtCOS1")->text(), QString("5"));
    QCOMPARE(Edit("EdtRNGI")->text(), QString("10"));
    QCOMPARE(Combo("CmbHandSet")->currentIndex(), 1);
    QVERIFY(!Button("btnUpdate")->isEnabled());
    QVERIFY(Button("btnNewTemplate")->isEnabled());
    QVERIFY(Button("btnGenerateTempl")->isEnabled());
}

// Two rows go one past the upper limit: 16 for a range of 1 to 15, and 1025 for 1 to 1024. The
// third shows that WABE may not be empty, unlike RNGZ2, which storesTheShownTemplate leaves empty.
void TestUserTemplates::refusedStoreKeepsTheChange_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("RNGZ2 16") << "edtRNGZ2"
                              << "16"
                              << "RNGZ2 Bereich ist : 1 - 15";
    QTest::newRow("COS1 1025") << "edtCOS1"
                               << "1025"
                               << "COS1 Bereich ist : 1 - 1024";
    QTest::newRow("WABE empty") << "edtWABE"
                                << ""
                                << "WABE Bereich ist : 0 - 15";
}

void TestUserTemplates::refusedStoreKeepsTheChange() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Open();
    Type(Edit(qPrintable(field)), text);
    if (text.isEmpty()) emit Edit(qPrintable(field))->textEdited(QString());
    QVERIFY(Button("btnUpdate")->isEnabled());
    QTest::mouseClick(Button("btnUpdate"), Qt::LeftButton);
    QVERIFY2(ui_->Texts().last().endsWith(message), qPrintable(ui_->Texts().join('\n')));
    QCOMPARE(ui_->Messages().last().caption, QString("Teilnehmer Schablonen"));
    QVERIFY(Button("btnUpdate")->isEnabled());
    QCOMPARE(Edit(qPrintable(field))->text(), text);
    // The stored row must still hold the defaults 5 and 3, whichever field was refused.
    QCOMPARE(node_->Value("SELECT COS1 FROM UserTempl").toInt(), 5);
    QCOMPARE(node_->Value("SELECT WABE FROM UserTempl").toInt(), 3);
}

void TestUserTemplates::storesTheShownTemplate() {
    Open();
    Type(Edit("edtCOS1"), "77");
    Type(Edit("edtRNGZ2"), "");
    emit Edit("edtRNGZ2")->textEdited(QString());
    Type(Edit("EdtBezeichnung"), "Flur");
    QTest::mouseClick(Button("btnUpdate"), Qt::LeftButton);
    QCOMPARE(node_->Value("SELECT COS1 FROM UserTempl").toInt(), 77);
    QCOMPARE(node_->Value("SELECT TemplName FROM UserTempl").toString(), QString("Flur"));
    // An emptied optional field is stored as NULL, not as 0.
    QVERIFY(node_->Value("SELECT RNGZ2 FROM UserTempl").isNull());
    QVERIFY(!Button("btnUpdate")->isEnabled());
    QCOMPARE(Items(Combo("CmbTemplate")), QStringList{"Flur"});
}

void TestUserTemplates::serviceNotRealisedGoesBack() {
    node_->Exec("UPDATE GLOBAL SET MDC_Global_Switch = 1");
    Open();
    QCOMPARE(Combo("CmbStnoConfig")->currentIndex(), 0);
    Choose(Combo("CmbStnoConfig"), 1);
    QVERIFY(ui_->Texts().last().endsWith("ist nicht realisiert."));
    QCOMPARE(Combo("CmbStnoConfig")->currentIndex(), 0);
    QVERIFY(!Button("btnUpdate")->isEnabled());
    // A data configuration hides the handset; stored, the template is a data template without handset.
    Choose(Combo("CmbStnoConfig"), 2);
    QVERIFY(Combo("CmbHandSet")->isHidden());
    QTest::mouseClick(Button("btnUpdate"), Qt::LeftButton);
    // With the switch on there are two templates, so the row is picked by name. The voice template
    // is the one shown on opening, and it keeps its name when it becomes a data template.
    const int voice =
        node_->Value("SELECT ID FROM UserTempl WHERE TemplName = 'VOICE GLOBAL DEFAULT'").toInt();
    QCOMPARE(node_->Value("SELECT User_MDC_Config FROM UserTempl WHERE ID = ?", {voice}).toInt(), 2);
    QCOMPARE(node_->Value("SELECT HandSet FROM UserTempl WHERE ID = ?", {voice}).toInt(), 3);
}

void TestUserTemplates::newTemplateNeedsAnUnusedName() {
    Open();
    bool refused = false;
    // The click below blocks while the name dialog is modal, so the timer has to be set first; it
    // fires inside that dialog's event loop.
    QTimer::singleShot(0, [&refused] {
        auto* names = qobject_cast<TfrmNewName*>(QApplication::activeModalWidget());
        if (!names) return;
        // Differs from the existing name only in case, which must still count as used.
        names->edtNewName()->setText("global default");
        QTest::mouseClick(names->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        // A dialog that is still visible after OK has refused the name. If no dialog appeared,
        // refused stays false and the check below fails.
        refused = names->isVisible();
        names->edtNewName()->setText("Lager");
        QTest::mouseClick(names->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    QTest::mouseClick(Button("btnNewTemplate"), Qt::LeftButton);
    QVERIFY(refused);
    QCOMPARE(Names(), (QStringList{"GLOBAL DEFAULT", "Lager"}));
    QCOMPARE(Edit("EdtBezeichnung")->text(), QString("Lager"));
}

void TestUserTemplates::generatesFromSubscribers() {
    Open();
    QTest::mouseClick(Button("btnGenerateTempl"), Qt::LeftButton);
    QCOMPARE(ui_->Messages().last().caption, QString("Teilnehmerschablonen"));
    QVERIFY2(ui_->Texts().last().endsWith(" neue Teilnehmerschablone(n) generiert."),
             qPrintable(ui_->Texts().last()));
    // The comfort template numbered 01 is shown.
    QVERIFY2(Edit("EdtBezeichnung")->text().startsWith("KMT 01/RNGI:10/COS:5/Anrufe:"),
             qPrintable(Edit("EdtBezeichnung")->text()));
    // The subscribers are unchanged and their templates now exist, so a second run has nothing to
    // add.
    QTest::mouseClick(Button("btnGenerateTempl"), Qt::LeftButton);
    QCOMPARE(ui_->Texts().last(), QString("Keine neuen Teilnehmerschablonen generiert."));
}

void TestUserTemplates::readOnlyNodeChangesNothing() {
    // Taken before opening, so that default templates written on opening would show up as a
    // difference.
    const QByteArray before = node_->DatabaseBytes();
    Open(true);
    for (const char* name : {"btnUpdate", "btnNewTemplate", "btnDelTemplate", "btnGenerateTempl"})
        QVERIFY2(!Button(name)->isEnabled(), name);
    Type(Edit("edtCOS1"), "12");
    QVERIFY(!Button("btnUpdate")->isEnabled());
    // Closed before comparing, so that a write made on closing is caught too.
    dialog_.reset();
    QCOMPARE(node_->DatabaseBytes(), before);
}

void TestUserTemplates::editorAppliesAndMatchesTemplates() {
    {
        // The inner block closes this connection before the editor opens the node.
        FolderDatabase db(node_->NodeDir());
        CreateUserTemplIfNotExist(db);
        FillWithDefaultTemplate(db, false, "Eins");
        const int two = FillWithDefaultTemplate(db, false, "Zwei");
        // Three values set Zwei apart from Eins, so the fields checked below show which template
        // was applied.
        StoreTemplate(db, two, "Zwei", {{"COS1", 44}, {"WABE", 9}, {"RNGZ2", 3}});
    }
    TFormUser editor;
    QVERIFY(editor.OpenNode(node_->Session()));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QComboBox* templates = Child<QComboBox>(&editor, "CmbSchablone");
    QCOMPARE(Items(templates).mid(0, 2), (QStringList{"Eins", "Zwei"}));
    Choose(templates, 1);
    QCOMPARE(Child<QLineEdit>(&editor, "EditCOS1")->text(), QString("44"));
    QCOMPARE(Child<QLineEdit>(&editor, "EditWABE")->text(), QString("9"));
    QCOMPARE(Child<QLineEdit>(&editor, "EditRNGZ2")->text(), QString("3"));
    QCOMPARE(editor.CurrentTemplateId,
             node_->Value("SELECT ID FROM UserTempl WHERE TemplName = 'Zwei'").toInt());
    // A value no template holds: none matches.
    QLineEdit* wabe = Child<QLineEdit>(&editor, "EditWABE");
    wabe->setFocus();
    Type(wabe, "12");
    editor.MatchTemplate();
    QCOMPARE(editor.CurrentTemplateId, -1);
    // The last entry stands for no template; editorOpensTheDialog shows its text.
    QCOMPARE(templates->currentIndex(), templates->count() - 1);
    // COS1 and RNGZ2 still hold the values applied from Zwei, so restoring WABE to 9 makes the
    // match complete again.
    Type(wabe, "9");
    editor.MatchTemplate();
    QCOMPARE(templates->currentText(), QString("Zwei"));
}

void TestUserTemplates::editorOpensTheDialog() {
    TFormUser editor;
    QVERIFY(editor.OpenNode(node_->Session()));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QPushButton* button = Child<QPushButton>(&editor, "btnSchablone");
    QVERIFY(button->isEnabled());
    QStringList shown;
    // Queued before the click for the same reason as in newTemplateNeedsAnUnusedName. The reject
    // is needed as well, since the click does not return until the dialog closes.
    QTimer::singleShot(0, [&shown] {
        if (auto* dialog = qobject_cast<TfrmUserTemplates*>(QApplication::activeModalWidget())) {
            shown = Items(Child<QComboBox>(dialog, "CmbTemplate"));
            dialog->reject();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(shown, QStringList{"GLOBAL DEFAULT"});
    // The editor's list holds the default template even though the dialog was left by reject.
    QCOMPARE(Items(Child<QComboBox>(&editor, "CmbSchablone")),
             (QStringList{"GLOBAL DEFAULT", "---keine---"}));
}

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestUserTemplates)
#include "tst_usertemplates.moc"
