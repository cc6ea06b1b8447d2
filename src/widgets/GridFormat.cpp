/*
 * Turns cell values into the text a grid shows. Numbers travel as plain decimal text: a double
 * becomes a 15-significant-digit text through doubleText, while integers and Numeric use their own
 * text. formatNumberPattern then parses the pattern into a NumberPattern, rounds the digits as
 * text with roundDecimal, trims and pads them, and groups them. Date patterns in the windows'
 * notation are rewritten run by run into Qt format strings by datePatternToQt. formatCellValue
 * picks the path from the variant's type, and numberOf reads numbers straight from the variant's
 * storage.
 */
#include "widgets/GridFormat.h"

#include "db/Numeric.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace vorlan::widgets {

namespace {

// Every number formatted here uses these separators, including numbers shown without a pattern.
const QChar kDecimalSeparator = u',';
const QChar kGroupSeparator = u' ';

struct NumberPattern {
    QString prefix, suffix;
    int minInteger = 0;  // '0' digits before the point
    int minDecimals = 0; // '0' digits after the point
    int maxDecimals = 0; // '0' and '#' digits after the point
    bool grouping = false;
};

// Only the part before the first ';' is read; the sign comes from the value. The digit area runs
// from the first to the last '0', '#', '.' or ','; what lies before it is the prefix and what
// follows is the suffix. For example "0.00 kg" gives suffix " kg", minInteger 1 and two decimals.
NumberPattern parsePattern(const QString& pattern) {
    NumberPattern p;
    const QString section = pattern.section(u';', 0, 0);
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (first < 0) first = i;
            last = i;
        }
    }
    // With no digit characters the whole section is prefix and maxDecimals is 0, so the value is
    // shown rounded to an integer after that text.
    if (first < 0) {
        p.prefix = section;
        return p;
    }
    p.prefix = section.left(first);
    p.suffix = section.mid(last + 1);
    bool afterPoint = false;
    // A '0' after the point raises both the minimum and the maximum of decimals, while a '#'
    // raises only the maximum. A '#' before the point or a ',' after it counts for nothing, and
    // other characters inside the digit area are dropped.
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = section[i];
        if (c == u'.')
            afterPoint = true;
        else if (c == u',' && !afterPoint)
            p.grouping = true;
        else if (c == u'0')
            afterPoint ? (++p.minDecimals, ++p.maxDecimals) : ++p.minInteger;
        else if (c == u'#' && afterPoint)
            ++p.maxDecimals;
    }
    return p;
}

// Rounds a plain decimal text ("123.4567", no sign) to `decimals` places, halves away from zero.
QString roundDecimal(const QString& text, int decimals) {
    // Rounding works on the digits as text. Only the first dropped digit decides, so "0.1449" to 2
    // places gives "0.14".
    QString intPart = text.section(u'.', 0, 0);
    QString frac = text.section(u'.', 1);
    if (intPart.isEmpty()) intPart = QStringLiteral("0");
    const bool roundUp = frac.size() > decimals && frac[decimals] >= u'5';
    // The fraction is padded to exactly `decimals` digits, so the point can be placed by counting
    // from the end.
    frac = frac.left(decimals).leftJustified(decimals, u'0');
    QString digits = intPart + frac;
    if (roundUp) {
        // The carry runs from the right through the 9s. For example "9.995" to 2 places gives
        // digits "999", which become "000" and then "1000"; intLen is 2, giving "10.00".
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits[i] == u'9')
            digits[i--] = u'0';
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits[i].unicode() + 1);
    }
    // Counted from the end, because a carry can add a digit to the integer part.
    const qsizetype intLen = digits.size() - decimals;
    return decimals > 0 ? digits.left(intLen) + u'.' + digits.mid(intLen) : digits;
}

// The input holds digits only, without a sign. A blank goes before each digit whose count of
// remaining digits is a multiple of three, so "1234567" becomes "1 234 567".
QString groupThousands(const QString& digits) {
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += kGroupSeparator;
        out += digits[i];
    }
    return out;
}

