// Extension links of a port range of one board, for the change to several boards and the board change
// steps: unlike a new board's set-up, a range may extend links and a hunt group that exist already.
#include "core/generate/ExtensionLinkRange.h"

#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CommandValues.h"
#include "platform/store/RecordSet.h"

#include <algorithm>

namespace cordavo {

namespace {

constexpr int kLastLinkPort = 87;
constexpr int kFullRange = 63; // last - first of all 64 links

QString BoardText(RecordSet& board, const char* field) {
    return board.FieldByName(field).AsString().trimmed();
}

int QmxVers(RecordSet& global) {
    return int(global.FieldByName("QMX_VERS").AsInteger());
}

// The board value as it goes into a literal command line; raises CommandValueError when it is not digits
// (blank only where allowed).
QString BoardDigits(RecordSet& board, const char* field, bool mayBeBlank, int width) {
    if (!mayBeBlank && BoardText(board, field).isEmpty())
        RefuseValue(BoardValueSource(board, field), QString(), Translate("Wert ist keine Ziffernfolge"));
    return CheckedBoardValue(board, field, ValueKind::Digits, width);
}

// The hunting code as the head carries it: a code with "*" or "#" gives an empty head.
QString HeadCode(RecordSet& board, bool virtualNumbering) {
    const QString code = BoardText(board, "SAKENNZ");
    if (code.contains(u'*') || code.contains(u'#')) return QString();
    return BoardDigits(board, "SAKENNZ", false, virtualNumbering ? 12 : 6);
}

bool AddStrippedStation(const QString& nodeDir, const QString& number, const QString& wabe) {
    return AddWabeStation(nodeDir, StripVirtualNodePrefix(nodeDir, number), wabe);
}

void WriteLines(TGenerateParam& gen, const QStringList& lines) {
    for (const QString& line : lines)
        gen.WriteLine(line);
}

} // namespace

void GenerateExtensionLinkWabe(TGenerateParam& gen, const QString& nodeDir, int first, int last) {
    if (first > last) return;
    TSectionContext ctx(gen, *gen.Res.TableGlobal, *gen.Res.TableKRMB, *gen.Res.TableKRMB, nodeDir);
    GenerateExtensionLinkWabe(ctx, first, std::min(last, kLastLinkPort));
}

void GenerateExtensionLinks(TGenerateParam& gen, const QString&, int first, int last) {
    if (first > last) return;
    last = std::min(last, kLastLinkPort);
    gen.Res.PortFrom = first;
    gen.Res.PortTo = last;
    if (QmxVers(*gen.Res.TableGlobal) == 0) {
        gen.ProcessTemplate(TplVv);
        return;
    }
    const QString line = ExpandedFirstLine(gen, TplVv1);
    if (line.isEmpty()) return; // the template's first line is a comment: no links from it
    for (int p = first; p <= last; ++p) {
        QString copy = line;
        copy.replace(QStringLiteral("VVPORT"), QString::number(p));
        if (!copy.isEmpty()) gen.WriteLine(copy);
    }
}

void GenerateExtensionHuntGroup(TGenerateParam& gen, const QString& nodeDir, int first, int last,
                                bool mayExtend, RecordSet& global, RecordSet& board) {
    const int qmx = QmxVers(global);
    if (qmx == 0 || first >= last) return;
    last = std::min(last, kLastLinkPort);
    gen.Res.PortFrom = first;
    gen.Res.PortTo = last;
    const bool virtualNumbering = gen.Res.VirtualNumbering;
    const QString prefix = BoardDigits(board, "SPREFIX", false, virtualNumbering ? 12 : 4);
    if (virtualNumbering) BoardDigits(board, "WABE_VV", true, 4);
    TSectionContext ctx(gen, global, board, board, nodeDir);
    const QString header = HuntGroupHeader(ctx, prefix + "24");

    const bool complete = !mayExtend || last - first == kFullRange;
    int offset = 0;
    if (complete) {
        gen.WriteLine(ExpandedFirstLine(gen, virtualNumbering ? TplSa1NUN : TplSa1));
        offset = qmx >= 2 ? 11 : 10;
    }
    const HuntGroupLayout layout = qmx >= 2 ? HuntGroupLayout{{43, 53, 62, 72, 82, 87}, 55, prefix + "25"}
                                            : HuntGroupLayout{{42, 52, 62, 72, 82, 87}, -1, QString()};
    WriteLines(gen, HuntGroupMemberLines(header, prefix, first + offset, last, layout));
    if (complete && qmx >= 2) gen.WriteLine(ExpandedFirstLine(gen, TplMWI));
}

void GenerateExtensionHuntGroupWithCode(TGenerateParam& gen, const QString& nodeDir, int first, int last,
                                        bool mayExtend, RecordSet& global, RecordSet& board) {
    if (first >= last) return;
    const int qmx = QmxVers(global);
    const bool virtualNumbering = gen.Res.VirtualNumbering;
    const QString prefix = BoardDigits(board, "SPREFIX", false, virtualNumbering ? 12 : 4);
    const QString wabe = virtualNumbering ? BoardDigits(board, "WABE_VV", true, 4) : QString();
    const QString code = HeadCode(board, virtualNumbering);
    TSectionContext ctx(gen, global, board, board, nodeDir);
    const QString header = HuntGroupHeader(ctx, code);

    const bool complete = !mayExtend || last - first == kFullRange;
    int offset = 0;
    if (complete) {
        if (virtualNumbering) {
            if (AddStrippedStation(nodeDir, BoardText(board, "SAKENNZ"), wabe))
                gen.ProcessTemplate(TplSakz1NUNWabe);
            gen.ProcessTemplate(TplSakz1NUN);
        } else {
            gen.ProcessTemplate(TplSakz1);
        }
        offset = 9;
    }
    const HuntGroupLayout layout{{42, 52, 62, 72, 82, 87}, -1, QString()};
    WriteLines(gen, HuntGroupMemberLines(header, prefix, first + offset, last, layout));
    if (!complete || qmx < 2) return;
    if (virtualNumbering) {
        // The message-waiting number is the code plus one; a code with "*" or "#" has none to count.
        if (!code.isEmpty() && AddStrippedStation(nodeDir, QString::number(code.toLongLong() + 1), wabe))
            gen.ProcessTemplate(TplMWIKZNUNWabe);
        gen.ProcessTemplate(TplMWIKZNUN);
    } else {
        gen.ProcessTemplate(TplMWIKZ);
    }
}

} // namespace cordavo
