#pragma once

// Display of expression values in text objects: numbers by a pattern such as
// "#,##0.00", dates and times by a Qt date-time pattern such as "dd.MM.yyyy".

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vorlan::reports {

struct DisplayFormat {
    QString numberFormat;
    QString dateFormat;
    QString decimalSeparator = QStringLiteral(",");
    QString groupSeparator = QStringLiteral(" ");
};

// Pattern characters: '0' a digit always shown, '#' a digit shown when needed,
// ',' (before the point) groups thousands, '.' the decimal point; other
// characters before and after are copied. Halves round away from zero.
QString formatNumber(double value, const QString& pattern,
                     const QString& decimalSeparator = QStringLiteral(","),
                     const QString& groupSeparator = QStringLiteral(" "));

// Empty pattern: "dd.MM.yyyy", with " HH:mm:ss" when the time is not midnight.
QString formatDateTime(const QDateTime& value, const QString& pattern);

// Text of a value: empty for null, NaN and infinity (so a division by zero prints nothing).
QString displayText(const QVariant& value, const DisplayFormat& format);

} // namespace vorlan::reports
