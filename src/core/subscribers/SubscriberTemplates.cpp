/*
 * Manages a node's subscriber templates in the table UserTempl: creates it, fills in defaults from
 * GLOBAL, finds the template that fits an editor's values and generates templates from the
 * subscribers. TemplateValueFields is the shared list behind the table definition, loading and
 * generating. Order matters, as the first fitting template wins. Functions taking a FolderDatabase
 * work on the caller's open database; those taking a SubscriberAcceptContext go through
 * WriteNodeTables, and those taking a folder open it themselves. The table has to exist before
 * defaults are filled in.
 */
#include "core/subscribers/SubscriberTemplates.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <algorithm>
#include <optional>

namespace cordavo {

namespace {

// The value fields come from TemplateValueFields, so a field added there enters the definition
// too, but CreateUserTemplIfNotExist does not alter a table that already exists.
TableDef MakeUserTemplDef() {
    TableDef def;
    def.name = QStringLiteral("UserTempl");
    def.fields = {{QStringLiteral("ID"), FieldType::Autoinc, 0},
                  {QStringLiteral("TemplName"), FieldType::Alpha, 56}};
    for (const QString& field : TemplateValueFields())
        def.fields.append({field, FieldType::Short, 0});
    def.primaryKey = {QStringLiteral("ID")};
    return def;
}

QVariant Number(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? QVariant(value) : QVariant();
}

// An edit's text against a stored value: empty matches blank only, a number its value, anything else nothing.
bool SameValue(const QString& text, const QVariant& stored) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return stored.isNull();
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    return ok && !stored.isNull() && stored.toLongLong() == value;
}

// An index below 0, a list with nothing chosen, matches a blank value only; otherwise the stored
// number must be the index itself.
bool SameIndex(int index, const QVariant& stored) {
    if (index < 0) return stored.isNull();
    return !stored.isNull() && stored.toInt() == index;
}

} // namespace

// The order is relied on: SubscriberValues takes entry 0 as User_MDC_Config and entry 1 as
// HandSet, and ValuesLess sorts by it from the front. Insert new fields behind these two.
const QStringList& TemplateValueFields() {
    static const QStringList fields{
        "User_MDC_Config", "HandSet", "RNGI", "STORECALL", "COS1",  "COS2",  "LCOSS1",           "LCOSS2",
        "LCOSD1",          "LCOSD2",  "WABE", "VBZ",       "RNGZ1", "RNGZ2", "PP_AuthorityClass"};
    return fields;
}

const TableDef& UserTemplTableDef() {
    static const TableDef def = MakeUserTemplDef();
    return def;
}

void CreateUserTemplIfNotExist(FolderDatabase& db) {
    if (db.TableExists(QStringLiteral("UserTempl"))) return;
    try {
        db.CreateTable(UserTemplTableDef());
    } catch (const StoreError&) {
        // opened as it is; a read-only node simply has no templates
    }
}

// Appends one row built from the GLOBAL record and returns its ID. There is no look at existing
// rows; FillWithDefaultTemplateIfEmpty does the counting beforehand.
int FillWithDefaultTemplate(FolderDatabase& db, bool isData, const QString& name) {
    RecordSet global(db, QStringLiteral("GLOBAL"));
    global.Open();
    auto g = [&global](const char* field) { return global.FieldByName(field).AsString().trimmed(); };
    const bool mdcOn = global.FieldByName("MDC_Global_Switch").AsInteger() == 1;

    RecordSet templates(db, QStringLiteral("UserTempl"));
    templates.Open();
    templates.Append();
    auto set = [&templates](const char* field, const QVariant& value) {
        templates.FieldByName(field).SetValue(value);
    };
    set("RNGI", global.FieldByName("PEXON_VERS").AsInteger() > 5 ? 10 : 1);
    set("User_MDC_Config", isData ? 2 : 0);
    set("HandSet", isData ? 3 : 1);
    for (const char* field : {"COS1", "COS2", "LCOSS1", "LCOSS2", "LCOSD1", "LCOSD2", "WABE", "VBZ", "RNGZ1"})
        set(field, Number(g(field)));
    // Runs after the loop so that the data classes replace the general ones. A blank COS1_DATA or
    // COS2_DATA replaces them too and leaves the field blank.
    if (isData && mdcOn) {
        set("COS1", Number(g("COS1_DATA")));
        set("COS2", Number(g("COS2_DATA")));
    }
    // The two fields treat blank in opposite ways: a blank STORECALL becomes 0, while an RNGZ2 of
    // 0 becomes blank.
    const QVariant storecall = Number(g("STORECALL"));
    set("STORECALL", storecall.isNull() ? QVariant(0) : storecall);
    const QVariant rngz2 = Number(g("RNGZ2"));
    set("RNGZ2", rngz2.isNull() || rngz2.toInt() == 0 ? QVariant() : rngz2);
    set("PP_AuthorityClass", 0);
    set("TemplName", name);
    templates.Post();
    return int(templates.FieldByName("ID").AsInteger());
}

