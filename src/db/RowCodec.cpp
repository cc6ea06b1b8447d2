/*
 * Decodes the server's output messages into Qt values, either one column at a time straight from
 * the message or through a packed byte-array copy of the row. pack copies only the bytes each
 * non-null value uses, reading blobs through the caller's reader, behind a header of offsets and a
 * null bitmap. value, cell, unpack and the header's rawValue find a column's slice through that
 * header. fromBytes yields QVariants, while cellFromBytes yields CellValues that keep integers,
 * julian days and milliseconds unconverted and falls back to fromBytes through the caller's holder
 * for values without such a form.
 */
#include "db/RowCodec.h"

#include "db/Numeric.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <ibase.h>

namespace vorlan::db {
namespace {

constexpr int kCharsetOctets = 1;
constexpr qint64 kJulianOfIscDayZero = 2400001; // ISC dates count days from 17.11.1858
constexpr int kMsecsPerDay = 86400000;

// The stored day count is shifted into a julian day: d = 0 gives julian day 2400001, and d = 1
// gives the day after.
QDate iscToDate(ISC_DATE d) {
    return QDate::fromJulianDay(qint64(d) + kJulianOfIscDayZero);
}
// Dividing by 10 turns the stored count into milliseconds since midnight: t = 360000000 gives
// 36000000 ms, which is 10:00.
QTime iscToTime(ISC_TIME t) {
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

// Multiplies by 10 n times, so n of 0 or less gives 1.
qint64 pow10(int n) {
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// A negative scale keeps the exact integer as a Numeric (v = 12345, scale -2 gives Numeric{12345,
// -2}), while a positive scale multiplies it out (v = 12, scale 2 gives 1200). Narrow columns come
// back as int and wide ones as qint64.
QVariant scaledInteger(qint64 v, int scale, bool wide) {
    if (scale < 0) return QVariant::fromValue(Numeric{v, scale});
    if (scale > 0) v *= pow10(scale);
    return wide ? QVariant(v) : QVariant(int(v));
}

// Copying through memcpy reads values at any address inside a message or packed row without
// needing alignment.
template <typename T> T load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The bytes a value occupies in the packed form (texts without padding, varying without length).
QByteArrayView valueBytes(const ColumnLayout& c, const unsigned char* p) {
    const char* s = reinterpret_cast<const char*>(p);
    switch (c.type) {
    // A varying value starts with its two-byte length, and the view skips it, so the packed form
    // holds only the characters.
    case SQL_VARYING:
        return QByteArrayView(s + 2, load<unsigned short>(s));
    case SQL_TEXT: {
        qsizetype len = c.length;
        // Octets text keeps trailing spaces as data, while other fixed text is trimmed: length 5
        // holding "ab   " yields "ab".
        if (c.charset != kCharsetOctets)
            while (len > 0 && s[len - 1] == ' ')
                --len; // fixed-width text comes blank-padded
        return QByteArrayView(s, len);
    }
    default:
        return QByteArrayView(s, c.length);
    }
}

} // namespace

// A blob of sub type 1, or a varying or fixed text outside the octets charset, becomes a QString
// read as UTF-8, and the other text-like columns become QByteArray. Types not listed give a null
// QVariant.
QVariant RowCodec::fromBytes(const ColumnLayout& c, const char* p, int size) const {
    switch (c.type) {
    case SQL_VARYING:
    case SQL_TEXT:
    case SQL_BLOB:
        if (c.type == SQL_BLOB ? c.subType != 1 : c.charset == kCharsetOctets) return QByteArray(p, size);
        return QString::fromUtf8(p, size);
    case SQL_SHORT:
        return scaledInteger(load<short>(p), c.scale, false);
    case SQL_LONG:
        return scaledInteger(load<qint32>(p), c.scale, false);
    case SQL_INT64:
        return scaledInteger(load<qint64>(p), c.scale, true);
    case SQL_FLOAT:
        return double(load<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(p);
    case SQL_TYPE_DATE:
        return iscToDate(load<ISC_DATE>(p));
    case SQL_TYPE_TIME:
        return iscToTime(load<ISC_TIME>(p));
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(p);
        return QDateTime(iscToDate(ts.timestamp_date), iscToTime(ts.timestamp_time));
    }
    case SQL_BOOLEAN:
        // Any non-zero byte reads as true.
        return bool(*p);
    default:
        return {};
    }
}

// A null indicator of -1 makes the value NULL whatever the data bytes hold. For a blob the data
// slot holds its id, which readBlob turns into the content, decoded like text.
QVariant RowCodec::decode(const unsigned char* message, int column, const BlobReader& readBlob) const {
    const ColumnLayout& c = m_columns[size_t(column)];
    if (load<short>(reinterpret_cast<const char*>(message + c.nullOffset)) == -1) return {};
    const unsigned char* p = message + c.offset;
    if (c.type == SQL_BLOB) {
        const QByteArray data = readBlob(p);
        return fromBytes(c, data.constData(), int(data.size()));
    }
    const QByteArrayView bytes = valueBytes(c, p);
    return fromBytes(c, bytes.data(), int(bytes.size()));
}

// Packed row: (n + 1) uint32 offsets of the values, a null bitmap, then the values' bytes.
QByteArray RowCodec::pack(const unsigned char* message, const BlobReader& readBlob) const {
    const int n = columnCount();
    // With n = 3 the header is 4 offsets of 4 bytes plus one bitmap byte, 17 bytes, and the first
    // value starts at offset 17.
    const qsizetype header = qsizetype(n + 1) * 4 + (n + 7) / 8;
    QByteArray out(header, '\0');
    out.reserve(header + 256);
    for (int i = 0; i < n; ++i) {
        const ColumnLayout& c = m_columns[size_t(i)];
        // Each column's offset is the current end, so a null column gets zero length: its offset
        // equals the next column's.
        const auto off = quint32(out.size());
        std::memcpy(out.data() + 4 * i, &off, 4);
        if (load<short>(reinterpret_cast<const char*>(message + c.nullOffset)) == -1) {
            // Column i's null bit is bit i % 8 of bitmap byte i / 8.
            out[qsizetype(n + 1) * 4 + i / 8] = char(out[qsizetype(n + 1) * 4 + i / 8] | (1 << (i % 8)));
            continue;
        }
        if (c.type == SQL_BLOB)
            out.append(readBlob(message + c.offset));
        else
            out.append(valueBytes(c, message + c.offset));
    }
    // Offset n marks the end, so the last column's length is end minus its own offset, like every
    // other column's.
    const auto end = quint32(out.size());
    std::memcpy(out.data() + 4 * n, &end, 4);
    return out;
}

QVariant RowCodec::value(const QByteArray& packed, int column) const {
    const int n = columnCount();
    // An out-of-range column or an empty array (a row that was never packed) reads as null.
    if (column < 0 || column >= n || packed.isEmpty()) return {};
    const char* base = packed.constData();
    if (base[(n + 1) * 4 + column / 8] & (1 << (column % 8))) return {};
    // The length is the difference of neighbouring offsets.
    const quint32 from = load<quint32>(base + 4 * column), to = load<quint32>(base + 4 * (column + 1));
    return fromBytes(m_columns[size_t(column)], base + from, int(to - from));
}

// Uses the same lookup as value. A text cell is a view into packed, so the array must outlive the
// cell.
CellValue RowCodec::cell(const QByteArray& packed, int column, QVariant& holder) const {
    CellValue out;
    const int n = columnCount();
    if (column < 0 || column >= n || packed.isEmpty()) return out;
    const char* base = packed.constData();
    if (base[(n + 1) * 4 + column / 8] & (1 << (column % 8))) return out;
    const quint32 from = load<quint32>(base + 4 * column), to = load<quint32>(base + 4 * (column + 1));
    return cellFromBytes(m_columns[size_t(column)], base + from, int(to - from), holder);
}

bool RowCodec::isFixed(int column) const {
    if (column < 0 || column >= columnCount()) return false;
    switch (m_columns[size_t(column)].type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
        // At most 8 bytes lets rawValue and fixedCells hold the value in one quint64.
        return m_columns[size_t(column)].length <= sizeof(quint64);
    default:
        return false;
    }
}

CellValue RowCodec::fixedCell(int column, quint64 raw, QVariant& holder) const {
    const ColumnLayout& c = m_columns[size_t(column)];
    // The parameter's own bytes stand in for the packed slice, taking c.length bytes from its
    // start.
    return cellFromBytes(c, reinterpret_cast<const char*>(&raw), int(c.length), holder);
}

void RowCodec::fixedCells(int column, const quint64* raw, const quint8* isNull, int count, CellValue* out,
                          QVariant* holders) const {
    const ColumnLayout& c = m_columns[size_t(column)];
    // The usual types in a loop of their own; anything else value by value.
    const auto each = [&](auto make) {
        for (int i = 0; i < count; ++i) {
            out[i] = CellValue();
            if (!isNull[i]) make(out[i], raw[i], holders[i]);
        }
    };
    const auto bytes = [](const quint64& v) { return reinterpret_cast<const char*>(&v); };
    // Unscaled INT64 and LONG columns and timestamps get loops of their own that skip the switch
    // in cellFromBytes.
    if (c.scale == 0 && c.type == SQL_INT64)
        return each([&](CellValue& cell, const quint64& v, QVariant&) {
            cell.kind = CellValue::Kind::Int64;
            cell.integer = load<qint64>(bytes(v));
        });
    if (c.scale == 0 && c.type == SQL_LONG)
        return each([&](CellValue& cell, const quint64& v, QVariant&) {
            cell.kind = CellValue::Kind::Int;
            cell.integer = load<qint32>(bytes(v));
        });
    if (c.type == SQL_TIMESTAMP)
        return each([&](CellValue& cell, const quint64& v, QVariant& holder) {
            const auto ts = load<ISC_TIMESTAMP>(bytes(v));
            // A time past the end of the day has no DateTime cell form, so cellFromBytes decodes
            // it into the holder.
            if (ts.timestamp_time / 10 >= ISC_TIME(kMsecsPerDay)) {
                cell = cellFromBytes(c, bytes(v), int(c.length), holder);
                return;
            }
            cell.kind = CellValue::Kind::DateTime;
            cell.integer = qint64(ts.timestamp_date) + kJulianOfIscDayZero;
            cell.msecs = int(ts.timestamp_time / 10);
        });
    each([&](CellValue& cell, const quint64& v, QVariant& holder) {
        cell = cellFromBytes(c, bytes(v), int(c.length), holder);
    });
}

CellValue RowCodec::cellFromBytes(const ColumnLayout& c, const char* p, int size, QVariant& holder) const {
    CellValue out;
    // decoded stores fromBytes' result in holder and returns a cell that refers to it.
    const auto decoded = [&] {
        holder = fromBytes(c, p, size);
        return CellValue::of(holder);
    };
    const auto integer = [&](qint64 v, bool wide) {
        // A negative scale keeps the raw integer in a Numeric cell with its scale, and a positive
        // one multiplies as scaledInteger does.
        if (c.scale < 0) {
            out.kind = CellValue::Kind::Numeric;
            out.scale = c.scale;
        } else {
            if (c.scale > 0) v *= pow10(c.scale);
            out.kind = wide ? CellValue::Kind::Int64 : CellValue::Kind::Int;
            if (!wide) v = int(v);
        }
        out.integer = v;
        return out;
    };
    switch (c.type) {
    case SQL_VARYING:
    case SQL_TEXT:
    case SQL_BLOB:
        // The text cell is a view of p and copies nothing.
        if (c.type == SQL_BLOB ? c.subType != 1 : c.charset == kCharsetOctets) return decoded();
        out.kind = CellValue::Kind::Text;
        out.utf8 = QByteArrayView(p, qsizetype(size));
        return out;
    case SQL_SHORT:
        return integer(load<short>(p), false);
    case SQL_LONG:
        return integer(load<qint32>(p), false);
    case SQL_INT64:
        return integer(load<qint64>(p), true);
    case SQL_FLOAT:
        out.kind = CellValue::Kind::Double;
        out.real = double(load<float>(p));
        return out;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        out.kind = CellValue::Kind::Double;
        out.real = load<double>(p);
        return out;
    case SQL_TYPE_DATE:
        out.kind = CellValue::Kind::Date;
        out.integer = qint64(load<ISC_DATE>(p)) + kJulianOfIscDayZero;
        return out;
    case SQL_TYPE_TIME: {
        const ISC_TIME t = load<ISC_TIME>(p);
        if (t / 10 >= ISC_TIME(kMsecsPerDay)) return decoded(); // not a time of day
        out.kind = CellValue::Kind::Time;
        out.msecs = int(t / 10);
        return out;
    }
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(p);
        if (ts.timestamp_time / 10 >= ISC_TIME(kMsecsPerDay)) return decoded();
        out.kind = CellValue::Kind::DateTime;
        out.integer = qint64(ts.timestamp_date) + kJulianOfIscDayZero;
        out.msecs = int(ts.timestamp_time / 10);
        return out;
    }
    case SQL_BOOLEAN:
        // Booleans are decoded through fromBytes into the holder.
        return decoded();
    default:
        return out; // a type the codec does not read: null, as value() gives it
    }
}

// Every column goes through value, so an empty array gives columnCount nulls.
QList<QVariant> RowCodec::unpack(const QByteArray& packed) const {
    QList<QVariant> row(columnCount());
    for (int i = 0; i < columnCount(); ++i)
        row[i] = value(packed, i);
    return row;
}

} // namespace vorlan::db
