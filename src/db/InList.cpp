/*
 * Builds SQL conditions that test an expression against a list, cutting the list into runs of
 * kMaxInListValues so that no IN list goes past Firebird's limit. boundInList makes one named
 * parameter per value and binds it. inListSql and inIdListSql put program-written items into the
 * text as they are. For example, 3200 items give three IN lists of 1500, 1500 and 200 values,
 * joined by "or" inside parentheses.
 */
#include "db/InList.h"

namespace vorlan::db {

namespace {

// "<expression> in (...)" over each run of at most kMaxInListValues items, joined by "or" and put in
// parentheses when there are several.
QString splitInList(const QString& expression, const QStringList& items) {
    if (items.isEmpty()) return {};
    QStringList lists;
    for (qsizetype from = 0; from < items.size(); from += kMaxInListValues)
        lists << expression + QStringLiteral(" in (") + items.mid(from, kMaxInListValues).join(u',') + u')';
    // A single run is returned without the outer parentheses.
    if (lists.size() == 1) return lists.front();
    return u'(' + lists.join(QStringLiteral(" or ")) + u')';
}

} // namespace

Statement boundInList(const QString& expression, const QString& prefix, const QVariantList& values) {
    Statement s;
    QStringList names;
    names.reserve(values.size());
    s.params.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Names are the prefix plus the index (p0, p1, …), so the prefix must not clash with other
        // parameters of the statement.
        const QString name = prefix + QString::number(i);
        names << u':' + name;
        s.params.append({name, values[i]});
    }
    s.sql = splitInList(expression, names);
    return s;
}

QString inListSql(const QString& expression, const QStringList& items) {
    return splitInList(expression, items);
}

QString inIdListSql(const QString& expression, const QString& idList) {
    // Empty pieces are dropped, so "3,,4," gives two items and an empty string gives an empty
    // condition.
    return splitInList(expression, idList.split(u',', Qt::SkipEmptyParts));
}

QString joinIds(const QList<int>& ids) {
    QStringList parts;
    parts.reserve(ids.size());
    for (const int id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

} // namespace vorlan::db
