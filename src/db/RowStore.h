#pragma once
#include "db/CellValue.h"
#include "db/RowCodec.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace vorlan::db {

// The rows of a data set. Rows straight from the server stay packed as the codec wrote them; a row
// that was posted, inserted or refreshed holds its values decoded. Whole columns are read in stored
// form (CellValue) for the grid's sorting and filtering; the values of a fixed-width column are
// gathered side by side on its first such read, so opening costs nothing beyond keeping the rows.
class RowStore {
public:
    using Row = QList<QVariant>;
    using CellVisitor = std::function<bool(int firstRow, const CellValue* cells, int count)>;
    // The record being edited: its row reads from `values` instead of the store.
    struct Overlay {
        int row = -1;
        const Row* values = nullptr;
    };

    void reset(std::shared_ptr<const RowCodec> codec, int fieldCount);
    void clear();
    int size() const { return int(m_rows.size()); }
    int fieldCount() const { return m_fieldCount; }

    void appendPacked(QByteArray packed);
    void appendDecoded(Row values);
    QVariant value(int row, int column) const;
    Row row(int row) const;
    void store(int row, Row values);
    void remove(int row);

    // Every row's value of a column, a block of rows at a time (see DataSet::readColumn).
    void readColumn(int column, const CellVisitor& visit, Overlay overlay) const;

private:
    struct StoredRow {
        QByteArray packed;
        Row values;
        bool decoded = false;
    };
    // A fixed-width column's values side by side, by row.
    struct FixedColumn {
        bool built = false;
        std::vector<quint64> raw;
        std::vector<quint8> isNull;
    };
    static constexpr int kCellBlock = 256; // cells handed to a column reader at a time

    const FixedColumn& fixedColumn(int column) const;
    void fixedBlock(int column, int first, int n, CellValue* cells, QVariant* holders) const;
    void packedBlock(int column, int first, int n, CellValue* cells, QVariant* holders) const;
    static CellValue decodedCell(const StoredRow& r, int column);

    std::shared_ptr<const RowCodec> m_codec;
    int m_fieldCount = 0;
    std::vector<StoredRow> m_rows;
    int m_decodedRows = 0;                    // rows that hold their values decoded
    mutable std::vector<FixedColumn> m_fixed; // per field; built on first read
};

} // namespace vorlan::db
