/*
 * Turns a CellValue into the QVariant the rest of the program uses, and wraps a QVariant back as a
 * cell.
 */
#include "db/CellValue.h"

#include "db/Numeric.h"

#include <QDateTime>

namespace vorlan::db {

QVariant CellValue::toVariant() const {
    switch (kind) {
    case Kind::Null:
        return {};
    case Kind::Int:
        // Int is narrowed from the shared 64-bit field to int.
        return QVariant(int(integer));
    case Kind::Int64:
        return QVariant(integer);
    case Kind::Numeric:
        // The unscaled integer and its scale are passed on unchanged, e.g. 12345 with scale 2.
        return QVariant::fromValue(Numeric{integer, scale});
    case Kind::Double:
        return QVariant(real);
    case Kind::Text:
        return QString::fromUtf8(utf8);
    case Kind::Date:
        // Dates are Julian day numbers; a DateTime combines that day with milliseconds since
        // midnight.
        return QDate::fromJulianDay(integer);
    case Kind::Time:
        return QTime::fromMSecsSinceStartOfDay(msecs);
    case Kind::DateTime:
        return QDateTime(QDate::fromJulianDay(integer), QTime::fromMSecsSinceStartOfDay(msecs));
    case Kind::Variant:
        return *variant;
    }
    return {};
}

CellValue CellValue::of(const QVariant& value) {
    CellValue cell;
    if (value.isNull() || !value.isValid()) return cell;
    cell.kind = Kind::Variant;
    // The cell keeps only a pointer: value must outlive it.
    cell.variant = &value;
    return cell;
}

} // namespace vorlan::db
