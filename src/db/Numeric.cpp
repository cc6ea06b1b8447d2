/*
 * Implements the exact fixed-point Numeric: conversion to double and to text, parsing text at a
 * requested scale, and rescaling that rounds half away from zero. pow10 gives 10^n for positive n
 * and 1 for any n <= 0.
 */
#include "db/Numeric.h"

#include <cmath>

namespace vorlan::db {
namespace {
qint64 pow10(int n) {
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}
} // namespace

double Numeric::toDouble() const {
    return double(value) / double(pow10(-scale));
}

QString Numeric::toString() const {
    // A non-negative scale is multiplied out, so {5, 2} gives "500".
    if (scale >= 0) return QString::number(value * pow10(scale));
    const qint64 div = pow10(-scale);
    const qint64 absValue = value < 0 ? -value : value;
    // The remainder is left-padded to -scale digits, so {-12005, -3} gives "-12.005".
    QString frac = QString::number(absValue % div).rightJustified(-scale, u'0');
    return QString("%1%2.%3").arg(value < 0 ? "-" : "").arg(absValue / div).arg(frac);
}

Numeric Numeric::fromString(const QString& text, int scale, bool* ok) {
    // A comma is taken as the decimal separator.
    const QString t = text.trimmed().replace(u',', u'.');
    const bool negative = t.startsWith(u'-');
    const QString body = (negative || t.startsWith(u'+')) ? t.mid(1) : t;
    const int dot = body.indexOf(u'.');
    const QString whole = dot < 0 ? body : body.left(dot);
    QString frac = dot < 0 ? QString() : body.mid(dot + 1);
    bool good = !body.isEmpty() && body.count(u'.') <= 1;
    for (QChar c : whole + frac)
        good = good && c.isDigit();
    if (ok) *ok = good;
    if (!good) return {};
    const int digits = -scale;
    // Fraction digits beyond the scale are dropped without rounding: "1.239" at scale -2 gives
    // {123, -2}.
    if (frac.size() > digits) frac = frac.left(digits); // extra digits are cut
    frac = frac.leftJustified(digits, u'0');
    const qint64 v =
        (whole.isEmpty() ? 0 : whole.toLongLong()) * pow10(digits) + (frac.isEmpty() ? 0 : frac.toLongLong());
    return {negative ? -v : v, scale};
}

Numeric Numeric::rescaled(int newScale) const {
    if (newScale == scale) return *this;
    if (newScale < scale) return {value * pow10(scale - newScale), newScale};
    const qint64 div = pow10(newScale - scale);
    const qint64 half = div / 2;
    // Half the divisor is added to the magnitude before dividing: {125, -2} at scale -1 gives 13,
    // and {-125, -2} gives -13.
    const qint64 q = value >= 0 ? (value + half) / div : -((-value + half) / div);
    return {q, newScale};
}

} // namespace vorlan::db
