/*
 * Holds a result set's rows, each kept either packed by a RowCodec or decoded as a list of
 * QVariants (rows appended decoded or replaced through store), and reads a whole column in blocks
 * of CellValues. For columns the codec calls fixed, a per-column array of raw 8-byte values and
 * null flags is built on the first read and kept in step by appendPacked, appendDecoded and
 * remove, so a block comes from fixedCells. Other columns decode each packed row while prefetching
 * ahead. In both paths decoded rows supply their own cells, and date-times on days where the local
 * clock shifts are re-read through the codec's QVariant form.
 */
#include "db/RowStore.h"

#include <QDateTime>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace vorlan::db {

namespace {

// Tells the days on which a stored local date and time is shown as it is stored. On a day the clock
// moves (and the two days around it) a time may not exist, and QDateTime moves it: such values are
// read through QDateTime as value() reads them.
class PlainDays {
public:
    // Neighbouring rows often share a day, so the last answer is checked before the map that
    // caches every checked day.
    bool isPlain(qint64 julianDay) {
        if (julianDay == m_lastDay) return m_lastPlain;
        const auto it = m_days.find(julianDay);
        const bool plain =
            it != m_days.end() ? it->second : m_days.emplace(julianDay, check(julianDay)).first->second;
        m_lastDay = julianDay;
        m_lastPlain = plain;
        return plain;
    }

private:
    static bool check(qint64 julianDay) {
        // Builds noon on the day before, the day and the day after, and calls the day plain only
        // when each is valid, keeps its date and time, and shares one UTC offset. A clock change
        // between the day and the day before gives two offsets and false.
        const QTime noon(12, 0);
        int offsets[3] = {};
        for (int i = 0; i < 3; ++i) {
            const QDate date = QDate::fromJulianDay(julianDay - 1 + i);
            const QDateTime moment(date, noon);
            if (!date.isValid() || !moment.isValid() || moment.date() != date || moment.time() != noon)
                return false;
            offsets[i] = moment.offsetFromUtc();
        }
        return offsets[0] == offsets[1] && offsets[1] == offsets[2];
    }

    std::unordered_map<qint64, bool> m_days;
    qint64 m_lastDay = std::numeric_limits<qint64>::min();
    bool m_lastPlain = false;
};

} // namespace

void RowStore::reset(std::shared_ptr<const RowCodec> codec, int fieldCount) {
    clear();
    m_codec = std::move(codec);
    m_fieldCount = fieldCount;
    // Each field starts with an unbuilt fixed column.
    m_fixed.assign(size_t(fieldCount), {});
}

void RowStore::clear() {
    m_rows.clear();
    m_fixed.clear();
    m_decodedRows = 0;
}

void RowStore::appendPacked(QByteArray packed) {
    // Only built fixed columns are extended; an unbuilt one is filled from all rows on its first
    // read.
    for (size_t c = 0; c < m_fixed.size(); ++c) {
        FixedColumn& f = m_fixed[c];
        if (!f.built) continue;
        quint64 raw = 0;
        // A null value gets isNull 1 with raw 0.
        f.isNull.push_back(m_codec->rawValue(packed, int(c), &raw) ? 0 : 1);
        f.raw.push_back(raw);
    }
    m_rows.push_back({std::move(packed), {}, false});
}

void RowStore::appendDecoded(Row values) {
    // A decoded row gets a null placeholder in each built fixed column, and fixedBlock then
    // replaces it with the row's own cell.
    for (FixedColumn& f : m_fixed)
        if (f.built) {
            f.raw.push_back(0);
            f.isNull.push_back(1);
        }
    m_rows.push_back({QByteArray(), std::move(values), true});
    ++m_decodedRows;
}

QVariant RowStore::value(int row, int column) const {
    const StoredRow& r = m_rows[size_t(row)];
    // A decoded row shorter than the column reads as null.
    if (r.decoded) return column < r.values.size() ? r.values[column] : QVariant();
    return m_codec ? m_codec->value(r.packed, column) : QVariant();
}

RowStore::Row RowStore::row(int row) const {
    const StoredRow& r = m_rows[size_t(row)];
    if (r.decoded) return r.values;
    // Without a codec the row is m_fieldCount nulls.
    return m_codec ? m_codec->unpack(r.packed) : Row(m_fieldCount);
}

void RowStore::store(int row, Row values) {
    StoredRow& r = m_rows[size_t(row)];
    // The row's old entries in the fixed columns stay, but m_decodedRows is now above zero, so
    // fixedBlock replaces this decoded row's cell.
    if (!r.decoded) ++m_decodedRows;
    r.values = std::move(values);
    r.packed.clear();
    r.decoded = true;
}

