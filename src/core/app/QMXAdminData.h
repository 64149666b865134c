#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace cordavo {

class IniFile;

// One node of a tree of administration data read from an INI description (developer test tool).
class TQMXAdminData {
public:
    enum NodeKind : quint8 { Plain = 0, Range = 1, Choice = 2, RangeAndChoice = 3, Spare = 4, NewLine = 5 };

    QString Name;
    quint8 Kind = Plain;
    int Size = 0; // field length; the number of spare bytes for a spare node
    int RangeMin = 0;
    int RangeMax = 0;
    QStringList ChoiceValues; // pairwise with ChoiceTexts
    QStringList ChoiceTexts;
    std::vector<std::unique_ptr<TQMXAdminData>> Children;

    void SetName(const QString& name) { Name = name; }
    void SetNameAndSize(const QString& name, int size);
    void SetRange(int min, int max);
    void AddChoice(const QString& value, const QString& text);
    void AddChild(std::unique_ptr<TQMXAdminData> node);
    void SetSpare(int count);
    void SetNewLine() { Kind = NewLine; }
};

// Reads an INI description into a tree: every node is a section with the keys LENGTH, SUB/SUB<i>,
// RANGEMIN/RANGEMAX and CHOOSE/CHOOSE<i> ("value,text"); sections named SPARE<digits> and NEWLINE... are
// spare bytes and line breaks.
class TQMXVer {
public:
    TQMXVer();
    ~TQMXVer();

    // Replaces an earlier tree. A missing file or section gives a plain root without children. False with
    // errorText when a spare section has no byte count; Root is then empty.
    bool LoadFromIni(const QString& iniFileName, const QString& rootSection, QString* errorText = nullptr);
    const TQMXAdminData* Root() const { return root_.get(); }

private:
    std::unique_ptr<TQMXAdminData> BuildNode(TQMXAdminData* parent, const QString& section,
                                             QStringList& path);

    std::unique_ptr<IniFile> iniFile_;
    std::unique_ptr<TQMXAdminData> root_;
};

} // namespace cordavo
