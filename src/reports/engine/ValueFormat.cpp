/*
 * Turns expression values into display text. displayText dispatches on the QVariant's type:
 * numeric types go through formatNumber when a pattern is set, or through plainNumber otherwise.
 * Dates and date-times go through formatDateTime, booleans become fixed words, and anything else
 * uses QVariant::toString. formatNumber reads only the first ';'-separated section of its pattern
 * and splits it into a literal prefix, a run of pattern characters and a literal suffix. It
 * derives the digit counts from that run and formats the magnitude, adding the sign last.
 */
#include "reports/engine/ValueFormat.h"

#include <QLocale>

#include <cmath>

namespace vorlan::reports {
namespace {

bool isPatternChar(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// Puts the separator before each position that has a multiple of three digits remaining: "1234567"
// gives "1 234 567". Expects bare digits; the caller adds any sign afterwards.
QString grouped(const QString& digits, const QString& separator) {
    QString result;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) result += separator;
        result += digits.at(i);
    }
    return result;
}

QString plainNumber(double value, const QString& decimalSeparator) {
    // Whole values below 1e15 print as integers, so 42.0 gives "42", and the bound keeps the
    // qint64 cast in range. Other values use up to 15 significant digits with the point replaced,
    // so 2.5 gives "2,5".
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

} // namespace

QString formatNumber(double value, const QString& pattern, const QString& decimalSeparator,
                     const QString& groupSeparator) {
    if (!std::isfinite(value)) return {};
    // Only the first section counts, so in "0.00;(0.00)" the second section has no effect and
    // negatives still get a minus.
    const QString section = pattern.section(QLatin1Char(';'), 0, 0);
    qsizetype first = 0;
    // first is the index of the first pattern character and last is one past the run after it. In
    // "$#,##0.00 USD" the prefix is "$", the body "#,##0.00" and the suffix " USD".
    while (first < section.size() && !isPatternChar(section.at(first)))
        ++first;
    qsizetype last = first;
    while (last < section.size() && isPatternChar(section.at(last)))
        ++last;
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last);
    const QString body = section.mid(first, last - first);
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    const QString intPattern = point < 0 ? body : body.left(point);
    const QString fracPattern = point < 0 ? QString() : body.mid(point + 1);
    // For "#,##0.00": grouping on, minInt 1, minFrac 2, maxFrac 2. "0.0##" gives minFrac 1 and
    // maxFrac 3; a ',' anywhere before the point turns grouping on.
    const bool grouping = intPattern.contains(QLatin1Char(','));
    const int minInt = int(intPattern.count(QLatin1Char('0')));
    const int minFrac = int(fracPattern.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPattern.count(QLatin1Char('#')));

    // A relative nudge makes decimal halves such as 2.675 round up as written.
    const double magnitude = std::fabs(value) * (1.0 + 4e-16);
    // The magnitude is rounded to maxFrac decimals, so negatives round away from zero as well.
    // With maxFrac 0 there is no point, and the whole text is the integer part.
    QString text = QString::number(magnitude, 'f', maxFrac);
    QString intDigits = maxFrac > 0 ? text.section(QLatin1Char('.'), 0, 0) : text;
    QString fracDigits = maxFrac > 0 ? text.section(QLatin1Char('.'), 1, 1) : QString();
    // Trailing zeros of '#' decimals are dropped, never below minFrac: 1.5 with "0.0##" gives
    // "1.500", then "1.5".
    while (fracDigits.size() > minFrac && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    // zero is true when every printed digit is 0, so -0.004 with "0.00" prints "0,00" without a
    // minus.
    const bool zero = intDigits.count(QLatin1Char('0')) == intDigits.size() &&
                      fracDigits.count(QLatin1Char('0')) == fracDigits.size();
    // With no '0' before the point, a lone zero integer part is left out: 0.5 with "#.##" gives
    // ",5" with the default separator.
    if (intDigits == QLatin1String("0") && minInt == 0) intDigits.clear();
    // Pads to minInt digits: 7 with "000" gives "007"; grouping comes after the padding.
    while (intDigits.size() < minInt)
        intDigits.prepend(QLatin1Char('0'));
    if (grouping) intDigits = grouped(intDigits, groupSeparator);
    QString result = intDigits;
    if (!fracDigits.isEmpty()) result += decimalSeparator + fracDigits;
    if (value < 0 && !zero) result.prepend(QLatin1Char('-'));
    return prefix + result + suffix;
}

QString formatDateTime(const QDateTime& value, const QString& pattern) {
    if (!value.isValid()) return {};
    // A given pattern is applied through a Russian locale, so month and day names come out in
    // Russian.
    if (!pattern.isEmpty()) return QLocale(QLocale::Russian, QLocale::Russia).toString(value, pattern);
    // Midnight counts as a date with no time.
    if (value.time() == QTime(0, 0)) return value.toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString displayText(const QVariant& value, const DisplayFormat& format) {
    // Invalid and null variants print nothing.
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double number = value.toDouble();
        // Checked here because plainNumber, unlike formatNumber, does not test finiteness.
        if (!std::isfinite(number)) return {};
        if (!format.numberFormat.isEmpty())
            return formatNumber(number, format.numberFormat, format.decimalSeparator, format.groupSeparator);
        return plainNumber(number, format.decimalSeparator);
    }
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(), format.dateFormat);
    case QMetaType::QDate:
        // A date is taken as the start of its day, so under the default pattern it prints without
        // a time.
        return formatDateTime(value.toDate().startOfDay(), format.dateFormat);
    case QMetaType::Bool:
        // Fixed English words, independent of the separators and patterns in format.
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}

} // namespace vorlan::reports
