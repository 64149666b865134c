/*
 * Drives the optimizing dialog through its real controls and checks both the messages and the
 * rewritten file. The scripted interface takes the place of the user: answers are queued in it
 * before a click, and the messages it collects are read afterwards. One test follows a complete
 * run on a file in the temporary root, and a table of rows covers input that is refused.
 */
#include "gui/link/OptimizeBrqb.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {
// The two CHA lines differ only in POS and CMDARY, which is what lets them merge; the DISP line
// has to come through unchanged.
const char* kLines = "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=NO,LTU=2,SLOT=31,POS=0,FORMAT=HEX,CMDARY=01;\r\n"
                     "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=NO,LTU=2,SLOT=31,POS=1,FORMAT=HEX,CMDARY=02;\r\n"
                     "DISP-BRQB:CTYPE=CDAC;\r\n";
}

class TestOptimizeBrqbDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The source chosen by the browse button also becomes the destination; the English words join the
    // English commands and the message gives the quotient.
    void optimizeInPlace() {
        TestEnvironment env;
        ScriptedUserInterface ui;
        const QString file = env.Root() + "/cards.amo";
        QVERIFY(TestEnvironment::WriteFile(file, kLines));
        TOptimizeBrqb dialog;
        dialog.show();
        ui.AnswerText(file);
        Child<QPushButton>(&dialog, "BtnSourceFile")->click();
        QCOMPARE(Child<QLineEdit>(&dialog, "EdtDestFile")->text(), file);
        Child<QComboBox>(&dialog, "CmbLang")->setCurrentIndex(1);
        Child<QPushButton>(&dialog, "BtnOptimize")->click();
        QCOMPARE(ui.Messages().last().kind, MessageKind::Information);
        // Three commands become two, so one of three is saved: 33.33.
        QVERIFY(ui.Messages().last().text.endsWith("%33.33."));
        QCOMPARE(
            TestEnvironment::ReadFile(file),
            QByteArray(
                "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=NO,LTU=2,SLOT=31,POS=0,FORMAT=HEX,CMDARY=01-02;\r\n"
                "DISP-BRQB:CTYPE=CDAC;\r\n"));
    }

    void missingInput_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("message");
        // The lone space has to count as no destination. The source is missing too, so this row
        // also shows that the empty field is reported first.
        QTest::newRow("no destination") << "x.amo"
                                        << " "
                                        << "Bitte eine Quelledatei und eine Zieldatei auswählen!";
        QTest::newRow("source missing") << "/nowhere/x.amo"
                                        << "y.amo"
                                        << "File not found: /nowhere/x.amo";
    }
    void missingInput() {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(QString, message);
        TestEnvironment env;
        ScriptedUserInterface ui;
        TOptimizeBrqb dialog;
        Child<QLineEdit>(&dialog, "EdtSourceFile")->setText(source);
        Child<QLineEdit>(&dialog, "EdtDestFile")->setText(dest);
        Child<QPushButton>(&dialog, "BtnOptimize")->click();
        // Exactly one message: the refusal ends the run without a second report.
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages().first().kind, MessageKind::Error);
        QCOMPARE(ui.Messages().first().text, message);
    }
};

QTEST_MAIN(TestOptimizeBrqbDialog)
#include "tst_optimizebrqbdialog.moc"
