// The base-station tracer driven by control name: the three list sections on the shipped lists (change mode,
// save, delete, undo, import, export, take-over), the container and the call number, and sending from the
// window, listed offline and through our link server to the simulator.
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "core/link/Linkora.h"
#include "gui/trace/FormBSTracer.h"
#include "gui/trace/TraceListSection.h"
#include "simulator/PbxSimulator.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The tests compare this text as a whole, including the CR LF in the middle, so a changed line
// break in the window's message fails them too.
const QString kHexMessage = "Es sind nur hexadezimale Zeichen erlaubt\r\n(0, 1, ... 9, A, B, C, D, E, F)";

// A node of three 24-port boards (prefixes 40, 41, 42) with the shipped lists and templates, the simulator
// behind our link server, and the tracer opened on it.
struct World {
    // The order of the members matters: pbx is built from node's root folder, and w gets a pointer
    // to pbx.link. Destruction runs the other way round, so the window goes while the link and the
    // node still exist.
    StubNodeFixture node;
    ScriptedUserInterface ui;
    SimulatedPbx pbx{node.Env().Root()};
    std::unique_ptr<TFormBSTracer> w;

    // The boards, the program folder and the developer switch are set before Open(), because the
    // window is built and filled there. A test that changes the node or a list afterwards has to
    // call Open() again.
    explicit World(bool developer = false) {
        node.AddBoard(1, "40");
        node.AddBoard(2, "41");
        node.AddBoard(3, "42");
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        if (developer) Program().AddSwitch(Switch::Developer);
        Open();
    }
    // Also called a second time by tests that have rewritten a list or the database, so that a new
    // window reads it. The new window is constructed before the assignment destroys the old one,
    // so both exist for a moment on the same link.
    void Open() {
        w = std::make_unique<TFormBSTracer>(nullptr, &pbx.link);
        w->OpenNode(node.NodeDir());
        w->show();
        w->activateWindow();
        // The focus checks need an active window, since QApplication::focusWidget() gives null
        // without one. A failure here is recorded but leaves just Open(), and the calling test
        // runs on.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    // No separator is put between the two parts, so the folder name has to end with one.
    QString WorkFile(const char* name) const { return GetWorkDir() + name; }
    // Gives the entries in the order of the box, so a comparison with a list checks the order and
    // the number as well as the texts.
    QStringList Items(const char* combo) const {
        auto* box = Child<QComboBox>(w.get(), combo);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    QString Text(const char* edit) const { return Child<QLineEdit>(w.get(), edit)->text(); }
    bool Enabled(const char* name) const { return Child<QWidget>(w.get(), name)->isEnabled(); }
    // Blank lines are dropped, so counts and the look at the last two lines don't depend on them.
    // An empty memo gives an empty list, not a list with one empty text.
    QStringList Protocol() const {
        return Child<QPlainTextEdit>(w.get(), "StatusMemo")->toPlainText().split('\n', Qt::SkipEmptyParts);
    }
    // Types over a data field as the user does.
    void TypeData(const char* edit, const QString& text) { Type(w.get(), edit, text); }
    // Works in change mode only: a combo box that is not editable has no line edit, and lineEdit()
    // gives null.
    void TypeName(const char* combo, const QString& text) {
        Type(Child<QComboBox>(w.get(), combo)->lineEdit(), text);
    }
};

} // namespace

// QTest runs each private slot as a test, and the one ending in _data supplies the rows for the
// slot of the same name. Each test builds its own World, so the lists one test changes are not
// handed on to the next through it.
class TestBSTracer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheShippedListsAndBoards();
    void changeModeSavesAndDeletes();
    void threeDigitsAreNeitherSavedNorTakenOver();
    void aNonHexCharacterIsToldAtOnce();
    void leavingADataFieldChecksIt();
    void takingOverTwiceMovesInStep();
    void transparentDataOf35Bytes();
    void mergeImportReplacesSameNamedEntriesOfItsSectionOnly();
    void replaceImportAndTheSameList();
    void callNumberRefusesASign();
    void placeholdersFromTheWindow_data();
    void placeholdersFromTheWindow();
    void sendsToEveryBoardAndSavesTheProtocol();
    void noBoardOfType4();
};

