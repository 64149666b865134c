#pragma once
#include "core/generate/GenerateParam.h"

#include <QString>
#include <QStringList>
#include <QTemporaryFile>

namespace cordavo {

// The board editor's generator: the node's tables as its resources (board editor context, the template set
// of the node's GLOBAL) and a scratch output whose lines go to DELTA.ZDV together with the rows they belong
// to (ApplyWithJournal). Made inside that transaction, so its tables see and write the change's rows.
class BoardCommandWriter {
public:
    // Raises StoreError when the node's tables or the scratch output cannot be opened.
    explicit BoardCommandWriter(const QString& nodeFolder);
    ~BoardCommandWriter();
    BoardCommandWriter(const BoardCommandWriter&) = delete;
    BoardCommandWriter& operator=(const BoardCommandWriter&) = delete;

    TGenerateParam& Gen() { return gen_; }
    RecordSet& Boards() { return *gen_.Res.TableKRMB; }
    RecordSet& Global() { return *gen_.Res.TableGlobal; }
    QString Folder() const { return folder_; }
    int Language() const { return gen_.Res.AmoLanguage; }

    // Reads the tables again (after rows were written through other handles) and stands on board krmb;
    // raises StoreError when the board is gone.
    void Reload(int krmb);
    // Stands on board krmb; raises StoreError when there is none.
    void PositionBoard(int krmb);
    // Template k of the node's set, expanded onto the output.
    void Template(int k);
    // One command line as it is (checked to be one command by the generator).
    void Line(const QString& line);
    // What was written so far, one entry per line; the output stays open for more.
    QStringList Lines();

private:
    QString folder_;
    TGenerateParam gen_;
    QTemporaryFile scratch_;
};

// The field of the board table's current row, trimmed.
QString BoardField(RecordSet& boards, const char* field);

} // namespace cordavo
