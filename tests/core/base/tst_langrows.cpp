// Every German text the program translates must have its row in data/rows (LANG.*.tsv), so a missing row
// fails CI instead of showing German on an English desktop.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// One text with the file it came from, relative to the source folder; where ends up in the failure
// message.
struct Found {
    QString text;
    QString where;
};

QString sourceDir() {
    return QStringLiteral(CORDAVO_SOURCE_DIR);
}

QString readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, which callers treat like a file without texts
    // or rows.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Reads one C++ string literal (with an optional u/u8/L prefix) at pos; false when there is none.
bool readLiteral(const QString& s, qsizetype& pos, QString& out) {
    // Works on a copy of the position, so pos and out keep their values when no complete literal
    // is found.
    qsizetype p = pos;
    while (p < s.size() && (s[p] == u'u' || s[p] == u'8' || s[p] == u'L'))
        ++p;
    // The quote decides: a word such as url passes the prefix loop with its u, stops at r and is
    // refused here.
    if (p >= s.size() || s[p] != u'"') return false;
    ++p;
    QString text;
    while (p < s.size() && s[p] != u'"') {
        // Handles \n, \t and \r; another escaped character stands for itself, so \" yields a quote
        // and does not end the literal.
        if (s[p] == u'\\' && p + 1 < s.size()) {
            const QChar e = s[p + 1];
            text += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e == u'r' ? QChar(u'\r') : e;
            p += 2;
        } else {
            text += s[p++];
        }
    }
    if (p >= s.size()) return false;
    // Appends instead of assigning, so that literalArgument can join neighbouring literals: "Vier
    // " "zusammen" becomes one text.
    out += text;
    pos = p + 1;
    return true;
}

void skipSpace(const QString& s, qsizetype& pos) {
    while (pos < s.size() && s[pos].isSpace())
        ++pos;
}

