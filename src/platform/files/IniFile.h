#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace cordavo {

// A settings file with the rules of Windows profile files: sections and keys are found without regard to
// case, values are kept as written (no escaping, surrounding blanks trimmed on read), Booleans read as any
// non-zero integer and are written 1/0. Comments and the order of lines survive a rewrite.
//
// Changes are kept in memory and written whole (write-then-rename) by UpdateFile() or when the object goes;
// a file that cannot be read counts as empty. A file that is not valid UTF-8 is read as Latin-1 and written
// back as Latin-1 (UTF-8 only when a new value does not fit it).
class IniFile {
public:
    explicit IniFile(const QString& fileName);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const; // key names in file order
    QStringList ReadSections() const;
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // Writes pending changes; false when the file could not be written (nothing half-written is left).
    bool UpdateFile();
    bool IsDirty() const { return dirty_; }

    // Integer parsing of a profile value as the files' other readers do it: decimal, "$hex" or "0xhex",
    // surrounding blanks allowed.
    static bool ParseInteger(const QString& text, int& value);

private:
    struct Line {
        QString raw; // the line as read, for comments and blank lines
        QString key; // empty for non-entries
        QString value;
        bool isEntry = false;
    };
    struct Section {
        QString name; // empty name: lines before the first section header
        std::vector<Line> lines;
    };

    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    static const Line* findEntry(const Section& s, const QString& key);

    QString fileName_;
    std::vector<Section> sections_;
    bool dirty_ = false;
    bool latin1_ = false;
};

} // namespace cordavo