// Exact decimal text of a double with 15 significant digits, no sign, no exponent.
QString doubleText(double value) {
    const double a = std::fabs(value);
    if (a == 0) return QStringLiteral("0");
    // intDigits is the count of digits before the point, and it is 0 or negative below 1. For
    // example 0.001 gives -2, hence 17 decimals. Values from 1e15 up get no decimals, and the
    // clamp to 30 cuts very small values short. The sign is dropped, so callers add it.
    const int intDigits = int(std::floor(std::log10(a))) + 1;
    const int decimals = std::clamp(15 - intDigits, 0, 30);
    return QString::number(a, 'f', decimals);
}

QString trimZeros(QString text) {
    // Text without a point is left alone, so "100" keeps its zeros. "2.500" becomes "2.5" and
    // "3.000" becomes "3".
    if (!text.contains(u'.')) return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return text;
}

QString dateTimeText(const QDateTime& dt, const QString& pattern) {
    if (!pattern.isEmpty()) return dt.toString(datePatternToQt(pattern));
    // Without a pattern, a value exactly at midnight shows the date only.
    if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("dd.MM.yyyy"));
    return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace

bool isNumberPattern(const QString& pattern) {
    return pattern.contains(u'0') || pattern.contains(u'#');
}

QString formatNumberPattern(const QString& decimalText, const QString& pattern) {
    const NumberPattern p = parsePattern(pattern);
    // The sign is taken off before rounding and put back only when the rounded value is not zero.
    // With "0.00", -0.004 rounds to "0.00" and shows "0,00", not "-0,00".
    const bool negative = decimalText.startsWith(u'-');
    const QString rounded = roundDecimal(negative ? decimalText.mid(1) : decimalText, p.maxDecimals);
    QString intPart = rounded.section(u'.', 0, 0);
    QString frac = rounded.section(u'.', 1);
    // Zeros beyond the pattern's minimum are dropped. With "0.###", 2.5 arrives as
    // "2.50000000000000", rounds to "2.500" and shows "2,5".
    while (frac.size() > p.minDecimals && frac.endsWith(u'0'))
        frac.chop(1);
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    // Without a '0' before the point, a zero integer part disappears when there is a fraction, so
    // "#.00" shows 0.5 as ",50".
    if (intPart == QLatin1String("0") && p.minInteger == 0 && !frac.isEmpty()) intPart.clear();
    intPart = intPart.rightJustified(p.minInteger, u'0');
    if (p.grouping) intPart = groupThousands(intPart);
    // Tested on the rounded text, so a value that rounds to zero loses its minus.
    const bool zero =
        std::all_of(rounded.cbegin(), rounded.cend(), [](QChar c) { return c == u'0' || c == u'.'; });
    QString body = intPart;
    if (!frac.isEmpty()) body += kDecimalSeparator + frac;
    if (body.isEmpty()) body = QStringLiteral("0");
    return (negative && !zero ? QStringLiteral("-") : QString()) + p.prefix + body + p.suffix;
}

QString formatNumberPattern(double value, const QString& pattern) {
    // Infinities and NaN show nothing. The sign is added here because doubleText leaves it out.
    if (!std::isfinite(value)) return {};
    return formatNumberPattern((value < 0 ? QStringLiteral("-") : QString()) + doubleText(value), pattern);
}

QString datePatternToQt(const QString& pattern) {
    QString out;
    bool afterHour = false;
    // The pattern is read in runs of one letter, ignoring case, and each run becomes one Qt token.
    // For example "dd.mm.yyyy hh:nn" becomes "dd.MM.yyyy HH:mm".
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        // Either quote opens a literal that the same quote closes, and the literal is copied
        // inside single quotes. An unclosed quote takes the rest of the pattern.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(pattern[i], i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end + 1;
            out += u'\'' + pattern.mid(i + 1, stop - i - 2 + (end < 0 ? 1 : 0)) + u'\'';
            i = stop;
            continue;
        }
        QString token;
        switch (c.unicode()) {
        case 'y':
            // One or two 'y' give a two-digit year, and three or more give a four-digit year.
            token = run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            break;
        case 'm':
            // afterHour stays set across separators and other runs until an 'm' run uses it. A run
            // of up to two 'm' then means minutes; otherwise it means the month, capped at four
            // letters.
            if (afterHour && run <= 2)
                token = QString(run, u'm');
            else
                token = QString(std::min<qsizetype>(run, 4), u'M');
            afterHour = false;
            break;
        case 'd':
            token = QString(std::min<qsizetype>(run, 4), u'd');
            break;
        case 'h':
            token = QString(std::min<qsizetype>(run, 2), u'H');
            afterHour = true;
            break;
        case 'n':
            token = QString(std::min<qsizetype>(run, 2), u'm');
            break;
        case 's':
            token = QString(std::min<qsizetype>(run, 2), u's');
            break;
        case 'z':
            // A run of 'z' of any length becomes milliseconds in three digits.
            token = QStringLiteral("zzz");
            break;
        case '/': // the date separator of the workstation's (Russian) locale
            token = QString(run, u'.');
            break;
        default:
            // Other letters are quoted so that Qt copies them instead of reading them as format
            // letters. Other characters pass through as they are.
            token = c.isLetter() ? u'\'' + pattern.mid(i, run) + u'\'' : pattern.mid(i, run);
            break;
        }
        out += token;
        i += run;
    }
    return out;
}

