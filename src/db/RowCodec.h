#pragma once
#include "db/CellValue.h"

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace vorlan::db {

// One result column as the server describes it in its output message.
struct ColumnLayout {
    unsigned offset = 0, nullOffset = 0, type = 0, length = 0;
    int scale = 0, subType = 0, charset = 0;
};

// Turns output messages into values. A row can be decoded whole, or packed into a compact byte array
// (only the bytes each value uses, blobs included) whose values are decoded one at a time on access:
// a data set holding many rows keeps them packed and pays for a value only when it is read.
class RowCodec {
public:
    explicit RowCodec(std::vector<ColumnLayout> columns) : m_columns(std::move(columns)) {}
    int columnCount() const { return int(m_columns.size()); }

    using BlobReader = std::function<QByteArray(const unsigned char* blobId)>;
    QVariant decode(const unsigned char* message, int column, const BlobReader& readBlob) const;
    QByteArray pack(const unsigned char* message, const BlobReader& readBlob) const;
    QVariant value(const QByteArray& packed, int column) const;
    QList<QVariant> unpack(const QByteArray& packed) const;
    // One packed value in its stored form (see CellValue); a value without one is decoded into
    // `holder`, which the cell then refers to.
    CellValue cell(const QByteArray& packed, int column, QVariant& holder) const;
    // Hints that a column of the packed row is read soon: first the row's header, then (once the
    // header is at hand) the value's bytes. Reading a column of many rows stays out of memory waits.
    void prefetchHeader(const QByteArray& packed, int column) const {
        const char* base = packed.constData();
        __builtin_prefetch(base + 4 * column);
        __builtin_prefetch(base + (columnCount() + 1) * 4 + column / 8);
    }
    void prefetchValue(const QByteArray& packed, int column) const {
        if (packed.size() < (columnCount() + 1) * 4) return;
        quint32 offset = 0;
        std::memcpy(&offset, packed.constData() + 4 * column, sizeof offset);
        __builtin_prefetch(packed.constData() + offset);
    }
    // Numbers, dates and times take at most 8 bytes: a data set keeps them side by side as well
    // (rawValue gives a packed value's bytes; false for null), and reads a column of them at once.
    bool isFixed(int column) const;
    bool rawValue(const QByteArray& packed, int column, quint64* raw) const {
        *raw = 0;
        const int n = columnCount();
        if (column < 0 || column >= n || packed.isEmpty()) return false;
        const char* base = packed.constData();
        if (base[(n + 1) * 4 + column / 8] & (1 << (column % 8))) return false;
        quint32 from = 0, to = 0;
        std::memcpy(&from, base + 4 * column, sizeof from);
        std::memcpy(&to, base + 4 * (column + 1), sizeof to);
        std::memcpy(raw, base + from, std::min<size_t>(to - from, sizeof *raw));
        return true;
    }
    CellValue fixedCell(int column, quint64 raw, QVariant& holder) const;
    // fixedCell for many rows: out[i] from raw[i] (null where isNull[i]); holders[i] is the holder of
    // out[i].
    void fixedCells(int column, const quint64* raw, const quint8* isNull, int count, CellValue* out,
                    QVariant* holders) const;

private:
    QVariant fromBytes(const ColumnLayout& c, const char* p, int size) const;
    CellValue cellFromBytes(const ColumnLayout& c, const char* p, int size, QVariant& holder) const;
    std::vector<ColumnLayout> m_columns;
};

} // namespace vorlan::db
