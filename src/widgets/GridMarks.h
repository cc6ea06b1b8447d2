#pragma once
// What a grid lays over its rows besides their order: ticks, kept by the value of a key field so that
// they survive sorting, filtering and refreshes; and the footer of each column over the shown rows,
// computed once until the rows or their values change.

#include "widgets/GridColumn.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace vorlan::widgets {

class GridSource;

class GridTicks {
public:
    // The field whose value identifies a row; empty: the source's first field. Drops every tick.
    void setKeyField(const QString& field);
    // Finds the key field in the source's fields (again after the source changed).
    void resolve(const GridSource* source);
    // The key of a source row: its key field's value as text, or the row number without a source.
    QString keyOf(const GridSource* source, int sourceRow) const;

    bool contains(const QString& key) const { return !m_keys.isEmpty() && m_keys.contains(key); }
    void set(const QString& key, bool on);
    // False when nothing was ticked.
    bool clear();
    bool isEmpty() const { return m_keys.isEmpty(); }
    int count() const { return int(m_keys.size()); }

private:
    QString m_keyFieldName;
    int m_keyField = 0;
    QSet<QString> m_keys;
};

class GridFooters {
public:
    void addColumn() { m_values.emplace_back(); }
    // Every footer is computed again when next asked for.
    void reset();
    // The column's footer: its text, the count of the shown rows or the sum of the numbers among
    // `valueAt(row)` of the shown rows.
    QVariant value(int column, const GridColumn& c, int rows,
                   const std::function<QVariant(int row)>& valueAt);

private:
    std::vector<std::optional<QVariant>> m_values;
};

} // namespace vorlan::widgets
