#pragma once

// Script functions offered to every report template: amounts and counts in
// Russian words, vehicle number display form and the month-year text of a
// talon date. Pure functions; the script engine registers thin wrappers.

#include <QDateTime>
#include <QString>

#include <optional>

namespace vorlan::reports {

// Words of a whole number given as its decimal digits ("1234" ->
// "одна тысяча двести тридцать четыре"); thousands are feminine, every other
// group masculine. "0" and "" give an empty text.
QString NumberToWords(const QString& digits);

// Plural form chosen by the last digits of n: one, few (2..4) or many.
QString PluralWord(qint64 n, const QString& one, const QString& few, const QString& many);

// Amount in roubles in words with kopecks in digits, first letter capitalised:
// 21.01 -> "Двадцать один рубль 01 копейка". Empty for a negative amount or
// one above 2147483647 roubles (the script turns that into a conversion error).
std::optional<QString> RubToStr(double rubs);

// Whole number in words, masculine, first letter capitalised: 21 -> "Двадцать один".
// Empty for a negative number.
std::optional<QString> CountToStr(qint64 count);

// Display form of a vehicle registration number: "A123BC163" -> "A 123 BC 163".
QString GOSNomerBeauty(const QString& nomer);

// Month (genitive, capitalised) and four-digit year: 15.03.2022 -> "Марта 2022".
QString TalonDateToStr(const QDate& date);

} // namespace vorlan::reports
