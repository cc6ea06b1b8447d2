#include "widgets/GridSource.h"

#include "db/DataSet.h"

namespace vorlan::widgets {

DataSetSource::DataSetSource(db::DataSet& data, QObject* parent) : GridSource(parent), m_data(data) {
    connect(&m_data, &db::DataSet::reset, this, &GridSource::reset);
    connect(&m_data, &db::DataSet::rowChanged, this, &GridSource::rowChanged);
    connect(&m_data, &db::DataSet::rowInserted, this, &GridSource::rowInserted);
    connect(&m_data, &db::DataSet::rowRemoved, this, &GridSource::rowRemoved);
    connect(&m_data, &db::DataSet::currentChanged, this, &GridSource::currentChanged);
}

int DataSetSource::rowCount() const {
    return m_data.isActive() ? m_data.recordCount() : 0;
}

QStringList DataSetSource::fieldNames() const {
    return m_data.fieldNames();
}

int DataSetSource::fieldIndex(const QString& name) const {
    return m_data.fieldIndex(name);
}

QVariant DataSetSource::value(int row, int field) const {
    return m_data.value(row, field);
}

int DataSetSource::currentRow() const {
    return m_data.currentRow();
}

void DataSetSource::setCurrentRow(int row) {
    if (m_data.currentRow() != row) m_data.setCurrentRow(row);
}

void DataSetSource::setValue(int row, int field, const QVariant& value) {
    if (field < 0 || field >= m_data.fieldCount()) return;
    // Moving to another row posts the pending edit; staying on the row must not.
    if (m_data.currentRow() != row) m_data.setCurrentRow(row);
    m_data.setFieldValue(m_data.fieldNames()[field], value);
}

bool DataSetSource::isEditing() const {
    return m_data.state() == db::DataSet::State::Edit || m_data.state() == db::DataSet::State::Insert;
}

bool DataSetSource::isInserting() const {
    return m_data.state() == db::DataSet::State::Insert;
}

void DataSetSource::post() {
    m_data.post();
}

void DataSetSource::cancel() {
    m_data.cancel();
}

void DataSetSource::append() {
    m_data.append();
}

void DataSetSource::deleteRow(int row) {
    if (m_data.currentRow() != row) m_data.setCurrentRow(row);
    m_data.deleteRecord();
}

} // namespace vorlan::widgets
