#include "core/subscribers/SubscriberTemplates.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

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

bool SameIndex(int index, const QVariant& stored) {
    if (index < 0) return stored.isNull();
    return !stored.isNull() && stored.toInt() == index;
}

} // namespace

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
    if (isData && mdcOn) {
        set("COS1", Number(g("COS1_DATA")));
        set("COS2", Number(g("COS2_DATA")));
    }
    const QVariant storecall = Number(g("STORECALL"));
    set("STORECALL", storecall.isNull() ? QVariant(0) : storecall);
    const QVariant rngz2 = Number(g("RNGZ2"));
    set("RNGZ2", rngz2.isNull() || rngz2.toInt() == 0 ? QVariant() : rngz2);
    set("PP_AuthorityClass", 0);
    set("TemplName", name);
    templates.Post();
    return int(templates.FieldByName("ID").AsInteger());
}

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

int MatchTemplate(const QList<SubscriberTemplate>& templates, const TemplateMatchValues& v) {
    for (const SubscriberTemplate& t : templates) {
        if (!SameIndex(v.rngz1Index, t.Value("RNGZ1"))) continue;
        if (v.serviceConfigVisible && !SameIndex(v.serviceConfigIndex, t.Value("User_MDC_Config"))) continue;
        if (!v.mdcSwitchOn || v.serviceConfigIndex <= 0) {
            if (!SameIndex(v.handsetIndex, t.Value("HandSet"))) continue;
            if (v.missedCallsVisible && !SameIndex(v.missedCallsIndex, t.Value("STORECALL"))) continue;
        }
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

} // namespace cordavo
