#include "reports/engine/DataSource.h"

namespace vorlan::reports {

MemoryDataSource::MemoryDataSource(QStringList fields, QList<QVariantList> rows)
    : fields_(std::move(fields)), rows_(std::move(rows)) {}

void MemoryDataSource::addRow(QVariantList row) {
    rows_.append(std::move(row));
}

bool MemoryDataSource::next() {
    if (current_ + 1 >= rows_.size()) {
        current_ = rows_.size();
        return false;
    }
    ++current_;
    return true;
}

QVariant MemoryDataSource::value(int field) const {
    if (current_ < 0 || current_ >= rows_.size()) return {};
    const QVariantList& row = rows_.at(current_);
    return field >= 0 && field < row.size() ? row.at(field) : QVariant();
}

} // namespace vorlan::reports
