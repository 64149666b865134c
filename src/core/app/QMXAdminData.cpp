/*
 * Builds a tree of field descriptions from the sections of an INI file. LoadFromIni opens the file
 * and calls BuildNode for the root section; BuildNode calls itself for each named subsection and
 * hangs the result into its parent. The shared path of section names stops cycles. The setters
 * work out each node's kind from what has been set so far, so some of them depend on call order.
 */
#include "core/app/QMXAdminData.h"

#include "platform/files/IniFile.h"

#include <stdexcept>

namespace cordavo {

namespace {
struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Collects the digits wherever they stand: "SPARE12" gives 12. A name without digits, or with a
// number too large for int, throws and so ends the whole load.
int digitsOf(const QString& name) {
    QString digits;
    for (const QChar c : name)
        if (c >= u'0' && c <= u'9') digits += c;
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (!ok) throw ConversionError(("'" + digits + "' is not a valid integer value").toStdString());
    return value;
}
} // namespace

void TQMXAdminData::SetNameAndSize(const QString& name, int size) {
    Name = name;
    Size = size;
}

// Keeps an earlier choice in the kind, as AddChoice keeps an earlier range, so the two may be
// called in either order.
void TQMXAdminData::SetRange(int min, int max) {
    RangeMin = min;
    RangeMax = max;
    Kind = (Kind == Choice || Kind == RangeAndChoice) ? RangeAndChoice : Range;
}

void TQMXAdminData::AddChoice(const QString& value, const QString& text) {
    ChoiceValues << value;
    ChoiceTexts << text;
    Kind = (Kind == Range || Kind == RangeAndChoice) ? RangeAndChoice : Choice;
}

void TQMXAdminData::AddChild(std::unique_ptr<TQMXAdminData> node) {
    Children.push_back(std::move(node));
}

// Overwrites Size, so it has to follow SetNameAndSize; the other way round the count would be
// lost.
void TQMXAdminData::SetSpare(int count) {
    Kind = Spare;
    Size = count;
}

// Defined here, where IniFile is a complete type, which the unique_ptr member needs for its
// destruction.
TQMXVer::TQMXVer() = default;
TQMXVer::~TQMXVer() = default;

bool TQMXVer::LoadFromIni(const QString& iniFileName, const QString& rootSection, QString* errorText) {
    // Dropped first, so that a failed load leaves no old tree behind.
    root_.reset();
    iniFile_ = std::make_unique<IniFile>(iniFileName);
    QStringList path;
    try {
        root_ = BuildNode(nullptr, rootSection, path);
    } catch (const ConversionError& e) {
        if (errorText) *errorText = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

// Returns the node only for the root. A child is moved into its parent, which then owns it, and
// the call returns null.
std::unique_ptr<TQMXAdminData> TQMXVer::BuildNode(TQMXAdminData* parent, const QString& section,
                                                  QStringList& path) {
    auto node = std::make_unique<TQMXAdminData>();
    const QString upper = section.toUpper();
    if (upper.startsWith("SPARE")) {
        node->SetNameAndSize(section, 0);
        node->SetSpare(digitsOf(section));
    } else if (upper.startsWith("NEWLINE")) {
        node->SetNameAndSize(section, 0);
        node->SetNewLine();
    } else {
        const IniFile& ini = *iniFile_;
        int length = ini.ReadInteger(section, "LENGTH", -1);
        path << upper;
        // A missing count reads as -1, so the loop does not run.
        const int subCount = ini.ReadInteger(section, "SUB", -1);
        for (int i = 0; i < subCount; ++i) {
            const QString sub = ini.ReadString(section, "SUB" + QString::number(i));
            // A section that names one of its own ancestors would never end.
            if (!sub.isEmpty() && !path.contains(sub.toUpper())) BuildNode(node.get(), sub, path);
        }
        // Takes the section off again, so it may appear under another branch; only its own
        // descendants may not name it.
        path.removeLast();
        const int rangeMin = ini.ReadInteger(section, "RANGEMIN", -1);
        const int rangeMax = ini.ReadInteger(section, "RANGEMAX", -1);
        // Both bounds must be present; -1 stands for a missing key and cannot serve as a bound.
        if (rangeMin != -1 && rangeMax != -1) node->SetRange(rangeMin, rangeMax);
        const int choiceCount = ini.ReadInteger(section, "CHOOSE", -1);
        for (int i = 0; i < choiceCount; ++i) {
            const QString entry = ini.ReadString(section, "CHOOSE" + QString::number(i));
            // Splits at the first comma only: "1,On, slow" gives the value "1" and the text "On,
            // slow". Entries without a comma or value are skipped.
            const qsizetype comma = entry.indexOf(u',');
            if (comma < 0) continue;
            const QString value = entry.left(comma);
            if (!value.isEmpty()) node->AddChoice(value, entry.mid(comma + 1));
        }
        // Without LENGTH the digits of the upper bound decide: RANGEMAX 255 gives 3, even if
        // RANGEMIN is missing.
        if (length == -1 && rangeMax != -1) length = int(QString::number(rangeMax).size());
        node->SetNameAndSize(section, length);
    }
    if (parent) {
        parent->AddChild(std::move(node));
        return nullptr;
    }
    return node;
}

} // namespace cordavo
