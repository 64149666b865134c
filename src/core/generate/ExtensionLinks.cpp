// Extension links of a new board: their dial-plan entry, one command per link port and the extension-link
// hunt group with its member lines.
#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/RecordSet.h"

namespace cordavo {

namespace {

constexpr int kReadError = 100;

// Blanks around the value are cut, so a field holding only blanks counts as empty in the checks
// below.
QString BoardText(RecordSet& krmb, const QString& field) {
    return krmb.FieldByName(field).AsString().trimmed();
}

void WriteFirstLine(TGenerateParam& gen, int k) {
    gen.WriteLine(ExpandedFirstLine(gen, k));
}

// Counts the station of number (stripped of its virtual-node prefix) in the dial-plan group; true when new.
bool AddStrippedStation(const QString& dbDir, const QString& number, const QString& wabe) {
    return AddWabeStation(dbDir, StripVirtualNodePrefix(dbDir, number), wabe);
}

// The link numbers SPREFIX 24..87 counted; true when any entry was created.
bool AddLinkStations(TSectionContext& ctx) {
    const QString prefix = BoardText(ctx.TableKRMB, "SPREFIX");
    const QString wabe = BoardText(ctx.TableKRMB, "WABE_VV");
    bool created = false;
    // The loop covers all 64 ports 24..87, whatever range the caller writes commands for. It does
    // not stop at the first new station, because the call that tells whether a station is new also
    // counts it. With SPREFIX 71 the numbers run from 7124 to 7187.
    for (int p = 24; p <= 87; ++p)
        if (AddStrippedStation(ctx.NodeDir, prefix + QString::number(p), wabe)) created = true;
    return created;
}

// Adds a line to the skipped list for a board value that cannot go into a command; false then.
bool CheckBoardValue(TSectionContext& ctx, const QString& field, bool mayBeEmpty) {
    // The refusal is collected in ctx.Skipped instead of thrown, so the caller leaves out its own
    // commands and the run goes on. An empty value passes only where mayBeEmpty allows it; "12a"
    // is refused in both cases.
    const QString value = BoardText(ctx.TableKRMB, field);
    if ((value.isEmpty() && mayBeEmpty) || IsDigitString(value)) return true;
    ctx.Skipped << Translate("Baugruppe") + " " + ctx.TableKRMB.FieldByName("KRMB").AsString() + ", " +
                       field + " \"" + value + "\": " + Translate("Wert ist keine Ziffernfolge");
    return false;
}

// The values a hunt group's header and member lines are built from.
bool HuntGroupValuesValid(TSectionContext& ctx, bool withCode) {
    // The check stands to the left of "&& ok" in the later lines, so it runs even after an earlier
    // value failed and one pass lists every bad value of the board.
    bool ok = CheckBoardValue(ctx, "SPREFIX", false);
    if (ctx.Gen.Res.VirtualNumbering) ok = CheckBoardValue(ctx, "WABE_VV", true) && ok;
    if (withCode) ok = CheckBoardValue(ctx, "SAKENNZ", false) && ok;
    return ok;
}

void WriteLines(TGenerateParam& gen, const QStringList& lines) {
    for (const QString& line : lines)
        gen.WriteLine(line);
}

int QmxVers(TSectionContext& ctx) {
    return int(ctx.TableGlobal.FieldByName("QMX_VERS").AsInteger());
}

} // namespace

// Only the first line of the template is used, with its placeholders expanded. A template that
// cannot be read raises TextFileError, so no command is silently left out.
QString ExpandedFirstLine(TGenerateParam& gen, int k) {
    const QString path = gen.Templates.File(k, gen.Res.VirtualNumbering);
    QString line;
    if (!gen.TemplateFirstLine(path, line)) throw TextFileError(kReadError, path);
    return gen.ExpandLine(line);
}

// The common start of the group's lines, up to the place where the members follow. In English,
// with head 7124 and WABE_VV 12 under virtual numbering, it is "ADD-SA:STN,7124,12,,VCE,"; in
// German without virtual numbering it is "EINR-SA:TLN,7124,,,SPR,", the group's position staying
// empty so that the later parameters keep their places.
QString HuntGroupHeader(TSectionContext& ctx, const QString& head) {
    const bool english = ctx.TableGlobal.FieldByName("AMO_LANG").AsInteger() == 1;
    const QString wabe = ctx.Gen.Res.VirtualNumbering ? BoardText(ctx.TableKRMB, "WABE_VV") : QString();
    return (english ? QStringLiteral("ADD-SA:STN,") : QStringLiteral("EINR-SA:TLN,")) + head + "," + wabe +
           ",," + (english ? QStringLiteral("VCE,") : QStringLiteral("SPR,"));
}

// Accepts ASCII 0 to 9 only; digits of other scripts are refused, and so is the empty string.
bool IsDigitString(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Spreads the members over several commands that each repeat the header. With prefix 71, ports
// 35..87, breaks at 43, 53, 62, 72, 82, 87 and 7125 inserted before 55, the first line holds
// 7135..7143, the second 7144..7153 and the third 7154, 7125, 7155..7162, which makes ten again. A
// range with from above to gives no lines.
QStringList HuntGroupMemberLines(const QString& header, const QString& memberPrefix, int from, int to,
                                 const HuntGroupLayout& layout) {
    QStringList lines;
    QString line = header;
    for (int p = from; p <= to; ++p) {
        // An insertBeforePort of -1 matches no port. The extra member is also left out when the
        // range does not contain that port.
        if (p == layout.insertBeforePort) line += layout.insertMember + "&";
        line += memberPrefix + QString::number(p) + "&";
        // The end of the range closes a line as a break port does; otherwise members after the
        // last break would be lost. The "&" after the last member turns into the closing ";".
        if (layout.breakPorts.contains(p) || p == to) {
            line[line.size() - 1] = u';';
            lines << line;
            line = header;
        }
    }
    return lines;
}

// Writes the whole link block from templates, in the form with or without a hunting code. Under
// virtual numbering the stations are counted first, because the result decides whether the
// template for new stations goes out ahead of the one for the links.
void GenerateExtensionLinkBlock(TSectionContext& ctx, bool huntingCodeForm) {
    TGenerateParam& gen = ctx.Gen;
    const bool virtualNumbering = ctx.Gen.Res.VirtualNumbering;
    const bool newStations = virtualNumbering && AddLinkStations(ctx);
    if (huntingCodeForm) {
        if (!virtualNumbering) {
            gen.ProcessTemplate(TplVvSakz);
            return;
        }
        // The code is counted up as a number below. Text that is not a number would convert to 0
        // and give station 1.
        if (!CheckBoardValue(ctx, "SAKENNZ", false)) return;
        const QString code = BoardText(ctx.TableKRMB, "SAKENNZ");
        const QString wabe = BoardText(ctx.TableKRMB, "WABE_VV");
        if (newStations) gen.ProcessTemplate(TplVvSakzNUNWabe);
        gen.ProcessTemplate(TplVvSakzNUN);
        if (AddStrippedStation(ctx.NodeDir, code, wabe)) gen.ProcessTemplate(TplVvSakzNUNSAWabe);
        // The number after the hunting code gets a station of its own: code 7100 gives 7101. Both
        // station templates come before the group's template.
        if (AddStrippedStation(ctx.NodeDir, QString::number(code.toLongLong() + 1), wabe))
            gen.ProcessTemplate(TplMWIKZNUNWabe);
        gen.ProcessTemplate(TplVvSakzNUNSA);
        return;
    }
    if (virtualNumbering) {
        if (newStations) gen.ProcessTemplate(TplVvNUNWabe);
        gen.ProcessTemplate(TplVvNUN);
    } else {
        gen.ProcessTemplate(TplVv);
    }
}

// The port range is put into Res before a template is processed and stays there after the call.
void GenerateExtensionLinkWabe(TSectionContext& ctx, int from, int to) {
    ctx.Gen.Res.PortFrom = from;
    ctx.Gen.Res.PortTo = to;
    if (ctx.Gen.Res.VirtualNumbering) {
        if (AddLinkStations(ctx)) ctx.Gen.ProcessTemplate(TplVvWABENUNWabe);
        ctx.Gen.ProcessTemplate(TplVvWABENUN);
    } else {
        ctx.Gen.ProcessTemplate(TplVvWABE);
    }
}

// The template line is expanded once, before the loop, so the copies differ only in the port
// number; every VVPORT in the line is replaced.
void WriteExtensionLinkPorts(TSectionContext& ctx, int from, int to) {
    const QString line = ExpandedFirstLine(ctx.Gen, TplVv1);
    for (int p = from; p <= to; ++p) {
        QString copy = line;
        copy.replace(QStringLiteral("VVPORT"), QString::number(p));
        ctx.Gen.WriteLine(copy);
    }
}

void GenerateHuntGroupByPrefix(TSectionContext& ctx, int from, int to) {
    // Checked before the head line goes out, so a refused value leaves no group without members in
    // the batch.
    if (!HuntGroupValuesValid(ctx, false)) return;
    const bool virtualNumbering = ctx.Gen.Res.VirtualNumbering;
    WriteFirstLine(ctx.Gen, virtualNumbering ? TplSa1NUN : TplSa1);
    const QString prefix = BoardText(ctx.TableKRMB, "SPREFIX");
    const QString header = HuntGroupHeader(ctx, prefix + "24");
    if (QmxVers(ctx) >= 2) {
        // With from = 24 the member lines start at port 35, and port 25 returns as the inserted
        // member before 55. The first line therefore takes nine members (35..43) and the third
        // reaches ten with the inserted one.
        HuntGroupLayout layout{{43, 53, 62, 72, 82, 87}, 55, prefix + "25"};
        WriteLines(ctx.Gen, HuntGroupMemberLines(header, prefix, from + 11, to, layout));
        WriteFirstLine(ctx.Gen, virtualNumbering ? TplMWINUN : TplMWI);
    } else {
        // Here the members start at port 34 and none is inserted, so the breaks fall after every
        // tenth port: 34..43, 44..53 and so on, with 84..87 as the rest.
        HuntGroupLayout layout{{43, 53, 63, 73, 83, 87}, -1, QString()};
        WriteLines(ctx.Gen, HuntGroupMemberLines(header, prefix, from + 10, to, layout));
    }
}

// The group is headed by the hunting code instead of SPREFIX + "24", while its members still carry
// SPREFIX. All values are checked before the first template, so a refused board writes nothing
// here.
void GenerateHuntGroupByCode(TSectionContext& ctx, int from, int to) {
    if (!HuntGroupValuesValid(ctx, true)) return;
    const bool virtualNumbering = ctx.Gen.Res.VirtualNumbering;
    const QString code = BoardText(ctx.TableKRMB, "SAKENNZ");
    const QString wabe = BoardText(ctx.TableKRMB, "WABE_VV");
    if (virtualNumbering) {
        if (AddStrippedStation(ctx.NodeDir, code, wabe)) ctx.Gen.ProcessTemplate(TplSakz1NUNWabe);
        ctx.Gen.ProcessTemplate(TplSakz1NUN);
    } else {
        ctx.Gen.ProcessTemplate(TplSakz1);
    }
    const QString prefix = BoardText(ctx.TableKRMB, "SPREFIX");
    // With from = 24 the members start at port 33, which gives five lines of ten (33..42 up to
    // 73..82) and a last one of five, 83..87.
    HuntGroupLayout layout{{42, 52, 62, 72, 82, 87}, -1, QString()};
    WriteLines(ctx.Gen, HuntGroupMemberLines(HuntGroupHeader(ctx, code), prefix, from + 9, to, layout));
    if (QmxVers(ctx) >= 2) {
        if (virtualNumbering) {
            // The conversion relies on the digit check at the top of the method. The station is
            // counted whenever this branch runs, but its template is written only when the station
            // is new.
            if (AddStrippedStation(ctx.NodeDir, QString::number(code.toLongLong() + 1), wabe))
                ctx.Gen.ProcessTemplate(TplMWIKZNUNWabe);
            ctx.Gen.ProcessTemplate(TplMWIKZNUN);
        } else {
            ctx.Gen.ProcessTemplate(TplMWIKZ);
        }
    }
}

} // namespace cordavo