void TestBSTracer::opensOnTheShippedListsAndBoards() {
    World s;
    QCOMPARE(s.Items("CmbTraceMaske"), (QStringList{"Alle Traces aus", "Funkschicht", "Rufaufbau",
                                                    "Rufaufbau und Funkschicht", "Vollstaendig"}));
    QVERIFY(QFile::exists(s.WorkFile("BSTraceMask.txt")));
    QVERIFY(QFile::exists(s.WorkFile("BSTransData.txt")));
    // The field shows the bytes with blanks between them, while the list file holds them without.
    // In the head, the second byte is the number of data bytes: four here, so 04.
    QCOMPARE(s.Text("EdtMaskTracemaske"), QString("00 00 00 00"));
    QCOMPARE(s.Text("EdtMaskHeadTracemaske"), QString("04 04"));
    // Outside change mode the name can be picked but not typed, and the data can be read but not
    // edited.
    QVERIFY(!Child<QComboBox>(s.w.get(), "CmbTraceMaske")->isEditable());
    QVERIFY(Child<QLineEdit>(s.w.get(), "EdtMaskTracemaske")->isReadOnly());
    // Nothing is in the container and no section is in change mode, so there is nothing to save,
    // move, remove or send yet. Taking over is possible at once, as the next loop checks.
    for (const char* off : {"BtnSaveTracemaske", "BtnUndoTrMaske", "BtnDelTracemaske", "BtnImportTrMaskListe",
                            "BtnExportTrMaskListe", "btnGenerate", "BtnUpDown", "BtnClear", "BtnSaveLog",
                            "BtnAbort", "BtnBSUebersicht"})
        QVERIFY2(!s.Enabled(off), off);
    for (const char* on : {"BtnTrMaskUebernehmen", "BtnTrReqUebernehmen", "BtnTransDataUebernehmen"})
        QVERIFY2(s.Enabled(on), on);
    QCOMPARE(s.Items("CmbBRQ"), (QStringList{"Alle", "1", "2", "3"}));
    // The locations stand in the order of the boards but have no entry for "Alle", so this list is
    // one shorter than the board list.
    QCOMPARE(s.Items("CmbLage"), (QStringList{"1 - 2 - 31", "1 - 3 - 31", "1 - 4 - 31"}));
    QCOMPARE(s.Items("CmbPort").size(), 17);
    QCOMPARE(Child<QComboBox>(s.w.get(), "CmbPort")->currentText(), QString("Alle"));
    // The developer switch brings this box out: the placeholder test opens World with it and finds
    // the same box visible.
    QVERIFY(Child<QCheckBox>(s.w.get(), "ChkOffline")->isHidden());
    // The board and its location move together.
    QVERIFY(Choose(s.w.get(), "CmbBRQ", "2"));
    QCOMPARE(Child<QComboBox>(s.w.get(), "CmbLage")->currentText(), QString("1 - 3 - 31"));
    QVERIFY(Choose(s.w.get(), "CmbLage", "1 - 4 - 31"));
    QCOMPARE(Child<QComboBox>(s.w.get(), "CmbBRQ")->currentText(), QString("3"));
    QVERIFY(Choose(s.w.get(), "CmbBRQ", "Alle"));
    // With "Alle" no single location applies, so the location box is left without a selection
    // instead of keeping the last one.
    QCOMPARE(Child<QComboBox>(s.w.get(), "CmbLage")->currentIndex(), -1);
    QVERIFY(s.ui.Texts().isEmpty());
}