// The top-level arguments of the call whose '(' is at open.
QStringList callArguments(const QString& s, qsizetype open) {
    QStringList args;
    QString current;
    // Counts the brackets opened inside the call. A comma splits arguments at depth 0, and a
    // closing bracket at depth 0 is the call's own.
    int depth = 0;
    bool inString = false;
    for (qsizetype p = open + 1; p < s.size(); ++p) {
        const QChar c = s[p];
        // Commas and brackets inside a string are plain text, so "Drei, mit Komma" stays one
        // argument; an escaped quote is copied together with its backslash and does not end the
        // string.
        if (inString) {
            current += c;
            if (c == u'\\' && p + 1 < s.size())
                current += s[++p];
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"') inString = true;
        if (c == u'(' || c == u'{' || c == u'[') ++depth;
        if (c == u')' || c == u'}' || c == u']') {
            if (depth == 0) {
                // A call with empty brackets gives one empty argument, which literalArgument then
                // refuses.
                args << current.trimmed();
                return args;
            }
            --depth;
        }
        if (c == u',' && depth == 0) {
            args << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // The text ended inside the call: the arguments finished so far are returned, the open one is
    // dropped.
    return args;
}

// A first argument made only of string literals (optionally in QStringLiteral/QString/fromUtf8), whole.
bool literalArgument(const QString& arg, QString& text) {
    static const QRegularExpression wrapper(
        R"(^(?:QStringLiteral|QString::fromUtf8|QString|QLatin1String|QStringView)\s*\((.*)\)$)",
        QRegularExpression::DotMatchesEverythingOption);
    QString a = arg;
    // Peels off one wrapper. The greedy match may take in too much, as in QStringLiteral("a") +
    // f(x), where "a") + f(x is captured; the loop below then meets the bracket after "a" and
    // refuses it.
    if (const auto m = wrapper.match(a); m.hasMatch()) a = m.captured(1).trimmed();
    qsizetype pos = 0;
    QString out;
    if (!readLiteral(a, pos, out)) return false;
    for (;;) {
        skipSpace(a, pos);
        if (pos >= a.size()) break;
        if (!readLiteral(a, pos, out)) return false; // an expression, not a whole literal
    }
    // Set at the very end, so a refused argument leaves the caller's text alone.
    text = out;
    return true;
}

QString stripComments(const QString& s) {
    QString out;
    // Keep string literals intact: remove comments only outside them.
    qsizetype p = 0;
    while (p < s.size()) {
        if (s[p] == u'"') {
            const qsizetype start = p++;
            while (p < s.size() && s[p] != u'"')
                p += (s[p] == u'\\') ? 2 : 1;
            out += s.mid(start, ++p - start);
        } else if (s.mid(p, 2) == "//") {
            // Stops before the line break, which the next round copies, so the code before and
            // after the comment stays on separate lines.
            while (p < s.size() && s[p] != u'\n')
                ++p;
        } else if (s.mid(p, 2) == "/*") {
            const qsizetype end = s.indexOf("*/", p + 2);
            // A block comment without an end swallows the rest of the text.
            p = end < 0 ? s.size() : end + 2;
        } else if (s[p] == u'\'' && p + 2 < s.size()) {
            // character literal such as '"'
            const qsizetype end = s.indexOf(u'\'', p + (s[p + 1] == u'\\' ? 3 : 2));
            // The search starts behind the character itself, one place further for an escape, so
            // '\'' ends at its last apostrophe. With no closing apostrophe just this one is copied
            // and scanning goes on.
            const qsizetype stop = end < 0 ? p + 1 : end + 1;
            out += s.mid(p, stop - p);
            p = stop;
        } else {
            out += s[p++];
        }
    }
    return out;
}

// Strips comments first, so a call that is commented out needs no row. Texts used in several
// places are returned several times; everyTranslatedTextHasARow sorts that out.
QList<Found> collectFromCode(const QString& root) {
    static const QRegularExpression call(R"(\b(Translate|RetranslateText|TrNoop|ShowMsg)\s*\()");
    QList<Found> found;
    QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString code = stripComments(readAll(path));
        // The search resumes right behind the opening bracket, so nested calls get their own hit:
        // in ShowMsg(Translate("Eins") + name, ..., false) the outer call is skipped and "Eins" is
        // still found.
        for (auto m = call.globalMatch(code); m.hasNext();) {
            const auto hit = m.next();
            // The pattern ends with the bracket, so capturedEnd() - 1 is its position.
            const QStringList args = callArguments(code, hit.capturedEnd() - 1);
            if (args.isEmpty()) continue;
            // With false as fourth argument ShowMsg shows the text as it stands, so no row is
            // needed. The word must be written out as false to be recognised.
            if (hit.captured(1) == "ShowMsg" && args.size() >= 4 && args[3] == "false") continue;
            QString text;
            // Variables and composed texts cannot be looked up from the source; declarations of
            // these functions drop out here as well, since a parameter is no literal.
            if (!literalArgument(args[0], text) || text.isEmpty()) continue;
            found << Found{text, QDir(sourceDir()).relativeFilePath(path)};
        }
    }
    return found;
}

// Texts made of digits or signs, such as 123, read the same in both languages and need no row.
bool hasLetter(const QString& text) {
    for (QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

// Texts a form shows and TranslateControls turns over: window titles (not of the main window and the batch
// runner), texts of buttons, labels and actions, group-box and tab titles, tool tips.
QList<Found> collectFromForms(const QString& root) {
    // In these widgets the text property is content, not a label, so it is left out.
    static const QSet<QString> contentWidgets = {"QLineEdit", "QTextEdit", "QPlainTextEdit", "QTextBrowser",
                                                 "QSpinBox",  "QComboBox", "QDoubleSpinBox", "QDateTimeEdit",
                                                 "QDateEdit", "QTimeEdit"};
    QList<Found> found;
    QDirIterator it(root, {"*.ui"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        QXmlStreamReader xml(&f);
        QStringList owners; // element names from the root to the current element
        // Classes of the widgets that are open at this point; the last one is the innermost and
        // owns the property being read.
        QStringList classes;
        QString formName;
        QString property;
        bool translatable = false;
        // A malformed form ends this loop too, because atEnd() turns true on a parse error; the
        // texts found up to there are kept.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QString name = xml.name().toString();
                if (name == "widget") {
                    classes << xml.attributes().value("class").toString();
                    // The first widget of the file is the form itself; nested widgets do not
                    // replace its name.
                    if (formName.isEmpty()) formName = xml.attributes().value("name").toString();
                }
                if (name == "property" || name == "attribute") {
                    property = xml.attributes().value("name").toString();
                    // The property is not on the stack yet, so the last entry is its parent. For a
                    // combo box entry that is item, not widget, which keeps the entry out.
                    const QString owner = owners.isEmpty() ? QString() : owners.last();
                    const QString cls = classes.isEmpty() ? QString() : classes.last();
                    const bool ownProperty = owner == "widget" || owner == "action";
                    // Starts from false for each property, so a flag from the one before cannot
                    // carry over.
                    translatable = false;
                    if (ownProperty && name == "property") {
                        if (property == "windowTitle")
                            translatable = formName != "TFormMain" && !formName.contains("FormAMO");
                        else if (property == "title" || property == "toolTip")
                            translatable = true;
                        else if (property == "text")
                            translatable = !contentWidgets.contains(cls);
                    }
                    // A tab page keeps its title as an attribute of the page widget, not as a
                    // property.
                    if (owner == "widget" && name == "attribute" && property == "title") translatable = true;
                }
                if (name == "string" && translatable &&
                    xml.attributes().value("notr") != QLatin1String("true")) {
                    // Entities are resolved here: &amp;Speichern is collected as &Speichern, and
                    // the row must carry the ampersand too.
                    const QString text = xml.readElementText();
                    if (hasLetter(text)) found << Found{text, QDir(sourceDir()).relativeFilePath(path)};
                    continue; // readElementText consumed the end element
                }
                // The stack stays balanced because a string read above is not pushed: its end
                // element is already gone and nothing would pop it.
                owners << name;
            } else if (xml.isEndElement()) {
                const QString name = xml.name().toString();
                if (name == "widget" && !classes.isEmpty()) classes.removeLast();
                if (name == "property" || name == "attribute") translatable = false;
                if (!owners.isEmpty()) owners.removeLast();
            }
        }
    }
    return found;
}

// Problems are gathered instead of ending the reading at the first one, so a test can list them
// together; a faulty row does not get into rows.
struct RowFiles {
    QHash<QString, QString> rows; // German -> English
    QStringList problems;
};

// Resolves the same escapes as readLiteral, so a key from a row file equals the text collected
// from the code. A single backslash at the end of a cell stays.
QString unescape(const QString& cell) {
    QString out;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] == u'\\' && i + 1 < cell.size()) {
            const QChar n = cell[++i];
            out += n == u't' ? QChar(u'\t') : n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
        } else {
            out += cell[i];
        }
    }
    return out;
}

