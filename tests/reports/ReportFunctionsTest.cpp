/*
 * Checks the report's text helpers against tables of inputs and expected Russian text: amounts in
 * roubles and kopecks, counts and digit strings in words, GOSNomerBeauty's blank insertion and
 * month-and-year text from a date. RubToStr and CountToStr return an empty optional for values out
 * of range. NumberToWords, GOSNomerBeauty and TalonDateToStr give empty text for input they cannot
 * use.
 */
#include "reports/engine/ReportFunctions.h"

#include <gtest/gtest.h>

using namespace vorlan::reports;

namespace {

// Converts to a UTF-8 std::string so the comparison with the UTF-8 literals works and gtest prints
// failures readably.
std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

TEST(RubToStr, AmountsInWords) {
    struct Case {
        double amount;
        const char* expected;
    };
    // The first word is capitalised, and zero roubles leaves only the noun. The noun follows the
    // last two digits: 11 to 14 take рублей, otherwise a last 1 takes рубль and 2 to 4 take рубля.
    // Kopecks print as two digits, and rounding can carry over, so 9.999 gives ten roubles and 00.
    const Case cases[] = {
        {1234.5, "Одна тысяча двести тридцать четыре рубля 50 копеек"},
        {21.01, "Двадцать один рубль 01 копейка"},
        {2000, "Две тысячи рублей 00 копеек"},
        {1000000, "Один миллион рублей 00 копеек"},
        {0, "Рублей 00 копеек"},
        {1001, "Одна тысяча один рубль 00 копеек"},
        {2000000, "Два миллиона рублей 00 копеек"},
        {5000000, "Пять миллионов рублей 00 копеек"},
        // rouble word by the last digits
        {11, "Одиннадцать рублей 00 копеек"},
        {12, "Двенадцать рублей 00 копеек"},
        {111, "Сто одиннадцать рублей 00 копеек"},
        {1015, "Одна тысяча пятнадцать рублей 00 копеек"},
        {101, "Сто один рубль 00 копеек"},
        {1021, "Одна тысяча двадцать один рубль 00 копеек"},
        {1002, "Одна тысяча два рубля 00 копеек"},
        // kopeck word by the same rule
        {0.11, "Рублей 11 копеек"},
        {0.21, "Рублей 21 копейка"},
        {3.04, "Три рубля 04 копейки"},
        // groups: teens, zero groups, feminine thousands, upper limit
        {12000, "Двенадцать тысяч рублей 00 копеек"},
        {1010010, "Один миллион десять тысяч десять рублей 00 копеек"},
        {22000, "Двадцать две тысячи рублей 00 копеек"},
        {2147483647,
         "Два миллиарда сто сорок семь миллионов четыреста восемьдесят три тысячи шестьсот сорок семь "
         "рублей 00 копеек"},
        // rounding to two decimals, halves up
        {1.005, "Один рубль 01 копейка"},
        {9.999, "Десять рублей 00 копеек"},
    };
    for (const Case& c : cases) {
        const auto text = RubToStr(c.amount);
        ASSERT_TRUE(text.has_value()) << c.amount;
        EXPECT_EQ(utf8(*text), c.expected) << c.amount;
    }
}

TEST(RubToStr, OutOfRangeIsAConversionError) {
    // Negative amounts, even one kopeck, have no text, and neither does anything from 2147483648
    // up, one past the largest 32-bit int.
    for (const double amount : {-1.0, -0.01, 2147483648.0, 1e20})
        EXPECT_FALSE(RubToStr(amount).has_value()) << amount;
}

TEST(CountToStr, NumbersInWordsWithoutUnit) {
    struct Case {
        qint64 count;
        const char* expected;
    };
    // No unit noun is added. Zero gives an empty string that still counts as a result, and groups
    // are named up to trillions.
    const Case cases[] = {
        {21, "Двадцать один"},
        {1000, "Одна тысяча"},
        {0, ""},
        {1, "Один"},
        {2, "Два"},
        {10, "Десять"},
        {19, "Девятнадцать"},
        {100, "Сто"},
        {115, "Сто пятнадцать"},
        {2002, "Две тысячи два"},
        {1000001, "Один миллион один"},
        {3000000000, "Три миллиарда"},
        {1000000000000, "Один триллион"},
        {1000000000000000, "Один"}, // a group above trillions has no name
    };
    for (const Case& c : cases) {
        const auto text = CountToStr(c.count);
        ASSERT_TRUE(text.has_value()) << c.count;
        EXPECT_EQ(utf8(*text), c.expected) << c.count;
    }
    // Only negatives are refused.
    EXPECT_FALSE(CountToStr(-1).has_value());
}

TEST(NumberToWords, GroupNamesFollowTheGroupsLastDigits) {
    struct Case {
        const char* digits;
        const char* expected;
    };
    // Takes the digits as a string and answers in lower case. A group of zeros, an empty string or
    // a non-digit gives empty text.
    const Case cases[] = {
        {"1000", "одна тысяча"},
        {"2000", "две тысячи"},
        {"5000", "пять тысяч"},
        {"11000", "одиннадцать тысяч"},
        {"111000", "сто одиннадцать тысяч"},
        {"21000000", "двадцать один миллион"},
        {"3000000", "три миллиона"},
        {"1000000000", "один миллиард"},
        {"000", ""},
        {"", ""},
        {"12a", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(NumberToWords(QString::fromUtf8(c.digits))), c.expected) << c.digits;
}

TEST(GOSNomerBeauty, InsertsBlanksForDisplay) {
    struct Case {
        const char* nomer;
        const char* expected;
    };
    // Traced: A123BC27 is split as A, 123, BC, 27. When the third character is a Latin capital the
    // first blank moves after it, so ABC12345 gives ABC 123 45. Input starting with a digit, or
    // one character long, stays as it is.
    const Case cases[] = {
        {"A123BC163", "A 123 BC 163"},
        {"A123BC27", "A 123 BC 27"},
        {"А123ВС27", "А 123 ВС 27"}, // Cyrillic letters: the third character is a digit anyway
        {"1234AB27", "1234AB27"},    // starts with a digit: unchanged
        {"A", "A"},                  // one character: unchanged
        {"", ""},
        {"ABC12345", "ABC 123 45"}, // third character a Latin capital
        {"AB123427", "A B12 34 27"},
        {"ABC", "ABC  "}, // short: the blanks land at the end
        {"A12", "A 12"},
        {"A1234", "A 123 4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(GOSNomerBeauty(QString::fromUtf8(c.nomer))), c.expected) << c.nomer;
}

TEST(TalonDateToStr, MonthInGenitiveAndYear) {
    const char* months[] = {"Января", "Февраля", "Марта",    "Апреля",  "Мая",    "Июня",
                            "Июля",   "Августа", "Сентября", "Октября", "Ноября", "Декабря"};
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(utf8(TalonDateToStr(QDate(2022, month, 15))), std::string(months[month - 1]) + " 2022")
            << month;
    // The year is padded to four digits, and an invalid date gives empty text.
    EXPECT_EQ(utf8(TalonDateToStr(QDate(999, 1, 1))), "Января 0999");
    EXPECT_EQ(utf8(TalonDateToStr(QDate())), "");
}