void TestBSTracer::changeModeSavesAndDeletes() {
    World s;
    // The button toggles: this click enters change mode, and the same button leaves it at the end
    // of the test.
    Click(s.w.get(), "BtnTrRequestAendern");
    QVERIFY(Child<QComboBox>(s.w.get(), "CmbTraceRequest")->isEditable());
    QVERIFY(s.Enabled("BtnDelTraceRequest") && s.Enabled("BtnImportTrReqListe"));
    s.TypeName("CmbTraceRequest", "Neuer Request");
    QCOMPARE(s.Text("EdtMaskTraceRequest").trimmed(), QString());
    // A new name alone is not enough to save; the button comes on once data have been typed as
    // well.
    QVERIFY(!s.Enabled("BtnSaveTraceRequest"));
    s.TypeData("EdtMaskTraceRequest", "0A0B0C");
    // The head follows the typing: 0A0B0C is three bytes, so its second byte becomes 03. The first
    // byte belongs to the section, 05 for requests against 04 for masks.
    QCOMPARE(s.Text("EdtMaskHeadTraceRequest"), QString("05 03"));
    QVERIFY(s.Enabled("BtnSaveTraceRequest") && s.Enabled("BtnUndoTrRequest"));
    Click(s.w.get(), "BtnSaveTraceRequest");
    QVERIFY2(s.ui.Texts().isEmpty(), qPrintable(s.ui.Texts().join('\n')));
    QVERIFY(!s.Enabled("BtnSaveTraceRequest") && !s.Enabled("BtnUndoTrRequest"));
    // The line breaks on both sides make sure that the entry stands on a line of its own, with its
    // data written without blanks.
    QVERIFY(TestEnvironment::ReadFile(s.WorkFile("BSTraceReq.txt")).contains("\r\nNeuer Request;0A0B0C\r\n"));
    // A name with the list's separator would split on reading: refused, the file as it was.
    const QByteArray saved = TestEnvironment::ReadFile(s.WorkFile("BSTraceReq.txt"));
    s.TypeName("CmbTraceRequest", "Halb;halb");
    // The data are two complete bytes, so the name is the one thing left to refuse.
    s.TypeData("EdtMaskTraceRequest", "0D0E");
    Click(s.w.get(), "BtnSaveTraceRequest");
    QCOMPARE(s.ui.Texts(), QStringList{"Der Name darf das Trennzeichen der Liste nicht enthalten: ;"});
    QCOMPARE(TestEnvironment::ReadFile(s.WorkFile("BSTraceReq.txt")), saved);
    s.ui.Clear();
    // Going back to the saved entry leaves the refused name behind, so the delete below works on
    // "Neuer Request".
    QVERIFY(Choose(s.w.get(), "CmbTraceRequest", "Neuer Request"));
    QCOMPARE(Child<QComboBox>(s.w.get(), "CmbTraceRequest")->currentText(), QString("Neuer Request"));
    // Deleted after the question; the entry before it is shown.
    s.ui.AnswerButton(BtnOk);
    Click(s.w.get(), "BtnDelTraceRequest");
    QCOMPARE(s.ui.Messages().last().text,
             QString("Den ausgewählten Trace Request wirklich löschen?\r\nNeuer Request"));
    QVERIFY(!TestEnvironment::ReadFile(s.WorkFile("BSTraceReq.txt")).contains("Neuer Request"));
    QCOMPARE(Child<QComboBox>(s.w.get(), "CmbTraceRequest")->currentText(), QString("Kanalbelegung"));
    // A change, then undo: the file's entry is back.
    s.TypeData("EdtMaskTraceRequest", "FFFFFFFF");
    QVERIFY(s.Enabled("BtnUndoTrRequest"));
    Click(s.w.get(), "BtnUndoTrRequest");
    QCOMPARE(s.Text("EdtMaskTraceRequest"), QString("02 00 00 00"));
    QVERIFY(!s.Enabled("BtnSaveTraceRequest"));
    // Leaving change mode with a pending change asks; No drops it.
    s.TypeData("EdtMaskTraceRequest", "0102");
    // No leaves change mode without writing. The search below is for the data alone, so it would
    // find them under whatever name they had been saved.
    s.ui.AnswerButton(BtnNo);
    Click(s.w.get(), "BtnTrRequestAendern");
    QVERIFY(!Child<QComboBox>(s.w.get(), "CmbTraceRequest")->isEditable());
    QVERIFY(!TestEnvironment::ReadFile(s.WorkFile("BSTraceReq.txt")).contains(";0102\r\n"));
    // An answer left over would mean that a question was not asked, so this also proves that both
    // questions came up.
    QCOMPARE(s.ui.PendingAnswers(), 0);
}

