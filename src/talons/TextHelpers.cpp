/*
 * Text helpers for scanned and typed data. Keyboard-layout repair and a transliteration table are
 * applied one character at a time through mapChars. Other helpers tidy driver names and plate
 * numbers, pad texts, and read two kinds of number. LenientStrToFloat cleans a loose decimal and
 * passes it to strToFloat, which rebuilds it for the C locale so the system locale never changes
 * the result. StrictStrToInt takes only blanks, a sign and digits that fit a qint32.
 */
#include "talons/TextHelpers.h"

#include <QLocale>

#include <algorithm>
#include <iterator>
#include <limits>

namespace vorlan::talons {
namespace {

// Keyboard layout: a character of kRussianKeys becomes the one at the same index of kLatinKeys.
constexpr char16_t kRussianKeys[] = u"фисвуапршолдьтщзйкыегмцчняФИСВУАПРШОЛДЬТЩЗЙКЫЕГМЦЧНЯю№;";
// std::size counts the terminating null of both arrays, so the assertion checks that the visible
// keys pair up one to one.
constexpr char16_t kLatinKeys[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.#$";
static_assert(std::size(kRussianKeys) == std::size(kLatinKeys));

struct Translit {
    char16_t letter;
    char16_t code;
    // True only where the code is the Latin letter itself. Entries coded as digits or symbols are
    // not reversed for plates, so digits in a plate stay digits.
    bool plateLetter; // reversed by TranslitLettersFromCode
};
constexpr Translit kTranslit[] = {
    {u'а', u'a', true},  {u'б', u'b', true},  {u'в', u'v', true},  {u'г', u'g', true},  {u'д', u'd', true},
    {u'е', u'e', true},  {u'ё', u'0', false}, {u'ж', u'1', false}, {u'з', u'z', true},  {u'и', u'i', true},
    {u'й', u'y', true},  {u'к', u'k', true},  {u'л', u'l', true},  {u'м', u'm', true},  {u'н', u'n', true},
    {u'о', u'o', true},  {u'п', u'p', true},  {u'р', u'r', true},  {u'с', u's', true},  {u'т', u't', true},
    {u'у', u'u', true},  {u'ф', u'f', false}, {u'х', u'x', true},  {u'ц', u'№', false}, {u'ч', u'3', false},
    {u'ш', u'4', false}, {u'щ', u'5', false}, {u'ъ', u'6', false}, {u'ы', u'$', false}, {u'ь', u'7', false},
    {u'э', u'*', false}, {u'ю', u'8', false}, {u'я', u'9', false},
};

template <typename Map> QString mapChars(const QString& text, Map map) {
    QString out = text;
    for (QChar& c : out)
        c = QChar(map(c.unicode()));
    return out;
}

bool isRussianLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'А' && u <= u'я') || u == u'Ё' || u == u'ё';
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A number with the given separator: [blanks][sign]digits[sep digits][e[sign]digits][blanks],
// at least one digit in the mantissa. Empty text is 0.
std::optional<double> strToFloat(const QString& text, QChar sep) {
    if (text.isEmpty()) return 0.0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    // Rebuilt with '.' as the separator, so QLocale::c() can read it whatever sep was.
    QString c; // the number in the C locale
    if (i < n && (text[i] == u'+' || text[i] == u'-')) c += text[i++];
    int digits = 0;
    while (i < n && isAsciiDigit(text[i]))
        c += text[i++], ++digits;
    if (i < n && text[i] == sep) {
        c += u'.';
        ++i;
        while (i < n && isAsciiDigit(text[i]))
            c += text[i++], ++digits;
    }
    // Fraction digits count too, so ".5" with sep '.' passes, while a sign or blanks alone fail.
    if (digits == 0) return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        c += u'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) c += text[i++];
        int expDigits = 0;
        while (i < n && isAsciiDigit(text[i]))
            c += text[i++], ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    while (i < n && text[i] == u' ')
        ++i;
    // Any character left after the trailing blanks, such as a second separator, makes the whole
    // text unreadable.
    if (i != n) return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(c, &ok);
    if (!ok) return std::nullopt; // out of the double range
    return value;
}

} // namespace

QString FixKeyboardLayout(const QString& text) {
    return mapChars(text, [](char16_t c) {
        // The terminating null is excluded so it is never matched.
        const auto* end = std::end(kRussianKeys) - 1;
        const auto* it = std::find(std::begin(kRussianKeys), end, c);
        return it == end ? c : kLatinKeys[it - std::begin(kRussianKeys)];
    });
}

QString TranslitToCode(const QString& text) {
    return mapChars(text, [](char16_t c) {
        // The first matching entry wins, and characters not in the table pass through unchanged;
        // for example, "ж" becomes "1".
        for (const auto& t : kTranslit)
            if (t.letter == c) return t.code;
        return c;
    });
}

QString TranslitFromCode(const QString& text) {
    return mapChars(text, [](char16_t c) {
        for (const auto& t : kTranslit)
            if (t.code == c) return t.letter;
        return c;
    });
}

QString TranslitLettersFromCode(const QString& text) {
    // Unlike TranslitFromCode, "1" stays "1" here, because the entry for "ж" is not a plate
    // letter.
    return mapChars(text, [](char16_t c) {
        for (const auto& t : kTranslit)
            if (t.plateLetter && t.code == c) return t.letter;
        return c;
    });
}

QString NormalizeDriverName(const QString& text) {
    QString s = text.trimmed();
    s.replace(QStringLiteral("  "), QStringLiteral(" "));
    s.replace(u',', u'.');
    s.replace(QStringLiteral(". "), QStringLiteral("."));
    s.replace(QStringLiteral(" ."), QStringLiteral("."));
    if (s.size() <= 2) return s;

    s = s.toLower();
    s[0] = s[0].toUpper();

    // The first blank at or after the fifth character, followed by fewer than six characters:
    // the initials, upper-cased.
    const qsizetype blank = s.indexOf(u' ', 4);
    // Example: "иванов и и" becomes "Иванов и и" after the case change. The blank at index 6
    // leaves 3 characters, which gives "Иванов И И", and the two-initials step then gives "Иванов
    // И.И.".
    if (blank >= 0 && s.size() - (blank + 1) < 6) {
        for (qsizetype i = blank; i < s.size(); ++i)
            if (s[i] != u' ' && s[i] != u'.') s[i] = s[i].toUpper();
    }
    if (s.contains(u'.') && !s.endsWith(u'.')) s += u'.';

    // A surname followed by two bare initials: a dot after each.
    const qsizetype n = s.size();
    if (n >= 3 && s[n - 3] == u' ' && isRussianLetter(s[n - 2]) && isRussianLetter(s[n - 1])) {
        s.insert(n - 1, u'.');
        s += u'.';
    }
    return s;
}

QString FormatGosNomer(const QString& text) {
    if (text.size() <= 1 || isAsciiDigit(text[0])) return text;
    QString s = text;
    if (s.size() >= 3 && s[2] >= u'A' && s[2] <= u'Z') {
        if (s.size() >= 7) s.insert(6, u' ');
        if (s.size() >= 4) s.insert(3, u' ');
        return s;
    }
    // Insertions go from right to left so earlier positions stay valid. For example, "a123bc77"
    // becomes "a123bc 77", then "a123 bc 77", then "a 123 bc 77".
    if (s.size() > 6) s.insert(6, u' ');
    if (s.size() > 4) s.insert(4, u' ');
    if (s.size() > 2) s.insert(1, u' ');
    return s;
}

QString PadZeroLeft(const QString& text, int width) {
    // The padding is capped at 16 zeros here and 22 blanks below; a width at or below the length
    // adds nothing.
    const qsizetype add = std::min<qsizetype>(qsizetype(width) - text.size(), 16);
    return add > 0 ? QString(add, u'0') + text : text;
}

QString PadBlankRight(const QString& text, int width) {
    const qsizetype add = std::min<qsizetype>(qsizetype(width) - text.size(), 22);
    return add > 0 ? text + QString(add, u' ') : text;
}

std::optional<double> LenientStrToFloat(const QString& text, QChar sep) {
    QString s = text;
    // Up to, not including, the last character; an inserted "0" shifts the rest, and the bound
    // with it.
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        // Commas and points become sep. A leading separator, or one right after a leading minus,
        // gets a "0" in front, so ",5" with sep '.' becomes "0.5".
        if (s[i] == u',' || s[i] == u'.') s[i] = sep;
        const QChar c = s[i];
        if (c == sep && (i == 0 || (i == 1 && s[0] == u'-'))) {
            s.insert(i, u'0');
            ++i;
        }
        // Any other character ends the number, so "12kg" is cut to "12".
        if (!(isAsciiDigit(c) || c == u'-' || c == u',' || c == u'.' || c == sep)) {
            s.truncate(i);
            break;
        }
    }
    return strToFloat(s, sep);
}

QChar WorkstationDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

std::optional<qint32> StrictStrToInt(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    // A sign or blanks with no digits give no value, and neither do blanks after the digits.
    if (i == n) return std::nullopt;
    qint64 value = 0;
    for (; i < n; ++i) {
        if (!isAsciiDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
        // This check stops the value growing past 2^31 at any length. 2^31 itself is let through
        // for the negative case, so "-2147483648" reads and "2147483648" fails at the final check.
        if (value > qint64(1) << 31) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<qint32>::max()) return std::nullopt;
    return qint32(value);
}

} // namespace vorlan::talons
