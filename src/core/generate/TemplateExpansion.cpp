// The template language: comments, placeholders and the prompt for unknown names.
#include "core/generate/GenerateParam.h"

#include "core/base/Translation.h"
#include "core/generate/ParamRules.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CommandValues.h"
#include "platform/store/RecordSet.h"
#include "platform/ui/WorkerRun.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace cordavo {

namespace {

// A single-board node gives its subscribers' own classes of service instead of the node-wide defaults: the
// row that takes the place of each row, -1 for none.
const std::array<int, kParamCount>& CosRemap() {
    static const std::array<int, kParamCount> remap = [] {
        const char* pairs[8][2] = {{"COS1", "TCOS1"},     {"COS2", "TCOS2"},     {"LCOSD1", "TLCOSD1"},
                                   {"LCOSD2", "TLCOSD2"}, {"LCOSS1", "TLCOSS1"}, {"LCOSS2", "TLCOSS2"},
                                   {"WABEGLOB", "WABE"},  {"VBZGLOB", "VBZ"}};
        std::array<int, kParamCount> r;
        r.fill(-1);
        for (const auto& pair : pairs) {
            const int from = ParamIndex(pair[0]);
            if (from >= 0 && r[from] < 0) r[from] = ParamIndex(pair[1]);
        }
        return r;
    }();
    return remap;
}

} // namespace

void TGenerateParam::ExpandTemplate() {
    RequireOpenInput();
    QString line;
    QString result;
    while (!InputEof) {
        ReadInputLine(line);
        if (line.startsWith(QLatin1String("/*"))) continue; // a comment line gives no output line
        ExpandLine(line, result);
        WriteLine(result);
    }
}

QString TGenerateParam::ExpandLine(const QString& line) {
    QString result;
    ExpandLine(line, result);
    return result;
}

void TGenerateParam::ExpandLine(const QString& line, QString& result) {
    ExpandCompiled(CompileLine(line), result);
}

TGenerateParam::CompiledLine TGenerateParam::CompileLine(const QString& line) const {
    CompiledLine compiled;
    if (line.startsWith(QLatin1String("/*"))) {
        compiled.comment = true;
        return compiled;
    }
    const auto literal = [&compiled](QStringView text) {
        if (text.isEmpty()) return;
        if (!compiled.pieces.isEmpty() && compiled.pieces.last().row < 0 && !compiled.pieces.last().ask)
            compiled.pieces.last().text += text;
        else
            compiled.pieces.append(LinePiece{text.toString(), -1, false});
    };
    const qsizetype n = line.size();
    qsizetype pos = 0;
    while (pos < n) {
        if (line[pos] == u'/' && pos + 1 < n && line[pos + 1] == u'*') {
            // The closing "*/" may reuse the star of the opening: "/*/" is a whole comment.
            const qsizetype close = line.indexOf(QLatin1String("*/"), pos + 1);
            if (close < 0) break; // an unclosed comment runs to the end of the line
            pos = close + 2;
            continue;
        }
        if (line[pos] == u'$') {
            const qsizetype end = line.indexOf(u'$', pos + 1);
            const QString name = end < 0 ? line.mid(pos + 1) : line.mid(pos + 1, end - pos - 1);
            const int row = ParamRow(name);
            compiled.pieces.append(row >= 0 ? LinePiece{QString(), row, false} : LinePiece{name, -1, true});
            if (end < 0) break;
            pos = end + 1;
            continue;
        }
        // Plain text up to the next placeholder or comment goes in as one run.
        qsizetype next = pos + 1;
        while (next < n && line[next] != u'$' && line[next] != u'/')
            ++next;
        literal(QStringView(line).mid(pos, next - pos));
        pos = next;
    }
    return compiled;
}

void TGenerateParam::ExpandCompiled(const CompiledLine& line, QString& result) {
    // The pieces are copied into the room the buffer keeps from line to line; it is cut to the line's length
    // at the end.
    qsizetype length = 0;
    const auto put = [&result, &length](const QString& text) {
        const qsizetype n = text.size();
        if (n == 0) return;
        if (length + n > result.size()) result.resize(std::max(length + n, 2 * result.size()));
        std::memcpy(result.data() + length, text.constData(), size_t(n) * sizeof(QChar));
        length += n;
    };
    QString value;
    for (const LinePiece& piece : line.pieces) {
        if (piece.row >= 0) {
            // Inserted as it is: a "$" or "/*" in a value is never read again.
            put(evaluate(piece.row, value));
        } else if (piece.ask) {
            ResolveVariable(piece.text, value);
            put(value);
        } else {
            put(piece.text);
        }
    }
    result.truncate(length);
}

