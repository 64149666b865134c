// Translate runs for every message and every label of every form shown: the normal path is one indexed
// look-up in a language table of realistic size; the umlaut-folding path (systems in neither English, German
// nor Turkish) reads the whole table.
#include "core/base/Translation.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Schema.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace cordavo;

namespace {
constexpr int kRows = 5000;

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
                    {QString("Meldung Nummer %1 über Störung").arg(i),
                     QString("Message number %1 on fault").arg(i)});
        t.Commit();
        SetProgramFolder(dir.path());
        OpenLanguageTable();
        Program().LanguageIndex = 1;
    }
    ~LangFixture() {
        CloseLanguageTable();
        SetProgramFolder(QString());
    }
};
} // namespace

static void BM_TranslateIndexed(benchmark::State& state) {
    LangFixture f;
    SetSystemLanguageName("English");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Translate(QString("Meldung Nummer %1 über Störung").arg(i)));
        i = (i + 7919) % kRows;
    }
}
BENCHMARK(BM_TranslateIndexed);

static void BM_TranslateFolded(benchmark::State& state) {
    LangFixture f;
    SetSystemLanguageName("Greek");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Translate(QString("Meldung Nummer %1 über Störung").arg(i)));
        i = (i + 7919) % kRows;
    }
    SetSystemLanguageName(QString());
}
BENCHMARK(BM_TranslateFolded);

BENCHMARK_MAIN();
