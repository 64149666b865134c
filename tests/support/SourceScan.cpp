/*
 * Finds mutable static variables by splitting source text into statements, not by parsing C++.
 * FindMutableState has blanked() wipe whatever could hold misleading quotes, braces or semicolons,
 * then walks the result once, gathering a statement and keeping a stack of scopes. A ';' ends the
 * statement; an opening brace is sorted into a new scope or an initialiser to skip. The scope
 * decides whether checkDeclaration sees the statement and strips it to a name. Blanking must keep
 * the length, since reported lines are counted in the blanked text.
 */
#include "support/SourceScan.h"

#include <QRegularExpression>
#include <QVector>

namespace cordavo::test {

namespace {

// The source with comments, the contents of string and character literals and preprocessor lines blanked;
// line breaks stay, so positions keep their lines.
QString blanked(const QString& in) {
    QString out = in;
    enum class St { Code, Line, Block, Str, Chr, Raw, Directive } st = St::Code;
    QString rawEnd;
    bool lineStart = true;
    const int n = int(in.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = in[i];
        const QChar next = i + 1 < n ? in[i + 1] : QChar();
        switch (st) {
        case St::Code:
            if (c == '/' && next == '/') {
                st = St::Line;
                out[i] = ' ';
            } else if (c == '/' && next == '*') {
                st = St::Block;
                out[i] = out[i + 1] = ' ';
                ++i;
            } else if (c == '#' && lineStart) {
                st = St::Directive;
                out[i] = ' ';
            } else if (c == '"' && i > 0 && in[i - 1] == 'R') {
                const int open = int(in.indexOf('(', i));
                // The closing sequence carries the delimiter: R"x(a)x" is searched for )x", so a
                // plain )" within it ends nothing.
                rawEnd = ")" + in.mid(i + 1, open - i - 1) + "\"";
                st = St::Raw;
            } else if (c == '"') {
                st = St::Str;
            } else if (c == '\'' && !(i > 0 && in[i - 1].isLetterOrNumber() && !in[i - 1].isLetter())) {
                st = St::Chr; // not a digit separator (1'000)
            }
            break;
        case St::Line:
        case St::Directive:
            // A backslash before the break carries a directive on to the next line. The test reads
            // in, because out is already wiped there.
            if (c == '\n' && !(st == St::Directive && i > 0 && in[i - 1] == '\\'))
                st = St::Code;
            else if (c != '\n')
                out[i] = ' ';
            break;
        case St::Block:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                st = St::Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case St::Str:
        case St::Chr:
            // An escape takes the next character with it, so \" does not end the literal; an
            // escaped line break is kept.
            if (c == '\\') {
                out[i] = ' ';
                if (next != '\n' && i + 1 < n) out[i + 1] = ' ';
                ++i;
            } else if (c == (st == St::Str ? '"' : '\'')) {
                st = St::Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case St::Raw:
            if (in.mid(i, rawEnd.size()) == rawEnd) {
                i += int(rawEnd.size()) - 1;
                st = St::Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        }
        if (c == '\n')
            lineStart = true;
        else if (!c.isSpace())
            lineStart = false;
    }
    return out;
}

// Class also stands for struct, union and enum. Block is a function body or a brace that fits
// nothing else.
enum class Scope { Namespace, Class, Block };

// Index of the first '=' of an assignment outside parentheses (not ==, <=, >=, !=, operator=); -1 when none.
int assignment(const QString& s) {
    // The depth keeps default arguments out: void f(int n = 3) gives -1, while int n = 3 gives 6.
    int depth = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        if (c != '=' || depth != 0) continue;
        const QChar before = i > 0 ? s[i - 1] : QChar();
        const QChar after = i + 1 < s.size() ? s[i + 1] : QChar();
        if (after == '=' || before == '=' || before == '<' || before == '>' || before == '!') continue;
        if (s.left(i).trimmed().endsWith(QLatin1String("operator"))) continue;
        return i;
    }
    return -1;
}

bool startsWithWord(const QString& s, const char* word) {
    return s.contains(QRegularExpression(QStringLiteral("^%1\\b").arg(QLatin1String(word))));
}

// A statement that ends at ';' (or an initialiser's '}'): the variable it declares, if a mutable one.
void checkDeclaration(QString t, const QString& kind, int line, QList<MutableState>& found) {
    static const QRegularExpression access(
        QStringLiteral("^(public|private|protected)\\s*:|^Q_OBJECT\\b|^Q_GADGET\\b"));
    t = t.simplified();
    // A label does not end a statement, so it still stands before the next one: public: static int
    // n becomes static int n. The loop takes several in a row.
    for (QRegularExpressionMatch m = access.match(t); m.hasMatch(); m = access.match(t))
        t = t.mid(m.capturedLength()).trimmed();
    if (t.isEmpty()) return;
    for (const char* skip : {"using", "typedef", "template", "namespace", "static_assert", "friend", "class",
                             "struct", "enum", "union", "return"})
        if (startsWithWord(t, skip)) return;
    QString decl = t;
    const int eq = assignment(decl);
    if (eq >= 0) decl = decl.left(eq);
    const int brace = int(decl.indexOf('{'));
    if (brace >= 0) decl = decl.left(brace);
    decl = decl.trimmed();
    if (decl.contains('(') || decl.contains(QRegularExpression(QStringLiteral("\\b(constexpr|operator)\\b"))))
        return;
    // The last '*' outside template arguments: a const after it makes the pointer itself constant.
    int star = -1;
    for (int i = 0, angles = 0; i < decl.size(); ++i) {
        if (decl[i] == '<') ++angles;
        if (decl[i] == '>') --angles;
        if (decl[i] == '*' && angles == 0) star = i;
    }
    static const QRegularExpression constWord(QStringLiteral("\\bconst\\b"));
    // const char* p has no const from its star on, so it is mutable; char* const p is dropped.
    // Without a star, a const anywhere counts.
    if (decl.mid(star < 0 ? 0 : star).contains(constWord)) return;
    decl.remove(QRegularExpression(QStringLiteral("(\\s*\\[[^\\]]*\\])+$")));
    // The last word is the name, so int Foo::count gives count. One statement yields at most one
    // finding.
    const QRegularExpressionMatch name = QRegularExpression(QStringLiteral("([A-Za-z_]\\w*)$")).match(decl);
    if (!name.hasMatch() || name.capturedStart(1) == 0) return; // a lone word is no declaration
    found.append({name.captured(1), kind, line});
}

} // namespace

QList<MutableState> FindMutableState(const QString& source) {
    const QString text = blanked(source);
    QList<MutableState> found;
    QVector<Scope> scopes;
    QString stmt;
    int stmtStart = -1;
    int parens = 0;
    const auto current = [&] { return scopes.isEmpty() ? Scope::Namespace : scopes.last(); };
    // An empty statement passes -1 here, but checkDeclaration drops its empty text before the line
    // is used.
    const auto lineOf = [&](int pos) { return int(text.left(pos).count('\n')) + 1; };
    const auto reset = [&] {
        stmt.clear();
        stmtStart = -1;
        parens = 0;
    };
    const auto isStatic = [&] {
        const QString t = stmt.trimmed();
        return startsWithWord(t, "static") || startsWithWord(t, "thread_local");
    };
    // At namespace scope every statement is a candidate. A class member needs static somewhere in
    // it, and in a block static or thread_local must come first.
    const auto finish = [&] {
        const Scope scope = current();
        if (scope == Scope::Namespace)
            checkDeclaration(stmt, QStringLiteral("namespace"), lineOf(stmtStart), found);
        else if (scope == Scope::Class && stmt.contains(QRegularExpression(QStringLiteral("\\bstatic\\b"))))
            checkDeclaration(stmt, QStringLiteral("member"), lineOf(stmtStart), found);
        else if (scope == Scope::Block && isStatic())
            checkDeclaration(stmt, QStringLiteral("function"), lineOf(stmtStart), found);
        reset();
    };

    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The count keeps the semicolons of a for header from ending the statement. In run([] {
        // f(); }); the opening brace resets it from 1 to 0 and the last ')' takes it to -1.
        if (c == '(') ++parens;
        if (c == ')') --parens;
        if (c == ';' && parens <= 0) { // a closing lambda argument leaves it below 0
            finish();
            continue;
        }
        if (c == '{') {
            const QString t = stmt.simplified();
            bool initialiser;
            if (current() == Scope::Block) {
                // Only static statements matter inside a block, so only their initialisers are
                // skipped. Any other brace, even the initialiser of a plain local, opens a nested
                // Block.
                initialiser = isStatic() && (assignment(t) >= 0 || !t.contains('('));
            } else if (startsWithWord(t, "namespace") || startsWithWord(t, "inline namespace") ||
                       t.contains(QRegularExpression(QStringLiteral("^extern\\s*\"\\s*\"$")))) {
                // A linkage block counts as namespace scope. The language name is already blanked,
                // so only the quotes are matched.
                scopes.append(Scope::Namespace);
                reset();
                continue;
            } else if (t.isEmpty() || startsWithWord(t, "template")) {
                // A bare brace or a template opens a Block, so inside it only statements that
                // begin with static or thread_local are checked.
                initialiser = false;
            } else if (assignment(t) >= 0) {
                initialiser = true;
            } else if (t.contains(QRegularExpression(QStringLiteral("\\b(class|struct|union|enum)\\b"))) &&
                       !t.contains('(')) {
                // An enum lands here too; its enumerators are not reported, as a Class needs
                // static.
                scopes.append(Scope::Class);
                reset();
                continue;
            } else {
                initialiser = !t.contains('(');
            }
            if (!initialiser) {
                scopes.append(Scope::Block);
                reset();
                continue;
            }
            // Skip the initialiser; the statement goes on after it.
            int depth = 0;
            // Stops on the matching brace, which the outer loop then steps over. Braces in
            // literals are already blanked and cannot upset the depth.
            for (; i < text.size(); ++i) {
                if (text[i] == '{') ++depth;
                if (text[i] == '}' && --depth == 0) break;
            }
            // The empty pair shows checkDeclaration where to cut: int n{3} arrives as int n{} and
            // gives n.
            stmt += QLatin1String("{}");
            continue;
        }
        if (c == '}') {
            if (!scopes.isEmpty()) scopes.removeLast();
            reset();
            continue;
        }
        if (stmtStart < 0 && !c.isSpace()) stmtStart = i;
        stmt += c;
    }
    return found;
}

} // namespace cordavo::test