// With the MDC switch off, one row of whatever kind is enough; with it on, voice and data are
// judged separately. Rows with a blank User_MDC_Config satisfy neither comparison in SQL, so a
// table holding only such rows gets both defaults.
void FillWithDefaultTemplateIfEmpty(FolderDatabase& db) {
    const bool mdcOn = db.QueryValue(QStringLiteral("SELECT MDC_Global_Switch FROM GLOBAL")).toInt() == 1;
    auto count = [&db](const char* where) {
        return db
            .QueryValue(QStringLiteral("SELECT COUNT(*) FROM UserTempl WHERE %1").arg(QLatin1String(where)))
            .toInt();
    };
    if (!mdcOn) {
        if (count("1 = 1") == 0)
            FillWithDefaultTemplate(db, false, QString::fromLatin1(kGlobalDefaultTemplate));
        return;
    }
    if (count("User_MDC_Config = 0") == 0)
        FillWithDefaultTemplate(db, false, QString::fromLatin1(kVoiceDefaultTemplate));
    if (count("User_MDC_Config > 0") == 0)
        FillWithDefaultTemplate(db, true, QString::fromLatin1(kDataDefaultTemplate));
}

QList<SubscriberTemplate> LoadTemplates(FolderDatabase& db) {
    QList<SubscriberTemplate> list;
    if (!db.TableExists(QStringLiteral("UserTempl"))) return list;
    RecordSet templates(db, QStringLiteral("UserTempl"));
    templates.Open();
    for (templates.First(); !templates.Eof(); templates.Next()) {
        SubscriberTemplate t;
        t.id = int(templates.FieldByName("ID").AsInteger());
        t.name = templates.FieldByName("TemplName").AsString();
        for (const QString& field : TemplateValueFields()) {
            const Field f = templates.FieldByName(field);
            t.values.insert(field, f.IsNull() ? QVariant() : QVariant(f.AsInteger()));
        }
        list.append(t);
    }
    return list;
}

