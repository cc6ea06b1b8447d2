// The text helpers of the codes.
#include "talons/TextHelpers.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorlan::talons;

// Typing on the Russian layout gives the Latin letter of the same key, as "ЕФДЩТ1" → "TALON1"
// shows. Digits, signs and Latin text pass through unchanged. So do Cyrillic letters whose keys
// have no entry in the table, and empty text.
TEST(FixKeyboardLayout, RussianLayoutToLatin) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"ЕФДЩТ1", "TALON1"},
        {"КАШВ1", "RFID1"},
        {"фисвуапршолдьтщзйкыегмцчняФИСВУАПРШОЛДЬТЩЗЙКЫЕГМЦЧНЯю№;",
         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.#$"},
        {"1234567890-_#", "1234567890-_#"},
        {"ёЁхъжэбХЪЖЭБ", "ёЁхъжэбХЪЖЭБ"}, // keys without a letter in the table stay
        {"TALON1abc", "TALON1abc"},
        {"", ""},
    };
    // The input is streamed after each check, so a failure names its row of the table.
    for (const auto& c : cases)
        EXPECT_EQ(FixKeyboardLayout(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Only lower-case Cyrillic is converted. Upper-case letters, digits, blanks and punctuation stay,
// so "ИВАНОВ Иван" comes out only partly converted.
TEST(Translit, ToCode) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "abvgde01ziyklmnoprstufx№3456$7*89"},
        {"иванов иван", "ivanov ivan"},
        {"ИВАНОВ Иван", "ИВАНОВ Иvan"}, // upper-case letters stay
        {"а123вс63", "a123vs63"},
        {"abc 123 -.,", "abc 123 -.,"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslitToCode(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Translit, FromCodeReversesTheWholeTable) {
    const QString letters = QString::fromUtf8("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    // Round trip over the whole lower-case alphabet. Each code the forward table gives must decode
    // back to its own letter, so no two letters may share a code.
    EXPECT_EQ(TranslitFromCode(TranslitToCode(letters)), letters);
    struct Case {
        const char* in;
        const char* out;
    };
    // Latin letters outside the table, upper-case Latin and the digit "2" come back as they are.
    // Every other digit, and the signs "№", "$" and "*", decode to letters.
    const Case cases[] = {
        {"ivanov ii", "иванов ии"},
        {"chjqw2", "chjqw2"},         // not in the table
        {"ABV", "ABV"},               // upper-case Latin stays
        {"0123456789", "ёж2чшщъьюя"}, // 2 has no letter
        {"№$*", "цыэ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslitFromCode(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Unlike TranslitFromCode, only letters are decoded here and digits and signs always stay. That is
// why "a123vs63" turns into a Cyrillic plate with its digits intact.
TEST(Translit, LettersFromCodeForPlates) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"abdegiklmnoprstuvxyz", "абдегиклмнопрстувхйз"},
        {"a123vs63", "а123вс63"},
        {"f", "f"},                         // not "f"
        {"0123456789$*№", "0123456789$*№"}, // digits and signs stay
        {"chjqw", "chjqw"},
        {"A123VS", "A123VS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslitLettersFromCode(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The surname is capitalised, and Cyrillic initials become capitals with dots whichever separators
// were typed. The rows mark the limits: more than five characters after the blank leaves the rest
// as typed, and text of two characters or fewer is only trimmed.
TEST(NormalizeDriverName, Examples) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"иванов  ии", "Иванов И.И."},
        {"ПЕТРОВ П,П", "Петров П.П."},
        {"  сидоров а. б.  ", "Сидоров А.Б."},
        {"сидоров а .б", "Сидоров А.Б."},
        {"петров ив", "Петров И.В."},
        {"иванов и", "Иванов И"},
        {"иванов иван иванович", "Иванов иван иванович"}, // more than five characters after the blank
        {"ли ан", "Ли а.н."}, // no blank from the fifth character on; two bare letters at the end
        {"ab", "ab"},         // two characters or fewer: as they are
        {" я ", "я"},
        {"", ""},
        {"smith jj", "Smith JJ"}, // Latin initials get no dots
        {"кузнецова е.в", "Кузнецова Е.В."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeDriverName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Blanks go in after fixed positions, not by pattern: after the 1st, 4th and 6th characters
// ("А123ВС63" → "А 123 ВС 63", "АВ123" → "А В12 3"). When the third character is Latin they go
// after the 3rd and 6th instead. Text that begins with a digit is left alone.
TEST(FormatGosNomer, Spacing) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"А123ВС63", "А 123 ВС 63"},
        {"А123ВС763", "А 123 ВС 763"},
        {"А123ВС", "А 123 ВС"},
        {"АВ123", "А В12 3"},
        {"АВ", "АВ"},
        {"А", "А"},
        {"", ""},
        {"123АВС", "123АВС"},     // begins with a digit
        {"ABC1234", "ABC 123 4"}, // third character Latin: blanks before the 7th, then the 4th
        {"ABCD", "ABC D"},
        {"ABC", "ABC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGosNomer(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Neither helper ever shortens its text. A width at or below the length, zero or negative returns
// the input unchanged.
TEST(Padding, ZeroLeftAndBlankRight) {
    EXPECT_EQ(PadZeroLeft("45", 6), "000045");
    EXPECT_EQ(PadZeroLeft("123456", 6), "123456");
    EXPECT_EQ(PadZeroLeft("1234567", 6), "1234567");
    EXPECT_EQ(PadZeroLeft("", 20), QString(16, u'0'));
    EXPECT_EQ(PadZeroLeft("7", 0), "7");
    EXPECT_EQ(PadZeroLeft("7", -5), "7");
    EXPECT_EQ(PadBlankRight("ivanov", 20), "ivanov              ");
    EXPECT_EQ(PadBlankRight("a123vs63", 9), "a123vs63 ");
    EXPECT_EQ(PadBlankRight("", 30), QString(22, u' '));
    EXPECT_EQ(PadBlankRight(QString(25, u'x'), 20), QString(25, u'x'));
}

// Rows with ok false expect an empty optional, and their value column is not used. Rows with ok
// true fix exactly which prefixes yield a number, e.g. "1x5" gives 1 while "12a" gives nothing, so
// each row guards a separate branch.
TEST(LenientStrToFloat, Walk) {
    struct Case {
        const char* text;
        char sep;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"", '.', true, 0},        {"00000", ',', true, 0},    {"12,5", '.', true, 12.5},
        {"12.5", ',', true, 12.5}, {"012,5", ',', true, 12.5}, {".5", '.', true, 0.5},
        {",5", ',', true, 0.5},    {"-.5", '.', true, -0.5},   {"-,5", ',', true, -0.5},
        {"5", '.', true, 5},       {"-12", '.', true, -12},    {"1x5", '.', true, 1},
        {"abc", '.', true, 0},     {" 12", '.', true, 0},      {"1e5", '.', true, 1},
        {"12.", '.', true, 12},    {"12a", '.', false, 0},     {"12.", ',', false, 0},
        {"-", '.', false, 0},      {"1-2", '.', false, 0},     {"1.2.3", '.', false, 0},
        {"15e", '.', false, 0},    {".", '.', false, 0},       {"0012,", ',', true, 12},
    };
    for (const auto& c : cases) {
        const auto v = LenientStrToFloat(QString::fromUtf8(c.text), QChar(c.sep));
        // ASSERT leaves the test at the first wrong presence, so the dereference below only runs
        // when a value was both expected and returned.
        ASSERT_EQ(v.has_value(), c.ok) << c.text << " sep " << c.sep;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text << " sep " << c.sep;
        }
    }
}

// The workstation's separator is only handed in as an argument; with it, both "2.25" and "2,25"
// read as 2.25.
TEST(LenientStrToFloat, WorkstationSeparatorIsAnExplicitArgument) {
    const QChar sep = WorkstationDecimalSeparator();
    EXPECT_FALSE(sep.isNull());
    EXPECT_DOUBLE_EQ(*LenientStrToFloat("2.25", sep), 2.25);
    EXPECT_DOUBLE_EQ(*LenientStrToFloat("2,25", sep), 2.25);
}

// Leading blanks and a sign are accepted, trailing blanks are not. Values outside the 32-bit range
// fail rather than wrap. The minimum is written as -2147483647 - 1 because 2147483648 does not fit
// an int literal.
TEST(StrictStrToInt, DecimalIntegers) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"00123", true, 123},
        {" 12", true, 12},
        {"-5", true, -5},
        {"+5", true, 5},
        {"12 ", false, 0},
        {"", false, 0},
        {"1a", false, 0},
        {"-", false, 0},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, -2147483647 - 1},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        const auto v = StrictStrToInt(QString::fromUtf8(c.text));
        ASSERT_EQ(v.has_value(), c.ok) << c.text;
        if (v) {
            EXPECT_EQ(*v, c.value) << c.text;
        }
    }
}
