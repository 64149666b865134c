#include "core/generate/DriverSections.h"

#include "core/generate/DataSubscribers.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/Generators.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

namespace cordavo {

namespace {

// A section's view of the driver. The data-subscriber generator reads the driver's subscriber table, so
// it is moved to the subscriber the section is on.
void RunSection(TGenerationDriver& d, bool delta, void (*section)(TSectionContext&, bool)) {
    TGenerateParam& gen = d.GenerateParam;
    TSectionContext ctx(gen, d.TableGlobal, d.TableKRMB, d.TableKRMB2, d.NodeDir());
    ctx.Node = &d.Session();
    ctx.ForUpgrade = d.Request().ForUpgrade;
    ctx.NetMember = d.Request().NetMember;
    ctx.GenerateBoard = [&gen](bool delta) { GenerateBoard(gen, delta); };
    ctx.GenerateBaseStations = [&gen](bool delta) { GenerateBaseStations(gen, delta); };
    ctx.GenerateGAC = [&gen](bool delta) { GenerateGAC(gen, delta); };
    ctx.GenerateDataLinks = [&d, &gen](bool delta) { GenerateDataLinks(d.TableKRMB, gen, delta, delta); };
    ctx.GenerateLoadwareChange = [&gen](bool delta) { GenerateLoadwareChange(gen, delta); };
    ctx.GenerateDataSubscriber = [&d, &gen](bool delta, int mdcSwitch, int mdcConfig, const QString& msn,
                                            int cos1, int cos2) {
        if (!gen.Res.QueryUser) return;
        // Most subscribers need no data commands: their row is not read at all. The others read just their
        // own row, through the run's connection.
        if (mdcSwitch == 0 || (!delta && mdcConfig <= 0)) return;
        RecordSet row(d.Db, QStringLiteral("USER"));
        row.SetFilter(QStringLiteral("Rufnummer = ?"),
                      {gen.Res.QueryUser->FieldByName("Rufnummer").AsString()});
        row.Open();
        if (row.IsEmpty()) return;
        struct KeepTable { // the generator's subscriber table outlives this row
            RecordSet*& slot;
            RecordSet* const kept = slot;
            ~KeepTable() { slot = kept; }
        } keep{gen.Res.TableUser};
        GenerateDataSubscriber(row, gen, delta, mdcSwitch, mdcConfig, msn, cos1, cos2);
    };
    ctx.SetProgress = [&d](const QString& text, int position) { d.SetProgress(text, position); };
    section(ctx, delta);
    ReportSkipped(ctx);
}

} // namespace

GenerationSections NodeGenerationSections() {
    GenerationSections s;
    s.GenerateBoards = [](TGenerationDriver& d, bool delta) { RunSection(d, delta, &GenerateBoards); };
    s.GenerateSubscribers = [](TGenerationDriver& d, bool delta) {
        RunSection(d, delta, &GenerateSubscribers);
    };
    s.GenerateActivation = [](TGenerationDriver& d, bool delta) {
        RunSection(d, delta, &GenerateActivation);
    };
    s.GenerateMemberDialPlan = [](TGenerationDriver& d, bool delta) {
        RunSection(d, delta, &GenerateMemberDialPlan);
    };
    s.GenerateMemberNodeTable = [](TGenerationDriver& d, bool) {
        RunSection(d, true,
                   [](TSectionContext& ctx, bool readBack) { GenerateMemberNodeTable(ctx, readBack); });
    };
    return s;
}

} // namespace cordavo
