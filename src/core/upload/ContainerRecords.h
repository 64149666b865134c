#pragma once
#include "core/upload/HandsetContainers.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace cordavo {

class FolderDatabase;
class ProtocolRecordReader;

// The walk through a container's protocol file that every card container parser shares: records that are
// no clean dump, have no location or whose location names no board are skipped and reported; the others go
// to the container's Store, all in one transaction (a store error keeps nothing of the file).

using Fields = QList<QPair<QString, QVariant>>;

// UPDATE table SET the fields WHERE where (every row without where); nothing for no fields.
void Update(FolderDatabase& db, const QString& table, const Fields& fields, const QString& where,
            QVariantList whereValues);

// Where a record of a container stands, for the report ("CDAC 2-3", "PPSC 10-1-88").
QString Where(const QString& container, const ProtocolRecordReader& reader, bool withPort);

// A record and the board at its location.
struct Located {
    const QString& Record;
    const ProtocolRecordReader& Reader;
    QVariant Board; // KRMB of the board at the record's location
    QString Where;
};

// What a container parser hands the walk.
struct Frame {
    QString Container;
    bool WithPort = false;       // base-station containers: the record names a port
    bool WithFillLength = false; // BSDC: the header names the fill length
    int Ltu = -1, Slot = -1;     // only this board's records
    // Before the board is looked for (BSAC's node-wide values).
    std::function<void(const QString& record)> BeforeBoard;
    // Inside the file's transaction, before the first record.
    std::function<void()> Begin;
    // Stores the record; false when nothing of it was taken (reported by the callee).
    std::function<bool(const Located&)> Store;
};

// after runs once the file was read (also when there was none), inside the transaction when there was one.
ContainerParseReport ParseBoardLog(FolderDatabase& db, int amoLang, const QString& fileName,
                                   const Frame& frame, ProtocolRecordReader& reader,
                                   const std::function<void(ContainerParseReport&)>& after = {});

} // namespace cordavo