void TGenerateParam::ProcessTemplate(int k) {
    // A generation on a worker thread stops between templates when asked to.
    ThrowIfWorkStopped();
    SetInputFile(Templates.File(k, Res.VirtualNumbering));
    // A copy (shared, not copied): a value function may expand another template meanwhile.
    QList<CompiledLine> lines;
    if (!templateLines(InputName, lines)) {
        // Not readable: the ordinary open reports why (and tries once more).
        if (!OpenFile(0)) throw TextFileError(2, InputName);
        ExpandTemplate();
        CloseFile(0);
        return;
    }
    CloseFile(0);
    InputEof = true;
    struct BufferLease {
        size_t& depth;
        QString& text;
        BufferLease(std::deque<QString>& buffers, size_t& d) : depth(d), text(take(buffers, d)) { ++depth; }
        ~BufferLease() { --depth; }
        static QString& take(std::deque<QString>& buffers, size_t d) {
            if (buffers.size() <= d) buffers.emplace_back();
            return buffers[d];
        }
        BufferLease(const BufferLease&) = delete;
        BufferLease& operator=(const BufferLease&) = delete;
    } lease(expandBuffers_, expandDepth_);
    QString& result = lease.text;
    // Restored on the way out: a value procedure may expand another template meanwhile.
    const QString outerTemplate = std::exchange(writingTemplate_, InputName);
    const int outerLine = writingTemplateLine_;
    int number = 0;
    try {
        for (const CompiledLine& line : std::as_const(lines)) {
            ++number;
            if (line.comment) continue; // a comment line gives no output line
            writingTemplateLine_ = number;
            ExpandCompiled(line, result);
            WriteLine(result);
        }
    } catch (...) {
        writingTemplate_ = outerTemplate;
        writingTemplateLine_ = outerLine;
        throw;
    }
    writingTemplate_ = outerTemplate;
    writingTemplateLine_ = outerLine;
}

void TGenerateParam::ResolveVariable(const QString& name, QString& value) {
    value.clear();
    const int row = ParamRow(name);
    if (row >= 0) {
        EvaluateParam(row, value);
        return;
    }
    // Not remembered: every occurrence asks again. An unattended run has nobody to ask: the generation fails
    // naming where the placeholder stands.
    EnterVarForm.Prepare(Res.AmoLanguage, name);
    if (EnterVarForm.ShowModal(value)) return;
    throw CommandValueError(writingPlace() + ": " + Translate("Platzhalter") + " $" + name + "$ " +
                            Translate("ist unbekannt; ein Lauf ohne Bediener kann ihn nicht erfragen."));
}

void TGenerateParam::EvaluateParam(int index, QString& value) {
    const QString& made = evaluate(index, value);
    if (&made != &value) value = made;
}

const QString& TGenerateParam::evaluate(int index, QString& value) {
    value.clear();
    if (index < 0 || index >= kParamCount) return value;
    const int remapped = CosRemap()[index];
    if (remapped >= 0 && Res.CosRemapOverride == 0) {
        RecordSet* global = Res.TableGlobal;
        if (global && global->IsOpen() && !global->IsEmpty() &&
            global->FieldByKey("BRQ_CONFIG").AsInteger() == 0)
            index = remapped;
    }
    const TParam& row = Params[index];
    const PlaceholderContext context(*this, row, index);
    if (row.FieldOnly) {
        // A value that follows from one stored field alone is made again only when that field's value
        // differs from the one it was last made from (board, node and class values repeat row after row).
        const FieldValue* rule = row.Proc.target<FieldValue>();
        if (rule && rule->Holds(context)) {
            const Field field = (context.*rule->table)().FieldByKey(FieldKey::Literal(rule->field));
            Field::StoredView stored;
            if (field.Stored(stored)) {
                KeptValue& kept = kept_[size_t(index)];
                if (kept.Holds(*rule, stored)) return kept.value;
                kept.valid = false;
                kept.bytes.assign(stored.bytes ? stored.bytes : "", stored.length);
                kept.value = context.CheckedValue((*rule)(context));
                kept.rule = *rule;
                kept.stored = stored;
                kept.valid = true;
                return kept.value;
            }
        }
    }
    if (row.Proc) value = row.Proc(context);
    // Whatever the tables hold, a value enters the command only when it is of its placeholder's kind.
    value = context.CheckedValue(value);
    return value;
}

} // namespace cordavo