// Gives the ID of the first template in list order that passes every test, or -1. Service and
// missed calls are left out of the comparison when not visible, rather than compared as blank.
int MatchTemplate(const QList<SubscriberTemplate>& templates, const TemplateMatchValues& v) {
    for (const SubscriberTemplate& t : templates) {
        if (!SameIndex(v.rngz1Index, t.Value("RNGZ1"))) continue;
        if (v.serviceConfigVisible && !SameIndex(v.serviceConfigIndex, t.Value("User_MDC_Config"))) continue;
        // With the MDC switch on and a service index above 0, handset and missed calls are not
        // compared: for index 2 a template fits whatever its HandSet holds.
        if (!v.mdcSwitchOn || v.serviceConfigIndex <= 0) {
            if (!SameIndex(v.handsetIndex, t.Value("HandSet"))) continue;
            if (v.missedCallsVisible && !SameIndex(v.missedCallsIndex, t.Value("STORECALL"))) continue;
        }
        // Texts are compared as numbers: 007 matches a stored 7, an empty edit only a blank value,
        // and abc nothing.
        const std::pair<const QString*, const char*> edits[] = {
            {&v.cos1, "COS1"},     {&v.cos2, "COS2"},
            {&v.lcoss1, "LCOSS1"}, {&v.lcoss2, "LCOSS2"},
            {&v.lcosd1, "LCOSD1"}, {&v.lcosd2, "LCOSD2"},
            {&v.rngz2, "RNGZ2"},   {&v.wabe, "WABE"},
            {&v.vbz, "VBZ"},       {&v.authorityClass, "PP_AuthorityClass"}};
        bool same = true;
        for (const auto& [text, field] : edits)
            if (!SameValue(*text, t.Value(QLatin1String(field)))) {
                same = false;
                break;
            }
        if (!same) continue;
        if (v.rngiAsNumber ? !SameValue(v.rngiText, t.Value("RNGI"))
                           : !SameIndex(v.rngiIndex, t.Value("RNGI")))
            continue;
        return t.id;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------------
// The template dialog

namespace {

struct RangeRule {
    const char* field;
    qint64 low, high;
    bool emptyAllowed;
    const char* message;
};

// Checked from top to bottom, so with several faults the upper one's message appears. The bounds
// are repeated in the message texts, so both have to be changed together.
const RangeRule kTemplateRanges[] = {
    {"COS1", 1, 1024, false, "Die Zahl ist außerhalb des gültigen Bereichs. COS1 Bereich ist : 1 - 1024"},
    {"COS2", 1, 1024, false, "Die Zahl ist außerhalb des gültigen Bereichs. COS2 Bereich ist : 1 - 1024"},
    {"LCOSS1", 1, 1000, false, "Die Zahl ist außerhalb des gültigen Bereichs. LCOSS1 Bereich ist : 1 - 1000"},
    {"LCOSS2", 1, 1000, false, "Die Zahl ist außerhalb des gültigen Bereichs. LCOSS2 Bereich ist : 1 - 1000"},
    {"LCOSD1", 1, 1000, false, "Die Zahl ist außerhalb des gültigen Bereichs. LCOSD1 Bereich ist : 1 - 1000"},
    {"LCOSD2", 1, 1000, false, "Die Zahl ist außerhalb des gültigen Bereichs. LCOSD2 Bereich ist : 1 - 1000"},
    {"WABE", 0, 15, false, "Die Zahl ist außerhalb des gültigen Bereichs. WABE Bereich ist : 0 - 15"},
    {"VBZ", 0, 15, false, "Die Zahl ist außerhalb des gültigen Bereichs. VBZ Bereich ist : 0 - 15"},
    {"RNGZ2", 1, 15, true, "Die Zahl ist außerhalb des gültigen Bereichs. RNGZ2 Bereich ist : 1 - 15"},
};

// A stored value as a number; blank or not a number gives none.
std::optional<qint64> StoredNumber(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QVariant AsVariant(const std::optional<qint64>& n) {
    return n ? QVariant(*n) : QVariant();
}

// The subscriber field a template field is taken from.
QString UserFieldOf(const QString& templateField) {
    if (templateField == QLatin1String("HandSet")) return QStringLiteral("Handset");
    if (templateField == QLatin1String("STORECALL")) return QStringLiteral("MCL_DTB");
    return templateField;
}

using Values = QList<std::optional<qint64>>; // in TemplateValueFields order

// Compares field by field; the first difference decides, and blank comes before a number. As
// service and handset lead the list, combinations with the same two values end up next to each
// other, which the running numbers of the generated names build on. Both lists must have the same
// length.
bool ValuesLess(const Values& a, const Values& b) {
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (!a[i]) return true;
        if (!b[i]) return false;
        return *a[i] < *b[i];
    }
    return false;
}

// An existing template covers the subscriber's values: the same classes of service, ring and dial-plan
// values (blank equal to blank), and handset, service, missed calls, authority class and RNGZ2 blank in the
// template or equal.
bool Covers(const SubscriberTemplate& t, const Values& v) {
    static const QStringList loose{"HandSet", "User_MDC_Config", "STORECALL", "PP_AuthorityClass", "RNGZ2"};
    const QStringList& fields = TemplateValueFields();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const std::optional<qint64> stored = StoredNumber(t.Value(fields[i]));
        // A blank in one of the loose fields fits whatever the subscriber has. A template with
        // blank HandSet thus covers handsets 1 and 2 alike, whereas a blank COS1 covers only
        // subscribers without a COS1.
        if (loose.contains(fields[i]) && !stored) continue;
        if (stored != v[i]) return false;
    }
    return true;
}

// KMT and REG are tested again by text in GeneratedName, and KMT when firstComfortId is set, so
// the words must stay in step. Blank gives REG, a value outside 0 to 3 TYPE.
QString TypeWord(const QVariant& handset) {
    const std::optional<qint64> h = StoredNumber(handset);
    if (!h) return QStringLiteral("REG");
    switch (*h) {
    case 0:
        return QStringLiteral("SMT");
    case 1:
        return QStringLiteral("KMT");
    case 2:
        return QStringLiteral("GAP");
    case 3:
        return QStringLiteral("DAT");
    default:
        return QStringLiteral("TYPE");
    }
}

QString NumberText(const std::optional<qint64>& n) {
    return n ? QString::number(*n) : QString();
}

// Type SMT, number 1, rngiCaption RNGI, rngiAsNumber set, RNGI 5 and COS1 7 give "SMT
// 01/RNGI:5/COS:7". Type REG returns the bare word, without a number.
QString GeneratedName(const SubscriberTemplate& t, const QString& type, int number,
                      const TemplateNaming& naming) {
    if (type == QLatin1String("REG")) return type;
    const std::optional<qint64> rngi = StoredNumber(t.Value("RNGI"));
    QString rngiText = NumberText(rngi);
    // The choice "ja" is stored as 0 and named 1.
    if (!naming.rngiAsNumber && rngi && (*rngi == 0 || *rngi == 1)) rngiText = QString::number(1 - *rngi);
    QString name = type + u' ' + QString::asprintf("%2.2d", number) + u'/' + naming.rngiCaption + u':' +
                   rngiText + QStringLiteral("/COS:") + NumberText(StoredNumber(t.Value("COS1")));
    // Only KMT names show the missed-calls choice; a blank STORECALL is shown like 0, and the
    // caption is cut to six characters.
    if (type == QLatin1String("KMT") && !naming.missedCallsCaption.isEmpty()) {
        const qint64 storecall = StoredNumber(t.Value("STORECALL")).value_or(0);
        name +=
            u'/' + naming.missedCallsCaption.left(6) + u':' + naming.missedCallsItems.value(int(storecall));
    }
    // 56 is the width of TemplName in the table definition.
    return name.left(56);
}

// The template values of the subscriber the record set stands on. A data subscriber's template has no
// handset (3), whatever the row's handset field holds: compared so, a second run finds its template.
Values SubscriberValues(RecordSet& users) {
    Values v;
    for (const QString& field : TemplateValueFields())
        v << StoredNumber(users.FieldByName(UserFieldOf(field)).Value());
    if (v[0].value_or(0) > 0) v[1] = 3;
    return v;
}

// A value for the Templ_ID comparison: blank counts as 0.
std::optional<qint64> ZeroBlank(const QVariant& value) {
    if (value.isNull() || value.toString().trimmed().isEmpty()) return 0;
    return StoredNumber(value);
}

} // namespace

// Gives the message of the first broken rule, or empty text when all hold. A field missing from
// texts counts as empty, which is accepted for RNGZ2 only.
QString TemplateInputFault(const QMap<QString, QString>& texts) {
    for (const RangeRule& rule : kTemplateRanges) {
        const QString text = texts.value(QLatin1String(rule.field)).trimmed();
        if (rule.emptyAllowed && text.isEmpty()) continue;
        bool ok = false;
        qint64 value = text.toLongLong(&ok);
        // -1 lies below every low bound, so letters and, in fields that must be filled, empty text
        // get the range message too.
        if (!ok) value = -1;
        if (value < rule.low || value > rule.high) return QString::fromUtf8(rule.message);
    }
    return QString();
}

// Changes an existing row only: an unknown id raises StoreError and inserts nothing. Fields not in
// values are left alone, and the keys of values must be field names of UserTempl.
void StoreTemplate(FolderDatabase& db, int id, const QString& name, const QVariantMap& values) {
    RecordSet templates(db, QStringLiteral("UserTempl"));
    templates.Open();
    if (!templates.FindKey({id})) throw StoreError(QStringLiteral("UserTempl: no template %1").arg(id));
    templates.Edit();
    templates.FieldByName("TemplName").SetAsString(name);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        templates.FieldByName(it.key()).SetValue(it.value());
    templates.Post();
}

// Works in passes inside one transaction that is committed at the very end: blank out zero RNGZ2,
// collect uncovered combinations, append them without names, name them, link the subscribers
// again. The passes build on each other's writes, so their order must stay. A second run over
// unchanged subscribers and templates adds no rows, since Covers then finds those of the first.
GeneratedTemplates GenerateTemplatesFromSubscribers(FolderDatabase& db, const TemplateNaming& naming) {
    GeneratedTemplates result;
    CreateUserTemplIfNotExist(db);
    Transaction transaction(db);
    const QStringList& fields = TemplateValueFields();

    RecordSet users(db, QStringLiteral("USER"));
    users.SetFilter(QStringLiteral("Status < 16384 OR Status IS NULL"));
    users.Open();
    // 1. A live RNGZ2 of 0 means none.
    for (users.First(); !users.Eof(); users.Next()) {
        const Field rngz2 = users.FieldByName("RNGZ2");
        // Blank is not equal to 0 here, so only a stored 0 is rewritten. Without this pass 0 and
        // blank would count as two different combinations.
        if (StoredNumber(rngz2.Value()) == 0) {
            users.Edit();
            rngz2.Clear();
            users.Post();
        }
    }

    // 2. The combinations of the subscribers on subscriber ports that no template covers yet.
    const QList<SubscriberTemplate> existing = LoadTemplates(db);
    QList<Values> combinations;
    for (users.First(); !users.Eof(); users.Next()) {
        const Field port = users.FieldByName("Port");
        const qint64 p = port.AsInteger();
        // Ports above 88 count except 152, and 88 itself only with Master 1: 89 passes, 152 does
        // not, nor does 88 with Master 0.
        const bool subscriberPort =
            !port.IsNull() &&
            ((p > 88 && p != 152) || (p == 88 && users.FieldByName("Master").AsInteger() == 1));
        if (!subscriberPort) continue;
        if (users.FieldByName("User_MDC_Config").IsNull() || users.FieldByName("Handset").IsNull() ||
            users.FieldByName("MCL_DTB").IsNull())
            continue;
        const Values v = SubscriberValues(users);
        // Drops duplicates among the new combinations, which existing cannot show, as it was
        // loaded before rows were added.
        if (combinations.contains(v)) continue;
        if (std::any_of(existing.cbegin(), existing.cend(),
                        [&v](const SubscriberTemplate& t) { return Covers(t, v); }))
            continue;
        combinations << v;
    }
    std::sort(combinations.begin(), combinations.end(), ValuesLess);
    {
        RecordSet templates(db, QStringLiteral("UserTempl"));
        templates.Open();
        for (const Values& v : combinations) {
            // The appended rows get no TemplName, and that blank name is how the next pass
            // recognises them.
            templates.Append();
            for (qsizetype i = 0; i < fields.size(); ++i)
                templates.FieldByName(fields[i]).SetValue(AsVariant(v[i]));
            templates.Post();
        }
    }

    // 3. The new ones (no name) are named by type with a running number per run of one type.
    {
        RecordSet templates(db, QStringLiteral("UserTempl"));
        templates.Open();
        QString lastType;
        int number = 0;
        for (templates.First(); !templates.Eof(); templates.Next()) {
            // Templates that already lacked a name before this run are named and counted here as
            // well.
            if (!templates.FieldByName("TemplName").AsString().trimmed().isEmpty()) continue;
            ++result.count;
            templates.Edit();
            if (templates.FieldByName("User_MDC_Config").AsInteger() > 0)
                templates.FieldByName("HandSet").SetAsInteger(3);
            SubscriberTemplate t;
            for (const QString& field : fields)
                t.values.insert(field, templates.FieldByName(field).Value());
            const QString type = TypeWord(t.Value("HandSet"));
            // The number restarts whenever the type changes: KMT, KMT, GAP, KMT get 1, 2, 1, 1.
            number = type == lastType ? number + 1 : 1;
            lastType = type;
            templates.FieldByName("TemplName").SetAsString(GeneratedName(t, type, number, naming));
            templates.Post();
            if (type == QLatin1String("KMT") && number == 1)
                result.firstComfortId = int(templates.FieldByName("ID").AsInteger());
        }
    }

    // 5. Every live subscriber refers to the first template equal to its values.
    db.Exec(QStringLiteral("UPDATE USER SET Templ_ID = NULL"));
    const QList<SubscriberTemplate> all = LoadTemplates(db);
    // User_MDC_Config and PP_AuthorityClass are not compared, so of templates that differ only
    // there the first one is taken. A service shows indirectly, as SubscriberValues then sets the
    // handset to 3.
    static const QStringList compared{"COS1", "COS2", "LCOSS1", "LCOSS2", "LCOSD1",  "LCOSD2",
                                      "WABE", "VBZ",  "RNGI",   "RNGZ1",  "HandSet", "STORECALL"};
    // The UPDATE changed the rows past the open record set, so it is refreshed before its rows are
    // edited.
    users.Refresh();
    for (users.First(); !users.Eof(); users.Next()) {
        const QString rngz2 = users.FieldByName("RNGZ2").AsString().trimmed();
        for (const SubscriberTemplate& t : all) {
            // RNGZ2 is compared as text, blank matching only blank, while for the fields in
            // compared blank and 0 are equal.
            bool same = NumberText(StoredNumber(t.Value("RNGZ2"))) == rngz2;
            const Values mineAll = SubscriberValues(users);
            for (const QString& field : compared) {
                if (!same) break;
                const std::optional<qint64> mine =
                    field == QLatin1String("HandSet")
                        ? mineAll[1].value_or(0)
                        : ZeroBlank(users.FieldByName(UserFieldOf(field)).Value());
                same = mine && mine == ZeroBlank(t.Value(field));
            }
            if (!same) continue;
            users.Edit();
            users.FieldByName("Templ_ID").SetAsInteger(t.id);
            users.Post();
            // The first match in table order wins; a subscriber without a match keeps the blank
            // Templ_ID set above.
            break;
        }
    }
    transaction.Commit();
    return result;
}

QList<SubscriberTemplate> LoadTemplates(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    return LoadTemplates(db);
}

void EnsureDefaultTemplates(const QString& nodeFolder) {
    // Opened without ReadOnly, because both steps may write; the second queries UserTempl and so
    // has to follow the first.
    FolderDatabase db(nodeFolder);
    CreateUserTemplIfNotExist(db);
    FillWithDefaultTemplateIfEmpty(db);
}

CommandResult SaveTemplate(const SubscriberAcceptContext& node, int id, const QString& name,
                           const QVariantMap& values) {
    return WriteNodeTables(node, [&](FolderDatabase& db) { StoreTemplate(db, id, name, values); });
}

// The new row is filled as a voice template (isData false). Its id is passed on only when the
// write succeeded; on failure the error is returned instead.
Result<int> AddTemplate(const SubscriberAcceptContext& node, const QString& name) {
    int id = -1;
    const CommandResult done =
        WriteNodeTables(node, [&](FolderDatabase& db) { id = FillWithDefaultTemplate(db, false, name); });
    return done ? Result<int>(id) : Result<int>::Failure(done.Error());
}

// An ID that is not there is passed over without an error, whereas StoreTemplate throws for one.
CommandResult DeleteTemplate(const SubscriberAcceptContext& node, int id) {
    return WriteNodeTables(node, [id](FolderDatabase& db) {
        RecordSet templates(db, QStringLiteral("UserTempl"));
        templates.Open();
        if (templates.FindKey({id})) templates.Delete();
    });
}

Result<GeneratedTemplates> GenerateTemplates(const SubscriberAcceptContext& node,
                                             const TemplateNaming& naming) {
    // Filled inside the write and handed out only if that succeeded, so the counts of a failed run
    // are not reported.
    GeneratedTemplates made;
    const CommandResult done = WriteNodeTables(
        node, [&](FolderDatabase& db) { made = GenerateTemplatesFromSubscribers(db, naming); });
    return done ? Result<GeneratedTemplates>(made) : Result<GeneratedTemplates>::Failure(done.Error());
}

} // namespace cordavo
