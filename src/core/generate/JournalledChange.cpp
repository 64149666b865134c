/*
 * Runs a caller's change twice, first as a rehearsal and then for real. The rehearsal writes its
 * journal lines to a scratch file, which is read back before the transaction is rolled back. Those
 * lines go to ApplyWithJournal, whose callback repeats the work and compares the result. Both runs
 * use a fresh generator and scratch folder, so the database is what they share.
 */
#include "core/generate/JournalledChange.h"

#include "core/base/Translation.h"
#include "core/db/DbAdmin.h"
#include "core/generate/GenerateParam.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QTemporaryDir>

namespace cordavo {

namespace {

using Work = std::function<void(FolderDatabase&, TGenerateParam&)>;
using Setup = std::function<void(TGenerateParam&)>;

QStringList ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw CommandError(Translate("Datei nicht geöffnet") + ": " + path);
    QStringList lines;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // Strips either line ending, so "AB\r\n" becomes "AB"; a blank line stays in the list as
        // an empty string and counts in the comparison.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromUtf8(line);
    }
    return lines;
}

// One run of work on a generator of its own, its lines written into a scratch file and returned.
QStringList RunOnce(const QString& nodeDir, FolderDatabase& db, const Work& work, const Setup& setup) {
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw CommandError(Translate("Datei nicht geöffnet") + ": " + scratch.path());
    TGenerateParam gen;
    if (!gen.OpenResources(nodeDir, ContextBoardEditor))
        throw StoreError(Translate("Die Datenbank der Anlage konnte nicht geöffnet werden") + ": " + nodeDir);
    RecordSet& global = *gen.Res.TableGlobal;
    global.First();
    gen.Templates = NodeTemplateSet(global);
    if (setup) setup(gen);
    const QString output = scratch.filePath(QStringLiteral("journal.zdv"));
    gen.SetOutputFile(output);
    if (!gen.OpenFile(1)) throw CommandError(Translate("Datei nicht geöffnet") + ": " + output);
    try {
        work(db, gen);
    } catch (...) {
        try {
            gen.CloseFile(1);
        } catch (const std::exception&) {
            // The first failure is the one raised on.
        }
        throw;
    }
    // Closed before reading, so that ReadLines sees the finished file.
    gen.CloseFile(1);
    return ReadLines(output);
}

} // namespace

CommandResult ApplyGeneratedChange(const QString& nodeDir, const Work& work, const Setup& setup) {
    QStringList lines;
    FolderDatabase db;
    const CommandResult learnt = Attempt([&] {
        db.Open(nodeDir);
        Transaction dryRun(db);
        lines = RunOnce(nodeDir, db, work, setup);
        // The second run must start from the same rows as this one, or work would meet its own
        // changes and could write other lines.
        dryRun.Rollback();
    });
    if (!learnt) return learnt;
    return ApplyWithJournal(db, lines, [&] {
        // Compares the whole list, order included; throwing inside the callback makes the change
        // fail as a unit.
        if (RunOnce(nodeDir, db, work, setup) != lines)
            throw CommandError(Translate("Die Befehle der Änderung haben sich beim Speichern geändert."));
    });
}

} // namespace cordavo
