/*
 * Presents a DataSet to Qt views as a flat table, with one column per field and one row per
 * record, and forwards the data set's signals as model notifications. Reads and edits both go
 * through DataSet, so the row being edited shows its buffered values, and an edit from a view
 * moves the data set's cursor and opens an edit there.
 */
#include "db/DataSetModel.h"

namespace vorlan::db {

DataSetModel::DataSetModel(DataSet& data, QObject* parent) : QAbstractTableModel(parent), m_data(data) {
    connect(&m_data, &DataSet::reset, this, [this] {
        // The rows have already changed by the time reset arrives, so the model reset is begun and
        // ended at once.
        beginResetModel();
        endResetModel();
    });
    connect(&m_data, &DataSet::rowChanged, this, [this](int row) {
        // rowChanged can arrive with -1 when there is no current row, for example after an edit is
        // cancelled on an empty set; that case is skipped.
        if (row >= 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&m_data, &DataSet::rowInserted, this, [this](int row) {
        // The data set has already inserted the row, so the notification only tells views to take
        // it in.
        beginInsertRows(QModelIndex(), row, row);
        endInsertRows();
    });
    connect(&m_data, &DataSet::rowRemoved, this, [this](int row) {
        beginRemoveRows(QModelIndex(), row, row);
        endRemoveRows();
    });
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_data.recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_data.fieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return m_data.value(index.row(), index.column());
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // Moving the cursor first can post a pending edit on another row; any DbError from that, or
    // from setFieldValue, reaches the caller.
    m_data.setCurrentRow(index.row());
    m_data.setFieldValue(m_data.fieldNames()[index.column()], value);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Vertical headers count from 1.
    if (orientation == Qt::Vertical) return section + 1;
    return section < m_data.fieldCount() ? QVariant(m_data.fieldNames()[section]) : QVariant();
}

} // namespace vorlan::db
