/*
 * Finds the columns whose type or size differs from the metadata's rules, checks that their values
 * can be converted, and rebuilds the table once with one SQL expression per column.
 * ConvertFieldTypes builds the target definition and the expressions side by side, in field order,
 * and hands both to RebuildTable, which relies on that order. The helpers only produce SQL text,
 * so checking and converting happen inside the database.
 */
#include "core/db/FieldTypeConversion.h"

#include "core/db/DbUpdate.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

bool isInteger(FieldType t) {
    // Logical counts as an integer here, so its text is checked for digits only.
    return t == FieldType::Short || t == FieldType::Long || t == FieldType::Autoinc ||
           t == FieldType::Logical;
}
bool isFloat(FieldType t) {
    return t == FieldType::Number || t == FieldType::Money || t == FieldType::BCD;
}

// The value of column q as text without blanks around it.
QString trimmedText(const QString& q) {
    return QStringLiteral("trim(CAST(%1 AS TEXT))").arg(q);
}

// Rows whose value cannot take the new type: text that is not a (signed) number for a number field.
QString unconvertibleCondition(const QString& q, FieldType to) {
    // The text after one leading minus is stripped of digits at both ends, and whatever remains
    // marks the row as bad: "-12" leaves nothing, "12a" leaves "a" and "1-2" leaves "-". A text of
    // minus signs alone is caught separately; NULL and blank text pass.
    const QString t = trimmedText(q);
    const QString digits = isInteger(to) ? QStringLiteral("0123456789") : QStringLiteral("0123456789.");
    return QStringLiteral("%1 IS NOT NULL AND %2 <> '' AND (ltrim(%2, '-') = '' OR "
                          "trim(substr(%2, CASE WHEN substr(%2, 1, 1) = '-' THEN 2 ELSE 1 END), '%3') <> '')")
        .arg(q, t, digits);
}

// Select expression that turns the old value into the new type; blank stays blank.
QString conversionExpr(const QString& q, const FieldDef& to) {
    const QString t = trimmedText(q);
    // Longer text is cut to the new size: size 3 turns "ABCDE" into "ABC".
    if (to.type == FieldType::Alpha)
        return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE substr(CAST(%1 AS TEXT), 1, %2) END")
            .arg(q)
            .arg(to.size);
    // Has to come before the integer case, which Logical also satisfies: 5 becomes 1 here instead
    // of staying 5.
    if (to.type == FieldType::Logical)
        return QStringLiteral("CASE WHEN %1 IS NULL OR %2 = '' THEN NULL ELSE CAST(%2 AS INTEGER) <> 0 END")
            .arg(q, t);
    if (isInteger(to.type))
        return QStringLiteral("CASE WHEN %1 IS NULL OR %2 = '' THEN NULL ELSE CAST(%2 AS INTEGER) END")
            .arg(q, t);
    if (isFloat(to.type))
        return QStringLiteral("CASE WHEN %1 IS NULL OR %2 = '' THEN NULL ELSE CAST(%2 AS REAL) END")
            .arg(q, t);
    return q;
}

bool sameType(const FieldDef& a, const FieldDef& b) {
    return a.type == b.type && (!FieldTypeHasSize(a.type) || a.size == b.size);
}

} // namespace

void RebuildTable(FolderDatabase& db, const QString& name, const TableDef& def,
                  const QStringList& selectExprs, const QVariantList& params) {
    const QString tmp = QStringLiteral("tmp") + name;
    Transaction tx(db);
    if (db.TableExists(tmp)) db.DeleteTable(tmp);
    TableDef shape = def;
    shape.name = tmp;
    // Indexes are left out of the temporary table and added after the rename, under the final
    // table name.
    shape.indexes.clear();
    db.CreateTable(shape);
    QStringList cols;
    for (const FieldDef& f : def.fields)
        cols << QuoteIdentifier(f.name);
    const qint64 before = db.RowCount(name);
    const int copied = db.Exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                                   .arg(QuoteIdentifier(tmp), cols.join(QLatin1Char(',')),
                                        selectExprs.join(QLatin1Char(',')), QuoteIdentifier(name)),
                               params);
    // Compared before the old table is deleted, so that a short copy stops the work while its
    // source still exists.
    if (copied != before) throw StoreError(QStringLiteral("%1 of %2 rows copied").arg(copied).arg(before));
    db.DeleteTable(name);
    db.Exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QuoteIdentifier(tmp), QuoteIdentifier(name)));
    for (const IndexDef& index : def.indexes)
        db.AddIndex(name, index);
    tx.Commit();
}

void ConvertFieldTypes(TdtmDBUpdate& dtm, FolderDatabase& db) {
    for (const QString& table : dtm.TypeRuleTables()) {
        const QString name = db.ResolveTable(table);
        if (name.isEmpty()) continue;
        const QList<FieldDef>& rules = dtm.TypeRules().value(table.toUpper());
        const FieldLookup ruleOf(rules);
        const TableDef old = db.ReadTableDef(name);
        TableDef target = old;
        QStringList exprs;
        bool changed = false;
        for (int i = 0; i < old.fields.size(); ++i) {
            const FieldDef& f = old.fields[i];
            const QString q = QuoteIdentifier(f.name);
            const int r = ruleOf.IndexOf(f.name);
            const FieldDef* rule = r < 0 ? nullptr : &rules[r];
            if (!rule || sameType(f, *rule)) {
                // An unchanged column still needs an expression, since a rebuild selects one for
                // each field.
                exprs << q;
                continue;
            }
            if (isInteger(rule->type) || isFloat(rule->type)) {
                const QVariant bad =
                    db.QueryValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
                                      .arg(q, QuoteIdentifier(name), unconvertibleCondition(q, rule->type)));
                // One bad row is enough to stop, and the exception comes before RebuildTable
                // touches this table.
                if (bad.isValid())
                    throw StoreError(QStringLiteral("Field %1: the value \"%2\" cannot become %3")
                                         .arg(f.name, bad.toString(), FieldTypeName(rule->type)));
            }
            target.fields[i].type = rule->type;
            target.fields[i].size = FieldTypeHasSize(rule->type) ? rule->size : 0;
            exprs << conversionExpr(q, target.fields[i]);
            changed = true;
        }
        if (changed) RebuildTable(db, name, target, exprs);
    }
}

} // namespace cordavo
