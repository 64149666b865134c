/*
 * Checks what a message box shows and returns for given buttons, kind, language and text length.
 * ScriptedUserInterface stands in for the user: it records the boxes and gives the answers queued
 * beforehand. Feedback is the second way to the user: a plain one keeps notices and answers with
 * defaults, the one from UserFeedback passes them on as boxes, and ShowNotices shows kept notices
 * afterwards. The tests switch language through Program().LanguageIndex, 0 for German and 1 for
 * English.
 */
#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestMessageBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonStyles_data();
    void buttonStyles();
    void captions_data();
    void captions();
    void lengthCut_data();
    void lengthCut();
    void kindOutsideRange();
    void englishWithoutTranslation();
    void bilingual();
    void feedbackWithoutAskingAnswersDefaultsAndKeepsAll();
    void userFeedbackShowsAndAsksAsTheBoxDid();
    void ioErrorText_data();
    void ioErrorText();
};

void TestMessageBox::buttonStyles_data() {
    // Of the four columns, buttons is what the caller asks for, shown what the box offers, answer
    // what the user presses and result what ShowMsg returns.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << int(BtnOk) << int(BtnOk) << int(BtnOk) << int(BtnOk);
    QTest::newRow("yes no -> yes") << (BtnYes | BtnNo) << (BtnYes | BtnNo) << int(BtnYes) << int(BtnYes);
    QTest::newRow("yes no -> no") << (BtnYes | BtnNo) << (BtnYes | BtnNo) << int(BtnNo) << int(BtnNo);
    QTest::newRow("yes no cancel") << (BtnYes | BtnNo | BtnCancel) << (BtnYes | BtnNo | BtnCancel)
                                   << int(BtnCancel) << int(BtnCancel);
    // The box adds No to Yes and Cancel, so a caller asking for these two must be ready for BtnNo.
    QTest::newRow("yes cancel gives yes no cancel")
        << (BtnYes | BtnCancel) << (BtnYes | BtnNo | BtnCancel) << int(BtnNo) << int(BtnNo);
    QTest::newRow("ok cancel") << (BtnOk | BtnCancel) << (BtnOk | BtnCancel) << int(BtnCancel)
                               << int(BtnCancel);
    QTest::newRow("cancel alone") << int(BtnCancel) << (BtnOk | BtnCancel) << int(BtnOk) << int(BtnOk);
    // BtnAbort by itself brings up the whole group of three, so Retry and Ignore are possible
    // answers.
    QTest::newRow("abort retry ignore")
        << int(BtnAbort) << (BtnAbort | BtnRetry | BtnIgnore) << int(BtnRetry) << int(BtnRetry);
    QTest::newRow("ignore answer") << int(BtnAbort) << (BtnAbort | BtnRetry | BtnIgnore) << int(BtnIgnore)
                                   << int(BtnIgnore);
    // A request for No without Yes falls back to a plain OK box.
    QTest::newRow("no alone is an ok box") << int(BtnNo) << int(BtnOk) << int(BtnOk) << int(BtnOk);
    // Closing the box counts as Cancel, which was not on offer here; ShowMsg turns it into No.
    QTest::newRow("yes no closed") << (BtnYes | BtnNo) << (BtnYes | BtnNo) << int(BtnCancel) << int(BtnNo);
}

void TestMessageBox::buttonStyles() {
    QFETCH(int, buttons);
    QFETCH(int, shown);
    QFETCH(int, answer);
    QFETCH(int, result);
    TestEnvironment env;
    ScriptedUserInterface ui;
    // An answer is queued just for boxes that offer a choice; the last check demands that none is
    // left over.
    if (shown != BtnOk) ui.AnswerButton(answer);
    QCOMPARE(int(ShowMsg("Frage", MessageKind::Confirmation, buttons)), result);
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages().first().buttons, shown);
    QCOMPARE(ui.PendingAnswers(), 0);
}

void TestMessageBox::captions_data() {
    // Passed on as a bare number and cast to MessageKind, so the rows also pin the enum's values 0
    // to 3.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("messageKind");
    QTest::newRow("warning de") << 0 << 0 << "Warnung" << int(MessageKind::Warning);
    QTest::newRow("error de") << 1 << 0 << "Fehler" << int(MessageKind::Error);
    QTest::newRow("information de") << 2 << 0 << "Information" << int(MessageKind::Information);
    QTest::newRow("confirmation de") << 3 << 0 << "Bestätigung" << int(MessageKind::Confirmation);
    QTest::newRow("warning en") << 0 << 1 << "Warning" << int(MessageKind::Warning);
    QTest::newRow("error en") << 1 << 1 << "Error" << int(MessageKind::Error);
    QTest::newRow("information en") << 2 << 1 << "Information" << int(MessageKind::Information);
    QTest::newRow("confirmation en") << 3 << 1 << "Confirmation" << int(MessageKind::Confirmation);
}

void TestMessageBox::captions() {
    QFETCH(int, kind);
    QFETCH(int, language);
    QFETCH(QString, caption);
    QFETCH(int, messageKind);
    TestEnvironment env;
    ScriptedUserInterface ui;
    Program().LanguageIndex = language;
    QCOMPARE(ShowMsg("Text", MessageKind(kind)), BtnOk);
    QCOMPARE(ui.Messages().first().caption, caption);
    QCOMPARE(int(ui.Messages().first().kind), messageKind);
}