// The LANG row files of the table generator: LANG.tsv and LANG.<part>.tsv, each a header line naming the
// fields, then rows; '#' lines are comments.
RowFiles readRows(const QString& folder) {
    RowFiles r;
    // Remembers where a German text was first seen, to name that place when it turns up again.
    QHash<QString, QString> origin;
    // Sorting by name settles which of two files counts as the first when both hold the same text.
    const QStringList files = QDir(folder).entryList({"*.tsv"}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (file.compare("LANG.tsv", Qt::CaseInsensitive) != 0 &&
            !file.startsWith("LANG.", Qt::CaseInsensitive))
            continue;
        const QStringList lines = readAll(folder + "/" + file).split(u'\n');
        // A value of -1 means the header is still to come. Both are set anew for each file, so
        // files may put the two columns in different order.
        int german = -1, english = -1;
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            // Splitting at \n leaves the \r of a CRLF file, which would otherwise become part of
            // the last column.
            if (line.endsWith(u'\r')) line.chop(1);
            if (line.isEmpty() || line.startsWith(u'#')) continue;
            // Blank and comment lines are counted as well, so the number matches what an editor
            // shows.
            const QString where = file + ":" + QString::number(i + 1);
            const QStringList cols = line.split(u'\t');
            if (german < 0) {
                german = cols.indexOf("Deutsch");
                english = cols.indexOf("Englisch");
                if (german < 0 || english < 0 || cols.size() != 2) {
                    r.problems << where + ": the header must name Deutsch and Englisch";
                    // Without known columns the rows cannot be read, so the rest of this file is
                    // skipped; the next file still is read.
                    break;
                }
                continue;
            }
            if (cols.size() != 2 || cols[german].isEmpty() || cols[english].isEmpty()) {
                r.problems << where + ": not German<TAB>English";
                continue;
            }
            // Unescaped after the split, so a tab inside a text, written as \t, is not taken for
            // the column separator.
            const QString key = unescape(cols[german]);
            // A repeated German text is a problem even if the English is the same; the first row
            // stays in force.
            if (origin.contains(key)) {
                r.problems << where + ": \"" + key + "\" already in " + origin[key];
                continue;
            }
            origin.insert(key, where);
            r.rows.insert(key, unescape(cols[english]));
        }
    }
    return r;
}

} // namespace

class TestLangRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void collectorsFindTexts();
    void rowFilesAreWellFormed();
    void everyTranslatedTextHasARow();
};

// Guards the main test: a collector that found nothing would let everyTranslatedTextHasARow pass
// without checking a text.
void TestLangRows::collectorsFindTexts() {
    // The collectors themselves, on a small fixture.
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/src");
    QFile code(dir.path() + "/src/a.cpp");
    QVERIFY(code.open(QIODevice::WriteOnly));
    code.write(R"(
        ShowMsg(Translate("Eins") + name, MessageKind::Error, BtnOk, false);
        ShowMsg("Zwei", MessageKind::Error);
        ShowMsg("Nicht", MessageKind::Error, BtnOk, false);
        ShowMsg("Teil " + name, MessageKind::Error);
        x = Translate(QStringLiteral("Drei, mit Komma"));
        y = TrNoop("Vier " "zusammen");
        // Translate("Kommentar")
        z = RetranslateText(caption);
    )");
    // Closing writes out the buffer, so the collector, which opens the file itself, sees the
    // content.
    code.close();
    QStringList texts;
    for (const Found& f : collectFromCode(dir.path() + "/src"))
        texts << f.text;
    texts.sort();
    // "Nicht" is missing because of its false argument, "Teil " because it is part of an
    // expression, "Kommentar" as a comment and caption as a variable.
    QCOMPARE(texts, QStringList({"Drei, mit Komma", "Eins", "Vier zusammen", "Zwei"}));

    QFile form(dir.path() + "/src/f.ui");
    QVERIFY(form.open(QIODevice::WriteOnly));
    form.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>TFormX</class>
 <widget class="QDialog" name="TFormX">
  <property name="windowTitle"><string>Titel</string></property>
  <widget class="QPushButton" name="BtnOK"><property name="text"><string>&amp;Speichern</string></property>
   <property name="toolTip"><string>Hinweis</string></property></widget>
  <widget class="QLineEdit" name="Edit"><property name="text"><string>Inhalt</string></property></widget>
  <widget class="QLabel" name="L"><property name="text"><string notr="true">Name</string></property></widget>
  <widget class="QLabel" name="N"><property name="text"><string>123</string></property></widget>
  <widget class="QTabWidget" name="Tabs"><widget class="QWidget" name="Tab1">
   <attribute name="title"><string>Reiter</string></attribute></widget></widget>
  <widget class="QComboBox" name="Box"><item><property name="text"><string>Eintrag</string></property></item></widget>
 </widget>
</ui>)");
    form.close();
    texts.clear();
    for (const Found& f : collectFromForms(dir.path() + "/src"))
        texts << f.text;
    texts.sort();
    // Left out are "Inhalt" as content of an edit field, "Name" through notr, "123" for want of
    // letters and "Eintrag" as an item of a combo box.
    QCOMPARE(texts, QStringList({"&Speichern", "Hinweis", "Reiter", "Titel"}));
}

void TestLangRows::rowFilesAreWellFormed() {
    const RowFiles rows = readRows(sourceDir() + "/data/rows");
    QVERIFY2(rows.problems.isEmpty(), qPrintable(rows.problems.join('\n')));
    // A missing or empty folder causes no problems in readRows, so it has to be caught here.
    QVERIFY(!rows.rows.isEmpty());
}

void TestLangRows::everyTranslatedTextHasARow() {
    const RowFiles rows = readRows(sourceDir() + "/data/rows");
    QStringList missing;
    QSet<QString> seen;
    const QList<Found> found = collectFromCode(sourceDir() + "/src") + collectFromForms(sourceDir() + "/src");
    for (const Found& f : found) {
        // A text without a row is listed once, at the first place found, however many forms and
        // sources use it.
        if (rows.rows.contains(f.text) || seen.contains(f.text)) continue;
        seen.insert(f.text);
        missing << f.where + ": \"" + f.text + "\"";
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable("texts without a row in data/rows/LANG.*.tsv:\n" + missing.join('\n')));
}

QTEST_GUILESS_MAIN(TestLangRows)
#include "tst_langrows.moc"
