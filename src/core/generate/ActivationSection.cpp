// The last part of a first or delta batch: the loadware change, the activation of every new or re-activated
// board, and every board marked as generated.
#include "core/base/Translation.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationRequest.h"
#include "core/generate/GenerationSections.h"
#include "platform/store/RecordSet.h"

namespace cordavo {

namespace {

constexpr int kDeleted = 16384;
constexpr int kActivateAgain = 4;

} // namespace

void GenerateActivation(TSectionContext& ctx, bool delta) {
    if (ctx.GenerateLoadwareChange) ctx.GenerateLoadwareChange(delta);
    const int amoLang = int(ctx.TableGlobal.FieldByName("AMO_LANG").AsInteger());
    RecordSet& krmb = ctx.TableKRMB;
    // A board whose row and read copy both hold Status 1 needs no write: the others are read in one
    // statement (through the index of the boards not at 1) instead of an edit per board (a section may have
    // set boards to 2 by a plain statement the read copy misses).
    const QSet<qint64> storedNotAtOne = krmb.StoredRowsWhere(QString::fromLatin1(kPendingMark));
    for (krmb.First(); !krmb.Eof(); krmb.Next()) {
        const int status = int(krmb.FieldByName("Status").AsInteger());
        // A board whose removal is pending stays deleted: it is neither activated nor turned back live.
        if (status >= kDeleted) continue;
        // A new board whose lines this batch does not hold stays new for the next batch.
        if (delta && status == 0 && ctx.NetMember && !ctx.NetMember->boardLinesWritten) continue;
        if (!delta || status == 0 || (status & kActivateAgain)) {
            const QString ltg = krmb.FieldByName("LTG").AsString().trimmed();
            const QString ltu = krmb.FieldByName("LTU").AsString().trimmed();
            const QString slot = krmb.FieldByName("SLOT").AsString().trimmed();
            if (!IsDigitString(ltg) || !IsDigitString(ltu) || !IsDigitString(slot)) {
                ctx.Skipped << Translate("Baugruppe") + " " + krmb.FieldByName("KRMB").AsString() +
                                   ", LTG/LTU/SLOT \"" + ltg + "/" + ltu + "/" + slot +
                                   "\": " + Translate("Wert ist keine Ziffernfolge");
            } else if (amoLang == 0) {
                ctx.Gen.WriteLine("EINS-BSSU:UL," + ltg + "," + ltu + "," + slot + ";");
            } else if (amoLang == 1) {
                ctx.Gen.WriteLine("ACT-BSSU:AUL," + ltg + "," + ltu + "," + slot + ";");
            }
        }
        if (status == 1 && !storedNotAtOne.contains(krmb.RowId())) continue;
        krmb.Edit();
        krmb.FieldByName("Status").SetAsInteger(1);
        krmb.Post();
    }
}

void ReportSkipped(TSectionContext& ctx) {
    if (ctx.Skipped.isEmpty()) return;
    ctx.Gen.Fb().Warning(
        Translate("Folgendes wurde bei der Generierung ausgelassen:") + "\n" + ctx.Skipped.join('\n'), false);
    ctx.Skipped.clear();
}

} // namespace cordavo
