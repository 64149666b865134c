/*
 * Builds the template files under STAPEL/ from the per-variant sources. LayOutTemplateSet goes
 * through the shipped list once per command language, gets the lines of each template from
 * TemplateLines and writes the file if its bytes have changed. TemplateLines searches the
 * variant's own source first and then the inherited ones. No parsed source is kept between
 * lookups, so each search reads its files again. Failure travels up as false with the error text
 * set, and files laid out before it stay on disk.
 */
#include "core/generate/TemplateLayout.h"

#include "core/generate/TemplateFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace cordavo {

namespace {

QString sourcePath(const QString& sourceDir, const QString& variant, const QString& language) {
    return sourceDir + "/" + variant + "." + language + ".tpl";
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed write
// leaves the earlier template whole.
bool writeIfChanged(const QString& path, const QByteArray& bytes, QString& error) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return true;
    // The read handle must be released before the commit, because Windows does not replace a file
    // that is still open.
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

bool ReadTemplateSource(const QString& path, TemplateSource& source, QString& error) {
    source = TemplateSource();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot read " + path;
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    QStringList* current = nullptr;
    int number = 0;
    // Besides blank lines before the next header, this drops the empty last element that split()
    // yields after a final line end.
    auto closeCurrent = [&current] {
        while (current && !current->isEmpty() && current->last().trimmed().isEmpty())
            current->removeLast();
    };
    for (QString line : lines) {
        ++number;
        if (line.endsWith('\r')) line.chop(1);
        // Notes are dropped before the check for a current template, so they may stand above the
        // first "@@". They still count in the line number of an error.
        if (line.startsWith("##")) continue;
        if (line.startsWith("@@")) {
            closeCurrent();
            const QString name = line.mid(2).trimmed();
            if (name.isEmpty() || source.templates.contains(name)) {
                error = QString("%1:%2: empty or repeated template name").arg(path).arg(number);
                return false;
            }
            current = &source.templates[name];
            continue;
        }
        if (!current) {
            // Recognised only before the first template; further down the same text is an ordinary
            // template line. A second "@inherit" replaces the list of the first.
            if (line.startsWith("@inherit ")) {
                source.inherits = line.mid(9).split(u' ', Qt::SkipEmptyParts);
                continue;
            }
            if (line.trimmed().isEmpty()) continue;
            error = QString("%1:%2: line before the first template").arg(path).arg(number);
            return false;
        }
        *current << line;
    }
    closeCurrent();
    return true;
}

namespace {

// Depth-first through the sources a variant inherits; depth bounds a cycle.
int findLines(const QString& sourceDir, const QString& variant, const QString& language,
              const QString& fileName, QStringList& lines, QString& error, int depth) {
    // The result is 1 when found, 0 when no source has the template and -1 when a source could not
    // be read. Depths 0 to 8 are searched; anything deeper counts as not found.
    if (depth > 8) return 0;
    TemplateSource source;
    if (!ReadTemplateSource(sourcePath(sourceDir, variant, language), source, error)) return -1;
    if (source.templates.contains(fileName)) {
        lines = source.templates.value(fileName);
        return 1;
    }
    for (const QString& parent : std::as_const(source.inherits)) {
        const int found = findLines(sourceDir, parent, language, fileName, lines, error, depth + 1);
        // An error (-1) ends the search as a hit does, so an unreadable parent is reported even if
        // a later parent has the template.
        if (found != 0) return found;
    }
    return 0;
}

} // namespace

bool TemplateLines(const QString& sourceDir, const QString& variant, const QString& language,
                   const QString& fileName, QStringList& lines, QString& error) {
    const int found = findLines(sourceDir, variant, language, fileName, lines, error, 0);
    if (found > 0) return true;
    if (found == 0) error = QString("no source for %1 of %2 in %3").arg(fileName, variant, language);
    return false;
}

bool LayOutTemplateSet(const QString& sourceDir, const QString& stapelDir, QStringList& written,
                       QString& error) {
    written.clear();
    const std::vector<ShippedTemplate> files = ShippedTemplateFiles();
    for (int language = 0; language < 2; ++language) {
        const QString languageFolder = TemplateLanguageFolder(language);
        for (const ShippedTemplate& file : files) {
            // Only the variant's own source may be absent, which skips its files for this
            // language. A missing inherited source makes TemplateLines fail and stops the layout.
            if (!QFile::exists(sourcePath(sourceDir, file.sourceVariant, languageFolder))) continue;
            QStringList lines;
            if (!TemplateLines(sourceDir, file.sourceVariant, languageFolder, TemplateFileName(file.k), lines,
                               error))
                return false;
            const QString relative = language == 1 ? EnglishTemplateEntry(file.entry) : file.entry;
            QByteArray bytes;
            for (const QString& line : lines)
                bytes += line.toUtf8() + "\r\n";
            if (!writeIfChanged(stapelDir + "/" + relative, bytes, error)) return false;
            // Unchanged files are listed too, so the list describes the whole set and not just
            // what was rewritten.
            written << relative;
        }
    }
    return true;
}

} // namespace cordavo
