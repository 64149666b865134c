#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// Compacts batches of card-data write commands ("AEND-BRQB:CTYP=...,POS=..,FORMAT=HEX,KMDARY=..;" or the
// English "CHA-BRQB:CTYPE=..."): a write whose byte range continues an earlier write of the same container
// and location is joined into it, then every write of more than 64 bytes is split into writes of 64 bytes.
class TOptimizeBrqbLines {
public:
    // 0 German, 1 English: only commands of that language are touched; all other lines pass unchanged.
    explicit TOptimizeBrqbLines(int language);

    QString HeaderPrefix; // "AEND-BRQB:CTYP=" / "CHA-BRQB:CTYPE="
    QString DataKeyword;  // "TYP=DATEN" / "TYPE=DATA"
    QString ArrayKeyword; // "KMDARY" / "CMDARY"

    QStringList OptimizerLines;

    // A data write command of this language: begins with HeaderPrefix and holds DataKeyword, "POS=" and the
    // array keyword. (A comment or another command that merely mentions one is left alone.)
    bool IsDataWrite(const QString& line) const;
    // The number after "POS=" up to the next ","; raises ConversionError when it is no number.
    static int GetPos(const QString& line);
    // The line through ArrayKeyword and the "=" after it.
    QString GetHeader(const QString& line) const;
    // What follows the header, without the closing ";".
    QString GetData(const QString& line) const;
    // Bytes of a data text "01-02-...": (length + 1) div 3.
    static int GetDataLength(const QString& data) { return int((data.size() + 1) / 3); }
    // The number after "POS=" increased by n; the rest of the line stays.
    static void IncreasePos(QString& line, int n);
    // The line cut into writes of at most n bytes at consecutive positions (the line alone when it is short).
    QStringList SplitBrqb(const QString& line, int n) const;

    // The joining pass over OptimizerLines. A write is joined into the nearest earlier write of the same
    // header whose range ends where it starts, unless a write to the same container and location between
    // them overlaps the joined range (the later bytes must stay the later ones). Raises ConversionError for a
    // position that is no number.
    void JoinPass();
    // Every write of more than 64 bytes replaced by its pieces of SplitBrqb(line, 64).
    void SplitPass();
};

struct BrqbOptimizeResult {
    int before = 0;
    int after = 0;
};

// Reads source, joins and splits, and writes the result to destination whole (a temporary file renamed into
// place, so source and destination may be the same file and a failure leaves the old file as it was). False
// with errorText when a file cannot be read or written or a position is no number; nothing is written then.
bool OptimizeBrqbFile(const QString& source, const QString& destination, int language,
                      BrqbOptimizeResult& result, QString& errorText);

// The first five characters of (1 - after / before) * 100 as a decimal text ("60", "33.33"); "0" when the
// source had no lines.
QString OptimizeQuotientText(int before, int after);

} // namespace cordavo