bool numberOf(const QVariant& value, double* out) {
    if (value.isNull() || !value.isValid()) return false;
    // Read the stored value directly: grids call this for every row when they sort or sum.
    const void* data = value.constData();
    // The raw storage is read by type id, with no conversion, so a text holding digits is not a
    // number here.
    switch (value.metaType().id()) {
    case QMetaType::Int:
        *out = *static_cast<const int*>(data);
        return true;
    case QMetaType::UInt:
        *out = *static_cast<const uint*>(data);
        return true;
    case QMetaType::LongLong:
        *out = double(*static_cast<const qlonglong*>(data));
        return true;
    case QMetaType::ULongLong:
        *out = double(*static_cast<const qulonglong*>(data));
        return true;
    case QMetaType::Short:
        *out = *static_cast<const short*>(data);
        return true;
    case QMetaType::UShort:
        *out = *static_cast<const ushort*>(data);
        return true;
    case QMetaType::Double:
        *out = *static_cast<const double*>(data);
        return true;
    case QMetaType::Float:
        *out = *static_cast<const float*>(data);
        return true;
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<db::Numeric>()) {
        *out = static_cast<const db::Numeric*>(data)->toDouble();
        return true;
    }
    return false;
}

QString formatCellValue(const QVariant& value, const QString& pattern) {
    if (value.isNull() || !value.isValid()) return {};
    // Besides a '0' or '#', the pattern must hold no 'y' or 'd', so a date pattern containing a
    // literal zero is still treated as a date pattern.
    const bool numeric = isNumberPattern(pattern) && !pattern.contains(u'y') && !pattern.contains(u'd');
    if (value.metaType() == QMetaType::fromType<db::Numeric>()) {
        const db::Numeric n = value.value<db::Numeric>();
        // Numeric goes through its own decimal text, so its digits never pass through a double.
        if (numeric) return formatNumberPattern(n.toString(), pattern);
        return n.toString().replace(u'.', kDecimalSeparator);
    }
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (numeric) return formatNumberPattern(d, pattern);
        if (!std::isfinite(d)) return {};
        // Without a pattern, doubles show up to 15 significant digits with trailing zeros dropped,
        // so -2.5 becomes "-2,5".
        QString text = (d < 0 ? QStringLiteral("-") : QString()) + trimZeros(doubleText(d));
        return text.replace(u'.', kDecimalSeparator);
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integers use their own full text, so 64-bit values keep every digit.
        return numeric ? formatNumberPattern(value.toString(), pattern) : value.toString();
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime(), pattern);
    case QMetaType::QDate:
        return value.toDate().toString(pattern.isEmpty() ? QStringLiteral("dd.MM.yyyy")
                                                         : datePatternToQt(pattern));
    case QMetaType::QTime:
        return value.toTime().toString(pattern.isEmpty() ? QStringLiteral("HH:mm:ss")
                                                         : datePatternToQt(pattern));
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    case QMetaType::QString: {
        QString s = value.toString();
        // "\r\n" is replaced first, so such a break becomes one blank rather than two.
        if (!s.contains(u'\n') && !s.contains(u'\r')) return s;
        return s.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(u'\n', u' ')
            .replace(u'\r', u' ');
    }
    default:
        return value.toString();
    }
}

} // namespace vorlan::widgets
