/*
 * Tests the dialog that keeps the list of PBX connections, by filling its fields, clicking its
 * buttons and reading the resulting file back through LoadLinkHosts. One test takes a single entry
 * through saving, changing, choosing and deleting, so its steps build on one another; the other
 * checks that an entry without a name is refused. The password is followed from the field to its
 * sealed form in the file.
 */
#include "gui/link/LinkConnectionDialog.h"
#include "linkserver/LinkServer.h"
#include "platform/os/Secrets.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {
// Fills the five fields and nothing more; the entry is stored when btnSave is clicked.
void Fill(QWidget* form, const QString& name, const QString& address, int port, const QString& user,
          const QString& password) {
    Child<QLineEdit>(form, "edtName")->setText(name);
    Child<QLineEdit>(form, "edtAddress")->setText(address);
    Child<QSpinBox>(form, "edtPort")->setValue(port);
    Child<QLineEdit>(form, "edtUser")->setText(user);
    Child<QLineEdit>(form, "edtPassword")->setText(password);
}
} // namespace

class TestLinkConnectionDialog : public QObject {
    Q_OBJECT
private slots:
    void addChangeChooseDelete() {
        TestEnvironment env;
        ScriptedUserInterface ui;
        const QString file = env.Root() + "/LinkHosts.ini";
        TFormLinkConnection form(file);
        auto* list = Child<QListWidget>(&form, "lstHosts");
        QCOMPARE(list->count(), 0);
        QVERIFY(!Child<QPushButton>(&form, "btnConnect")->isEnabled());

        Fill(&form, "Lab PBX", "127.0.0.1", 4711, "admin", "Geh31m!");
        QTest::mouseClick(Child<QPushButton>(&form, "btnSave"), Qt::LeftButton);
        QCOMPARE(list->count(), 1);
        // The field is emptied after the save, and the file must not hold the password as typed.
        // The sealed form is opened again below to prove that it still stands for the same
        // password.
        QVERIFY(Child<QLineEdit>(&form, "edtPassword")->text().isEmpty());
        QVERIFY(!TestEnvironment::ReadFile(file).contains("Geh31m!"));
        const QList<linkserver::LinkHost> saved = linkserver::LoadLinkHosts(file);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].Entry(), QString("Lab PBX|127.0.0.1:4711|admin"));
        QString plain;
        QVERIFY(UnprotectSecret(saved[0].sealedPassword, plain));
        QCOMPARE(plain, QString("Geh31m!"));

        // Changing the user with an empty password field keeps the stored password.
        list->setCurrentRow(0);
        // Choosing the row fills the fields from the entry but leaves the password empty, so the
        // save below has no new password to store.
        QCOMPARE(Child<QLineEdit>(&form, "edtAddress")->text(), QString("127.0.0.1"));
        Child<QLineEdit>(&form, "edtUser")->setText("service");
        QTest::mouseClick(Child<QPushButton>(&form, "btnSave"), Qt::LeftButton);
        const QList<linkserver::LinkHost> changed = linkserver::LoadLinkHosts(file);
        QCOMPARE(changed[0].user, QString("service"));
        QCOMPARE(changed[0].sealedPassword, saved[0].sealedPassword);

        QTest::mouseClick(Child<QPushButton>(&form, "btnConnect"), Qt::LeftButton);
        // The result is set although the dialog was never run modally, and the form stays usable,
        // so the delete below works on the same object.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.ChosenHost(), QString("Lab PBX"));

        // Delete asks first, so the Yes has to be queued before the click.
        ui.AnswerButton(BtnYes);
        QTest::mouseClick(Child<QPushButton>(&form, "btnDelete"), Qt::LeftButton);
        QCOMPARE(list->count(), 0);
        QVERIFY(linkserver::LoadLinkHosts(file).isEmpty());
    }

    void incompleteEntryIsRefused() {
        TestEnvironment env;
        ScriptedUserInterface ui;
        const QString file = env.Root() + "/LinkHosts.ini";
        TFormLinkConnection form(file);
        // The message names both fields, but one gap is enough: here the address is given and just
        // the name is empty.
        Fill(&form, "", "127.0.0.1", 23, "admin", "x");
        QTest::mouseClick(Child<QPushButton>(&form, "btnSave"), Qt::LeftButton);
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages()[0].text, QString("Bitte Name und Adresse der Verbindung angeben."));
        QVERIFY(linkserver::LoadLinkHosts(file).isEmpty());
    }
};

QTEST_MAIN(TestLinkConnectionDialog)
#include "tst_linkconnectiondialog.moc"
