/*
 * Runs a template generator over a node's tables, with a temporary file in the node's folder as
 * its output, so that generated commands can be read back as a list. Construction opens the tables
 * and then that file, and throws when either fails. PositionBoard and Reload choose the board row
 * that later reads see, Template and Line add output, and Lines returns all of it since
 * construction.
 */
#include "core/boardchanges/BoardCommandWriter.h"

#include "core/generate/TemplateFiles.h"
#include "platform/files/Paths.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QFile>

namespace cordavo {

BoardCommandWriter::BoardCommandWriter(const QString& nodeFolder)
    : folder_(WithoutTrailingSlash(nodeFolder)), scratch_(folder_ + "/boardcmd_XXXXXX.tmp") {
    if (!gen_.OpenResources(folder_, ContextBoardEditor))
        throw StoreError(QStringLiteral("The node's tables cannot be opened: ") + folder_);
    RecordSet& global = Global();
    global.First();
    gen_.Templates = NodeTemplateSet(global);
    gen_.Delta = true;
    // QTemporaryFile gets its real name only when it is opened, and closing it keeps the file, so
    // the generator can then open the same path itself.
    if (!scratch_.open()) throw StoreError(QStringLiteral("No scratch file in ") + folder_);
    scratch_.close();
    gen_.SetOutputFile(scratch_.fileName());
    if (!gen_.OpenFile(1)) throw StoreError(QStringLiteral("No scratch file in ") + folder_);
}

BoardCommandWriter::~BoardCommandWriter() {
    try {
        gen_.CloseFile(1);
    } catch (const std::exception&) {
        // The scratch file goes with the object anyway.
    }
    gen_.CloseResources();
}

void BoardCommandWriter::Reload(int krmb) {
    for (RecordSet* table : {gen_.Res.TableGlobal, gen_.Res.TableKRMB, gen_.Res.TableUser, gen_.Res.TableBS})
        if (table) table->Refresh();
    Global().First();
    PositionBoard(krmb);
}

void BoardCommandWriter::PositionBoard(int krmb) {
    if (!Boards().FindKey({krmb})) throw StoreError(QStringLiteral("KRMB %1 does not exist").arg(krmb));
}

void BoardCommandWriter::Template(int k) {
    gen_.ProcessTemplate(k);
}

void BoardCommandWriter::Line(const QString& line) {
    gen_.WriteLine(line);
}

QStringList BoardCommandWriter::Lines() {
    gen_.CloseFile(1);
    QFile in(scratch_.fileName());
    if (!in.open(QIODevice::ReadOnly)) throw StoreError(QStringLiteral("Cannot read ") + scratch_.fileName());
    QStringList lines = QString::fromUtf8(in.readAll()).split(QStringLiteral("\r\n"));
    // Text that ends in CR LF splits into one entry too many: two lines give A, B and an empty
    // text. An empty file gives a single empty entry, so the result is an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (!gen_.OpenForAppend(1)) throw StoreError(QStringLiteral("Cannot write ") + scratch_.fileName());
    return lines;
}

QString BoardField(RecordSet& boards, const char* field) {
    return boards.FieldByName(QString::fromLatin1(field)).AsString().trimmed();
}

} // namespace cordavo
