#pragma once
#include <QByteArrayView>
#include <QVariant>

namespace vorlan::db {

// One stored value in the form a row holds it, read without building a QVariant: numbers and dates as
// numbers, texts as their UTF-8 bytes. Values kept decoded (posted, refreshed or being edited rows) and
// types without such a form come as their QVariant. toVariant() is the value DataSet::value() gives.
struct CellValue {
    enum class Kind : quint8 { Null, Int, Int64, Numeric, Double, Text, Date, Time, DateTime, Variant };
    Kind kind = Kind::Null;
    qint64 integer = 0;                // Int, Int64, Numeric (unscaled); Date and DateTime: the Julian day
    int scale = 0;                     // Numeric: value * 10^scale
    int msecs = 0;                     // Time and DateTime: milliseconds since the start of the day
    double real = 0;                   // Double
    QByteArrayView utf8;               // Text: bytes that stay in place while the rows are unchanged
    const QVariant* variant = nullptr; // Variant; never null itself (a null value is Kind::Null)

    bool isNull() const { return kind == Kind::Null; }
    QVariant toVariant() const;
    // A QVariant as a cell (Null for a null or invalid one); the cell refers to it.
    static CellValue of(const QVariant& value);
};

} // namespace vorlan::db