void TestBSTracer::threeDigitsAreNeitherSavedNorTakenOver() {
    World s;
    const QByteArray before = TestEnvironment::ReadFile(s.WorkFile("BSTraceMask.txt"));
    Click(s.w.get(), "BtnTrMaskeAendern");
    s.TypeName("CmbTraceMaske", "Drei");
    s.TypeData("EdtMaskTracemaske", "0123");
    // Three digits are one byte and a half. The save button stays on with them, so the refusal has
    // to come from the click, and the file is compared byte for byte afterwards.
    s.TypeData("EdtMaskTracemaske", "012");
    QVERIFY(s.Enabled("BtnSaveTracemaske"));
    s.ui.Clear();
    Click(s.w.get(), "BtnSaveTracemaske");
    QCOMPARE(s.ui.Texts(), QStringList{"Unvollständige Eingabe"});
    QCOMPARE(TestEnvironment::ReadFile(s.WorkFile("BSTraceMask.txt")), before);
    // After the message the focus stands in the field that has to be completed.
    QCOMPARE(QApplication::focusWidget(), Child<QWidget>(s.w.get(), "EdtMaskTracemaske"));
    // A shown entry changed to three digits is not taken over either.
    s.TypeName("CmbTraceMaske", "Funkschicht");
    // This time the name is one from the list and just the data are incomplete, so taking over has
    // to check the fields and not rely on the stored entry.
    s.TypeData("EdtMaskTracemaske", "0FF");
    s.ui.Clear();
    Click(s.w.get(), "BtnTrMaskUebernehmen");
    QCOMPARE(s.ui.Texts(), QStringList{"Unvollständige Eingabe"});
    // The container stays empty, and with it the send button stays off.
    QVERIFY(s.w->ElementNames().isEmpty());
    QVERIFY(!s.Enabled("btnGenerate"));
}

void TestBSTracer::aNonHexCharacterIsToldAtOnce() {
    World s;
    Click(s.w.get(), "BtnTrMaskeAendern");
    s.TypeName("CmbTraceMaske", "Falsch");
    // One digit is half a byte, yet no message comes while typing: a number of digits that doesn't
    // make whole bytes is checked on leaving, saving or taking over.
    s.TypeData("EdtMaskTracemaske", "0");
    QVERIFY(s.ui.Texts().isEmpty());
    // A single key is sent to the field without clearing it first, so exactly one message can be
    // expected.
    QTest::keyClicks(Child<QLineEdit>(s.w.get(), "EdtMaskTracemaske"), "G");
    QCOMPARE(s.ui.Texts(), QStringList{kHexMessage});
}

void TestBSTracer::leavingADataFieldChecksIt() {
    World s;
    Click(s.w.get(), "BtnTrMaskeAendern");
    s.TypeName("CmbTraceMaske", "Halb");
    s.TypeData("EdtMaskTracemaske", "ABC");
    QVERIFY(s.ui.Texts().isEmpty());
    // Off to the call number: told once the focus has moved, and the focus comes back.
    Child<QLineEdit>(s.w.get(), "EdtRufnummer")->setFocus(Qt::TabFocusReason);
    // The field has already lost the focus, but the check has only been queued. The message is due
    // when the event loop runs.
    QVERIFY(s.ui.Texts().isEmpty());
    // Runs the queued check. Without this call the comparison below would still see no message.
    QCoreApplication::processEvents();
    QCOMPARE(s.ui.Texts(), QStringList{"Unvollständige Eingabe"});
    QCOMPARE(QApplication::focusWidget(), Child<QWidget>(s.w.get(), "EdtMaskTracemaske"));
    // Off to "Schließen": nothing is checked.
    s.ui.Clear();
    // Five digits are incomplete as well, so the silence afterwards comes from the target of the
    // focus and not from a valid entry.
    s.TypeData("EdtMaskTracemaske", "ABCDE");
    Child<QPushButton>(s.w.get(), "BtnCancel")->setFocus(Qt::TabFocusReason);
    // The queue is run here too; otherwise a check still waiting in it would go unnoticed.
    QCoreApplication::processEvents();
    QVERIFY(s.ui.Texts().isEmpty());
}

