#pragma once
#include <QString>
#include <QStringList>
#include <memory>

namespace cordavo {

class TGenerateParam;

// Expands templates with a generator's resources into lines instead of a file, so the lines can go into the
// journal together with the table change they belong to (ApplyWithJournal). The template set is the one of
// the generator's GLOBAL table (PEXON_VERS, QMX_VERS, AMO_LANG).
//
//   JournalLines lines(gen);
//   gen.Res.Number = number;
//   lines.Template(TplTlnlm);
//   QStringList out = lines.Take();
class JournalLines {
public:
    // Raises StoreError when no scratch file can be made.
    explicit JournalLines(TGenerateParam& gen);
    ~JournalLines();
    JournalLines(const JournalLines&) = delete;
    JournalLines& operator=(const JournalLines&) = delete;

    // Expands template k onto the lines; raises (TextFileError, CommandValueError) when it cannot.
    void Template(int k);
    // The lines expanded so far; the list starts again empty.
    QStringList Take();

private:
    struct Scratch;
    TGenerateParam& gen_;
    std::unique_ptr<Scratch> scratch_;
    QString outputName_;
};

} // namespace cordavo
