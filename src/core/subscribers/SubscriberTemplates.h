#pragma once
#include "core/subscribers/SubscriberContext.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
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

// --- The template dialog ---

// The range check of the dialog's number edits (texts by field name: COS1 ... RNGZ2): the message (German, to
// be translated) of the first field out of its range, "" when all pass. A text that is no number counts as
// -1; RNGZ2 may stay empty. Name, RNGI and authority class are not checked.
QString TemplateInputFault(const QMap<QString, QString>& texts);

// Writes name and values (by field name; a null value blanks the field) into the template id. Raises
// StoreError (no such template, a read-only node).
void StoreTemplate(FolderDatabase& db, int id, const QString& name, const QVariantMap& values);

// How generated templates are named: the captions of the dialog's RNGI and missed-calls labels and the
// texts of the missed-calls choices (missedCallsCaption empty: the combo is hidden and names leave it out).
struct TemplateNaming {
    bool rngiAsNumber = false; // PEXON_VERS above 5: RNGI is a number, else the choice (0 "ja", 1 "nein")
    QString rngiCaption = QStringLiteral("RNGI");
    QString missedCallsCaption;
    QStringList missedCallsItems;
};

struct GeneratedTemplates {
    int count = 0;           // new templates
    int firstComfortId = -1; // the comfort-handset template numbered 01, -1 when none was made
};

// Makes a template of every combination of service values that live subscribers on subscriber ports hold
// and no template covers yet, names the new ones by handset type with a running number ("KMT 01/..."),
// then gives every live subscriber the ID of the first template equal to its values (Templ_ID). Blank
// subscriber RNGZ2 values of 0 become blank first. One unit: raises StoreError with nothing changed.
GeneratedTemplates GenerateTemplatesFromSubscribers(FolderDatabase& db, const TemplateNaming& naming);

// --- What the windows call: each opens the node's tables itself.

// Every template of the node in table order; none when it has no table. Raises StoreError.
QList<SubscriberTemplate> LoadTemplates(const QString& nodeFolder);
// The table made when the node has none, and its default templates when it is empty. Raises StoreError.
void EnsureDefaultTemplates(const QString& nodeFolder);
// StoreTemplate; a voice template named name with the node's defaults (its ID); the template id deleted
// (subscribers keep their Templ_ID); GenerateTemplatesFromSubscribers. Refused on a read-only node; a failure
// changes nothing.
CommandResult SaveTemplate(const SubscriberAcceptContext& node, int id, const QString& name,
                           const QVariantMap& values);
Result<int> AddTemplate(const SubscriberAcceptContext& node, const QString& name);
CommandResult DeleteTemplate(const SubscriberAcceptContext& node, int id);
Result<GeneratedTemplates> GenerateTemplates(const SubscriberAcceptContext& node,
                                             const TemplateNaming& naming);

} // namespace cordavo
