/*
 * Gives every GridSource a default column read in blocks, and defines DataSetSource, which
 * forwards each call to a DataSet and relays its five change signals as its own. The methods other
 * than dataSet check the pointer first. Once the data set is gone, the source reports no rows, no
 * fields and no current row, and it ignores edits.
 */
#include "widgets/GridSource.h"

#include "db/DataSet.h"

#include <algorithm>
#include <vector>

namespace vorlan::widgets {

void GridSource::readColumn(int field, const CellVisitor& visit) const {
    const int n = rowCount();
    constexpr int kBlock = 256;
    // Both vectors are reused across blocks, and each cell is built from a QVariant that stays in
    // `values` until visit returns. Example: 600 rows give blocks starting at 0, 256 and 512,
    // holding 256, 256 and 88 rows.
    std::vector<QVariant> values(kBlock);
    std::vector<db::CellValue> cells(kBlock);
    for (int first = 0; first < n; first += kBlock) {
        const int count = std::min(kBlock, n - first);
        for (int i = 0; i < count; ++i) {
            values[size_t(i)] = value(first + i, field);
            cells[size_t(i)] = db::CellValue::of(values[size_t(i)]);
        }
        if (!visit(first, cells.data(), count)) return;
    }
}

DataSetSource::DataSetSource(db::DataSet& data, QObject* parent) : GridSource(parent), m_data(&data) {
    connect(&data, &db::DataSet::reset, this, &GridSource::reset);
    connect(&data, &db::DataSet::rowChanged, this, &GridSource::rowChanged);
    connect(&data, &db::DataSet::rowInserted, this, &GridSource::rowInserted);
    connect(&data, &db::DataSet::rowRemoved, this, &GridSource::rowRemoved);
    connect(&data, &db::DataSet::currentChanged, this, &GridSource::currentChanged);
    // A data set that goes before its grid leaves the grid empty, not dangling.
    connect(&data, &QObject::destroyed, this, [this] {
        m_data = nullptr;
        emit reset();
    });
}

// Requires the data set to still exist; unlike the other methods, this one does not check m_data.
db::DataSet& DataSetSource::dataSet() const {
    return *m_data;
}

int DataSetSource::rowCount() const {
    return m_data && m_data->isActive() ? m_data->recordCount() : 0;
}

QStringList DataSetSource::fieldNames() const {
    return m_data ? m_data->fieldNames() : QStringList();
}

int DataSetSource::fieldIndex(const QString& name) const {
    return m_data ? m_data->fieldIndex(name) : -1;
}

QVariant DataSetSource::value(int row, int field) const {
    return m_data ? m_data->value(row, field) : QVariant();
}

void DataSetSource::readColumn(int field, const CellVisitor& visit) const {
    // The data set's own readColumn replaces the block loop above. An inactive or destroyed data
    // set never calls visit.
    if (m_data && m_data->isActive()) m_data->readColumn(field, visit);
}

int DataSetSource::currentRow() const {
    return m_data ? m_data->currentRow() : -1;
}

void DataSetSource::setCurrentRow(int row) {
    if (m_data && m_data->currentRow() != row) m_data->setCurrentRow(row);
}

void DataSetSource::setValue(int row, int field, const QVariant& value) {
    // Fields arrive as indexes but are written by name, looked up in the data set's field list.
    if (!m_data || field < 0 || field >= m_data->fieldCount()) return;
    // Moving to another row posts the pending edit; staying on the row must not.
    if (m_data->currentRow() != row) m_data->setCurrentRow(row);
    m_data->setFieldValue(m_data->fieldNames()[field], value);
}

bool DataSetSource::isEditing() const {
    return m_data &&
           (m_data->state() == db::DataSet::State::Edit || m_data->state() == db::DataSet::State::Insert);
}

bool DataSetSource::isInserting() const {
    return m_data && m_data->state() == db::DataSet::State::Insert;
}

void DataSetSource::post() {
    if (m_data) m_data->post();
}

void DataSetSource::cancel() {
    if (m_data) m_data->cancel();
}

void DataSetSource::append() {
    if (m_data) m_data->append();
}

void DataSetSource::deleteRow(int row) {
    if (!m_data) return;
    if (m_data->currentRow() != row) m_data->setCurrentRow(row);
    m_data->deleteRecord();
}

} // namespace vorlan::widgets
