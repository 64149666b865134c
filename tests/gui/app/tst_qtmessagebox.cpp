/*
 * Runs the real Qt user interface and checks the modal windows it opens, one for a question and
 * one for a list of findings. Each test installs its own QtUserInterface, queues a timer callback
 * and then makes the blocking call. The callback runs inside the modal window's event loop, notes
 * what is shown and clicks a button, which lets the call return. The notes are compared after
 * that, and the interface is uninstalled last.
 */
#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "gui/app/FormErrorList.h"
#include "gui/app/QtUserInterface.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

class TestQtMessageBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonCaptionsFollowTheLanguage_data();
    void buttonCaptionsFollowTheLanguage();
    void findingsOpenTheErrorList();
};

void TestQtMessageBox::buttonCaptionsFollowTheLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("title");
    // The captions stand in the order in which the test reads the buttons: Yes, No, Cancel.
    QTest::newRow("german") << 0 << QStringList{"&Ja", "&Nein", "Abbrechen"} << "Bestätigung";
    QTest::newRow("english") << 1 << QStringList{"&Yes", "&No", "Cancel"} << "Confirmation";
}

void TestQtMessageBox::buttonCaptionsFollowTheLanguage() {
    QFETCH(int, language);
    QFETCH(QStringList, captions);
    QFETCH(QString, title);
    TestEnvironment env;
    QtUserInterface qtUi;
    InstallUserInterface(&qtUi);
    Program().LanguageIndex = language;
    QMainWindow main;
    main.show();

    QStringList seen;
    QString seenTitle;
    // Must be queued before ShowMsg(), which blocks until the box is answered; queued after it,
    // the click would never come.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seenTitle = box->windowTitle();
        for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            seen << box->button(b)->text();
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(ShowMsg("Weiter?", MessageKind::Confirmation, BtnYes | BtnCancel), BtnNo);
    QCOMPARE(seenTitle, title);
    QCOMPARE(seen, captions);
    // qtUi is a local object, so its pointer is taken out before it goes out of scope.
    InstallUserInterface(nullptr);
}

void TestQtMessageBox::findingsOpenTheErrorList() {
    TestEnvironment env;
    QtUserInterface qtUi;
    InstallUserInterface(&qtUi);
    QStringList seen;
    QString seenTitle;
    QTimer::singleShot(0, [&] {
        // The cast also checks the kind of window: with another one on top, nothing is noted and
        // the comparisons below fail.
        auto* list = qobject_cast<TFormErrorList*>(QApplication::activeModalWidget());
        if (!list) return;
        seenTitle = list->windowTitle();
        for (int i = 0; i < list->ListBox()->count(); ++i)
            seen << list->ListBox()->item(i)->text();
        list->BtnOK()->click();
    });
    cordavo::Ui().ShowList("Teilnehmer", {"Rufnummer 1 ...", "Rufnummer 2 ..."});
    QCOMPARE(seenTitle, QString("Teilnehmer"));
    // The extra parentheses keep the commas of the braced list from being read as further macro
    // arguments.
    QCOMPARE(seen, (QStringList{"Rufnummer 1 ...", "Rufnummer 2 ..."}));
    InstallUserInterface(nullptr);
}

QTEST_MAIN(TestQtMessageBox)
#include "tst_qtmessagebox.moc"
