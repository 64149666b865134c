/*
 * Loads small INI texts into a tree of TQMXAdminData nodes through TQMXVer and checks each node by
 * flattening it to one line with describe. LoadFromIni takes the name of a starting section and
 * follows the SUB entries from there, so every test uses the same kIni and picks another root. The
 * remaining tests call SetRange, AddChoice and SplitCommaText directly, without a file.
 */
#include "core/app/QMXAdminData.h"
#include "core/link/LiteralCommands.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {
// The sections are built for edge cases: CHOOSE1 of Chosen has nothing before its comma and
// CHOOSE2 has no comma, Both puts RANGEMAX after its choices, Loop lists itself, and Spare leads
// to a SPARE without digits. SPARE_1_2 and NewLine1 have no section of their own, so their nodes
// come from the name alone.
const QByteArray kIni = R"([ROOT]
SUB=6
SUB0=Plain
SUB1=Ranged
SUB2=Chosen
SUB3=Both
SUB4=SPARE_1_2
SUB5=NewLine1
[Plain]
LENGTH=4
[Ranged]
RANGEMIN=1
RANGEMAX=999
[Chosen]
LENGTH=2
CHOOSE=4
CHOOSE0=1,Ein
CHOOSE1=,leer
CHOOSE2=ohne Komma
CHOOSE3=0,Aus, sonst
[Both]
LENGTH=1
RANGEMIN=0
CHOOSE=1
CHOOSE0=9,Neun
RANGEMAX=5
[Loop]
SUB=2
SUB0=Loop
SUB1=Plain
[Spare]
SUB=1
SUB0=SPARE
)";

// The range is printed just for the two kinds that have one, so unused limits can't disturb a
// comparison.
QString describe(const TQMXAdminData& n) {
    QString d = QString("%1 k%2 s%3").arg(n.Name).arg(n.Kind).arg(n.Size);
    if (n.Kind == TQMXAdminData::Range || n.Kind == TQMXAdminData::RangeAndChoice)
        d += QString(" %1..%2").arg(n.RangeMin).arg(n.RangeMax);
    for (int i = 0; i < n.ChoiceValues.size(); ++i)
        d += " " + n.ChoiceValues[i] + "=" + n.ChoiceTexts[i];
    return d;
}
} // namespace

class TestQmxAdminData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void treeOfEveryNodeKind();
    void missingFileOrSectionGivesAnEmptyRoot();
    void sectionNamingItsAncestorEnds();
    void spareWithoutByteCountFails();
    void kindOfRangeAndChoiceInEitherOrder();
    void commaText_data();
    void commaText();
};

void TestQmxAdminData::treeOfEveryNodeKind() {
    TestEnvironment env;
    const QString file = env.Root() + "/TEST.INI";
    TestEnvironment::WriteFile(file, kIni);
    TQMXVer reader;
    QVERIFY(reader.LoadFromIni(file, "ROOT"));
    const TQMXAdminData* root = reader.Root();
    QVERIFY(root);
    QCOMPARE(describe(*root), QString("ROOT k0 s-1"));
    QStringList children;
    for (const auto& c : root->Children)
        children << describe(*c);
    // Ranged has no LENGTH; its size 3 matches the three digits of 999. Of the four choices of
    // Chosen two survive, and "0,Aus, sonst" is cut at the first comma, so the text keeps the
    // second one.
    QCOMPARE(children, (QStringList{"Plain k0 s4", "Ranged k1 s3 1..999", "Chosen k2 s2 1=Ein 0=Aus, sonst",
                                    "Both k3 s1 0..5 9=Neun", "SPARE_1_2 k4 s12", "NewLine1 k5 s0"}));
    // A second load replaces the tree.
    QVERIFY(reader.LoadFromIni(file, "Plain"));
    QCOMPARE(describe(*reader.Root()), QString("Plain k0 s4"));
    QVERIFY(reader.Root()->Children.empty());
}

void TestQmxAdminData::missingFileOrSectionGivesAnEmptyRoot() {
    TestEnvironment env;
    TQMXVer reader;
    QVERIFY(reader.LoadFromIni(env.Root() + "/none.ini", "SECTION"));
    QCOMPARE(describe(*reader.Root()), QString("SECTION k0 s-1"));
    QVERIFY(reader.Root()->Children.empty());
}

// Loop names itself as its first child. That entry is dropped instead of being followed for ever,
// and reading goes on with the next one, which leaves Plain as the single child.
void TestQmxAdminData::sectionNamingItsAncestorEnds() {
    TestEnvironment env;
    const QString file = env.Root() + "/TEST.INI";
    TestEnvironment::WriteFile(file, kIni);
    TQMXVer reader;
    QVERIFY(reader.LoadFromIni(file, "Loop"));
    QCOMPARE(reader.Root()->Children.size(), size_t(1));
    QCOMPARE(reader.Root()->Children.front()->Name, QString("Plain"));
}

// The empty quotes in the message are the missing digits after SPARE. The failure in a child
// discards the whole tree, so Root is null.
void TestQmxAdminData::spareWithoutByteCountFails() {
    TestEnvironment env;
    const QString file = env.Root() + "/TEST.INI";
    TestEnvironment::WriteFile(file, kIni);
    TQMXVer reader;
    QString error;
    QVERIFY(!reader.LoadFromIni(file, "Spare", &error));
    QCOMPARE(error, QString("'' is not a valid integer value"));
    QVERIFY(!reader.Root());
}

void TestQmxAdminData::kindOfRangeAndChoiceInEitherOrder() {
    TQMXAdminData a;
    a.SetRange(1, 2);
    a.AddChoice("1", "x");
    TQMXAdminData b;
    b.AddChoice("1", "x");
    b.SetRange(1, 2);
    QCOMPARE(a.Kind, quint8(TQMXAdminData::RangeAndChoice));
    QCOMPARE(b.Kind, quint8(TQMXAdminData::RangeAndChoice));
}

void TestQmxAdminData::commaText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("commas") << "a,b,c" << QStringList{"a", "b", "c"};
    // A blank separates like a comma, but the blank after a comma adds no empty item: "a b, c"
    // gives three items, while "a,,b" keeps the empty one in the middle.
    QTest::newRow("blanks separate too") << "a b, c" << QStringList{"a", "b", "c"};
    QTest::newRow("empty item") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("quoted") << R"("a, b","say ""hi""")" << QStringList{"a, b", R"(say "hi")"};
    QTest::newRow("leading blanks") << "   x" << QStringList{"x"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestQmxAdminData::commaText() {
    QFETCH(QString, text);
    QTEST(SplitCommaText(text), "items");
}

QTEST_GUILESS_MAIN(TestQmxAdminData)
#include "tst_qmxadmindata.moc"
