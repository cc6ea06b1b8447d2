/*
 * Writes numbers and dates as Russian text for report scripts. NumberToWords splits the digits
 * into groups of three from the right and writes each nonzero group with the name of its group.
 * RubToStr and CountToStr build on it, adding plural forms and a capital first letter.
 * GOSNomerBeauty inserts blanks into a registration number, and TalonDateToStr gives the month and
 * year. The functions read only their arguments and fixed word tables.
 */
#include "reports/engine/ReportFunctions.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace vorlan::reports {
namespace {

using Words = std::array<const char*, 10>;

// Each table is indexed by one digit. An empty entry adds no word: zero hundreds or units, and
// tens digits 0 and 1, which the teens table covers.
constexpr Words kHundreds = {"",        "сто",      "двести",  "триста",    "четыреста",
                             "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};
constexpr Words kTens = {"",          "",           "двадцать",  "тридцать",    "сорок",
                         "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
constexpr Words kUnitsMasculine = {"",     "один",  "два",  "три",    "четыре",
                                   "пять", "шесть", "семь", "восемь", "девять"};
constexpr Words kUnitsFeminine = {"",     "одна",  "две",  "три",    "четыре",
                                  "пять", "шесть", "семь", "восемь", "девять"};
constexpr Words kTeens = {"десять",     "одиннадцать", "двенадцать", "тринадцать",   "четырнадцать",
                          "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};

struct GroupName {
    const char* one;
    const char* few;
    const char* many;
};
// Names of group indexes 1 to 4 above the units; appendGroupName gives no name to a group with
// index 0 or above 4.
constexpr std::array<GroupName, 4> kGroupNames = {{
    {"тысяча", "тысячи", "тысяч"},
    {"миллион", "миллиона", "миллионов"},
    {"миллиард", "миллиарда", "миллиардов"},
    {"триллион", "триллиона", "триллионов"},
}};

constexpr std::array<const char*, 12> kMonths = {"Января",   "Февраля", "Марта",  "Апреля",
                                                 "Мая",      "Июня",    "Июля",   "Августа",
                                                 "Сентября", "Октября", "Ноября", "Декабря"};

int digitAt(const QString& group, int index) {
    return group.at(index).digitValue();
}

// True when the group's tens digit is 1, so its last two digits are read as one teen word from 10
// to 19.
bool lastTwoAreTeen(const QString& group) {
    const int n = group.size();
    return n >= 2 && digitAt(group, n - 2) == 1;
}

// Words of one group of one to three digits.
void appendGroupWords(const QString& group, bool feminine, QStringList& out) {
    // Only the thousands group asks for feminine units: "2000" gives "две тысячи", while "2000000"
    // gives "два миллиона".
    const Words& units = feminine ? kUnitsFeminine : kUnitsMasculine;
    const int n = group.size();
    auto add = [&out](const char* word) {
        if (*word != '\0') out << QString::fromUtf8(word);
    };
    // "115" gives "сто" and then kTeens[5], "пятнадцать", with no separate units word.
    if (lastTwoAreTeen(group)) {
        if (n == 3) add(kHundreds[digitAt(group, 0)]);
        add(kTeens[digitAt(group, n - 1)]);
        return;
    }
    if (n == 3) add(kHundreds[digitAt(group, 0)]);
    if (n >= 2) add(kTens[digitAt(group, n - 2)]);
    add(units[digitAt(group, n - 1)]);
}

void appendGroupName(const QString& group, int q, QStringList& out) {
    if (q < 1 || q > int(kGroupNames.size())) return;
    const GroupName& name = kGroupNames[q - 1];
    if (lastTwoAreTeen(group)) {
        out << QString::fromUtf8(name.many);
        return;
    }
    // Outside the teens the last digit picks the form: 1 gives one, 2 to 4 give few, anything else
    // gives many. "21" thousand gives "тысяча", "15" gives "тысяч" through the teen branch.
    const int last = digitAt(group, group.size() - 1);
    if (last == 1)
        out << QString::fromUtf8(name.one);
    else if (last >= 2 && last <= 4)
        out << QString::fromUtf8(name.few);
    else
        out << QString::fromUtf8(name.many);
}

QString capitalised(QString text) {
    if (!text.isEmpty()) text[0] = text.at(0).toUpper();
    return text;
}

bool allDigits(const QString& text) {
    for (const QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

// Inserts a blank before the 1-based position; a position past the end appends it.
void insertBlank(QString& text, int position1Based) {
    // A position of 1 or below inserts at the start, and one past the length appends.
    const int index = std::clamp(position1Based - 1, 0, int(text.size()));
    text.insert(index, QLatin1Char(' '));
}

} // namespace

QString NumberToWords(const QString& digits) {
    if (digits.isEmpty() || !allDigits(digits)) return {};
    // For "1234" there are (4+2)/3 = 2 groups and the first one is 1 digit long: "1" with index 1
    // ("одна тысяча"), then "234" with index 0.
    const int groupCount = int((digits.size() + 2) / 3);
    const int firstLength = int(digits.size()) - (groupCount - 1) * 3;
    QStringList words;
    int position = 0;
    for (int i = 0; i < groupCount; ++i) {
        const int length = i == 0 ? firstLength : 3;
        const QString group = digits.mid(position, length);
        position += length;
        // An all-zero group is skipped together with its name, so "1000000" gives "один миллион"
        // and "0" gives an empty text.
        if (group.count(QLatin1Char('0')) == group.size()) continue;
        const int q = groupCount - 1 - i;
        appendGroupWords(group, q == 1, words);
        appendGroupName(group, q, words);
    }
    return words.join(QLatin1Char(' '));
}

// Only the last two digits count, and above 20 only the last one: 111 becomes 11 (many), 122
// becomes 22 and then 2 (few). 100 itself stays and gives many, and so does a negative n.
QString PluralWord(qint64 n, const QString& one, const QString& few, const QString& many) {
    if (n > 100) n %= 100;
    if (n > 20) n %= 10;
    if (n == 1) return one;
    if (n >= 2 && n <= 4) return few;
    return many;
}

std::optional<QString> RubToStr(double rubs) {
    if (!std::isfinite(rubs) || rubs < 0) return std::nullopt;
    // The amount is a currency value (four decimals), written with two decimals, halves rounded up.
    const double scaled = rubs * 10000.0;
    // This bound keeps the scaled value, and the 50 added below, well inside qint64.
    if (scaled > 9.0e17) return std::nullopt;
    const qint64 tenThousandths = std::llround(scaled);
    // The half-up rounding goes from ten-thousandths to kopecks: 1.235 gives 12350, plus 50 is
    // 12400, divided by 100 is 124 kopecks, so 1 rouble 24.
    const qint64 cents = (tenThousandths + 50) / 100;
    const qint64 roubles = cents / 100;
    if (roubles > 2147483647) return std::nullopt;
    const qint64 kopecks = cents % 100;

    QStringList parts;
    const QString roubleWords = NumberToWords(QString::number(roubles));
    // Zero roubles add no words, so 0.5 gives "Рублей 50 копеек": the plural word for 0 is many,
    // and 50 reduces to 0, which is also many.
    if (!roubleWords.isEmpty()) parts << roubleWords;
    parts << PluralWord(roubles, QStringLiteral("рубль"), QStringLiteral("рубля"), QStringLiteral("рублей"));
    parts << QStringLiteral("%1").arg(kopecks, 2, 10, QLatin1Char('0'));
    parts << PluralWord(kopecks, QStringLiteral("копейка"), QStringLiteral("копейки"),
                        QStringLiteral("копеек"));
    return capitalised(parts.join(QLatin1Char(' ')));
}

std::optional<QString> CountToStr(qint64 count) {
    if (count < 0) return std::nullopt;
    // Zero gives an empty text, not an empty optional.
    return capitalised(NumberToWords(QString::number(count)));
}

QString GOSNomerBeauty(const QString& nomer) {
    // An empty or one-character number, or one that starts with a digit, is returned unchanged.
    if (nomer.size() <= 1 || nomer.at(0).isDigit()) return nomer;
    QString text = nomer;
    const QChar third = text.size() >= 3 ? text.at(2) : QChar();
    // Only a Latin capital A to Z counts here. The blank before position 7 goes in before the
    // blank before 4, so the first insert does not shift the second: "ABC12345" becomes "ABC 123
    // 45".
    if (third >= QLatin1Char('A') && third <= QLatin1Char('Z')) {
        insertBlank(text, 7);
        insertBlank(text, 4);
        return text;
    }
    // Inserts run from right to left and each size test sees the blanks already added: "A123BC163"
    // becomes "A123BC 163", then "A123 BC 163", then "A 123 BC 163".
    if (text.size() > 6) insertBlank(text, 7);
    if (text.size() > 4) insertBlank(text, 5);
    if (text.size() > 2) insertBlank(text, 2);
    return text;
}

QString TalonDateToStr(const QDate& date) {
    if (!date.isValid()) return {};
    // A valid date has a month from 1 to 12, so the index is 0 to 11. The year is padded with
    // zeros to four digits.
    return QString::fromUtf8(kMonths[date.month() - 1]) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

} // namespace vorlan::reports