void TestBSTracer::takingOverTwiceMovesInStep() {
    World s;
    QVERIFY(Choose(s.w.get(), "CmbTraceMaske", "Funkschicht"));
    Click(s.w.get(), "BtnTrMaskUebernehmen");
    // Taking over the same entry again adds a second element, since duplicates are kept.
    Click(s.w.get(), "BtnTrMaskUebernehmen");
    QVERIFY(Choose(s.w.get(), "CmbTraceRequest", "Kanalbelegung"));
    Click(s.w.get(), "BtnTrReqUebernehmen");
    // Names and lines are two lists that belong together by index. The steps below move or remove
    // elements and check that both lists change in the same way.
    QCOMPARE(s.w->ElementNames(), (QStringList{"Funkschicht", "Funkschicht", "Kanalbelegung"}));
    QCOMPARE(s.w->ElementLines(), (QStringList{"04 04 0000000F", "04 04 0000000F", "05 04 01000000"}));
    QVERIFY(s.Enabled("btnGenerate"));
    auto* list = Child<QListWidget>(s.w.get(), "LstMaskenContainer");
    // Taking over selects nothing in the container, so the move buttons wait for a click on a row.
    QVERIFY(!s.Enabled("BtnUpDown"));
    // An item view receives its mouse events on the viewport, and visualItemRect() is given in the
    // viewport's coordinates, so the click goes there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QVERIFY(s.Enabled("BtnUpDown") && s.Enabled("BtnClear"));
    QTest::mouseClick(Child<QToolButton>(s.w.get(), "BtnUp"), Qt::LeftButton);
    // Row 2 has changed places with row 1, and the selection went along, so the next click on Up
    // moves the same element again.
    QCOMPARE(s.w->ElementNames(), (QStringList{"Funkschicht", "Kanalbelegung", "Funkschicht"}));
    QCOMPARE(s.w->ElementLines(), (QStringList{"04 04 0000000F", "05 04 01000000", "04 04 0000000F"}));
    QCOMPARE(Child<QPlainTextEdit>(s.w.get(), "MemDatenContainer")->toPlainText(),
             QString("04 04 0000000F\n05 04 01000000\n04 04 0000000F"));
    QTest::mouseClick(Child<QToolButton>(s.w.get(), "BtnUp"), Qt::LeftButton);
    // At row 0 a further Up leaves the order and the selection alone instead of wrapping round or
    // running out of range.
    QTest::mouseClick(Child<QToolButton>(s.w.get(), "BtnUp"), Qt::LeftButton); // at the start already
    QCOMPARE(s.w->ElementNames(), (QStringList{"Kanalbelegung", "Funkschicht", "Funkschicht"}));
    QCOMPARE(list->currentRow(), 0);
    // Moves "Kanalbelegung" from row 0 back to row 1, which gives the same lines as after the
    // first Up.
    QTest::mouseClick(Child<QToolButton>(s.w.get(), "BtnDown"), Qt::LeftButton);
    QCOMPARE(s.w->ElementLines(), (QStringList{"04 04 0000000F", "05 04 01000000", "04 04 0000000F"}));
    // Removing the first selects the one that is first now.
    list->setCurrentRow(0);
    Click(s.w.get(), "BtnClear");
    QCOMPARE(s.w->ElementNames(), (QStringList{"Kanalbelegung", "Funkschicht"}));
    QCOMPARE(list->currentRow(), 0);
    // The selection has moved on by itself, so two more clicks empty the container without
    // choosing a row in between.
    Click(s.w.get(), "BtnClear");
    Click(s.w.get(), "BtnClear");
    QVERIFY(s.w->ElementNames().isEmpty());
    QVERIFY(!s.Enabled("btnGenerate"));
}