void TestMessageBox::lengthCut_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("shown");
    QTest::newRow("998") << 998 << 998;
    QTest::newRow("999 whole") << 999 << 999;
    // The cut is not a plain limit: 999 characters still pass whole, but from 1000 on the text
    // shrinks to 998.
    QTest::newRow("1000 cut") << 1000 << 998;
    QTest::newRow("1200 cut") << 1200 << 998;
}

void TestMessageBox::lengthCut() {
    QFETCH(int, length);
    QFETCH(int, shown);
    TestEnvironment env;
    ScriptedUserInterface ui;
    QString text;
    // The running alphabet makes positions recognisable, so a piece cut from the wrong end would
    // not match text.left(shown).
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + i % 26);
    ShowMsg(text, MessageKind::Information);
    QCOMPARE(ui.Messages().first().text, text.left(shown));
}

void TestMessageBox::kindOutsideRange() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    // A kind without a caption of its own shows no box and returns BtnCancel, although Cancel was
    // not among the buttons.
    QCOMPARE(ShowMsg("x", MessageKind::Plain, BtnYes | BtnNo), BtnCancel);
    QCOMPARE(ShowMsg("x", MessageKind(-1)), BtnCancel);
    QVERIFY(ui.Messages().isEmpty());
}

void TestMessageBox::englishWithoutTranslation() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    Program().LanguageIndex = 1;
    // The last argument turns off translation of the text alone; the caption still follows the
    // language.
    ShowMsg("Datei nicht gefunden", MessageKind::Error, BtnOk, false);
    QCOMPARE(ui.Messages().first().text, QString("Datei nicht gefunden"));
    QCOMPARE(ui.Messages().first().caption, QString("Error"));
}

void TestMessageBox::bilingual() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    // The language is looked up at the call, so the same call gives the German text first and the
    // English one after the switch.
    ShowBilingualMsg("Deutsch", "English", MessageKind::Warning);
    Program().LanguageIndex = 1;
    ShowBilingualMsg("Deutsch", "English", MessageKind::Warning);
    QCOMPARE(ui.Texts(), QStringList({"Deutsch", "English"}));
}

void TestMessageBox::feedbackWithoutAskingAnswersDefaultsAndKeepsAll() {
    TestEnvironment env;
    ScriptedUserInterface ui; // fails the test if anything asks it
    Feedback fb;
    fb.Warning("erst");
    QVERIFY(fb.AskYes("weiter?", true));
    QVERIFY(!fb.AskYes("löschen?", false));
    // For a question with more than two buttons the default is named outright and returned
    // unchanged.
    Question q;
    q.text = "wie?";
    q.buttons = BtnYes | BtnNo | BtnCancel;
    q.defaultAnswer = BtnCancel;
    QCOMPARE(fb.Ask(q), int(BtnCancel));
    fb.Error("dann");
    fb.List("Fehlerliste", {"a", "b"});
    QVERIFY(ui.Messages().isEmpty());
    // Lines of a list are kept as single texts; its heading "Fehlerliste" and the questions are
    // not among them.
    QCOMPARE(fb.Texts(), QStringList({"erst", "dann", "a", "b"}));
    // List lines count as errors too, so the last error is "b" and not "dann".
    QCOMPARE(fb.LastError(), QString("b"));
    // The two AskYes calls and the Ask are recorded in order; index 1 is "löschen?", whose default
    // false is stored as BtnNo.
    QCOMPARE(fb.Answers().size(), 3);
    QCOMPARE(fb.Answers().at(1).answer, int(BtnNo));
}

void TestMessageBox::userFeedbackShowsAndAsksAsTheBoxDid() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    Program().LanguageIndex = 1;
    Feedback fb = UserFeedback();
    fb.Tell(MessageKind::Error, "Datei nicht gefunden", false);
    // Queued before the question, because the box takes its answer at once. Tell, which came
    // earlier, uses none.
    ui.AnswerButton(BtnNo);
    QVERIFY(!fb.AskYes("Weiter?", false, MessageKind::Warning, false));
    QCOMPARE(ui.Texts(), QStringList({"Datei nicht gefunden", "Weiter?"}));
    QCOMPARE(ui.Messages().at(0).caption, QString("Error"));
    QCOMPARE(ui.Messages().at(1).buttons, int(BtnYes | BtnNo));
    // The default false becomes the preselected No button.
    QCOMPARE(ui.Messages().at(1).defaultButton, int(BtnNo));
    // The same notices, shown later by a window for a run that had nobody to show them to.
    Feedback kept;
    kept.Warning("eins", false);
    kept.Inform("zwei", false);
    // Removes the two boxes from above, so the list below holds the replayed notices alone.
    ui.Clear();
    ShowNotices(kept);
    QCOMPARE(ui.Texts(), QStringList({"eins", "zwei"}));
}

void TestMessageBox::ioErrorText_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("100") << 100 << "Fehler beim Lesen vom Datenträger";
    QTest::newRow("103") << 103 << "Datei nicht geöffnet";
    QTest::newRow("106") << 106 << "Ungültiges numerisches Format";
    // Codes on either side of the known ones, here 99 and 107, fall back to a general text with
    // the number.
    QTest::newRow("99") << 99 << "E/A-Error 99";
    QTest::newRow("107") << 107 << "E/A-Error 107";
    QTest::newRow("2") << 2 << "E/A-Error 2";
}

void TestMessageBox::ioErrorText() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(IoErrorText(code), text);
}

QTEST_GUILESS_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
