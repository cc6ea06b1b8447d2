/*
 * Holds rows in memory and steps through them with a cursor that starts at -1, before the first
 * row.
 */
#include "reports/engine/DataSource.h"

namespace vorlan::reports {

MemoryDataSource::MemoryDataSource(QStringList fields, QList<QVariantList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows)) {}

void MemoryDataSource::addRow(QVariantList row) {
    m_rows.append(std::move(row));
}

bool MemoryDataSource::next() {
    if (m_current + 1 >= m_rows.size()) {
        // Parking the cursor past the end keeps value() empty after the last row, until rewind().
        m_current = m_rows.size();
        return false;
    }
    ++m_current;
    return true;
}

QVariant MemoryDataSource::value(int field) const {
    if (m_current < 0 || m_current >= m_rows.size()) return {};
    const QVariantList& row = m_rows.at(m_current);
    return field >= 0 && field < row.size() ? row.at(field) : QVariant();
}

} // namespace vorlan::reports
