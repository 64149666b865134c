// The key-layout view: the key labels of the shipped table by cordless version and command language, the key
// modules' captions, and the message for a version the table does not hold.
#include "core/base/ProgramContext.h"
#include "gui/subscribers/KeyLayoutView.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"

#include <QGroupBox>
#include <QLabel>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// Opens the key-layout view for one version and command language per data row and compares its
// labels, captions and messages with that row. QtTest runs the folder setup before each row, so
// the program folder is set by the time the view is built. The row's test then creates the message
// collector, builds and shows the view, and reads the controls by name.
class TestKeyLayoutView : public QObject {
    Q_OBJECT
private slots:
    void init() { Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/")); }
    void showsTheLabelsOfVersionAndLanguage_data();
    void showsTheLabelsOfVersionAndLanguage();
};

void TestKeyLayoutView::showsTheLabelsOfVersionAndLanguage_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("key1");
    QTest::addColumn<QString>("module1");
    QTest::addColumn<QString>("label15");
    QTest::addColumn<QString>("message");
    QTest::newRow("German") << "V7.0" << 0 << "Rückfrage"
                            << "ZEFIB1"
                            << "15: NA"
                            << "";
    QTest::newRow("English") << "V7.0" << 1 << "Consultation"
                             << "ZEFIA1"
                             << "15: NAME"
                             << "";
    // V2.1 yields an empty key label and one message, yet the module caption and label 15 equal
    // those of the English V7.0 row: these two survive a missing version.
    QTest::newRow("a version without a row") << "V2.1" << 1 << ""
                                             << "ZEFIA1"
                                             << "15: NAME"
                                             << "Tastenstandard nicht vorhanden! (QMX: V2.1 / LANG: 1)";
}

void TestKeyLayoutView::showsTheLabelsOfVersionAndLanguage() {
    QFETCH(QString, version);
    QFETCH(int, language);
    QFETCH(QString, key1);
    QFETCH(QString, module1);
    QFETCH(QString, label15);
    QFETCH(QString, message);
    // Has to exist before the view: the message checked below arises while the view is built or
    // shown, as nothing later in the test provokes one.
    ScriptedUserInterface ui;
    TfrmShowTapro view(version, language);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(Child<QLabel>(&view, "lblZefit12_1")->text(), key1);
    QCOMPARE(Child<QLabel>(&view, "lblZefit12_12")->text().isEmpty(), key1.isEmpty());
    QCOMPARE(Child<QGroupBox>(&view, "GroupBox2")->title(), module1);
    QCOMPARE(Child<QLabel>(&view, "lblModule4_15")->text(), label15);
    // The whole list is compared, so a version with a row must raise no message and one without
    // must raise exactly one.
    QCOMPARE(ui.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(!Child<QWidget>(&view, "BtnPrint")->isEnabled());
}

QTEST_MAIN(TestKeyLayoutView)
#include "tst_keylayoutview.moc"
