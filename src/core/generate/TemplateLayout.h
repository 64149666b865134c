#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

namespace cordavo {

// The shipped template set is built from one source file per cordless variant and command language,
// "<variant>.<language>.tpl" (for example "V70.Deutsch.tpl"), laid out under STAPEL/ as the two programs'
// catalogues point at it (ShippedTemplateFiles), each folder holding exactly the catalogues' templates.
//
// Source format: "@@ <file name>" starts a template, the lines up to the next "@@" are its lines (trailing
// empty lines dropped); lines beginning "##" are notes of the source and not shipped; "@inherit <variant>..."
// before the first template takes every template the source does not hold from those variants' sources of
// the same language, the first that has it.
struct TemplateSource {
    QStringList inherits;
    QMap<QString, QStringList> templates; // file name (without ".zdv") -> lines
};

// Reads one source file; false with error on a missing file, a duplicate or a line before the first "@@".
bool ReadTemplateSource(const QString& path, TemplateSource& source, QString& error);

// The lines of template fileName for variant and language, following "@inherit"; false when no source has it.
bool TemplateLines(const QString& sourceDir, const QString& variant, const QString& language,
                   const QString& fileName, QStringList& lines, QString& error);

// Lays out every file of the shipped set whose variant has a source in sourceDir under stapelDir, with CR LF
// line ends, spelled as the catalogue spells it; files whose contents are unchanged are left alone. written
// receives the files (relative to stapelDir) of the set. False with error when a template the catalogue lists
// has no source or a file cannot be written.
bool LayOutTemplateSet(const QString& sourceDir, const QString& stapelDir, QStringList& written,
                       QString& error);

} // namespace cordavo
