#pragma once
#include "db/DataSet.h"

#include <QAbstractTableModel>

namespace vorlan::db {

// A table model over a DataSet: one column per field, one row per visible record. Grids add their
// own formatting on top; this model gives raw values (EditRole and DisplayRole alike).
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet& data, QObject* parent = nullptr);

    DataSet& dataSet() const { return m_data; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    DataSet& m_data;
};

} // namespace vorlan::db
