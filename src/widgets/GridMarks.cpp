/*
 * Keeps a grid's ticked rows as a set of key texts, and caches one footer value per column.
 * GridTicks needs resolve after its key field or source changes, so that keyOf reads the right
 * field. GridFooters needs addColumn once per column before value is asked for that column, and
 * reset whenever the rows or their values change.
 */
#include "widgets/GridMarks.h"

#include "widgets/GridFormat.h"
#include "widgets/GridSource.h"

namespace vorlan::widgets {

void GridTicks::setKeyField(const QString& field) {
    m_keyFieldName = field;
    m_keys.clear();
}

void GridTicks::resolve(const GridSource* source) {
    // An empty name or no source picks field 0. An unknown name gives -1 from fieldIndex, which
    // makes keyOf fall back to row numbers.
    m_keyField = m_keyFieldName.isEmpty() || !source ? 0 : source->fieldIndex(m_keyFieldName);
}

QString GridTicks::keyOf(const GridSource* source, int sourceRow) const {
    if (!source || m_keyField < 0) return QString::number(sourceRow);
    return source->value(sourceRow, m_keyField).toString();
}

void GridTicks::set(const QString& key, bool on) {
    if (on)
        m_keys.insert(key);
    else
        m_keys.remove(key);
}

bool GridTicks::clear() {
    if (m_keys.isEmpty()) return false;
    m_keys.clear();
    return true;
}

void GridFooters::reset() {
    for (auto& v : m_values)
        v.reset();
}

QVariant GridFooters::value(int column, const GridColumn& c, int rows,
                            const std::function<QVariant(int row)>& valueAt) {
    auto& slot = m_values[size_t(column)];
    // A filled slot is returned as it is, including one holding an empty QVariant for None, so
    // each footer is computed once per reset.
    if (slot) return *slot;
    switch (c.footer) {
    case FooterKind::None:
        slot = QVariant();
        break;
    case FooterKind::Text:
        slot = QVariant(c.footerText);
        break;
    case FooterKind::Count:
        slot = QVariant(rows);
        break;
    case FooterKind::Sum: {
        double sum = 0;
        if (valueAt)
            for (int r = 0; r < rows; ++r) {
                double d = 0;
                if (numberOf(valueAt(r), &d)) sum += d;
            }
        slot = QVariant(sum);
        break;
    }
    }
    return *slot;
}

} // namespace vorlan::widgets
