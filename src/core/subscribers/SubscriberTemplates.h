#pragma once
#include <QList>
#include <QString>
#include <QVariant>

namespace cordavo {

class FolderDatabase;
struct TableDef;

// The subscriber templates of a node (table UserTempl, made on first need): named sets of service values the
// subscriber editor and the bulk creation copy into subscribers.

// The table as it is created: ID (auto-increment key), TemplName, then the values in this order.
const TableDef& UserTemplTableDef();
// The value fields of a template in table order (User_MDC_Config ... PP_AuthorityClass).
const QStringList& TemplateValueFields();

inline constexpr const char* kGlobalDefaultTemplate = "GLOBAL DEFAULT";
inline constexpr const char* kVoiceDefaultTemplate = "VOICE GLOBAL DEFAULT";
inline constexpr const char* kDataDefaultTemplate = "DATA  GLOBAL DEFAULT";

// Creates the table when the node has none; a failure is ignored (the table is then opened as it is).
void CreateUserTemplIfNotExist(FolderDatabase& db);
// Appends a default template named name from the node's GLOBAL values (a data template: service 2, handset 3,
// the data classes of service when data subscribers are switched on). Raises StoreError.
int FillWithDefaultTemplate(FolderDatabase& db, bool isData, const QString& name);
// The defaults a node gets: without data subscribers one "GLOBAL DEFAULT" in an empty table; with them a
// voice and a data default, each when no template of its kind exists. Raises StoreError (a read-only node).
void FillWithDefaultTemplateIfEmpty(FolderDatabase& db);

// One template: its values by field name; a blank field is a null QVariant.
struct SubscriberTemplate {
    int id = -1;
    QString name;
    QVariantMap values;
    QVariant Value(const QString& field) const { return values.value(field); }
};
// Every template in table order (by ID); none when the node has no table.
QList<SubscriberTemplate> LoadTemplates(FolderDatabase& db);

// The editor's values MatchTemplate compares: edits as texts, combos and radio groups as indexes (-1: none).
struct TemplateMatchValues {
    int rngz1Index = -1;
    bool serviceConfigVisible = false;
    int serviceConfigIndex = 0;
    bool mdcSwitchOn = false; // GLOBAL MDC_Global_Switch is 1
    int handsetIndex = -1;
    bool missedCallsVisible = false;
    int missedCallsIndex = -1;
    QString cos1, cos2, lcoss1, lcoss2, lcosd1, lcosd2, rngz2, wabe, vbz, authorityClass;
    bool rngiAsNumber = false; // PEXON_VERS above 5: EditRNGI, else RadioGroupRNGI
    QString rngiText;
    int rngiIndex = -1;
};

// The ID of the first template (table order) whose values match, -1 for none. Values are compared as values:
// an empty edit matches only a blank field, a text that is no number matches nothing.
int MatchTemplate(const QList<SubscriberTemplate>& templates, const TemplateMatchValues& values);

} // namespace cordavo
