/*
 * Keeps rows as value lists in a vector with one current row index, and emits the GridSource
 * signals after each change so that a grid follows it. The current row is -1 only while the table
 * is empty. Inserts before or at it shift it, and deletes and setCurrentRow keep it within range.
 */
#include "widgets/MemTable.h"

#include <algorithm>

namespace vorlan::widgets {

MemTable::MemTable(QStringList fields, QObject* parent) : GridSource(parent), m_fields(std::move(fields)) {}

int MemTable::fieldIndex(const QString& name) const {
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QVariant MemTable::value(int row, int field) const {
    if (!validRow(row) || field < 0 || field >= m_rows[size_t(row)].size()) return {};
    return m_rows[size_t(row)][field];
}

void MemTable::appendRow(Row values) {
    insertRow(rowCount(), std::move(values));
}

void MemTable::insertRow(int position, Row values) {
    position = std::clamp(position, 0, rowCount());
    // Each row is padded with null values, or cut, to the field count.
    values.resize(m_fields.size());
    m_rows.insert(m_rows.begin() + position, std::move(values));
    if (m_current >= position) ++m_current;
    emit rowInserted(position);
    // The first row put into an empty table becomes current.
    if (m_current < 0) setCurrentRow(0);
}

void MemTable::moveRow(int from, int to) {
    if (!validRow(from) || !validRow(to) || from == to) return;
    // The move is reported as a removal followed by an insert. Example: with five rows and current
    // 1, moving 1 to 3 leaves the index at 1 through both steps, then wasCurrent puts it on 3.
    const bool wasCurrent = from == m_current;
    Row moved = std::move(m_rows[size_t(from)]);
    m_rows.erase(m_rows.begin() + from);
    if (m_current > from) --m_current;
    emit rowRemoved(from);
    m_rows.insert(m_rows.begin() + to, std::move(moved));
    if (m_current >= to) ++m_current;
    emit rowInserted(to);
    if (wasCurrent) m_current = to;
    emit currentChanged(m_current);
}

void MemTable::clear() {
    m_rows.clear();
    m_current = -1;
    emit reset();
    emit currentChanged(m_current);
}

MemTable::Row MemTable::row(int row) const {
    return validRow(row) ? m_rows[size_t(row)] : Row();
}

void MemTable::setCurrentRow(int row) {
    // Example: with three rows, 10 becomes 2 and -5 becomes 0.
    const int target = m_rows.empty() ? -1 : std::clamp(row, 0, rowCount() - 1);
    if (target == m_current) return;
    m_current = target;
    emit currentChanged(m_current);
}

void MemTable::setValue(int row, int field, const QVariant& value) {
    if (!validRow(row) || field < 0 || field >= m_fields.size()) return;
    setCurrentRow(row);
    m_rows[size_t(row)][field] = value;
    emit rowChanged(row);
}

void MemTable::append() {
    appendRow(Row(m_fields.size()));
    setCurrentRow(rowCount() - 1);
}

void MemTable::deleteRow(int row) {
    if (!validRow(row)) return;
    m_rows.erase(m_rows.begin() + row);
    if (m_current >= rowCount()) m_current = rowCount() - 1;
    emit rowRemoved(row);
    emit currentChanged(m_current);
}

} // namespace vorlan::widgets
