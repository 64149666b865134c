// Translate runs for every message and every label of every form shown: the normal path is one indexed
// look-up in a language table of realistic size; the umlaut-folding path (systems in neither English, German
// nor Turkish) folds the text first. Both beside the least such a look-up costs in the same run: the same key
// built and found in a hash of the table's rows. Limits, from repeated runs with margin: the indexed path
// within 3x, the folding path within 4x, the median of the ratios of runs taken in turn.
#include "BenchRatio.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Schema.h"

#include <QHash>
#include <QTemporaryDir>

using namespace cordavo;
namespace bench = cordavo::bench;

namespace {
constexpr int kRows = 5000;
constexpr int kLookups = 20000; // about 5 to 10 ms a side
constexpr int kPairs = 15;

QString german(int i) {
    return QString("Meldung Nummer %1 über Störung").arg(i);
}

struct LangFixture {
    QTemporaryDir dir;
    LangFixture() {
        Schema schema;
        schema.Parse("table LANG in program\n  Deutsch Alpha 1000 key\n  Englisch Alpha 1000\nend\n",
                     "bench");
        const QString folder = dir.path() + "/Data";
        BuildFolderDatabase(schema, {FolderKind::Program}, QString(), folder);
        FolderDatabase db(folder);
        Transaction t(db);
        for (int i = 0; i < kRows; ++i)
            db.Exec("INSERT INTO LANG (Deutsch, Englisch) VALUES (?, ?)",
                    {german(i), QString("Message number %1 on fault").arg(i)});
        t.Commit();
        Program().SetProgramFolder(dir.path());
        Feedback fb;
        OpenLanguageTable(fb);
        Program().LanguageIndex = 1;
    }
    ~LangFixture() { CloseLanguageTable(); }
};

// The seconds kLookups translations take, found in turn through the table.
double TranslateMany(std::string& error) {
    QString last;
    int i = 0;
    const double seconds = bench::Seconds([&] {
        for (int n = 0; n < kLookups; ++n) {
            last = Translate(german(i));
            i = (i + 7919) % kRows;
        }
    });
    if (!last.startsWith(QStringLiteral("Message number"))) {
        error = "a text was not translated";
        return -1.0;
    }
    return seconds;
}

// The same number of keys built and found in a hash of the table's rows.
double HashMany(std::string& error) {
    static const QHash<QString, QString> rows = [] {
        QHash<QString, QString> table;
        for (int i = 0; i < kRows; ++i)
            table.insert(german(i), QString("Message number %1 on fault").arg(i));
        return table;
    }();
    QString last;
    int i = 0;
    const double seconds = bench::Seconds([&] {
        for (int n = 0; n < kLookups; ++n) {
            last = rows.value(german(i));
            i = (i + 7919) % kRows;
        }
    });
    if (last.isEmpty()) {
        error = "a key was not found";
        return -1.0;
    }
    return seconds;
}

// Translation under one system language against the hash, in turn, pair by pair: the machine's speed drifts
// between runs of this program, which the fastest of each side's repeated runs did not even out.
bool TranslateInTurn(const char* what, const QString& systemLanguage, double limit) {
    ProgramScope program;
    LangFixture f;
    SetSystemLanguageName(systemLanguage);
    const bool ok = bench::CheckInTurn(what, bench::TimeInTurn(TranslateMany, HashMany, kPairs), limit);
    SetSystemLanguageName(QString());
    return ok;
}

} // namespace

int main() {
    bool ok = TranslateInTurn("translation, indexed, against a hash look-up", QStringLiteral("English"), 3.0);
    ok = TranslateInTurn("translation, folding umlauts, against a hash look-up", QStringLiteral("Greek"),
                         4.0) &&
         ok;
    return ok ? 0 : 1;
}