void RowStore::remove(int row) {
    if (m_rows[size_t(row)].decoded) --m_decodedRows;
    // Erasing the same index in each built fixed column keeps its entries aligned with the rows.
    m_rows.erase(m_rows.begin() + row);
    for (FixedColumn& f : m_fixed) {
        if (!f.built) continue;
        f.raw.erase(f.raw.begin() + row);
        f.isNull.erase(f.isNull.begin() + row);
    }
}

const RowStore::FixedColumn& RowStore::fixedColumn(int column) const {
    FixedColumn& f = m_fixed[size_t(column)];
    if (f.built) return f;
    f.raw.resize(m_rows.size());
    f.isNull.resize(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        f.isNull[i] = m_rows[i].decoded || !m_codec->rawValue(m_rows[i].packed, column, &f.raw[i]) ? 1 : 0;
    f.built = true;
    return f;
}

CellValue RowStore::decodedCell(const StoredRow& r, int column) {
    return column < r.values.size() ? CellValue::of(r.values[column]) : CellValue();
}

void RowStore::fixedBlock(int column, int first, int n, CellValue* cells, QVariant* holders) const {
    const FixedColumn& fixed = fixedColumn(column);
    m_codec->fixedCells(column, fixed.raw.data() + first, fixed.isNull.data() + first, n, cells, holders);
    // With no decoded rows the fixed arrays already hold every cell.
    if (m_decodedRows == 0) return;
    for (int i = 0; i < n; ++i) {
        const StoredRow& r = m_rows[size_t(first + i)];
        if (r.decoded) cells[i] = decodedCell(r, column);
    }
}

void RowStore::packedBlock(int column, int first, int n, CellValue* cells, QVariant* holders) const {
    // Packed rows lie apart in memory: their headers are fetched well ahead, their values a little ahead.
    constexpr int kHeaderAhead = 32, kValueAhead = 12;
    // Decoded rows and rows past the end have no packed bytes to prefetch.
    const auto packedAt = [&](int i) -> const StoredRow* {
        if (i >= size()) return nullptr;
        const StoredRow& r = m_rows[size_t(i)];
        return r.decoded ? nullptr : &r;
    };
    for (int i = 0; i < n; ++i) {
        const int row = first + i;
        if (const StoredRow* ahead = packedAt(row + kHeaderAhead))
            m_codec->prefetchHeader(ahead->packed, column);
        if (const StoredRow* ahead = packedAt(row + kValueAhead))
            m_codec->prefetchValue(ahead->packed, column);
        const StoredRow& r = m_rows[size_t(row)];
        cells[i] = r.decoded ? decodedCell(r, column) : m_codec->cell(r.packed, column, holders[i]);
    }
}

// visit receives the block's first row, its cells and their count, and stops the scan by returning
// false. Cells and holders are reused for each block, so they stay valid only during that call.
void RowStore::readColumn(int column, const CellVisitor& visit, Overlay overlay) const {
    const int count = size();
    // A column out of range, or no codec, reads as null in every row, still in blocks of
    // kCellBlock.
    if (column < 0 || column >= m_fieldCount || !m_codec) {
        const std::vector<CellValue> nulls(size_t(std::min(count, kCellBlock)));
        for (int first = 0; first < count; first += kCellBlock)
            if (!visit(first, nulls.data(), std::min(kCellBlock, count - first))) return;
        return;
    }
    const bool fixed = m_codec->isFixed(column);
    std::vector<CellValue> cells(kCellBlock);
    std::vector<QVariant> holders(kCellBlock);
    PlainDays days;
    for (int first = 0; first < count; first += kCellBlock) {
        const int n = std::min(kCellBlock, count - first);
        if (fixed)
            fixedBlock(column, first, n, cells.data(), holders.data());
        else
            packedBlock(column, first, n, cells.data(), holders.data());
        for (int i = 0; i < n; ++i) {
            CellValue& cell = cells[size_t(i)];
            // Only DateTime cells on days that are not plain are read again through value.
            if (cell.kind != CellValue::Kind::DateTime || days.isPlain(cell.integer)) continue;
            holders[size_t(i)] = m_codec->value(m_rows[size_t(first + i)].packed, column);
            cell = CellValue::of(holders[size_t(i)]);
        }
        // The overlay replaces one row's cell with its values[column] when that row falls inside
        // this block.
        if (overlay.values && overlay.row >= first && overlay.row < first + n)
            cells[size_t(overlay.row - first)] = CellValue::of((*overlay.values)[column]);
        if (!visit(first, cells.data(), n)) return;
    }
}

} // namespace vorlan::db
