#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace cordavo {

struct BuildProfile;
class PlaceholderContext;

// A value function: the text of one placeholder, computed from the generation it is given (ParamRules.h).
// An empty text inserts nothing.
using ValueFunction = std::function<QString(const PlaceholderContext&)>;

// One row of the placeholder table.
struct TParam {
    QString Name;  // as written between the dollar signs (compared without regard to case)
    QString Field; // the database field it stands for, "DEFAULT" when none, or a row number / field stem
    qint32 Flag = 0;
    ValueFunction Proc;
    const char* FieldLiteral = nullptr; // Field as the literal it was made from (looked up once per table)
    // Proc was made as a FieldValue (ParamRules.h): its value may be kept while its field's value stays.
    bool FieldOnly = false;
};

inline constexpr int kParamCount = 255;
using TParams = std::array<TParam, kParamCount>;

// The constant table of the program, in its fixed order: the row index is a placeholder's identity.
const TParams& ParamTableRows();
// Row index of a name, without regard to case; -1 for a name not in the table.
int ParamIndex(const QString& name);
// Does the program's table hold row i? cordavo3's lacks Eco_Mode, Easy_Services, Enhanced_Sec and VNR_DPLN
// (251 rows); the rows keep their index.
bool InParamTable(const BuildProfile& profile, int row);

} // namespace cordavo
