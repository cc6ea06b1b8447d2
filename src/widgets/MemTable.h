#pragma once
// A table held in memory (the choosers list reference entries in one): named fields, rows in the
// order they were added or moved.

#include "widgets/GridSource.h"

#include <QList>
#include <vector>

namespace vorlan::widgets {

class MemTable : public GridSource {
    Q_OBJECT
public:
    using Row = QList<QVariant>;

    explicit MemTable(QStringList fields, QObject* parent = nullptr);

    void appendRow(Row values);
    void insertRow(int position, Row values);
    // Moves one row to another position; the moved row stays current when it was.
    void moveRow(int from, int to);
    void clear();
    Row row(int row) const;

    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override;
    int currentRow() const override { return m_current; }
    void setCurrentRow(int row) override;
    void setValue(int row, int field, const QVariant& value) override;
    bool isEditing() const override { return false; }
    bool isInserting() const override { return false; }
    void post() override {}
    void cancel() override {}
    void append() override;
    void deleteRow(int row) override;

private:
    bool validRow(int row) const { return row >= 0 && row < rowCount(); }

    QStringList m_fields;
    std::vector<Row> m_rows;
    int m_current = -1;
};

} // namespace vorlan::widgets
