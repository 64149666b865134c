#include "gui/base/WindowOwner.h"

#include <QDialog>
#include <QTest>

using namespace cordavo;

namespace {
class Terminal : public QDialog {
    Q_OBJECT
public:
    explicit Terminal(QWidget* parent = nullptr) : QDialog(parent) { ++made; }
    static inline int made = 0;
};
class Editor : public QDialog {
    Q_OBJECT
public:
    explicit Editor(QWidget* parent = nullptr) : QDialog(parent) {}
};
} // namespace

class TestWindowOwner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowsAreMadeOnceAndReleasedByTheirOwner();
    void windowsUsedButNotKeptOutliveTheOwner();
};

void TestWindowOwner::windowsAreMadeOnceAndReleasedByTheirOwner() {
    QWidget main;
    QPointer<Terminal> terminal;
    QPointer<Editor> editor;
    {
        WindowOwner owner(&main);
        QVERIFY(!owner.Find<Terminal>());
        Terminal::made = 0;
        terminal = owner.Get<Terminal>();
        QCOMPARE(owner.Get<Terminal>(), terminal.data());
        QCOMPARE(Terminal::made, 1);
        QCOMPARE(terminal->parentWidget(), &main);
        editor = owner.Get<Editor>();
        QVERIFY(static_cast<QObject*>(editor.data()) != static_cast<QObject*>(terminal.data()));

        // A window deleted elsewhere reads as absent and is made anew when asked for.
        delete terminal.data();
        QVERIFY(!owner.Find<Terminal>());
        terminal = owner.Get<Terminal>();
        QCOMPARE(Terminal::made, 2);

        // Keeping a new one of a kind releases the one held before.
        QPointer<Editor> first = editor;
        editor = owner.Keep(new Editor);
        QVERIFY(first.isNull());
        QCOMPARE(owner.Find<Editor>(), editor.data());
    }
    // The owner went first: its windows went with it, long before the main window.
    QVERIFY(terminal.isNull());
    QVERIFY(editor.isNull());
}

void TestWindowOwner::windowsUsedButNotKeptOutliveTheOwner() {
    Editor kept;
    {
        WindowOwner owner;
        owner.Use(&kept);
        QCOMPARE(owner.Find<Editor>(), &kept);
        owner.Release<Editor>();
        QVERIFY(!owner.Find<Editor>());
        owner.Use(&kept);
    }
    QVERIFY(!kept.isVisible()); // still there: the owner did not delete what it was only given to use
    QCOMPARE(kept.objectName(), QString());
}

QTEST_MAIN(TestWindowOwner)
#include "tst_windowowner.moc"
