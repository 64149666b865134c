// Translate runs for every message and every label of every form shown: the normal path is one indexed
// look-up in a language table of realistic size; the umlaut-folding path (systems in neither English, German
// nor Turkish) folds the text first. Both beside the least such a look-up costs in the same run: the same key
// built and found in a hash of the table's rows. Limits, from repeated runs with margin: the indexed path
// within 3x, the folding path within 4x.
#include "BenchRatio.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Schema.h"

#include <QHash>
#include <QTemporaryDir>

using namespace cordavo;

namespace {
constexpr int kRows = 5000;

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

void BM_TranslateIndexed(benchmark::State& state) {
    ProgramScope program;
    LangFixture f;
    SetSystemLanguageName("English");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Translate(german(i)));
        i = (i + 7919) % kRows;
    }
}
BENCHMARK(BM_TranslateIndexed);

void BM_TranslateFolded(benchmark::State& state) {
    ProgramScope program;
    LangFixture f;
    SetSystemLanguageName("Greek");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Translate(german(i)));
        i = (i + 7919) % kRows;
    }
    SetSystemLanguageName(QString());
}
BENCHMARK(BM_TranslateFolded);

void BM_PlainHashLookup(benchmark::State& state) {
    QHash<QString, QString> rows;
    for (int i = 0; i < kRows; ++i)
        rows.insert(german(i), QString("Message number %1 on fault").arg(i));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rows.value(german(i)));
        i = (i + 7919) % kRows;
    }
}
BENCHMARK(BM_PlainHashLookup);

} // namespace

int main(int argc, char** argv) {
    cordavo::bench::RatioReporter reporter;
    cordavo::bench::RunAll(argc, argv, reporter);
    reporter.Check("translation, indexed, against a hash look-up", "BM_TranslateIndexed",
                   "BM_PlainHashLookup", 3.0);
    reporter.Check("translation, folding umlauts, against a hash look-up", "BM_TranslateFolded",
                   "BM_PlainHashLookup", 4.0);
    return reporter.failed ? 1 : 0;
}