void TestBSTracer::transparentDataOf35Bytes() {
    World s;
    // 35 bytes are 70 hexadecimal digits, which is just what the first data field holds.
    const QString data = QString("A1").repeated(35);
    Click(s.w.get(), "BtnTransDataAendern");
    s.TypeName("CmbTransData", "Genau 35");
    s.TypeData("EdtMaskTransData1", data);
    // Nothing runs over into the second field at this length. The text is trimmed, so blanks in
    // the empty field don't count.
    QCOMPARE(s.Text("EdtMaskTransData2").trimmed(), QString());
    // The length in the head is hexadecimal: 35 is 23.
    QCOMPARE(s.Text("EdtMaskHeadTransData"), QString("0A 23"));
    Click(s.w.get(), "BtnSaveTransData");
    QVERIFY2(s.ui.Texts().isEmpty(), qPrintable(s.ui.Texts().join('\n')));
    QVERIFY(TestEnvironment::ReadFile(s.WorkFile("BSTransData.txt")).contains("Genau 35;" + data.toLatin1()));
    // Exported as it is.
    const QString exported = s.node.Env().Root() + "/export.txt";
    s.ui.AnswerText(exported);
    Click(s.w.get(), "BtnExportTransData");
    QCOMPARE(s.ui.Texts().last(), QString("Transparente-Daten-Liste exportiert."));
    QCOMPARE(TestEnvironment::ReadFile(exported), TestEnvironment::ReadFile(s.WorkFile("BSTransData.txt")));
    // Taken over with its 35 bytes.
    Click(s.w.get(), "BtnTransDataUebernehmen");
    // A container line is the head as shown, a blank and then the data without blanks between the
    // bytes.
    QCOMPARE(s.w->ElementLines(), QStringList{"0A 23 " + data});
    // A pending change, then change mode left with Yes: saved.
    s.TypeData("EdtMaskTransData1", QString("B2").repeated(35));
    s.ui.AnswerButton(BtnYes);
    // This click ends change mode with the change still unsaved; the queued Yes writes it to the
    // file under the same name.
    Click(s.w.get(), "BtnTransDataAendern");
    QCOMPARE(s.ui.PendingAnswers(), 0);
    QVERIFY(!Child<QComboBox>(s.w.get(), "CmbTransData")->isEditable());
    QVERIFY(TestEnvironment::ReadFile(s.WorkFile("BSTransData.txt"))
                .contains("Genau 35;" + QString("B2").repeated(35).toLatin1()));
    // 36 bytes fill both fields.
    Click(s.w.get(), "BtnTransDataAendern");
    s.TypeName("CmbTransData", "Lang");
    s.TypeData("EdtMaskTransData1", QString("C3").repeated(35));
    // The 36th byte goes into the second field. On saving, both fields are joined without a gap,
    // and the length in the head becomes 24, which is 36.
    s.TypeData("EdtMaskTransData2", "D4");
    Click(s.w.get(), "BtnSaveTransData");
    QVERIFY(TestEnvironment::ReadFile(s.WorkFile("BSTransData.txt"))
                .contains("Lang;" + QString("C3").repeated(35).toLatin1() + "D4"));
    QCOMPARE(s.Text("EdtMaskHeadTransData"), QString("0A 24"));
}

void TestBSTracer::mergeImportReplacesSameNamedEntriesOfItsSectionOnly() {
    World s;
    // The request list has an entry of the name the import brings for the masks.
    TestEnvironment::WriteFile(s.WorkFile("BSTraceReq.txt"), "Separator=;\r\nFunkschicht;01010101\r\n");
    // The first window was opened before the request list was rewritten, so a new one is needed to
    // work on the new contents.
    s.Open();
    const QString import = s.node.Env().Root() + "/import.txt";
    TestEnvironment::WriteFile(import,
                               "Separator=|\r\nFunkschicht|11111111\r\nNeu|22222222\r\nKaputt|ZZ\r\n");
    Click(s.w.get(), "BtnTrMaskeAendern");
    // The entry shown is one the import brings: the imported data win over the fields.
    QVERIFY(Choose(s.w.get(), "CmbTraceMaske", "Funkschicht"));
    // The queued answers are used during the one click below: the file to import and then No to
    // the question about replacing.
    s.ui.AnswerText(import);
    s.ui.AnswerButton(BtnNo); // merge
    Click(s.w.get(), "BtnImportTrMaskListe");
    QCOMPARE(s.ui.PendingAnswers(), 0);
    QVERIFY(s.ui.Texts().filter("Zeile 4").size() == 1); // the bad line is named
    QCOMPARE(s.ui.Texts().last(), QString("Liste importiert."));
    const QString masks = QString::fromUtf8(TestEnvironment::ReadFile(s.WorkFile("BSTraceMask.txt")));
    // After the merge the list carries the separator of the import, and the entry kept from the
    // shipped list is written with it as well.
    QVERIFY2(masks.startsWith("Separator=|\r\n"), qPrintable(masks));
    QVERIFY(masks.contains("\r\nFunkschicht|11111111\r\n"));
    QVERIFY(masks.contains("\r\nNeu|22222222\r\n"));
    QVERIFY(masks.contains("\r\nAlle Traces aus|00000000\r\n"));
    QVERIFY(!masks.contains("0000000F"));
    // Five shipped entries and "Neu" make six: "Funkschicht" was replaced in place of being added
    // twice, and "Kaputt" was left out.
    QCOMPARE(s.Items("CmbTraceMaske").size(), 6);
    QCOMPARE(s.Text("EdtMaskTracemaske"), QString("11 11 11 11"));
    // The request list has a "Funkschicht" too, but its file must stay the same to the byte,
    // because an import works on its own section alone.
    QCOMPARE(TestEnvironment::ReadFile(s.WorkFile("BSTraceReq.txt")),
             QByteArray("Separator=;\r\nFunkschicht;01010101\r\n"));
}

