#pragma once
// How grid cells show their values: number patterns such as "0.###" and "0", date patterns written
// the way the windows give them ("dd.mm.yyyy hh:nn:ss"), and the plain text of any other value.

#include <QString>
#include <QVariant>

namespace vorlan::widgets {

// Number pattern: '0' a digit always shown, '#' a digit shown when needed, ',' before the point groups
// thousands, '.' the decimal point; text before and after the digits is copied. Halves round away
// from zero on the decimal value. The decimal separator is ",", the group separator a blank.
QString formatNumberPattern(const QString& decimalText, const QString& pattern);
QString formatNumberPattern(double value, const QString& pattern);

// Turns a date pattern written with yyyy, mm, dd, hh, nn, ss, zzz ("mm" after an hour means minutes)
// into the Qt form ("dd.MM.yyyy HH:mm:ss").
QString datePatternToQt(const QString& pattern);

// True when the pattern is a number pattern (it holds '0' or '#').
bool isNumberPattern(const QString& pattern);

// The text a cell shows for a value: empty for null; numbers by the pattern when one is given
// (otherwise in full, with a decimal comma); dates and times by the pattern, or "dd.MM.yyyy HH:mm:ss"
// (the time left out at midnight); texts with their line breaks shown as blanks.
QString formatCellValue(const QVariant& value, const QString& pattern = QString());

// The value as a double when it is a number (Numeric included); false otherwise.
bool numberOf(const QVariant& value, double* out);

} // namespace vorlan::widgets
