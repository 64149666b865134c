/*
 * Captures what a generator writes to its output file 1 and hands it back as lines. The
 * constructor points the generator at a scratch file, Template appends to it, Take closes, reads
 * and reopens it, and the destructor restores the former output name. The generator must outlive
 * the object, and its resources must be open beforehand for the template set to be read from
 * Res.TableGlobal.
 */
#include "core/subscribers/SubscriberJournal.h"

#include "core/generate/GenerateParam.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QTemporaryFile>

namespace cordavo {

struct JournalLines::Scratch {
    QTemporaryFile file; // owner-only: the lines may carry PINs
};

JournalLines::JournalLines(TGenerateParam& gen) : gen_(gen), scratch_(std::make_unique<Scratch>()) {
    if (!scratch_->file.open())
        throw StoreError(QStringLiteral("DELTA.ZDV: ") + scratch_->file.errorString());
    scratch_->file.close();
    outputName_ = gen_.OutputName;
    if (RecordSet* global = gen_.Res.TableGlobal) gen_.Templates = NodeTemplateSet(*global);
    gen_.SetOutputFile(scratch_->file.fileName());
    if (!gen_.OpenFile(1)) throw StoreError(QStringLiteral("DELTA.ZDV"));
}

JournalLines::~JournalLines() {
    try {
        gen_.CloseFile(1);
    } catch (const std::exception&) {
        // the scratch file goes anyway
    }
    gen_.SetOutputFile(outputName_);
}

void JournalLines::Template(int k) {
    gen_.ProcessTemplate(k);
}

QStringList JournalLines::Take() {
    gen_.CloseFile(1);
    QStringList lines;
    QFile in(scratch_->file.fileName());
    if (!in.open(QIODevice::ReadOnly)) throw StoreError(QStringLiteral("DELTA.ZDV: ") + in.errorString());
    for (QByteArray line : in.readAll().split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        lines << QString::fromUtf8(line);
    }
    // Text that ends in a newline splits into one empty element too many: "a\nb\n" gives "a", "b"
    // and "".
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    in.close();
    if (!gen_.OpenFile(1)) throw StoreError(QStringLiteral("DELTA.ZDV"));
    return lines;
}

} // namespace cordavo