void TestBSTracer::replaceImportAndTheSameList() {
    World s;
    const QString import = s.node.Env().Root() + "/import.txt";
    // There is no separator line here, and the entry is still split at the semicolon.
    TestEnvironment::WriteFile(import, "Nur;0A0B\r\n");
    Click(s.w.get(), "BtnTrMaskeAendern");
    s.ui.AnswerText(import);
    s.ui.AnswerButton(BtnYes); // replace
    Click(s.w.get(), "BtnImportTrMaskListe");
    // Replacing drops the shipped entries. The one that came in is shown at once with its two
    // bytes.
    QCOMPARE(s.Items("CmbTraceMaske"), QStringList{"Nur"});
    QCOMPARE(s.Text("EdtMaskTracemaske").trimmed(), QString("0A 0B"));
    // The working list itself cannot be imported.
    s.ui.Clear();
    s.ui.AnswerText(s.WorkFile("BSTraceMask.txt"));
    Click(s.w.get(), "BtnImportTrMaskListe");
    QCOMPARE(s.ui.Texts(), QStringList{"Dieselbe Liste kann nicht importiert werden."});
}

void TestBSTracer::callNumberRefusesASign() {
    World s;
    Type(s.w.get(), "EdtRufnummer", "1234567");
    // The container text starts with the number of digits, 07, followed by the digits in pairs.
    // The seventh has no partner and is filled up with 0, so 1234567 ends in 70.
    QCOMPARE(s.Text("EdtRufNrContainer"), QString("07 12 34 56 70"));
    QVERIFY(s.ui.Texts().isEmpty());
    Type(s.w.get(), "EdtRufnummer", "-1");
    QVERIFY(s.ui.Texts().contains("Rufnummer ist fehlerhaft."));
    // A refused number leaves the last good one in the container, whereas clearing the field
    // empties it.
    QCOMPARE(s.Text("EdtRufNrContainer"), QString("07 12 34 56 70"));
    Child<QLineEdit>(s.w.get(), "EdtRufnummer")->clear();
    QCOMPARE(s.Text("EdtRufNrContainer"), QString());
    // At sending the same refusal, whatever got into the field.
    Click(s.w.get(), "BtnTrMaskUebernehmen");
    Child<QLineEdit>(s.w.get(), "EdtRufnummer")->setText("-4711");
    // Setting the text may already have caused a message; clearing here makes sure the one below
    // comes from the click on send.
    s.ui.Clear();
    Click(s.w.get(), "btnGenerate");
    QCOMPARE(s.ui.Texts(), QStringList{"Rufnummer ist fehlerhaft."});
    QVERIFY(s.pbx.sim.ReceivedLines().isEmpty());
}

// The two rows cover the special choice and a plain number: "Alle" is sent as FF, port 15 as its
// hexadecimal value 0F.
void TestBSTracer::placeholdersFromTheWindow_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("portByte");
    QTest::newRow("every port") << "Alle"
                                << "FF";
    QTest::newRow("port 15") << "15"
                             << "0F";
}

void TestBSTracer::placeholdersFromTheWindow() {
    QFETCH(QString, port);
    QFETCH(QString, portByte);
    // The offline box is shown with the developer switch, so this World is opened with it.
    World s(true);
    auto* offline = Child<QCheckBox>(s.w.get(), "ChkOffline");
    QVERIFY(offline->isVisible());
    offline->setChecked(true);
    Click(s.w.get(), "BtnTrMaskUebernehmen");
    Type(s.w.get(), "EdtRufnummer", "1234567");
    QVERIFY(Choose(s.w.get(), "CmbBRQ", "1"));
    QVERIFY(Choose(s.w.get(), "CmbPort", port));
    Click(s.w.get(), "btnGenerate");
    const QStringList data = s.Protocol().filter("EINR-QBSTR:");
    // One board and one element give four data lines, the same number for each board as in the
    // sending test.
    QCOMPARE(data.size(), 4);
    // In the command the odd seventh digit is filled up with F, not with 0 as in the window:
    // 12-34-56-7F. The rest is filled with FF up to ten bytes, while LAENGE still gives the seven
    // digits typed.
    QVERIFY2(data[0].startsWith("EINR-QBSTR:LTU=2,EBT=31,PORT=" + portByte +
                                ",LAENGE=07,RUFNU=12-34-56-7F-FF-FF-FF-FF-FF-FF,DATEN="),
             qPrintable(data[0]));
    QVERIFY(s.Protocol().contains("BRQ 1: updating BRQ database in case of online function"));
    // Offline the commands are listed in the protocol, but nothing may reach the simulator.
    QVERIFY(s.pbx.sim.ReceivedLines().isEmpty());
}

