#include "core/subscribers/SubscriberJournal.h"

#include "core/base/Translation.h"
#include "core/db/DbAdmin.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QFileInfo>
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
    int pexonVersion = 0, qmxVersion = 0, amoLanguage = 0;
    if (RecordSet* global = gen_.Res.TableGlobal) {
        pexonVersion = int(global->FieldByName("PEXON_VERS").AsInteger());
        qmxVersion = int(global->FieldByName("QMX_VERS").AsInteger());
        amoLanguage = int(global->FieldByName("AMO_LANG").AsInteger());
    }
    SetTemplateContext(pexonVersion, qmxVersion, amoLanguage, false);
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
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    in.close();
    if (!gen_.OpenFile(1)) throw StoreError(QStringLiteral("DELTA.ZDV"));
    return lines;
}

namespace {

QString JournalPath(const QString& nodeFolder) {
    return ResolvePath(JoinPath(nodeFolder, QStringLiteral("DELTA.ZDV")));
}

// The journal as it was before lines were appended, to put back when the table change cannot be kept.
struct JournalState {
    bool existed = false;
    QByteArray content;
};

JournalState ReadJournal(const QString& path) {
    JournalState state;
    QFile in(path);
    state.existed = in.exists();
    if (state.existed && in.open(QIODevice::ReadOnly)) state.content = in.readAll();
    return state;
}

void RestoreJournal(const QString& path, const JournalState& state) {
    if (!state.existed) {
        QFile::remove(path);
        return;
    }
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(state.content);
}

} // namespace

CommandResult ChangeWithJournal(FolderDatabase& db, const QString& nodeFolder,
                                const std::function<QStringList()>& change) {
    if (db.IsReadOnly())
        return CommandResult::Failure(Translate("Die Datenbank dieser Anlage ist bereits geöffnet."));
    const QString path = JournalPath(nodeFolder);
    JournalState before;
    bool appended = false;
    try {
        Transaction transaction(db);
        const QStringList lines = change();
        if (!lines.isEmpty()) {
            before = ReadJournal(path);
            if (!AppendToJournal(nodeFolder, lines))
                throw StoreError(QStringLiteral("DELTA.ZDV: ") + QFileInfo(path).fileName());
            appended = true;
        }
        transaction.Commit();
        return {};
    } catch (const std::exception& e) {
        if (appended) RestoreJournal(path, before);
        const auto* store = dynamic_cast<const StoreError*>(&e);
        return CommandResult::Failure(store ? store->Message() : QString::fromLocal8Bit(e.what()));
    }
}

} // namespace cordavo
