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

bool writeIfChanged(const QString& path, const QByteArray& bytes, QString& error) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return true;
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
    auto closeCurrent = [&current] {
        while (current && !current->isEmpty() && current->last().trimmed().isEmpty())
            current->removeLast();
    };
    for (QString line : lines) {
        ++number;
        if (line.endsWith('\r')) line.chop(1);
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
            if (line.startsWith("@inherit ")) {
                source.inherits = line.mid(9).trimmed();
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

bool TemplateLines(const QString& sourceDir, const QString& variant, const QString& language,
                   const QString& fileName, QStringList& lines, QString& error) {
    QString v = variant;
    for (int depth = 0; depth < 8 && !v.isEmpty(); ++depth) {
        TemplateSource source;
        if (!ReadTemplateSource(sourcePath(sourceDir, v, language), source, error)) return false;
        if (source.templates.contains(fileName)) {
            lines = source.templates.value(fileName);
            return true;
        }
        v = source.inherits;
    }
    error = QString("no source for %1 of %2 in %3").arg(fileName, variant, language);
    return false;
}

bool LayOutTemplateSet(const QString& sourceDir, const QString& stapelDir, QStringList& written,
                       QString& error) {
    written.clear();
    for (int variant = 0; variant < kTemplateVariants; ++variant) {
        const QString variantFolder = TemplateVariantFolder(variant);
        if (variantFolder.isEmpty()) continue;
        for (int language = 0; language < 2; ++language) {
            const QString languageFolder = TemplateLanguageFolder(language);
            if (!QFile::exists(sourcePath(sourceDir, variantFolder, languageFolder))) continue;
            for (int row = 0; row < kTemplateRows; ++row) {
                for (int k = 0; k < kTemplateCount; ++k) {
                    if (!HasTemplateFile(row, variant, k)) continue;
                    QStringList lines;
                    if (!TemplateLines(sourceDir, variantFolder, languageFolder, TemplateFileName(k), lines,
                                       error))
                        return false;
                    const QString relative = TemplateRowFolder(row) + "/" + variantFolder + "/" +
                                             languageFolder + "/" + TemplateFileName(k) + ".zdv";
                    QByteArray bytes;
                    for (const QString& line : lines)
                        bytes += line.toUtf8() + "\r\n";
                    if (!writeIfChanged(stapelDir + "/" + relative, bytes, error)) return false;
                    written << relative;
                }
            }
        }
    }
    return true;
}

} // namespace cordavo