void TestBSTracer::sendsToEveryBoardAndSavesTheProtocol() {
    World s;
    Click(s.w.get(), "BtnTrMaskUebernehmen");
    Type(s.w.get(), "EdtRufnummer", "4711");
    Click(s.w.get(), "btnGenerate");
    // Everything below relies on this: the protocol and the simulator's lines are read right after
    // the click, without waiting for further events.
    QVERIFY2(!s.w->Sending(), "the send is over when the click returns");
    const QStringList protocol = s.Protocol();
    for (const char* result :
         {"BRQ 1: updating BRQ database", "BRQ 2: updating BRQ database", "BRQ 3: updating BRQ database"})
        QVERIFY2(protocol.contains(result), qPrintable(protocol.join('\n')));
    // The pause stands between two boards and not after the last, so three boards give two of
    // them.
    QCOMPARE(protocol.count("* Waiting 10 sec for sending data to the next BRQ *"), 2);
    QCOMPARE(protocol.mid(protocol.size() - 2), (QStringList{"Funktion beendet", "-----"}));
    // Four commands for each of the three boards make twelve, counted at the simulator and not in
    // the window.
    QCOMPARE(s.pbx.sim.ReceivedLines().filter("QBSTR").size(), 12);
    QVERIFY(s.Enabled("BtnSaveLog") && !s.Enabled("BtnAbort") && s.Enabled("btnGenerate"));
    QVERIFY(s.Enabled("GrpTracemaske") && s.Enabled("CmbBRQ"));
    // The name is given without an extension; the file is then read back with .txt added.
    const QString saved = s.node.Env().Root() + "/protokoll";
    s.ui.AnswerText(saved);
    Click(s.w.get(), "BtnSaveLog");
    const QByteArray file = TestEnvironment::ReadFile(saved + ".txt");
    // The saved file has CR LF line ends, although the memo gives its text with plain line feeds.
    QVERIFY(file.contains("BRQ 2: updating BRQ database\r\n"));
    QVERIFY(file.endsWith("-----\r\n"));
    // A new take-over starts a new protocol.
    Click(s.w.get(), "BtnTrMaskUebernehmen");
    QVERIFY(s.Protocol().isEmpty());
    QVERIFY(!s.Enabled("BtnSaveLog"));
    // Closing gives the link up: no session was held from the main window.
    s.w->close();
    QVERIFY(!s.pbx.link.Active);
}

void TestBSTracer::noBoardOfType4() {
    World s;
    // With the type changed for all rows no board qualifies, and the window opened next has both
    // lists empty, without even an "Alle" entry.
    s.node.Exec("UPDATE KRMB SET BRQ_TYPE = 3");
    s.Open();
    QVERIFY(s.Items("CmbBRQ").isEmpty());
    QVERIFY(s.Items("CmbLage").isEmpty());
    // An element and a valid number are supplied so that the missing board is the one thing to
    // complain about. The protocol stays empty because sending doesn't start.
    Click(s.w.get(), "BtnTrMaskUebernehmen");
    Type(s.w.get(), "EdtRufnummer", "4711");
    s.ui.Clear();
    Click(s.w.get(), "btnGenerate");
    QCOMPARE(s.ui.Texts(), QStringList{"Bitte BRQ wahlen."});
    QVERIFY(s.Protocol().isEmpty());
}

// The moc file is included after this line because the test class with its Q_OBJECT is declared in
// this source file and not in a header.
QTEST_MAIN(TestBSTracer)
#include "tst_bstracer.moc"
