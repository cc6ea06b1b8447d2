/*
 * Checks the grid's text helpers against tables of cases. formatCellValue turns a value and a
 * display pattern into shown text with a comma as decimal point and a space between thousands, and
 * datePatternToQt translates the grid's date patterns into Qt's. FilterExpr parses a column filter
 * and matches folded cell text or a numeric key, and its batch keepMatchingKeys is held to the
 * same answers as matchesKey on each key alone. foldCase and foldCaseInPlace must agree with
 * QString's full case folding, and the column layout bytes must round-trip and reject anything
 * else.
 */
#include "widgets/GridFormat.h"
#include "db/Numeric.h"
#include "widgets/GridFilter.h"
#include "widgets/GridLayout.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

using namespace vorlan::widgets;

// An empty pattern picks a default by type: a Numeric keeps its scale (12500 with exponent -3
// gives "12,500", while "0.###" trims it to "12,5"), a double shows no exponent or trailing zeros
// (100000.0 gives "100000"), a date-time at midnight shows only the date, and CR LF becomes one
// space.
TEST(GridFormat, CellValues) {
    struct Case {
        QVariant value;
        const char* pattern;
        const char* expected;
    };
    // The moment has non-zero seconds so the default pattern is seen to include them, unlike the
    // midnight case further down.
    const QDateTime moment(QDate(2024, 12, 1), QTime(8, 5, 9));
    const Case cases[] = {
        {QVariant(), "0.###", ""},
        {QVariant(12.5), "0.###", "12,5"},
        {QVariant(12.0), "0.###", "12"},
        {QVariant(0.0005), "0.###", "0,001"}, // half rounds away from zero
        {QVariant(2.675), "0.##", "2,68"},    // on the decimal value, not the binary one
        {QVariant(-0.0004), "0.###", "0"},    // no "-0"
        {QVariant(-1.5), "0", "-2"},
        {QVariant(1234567.891), "#,##0.00", "1 234 567,89"},
        {QVariant(7), "000", "007"},
        {QVariant(3.5), "0.0 кг", "3,5 кг"},
        {QVariant::fromValue(vorlan::db::Numeric{12500, -3}), "0.###", "12,5"},
        {QVariant::fromValue(vorlan::db::Numeric{12500, -3}), "", "12,500"},
        {QVariant(1.25), "", "1,25"},
        {QVariant(100000.0), "", "100000"},
        {QVariant(qlonglong(300)), "", "300"},
        {QVariant(moment), "dd.mm.yyyy hh:nn:ss", "01.12.2024 08:05:09"},
        {QVariant(moment), "dd.mm.yyyy hh:mm", "01.12.2024 08:05"}, // "mm" after an hour: minutes
        {QVariant(moment), "", "01.12.2024 08:05:09"},
        {QVariant(QDateTime(QDate(2024, 12, 1), QTime(0, 0))), "", "01.12.2024"},
        {QVariant(QDate(2024, 3, 9)), "", "09.03.2024"},
        {QVariant(QStringLiteral("две\r\nстроки")), "", "две строки"},
    };
    // Value and pattern are streamed on failure because several rows share the same value and
    // differ only in pattern.
    for (const Case& c : cases)
        EXPECT_EQ(formatCellValue(c.value, QString::fromUtf8(c.pattern)).toStdString(), c.expected)
            << c.value.toString().toStdString() << " / " << c.pattern;
}

// The grid's patterns use "mm" for both month and minutes; after an hour it becomes Qt's minutes,
// otherwise month "MM", "nn" is always minutes and "hh" becomes 24-hour "HH".
TEST(GridFormat, DatePatterns) {
    EXPECT_EQ(datePatternToQt(QStringLiteral("dd.mm.yyyy hh:nn:ss")), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    EXPECT_EQ(datePatternToQt(QStringLiteral("dd.mm.yy")), QStringLiteral("dd.MM.yy"));
    EXPECT_EQ(datePatternToQt(QStringLiteral("hh:mm")), QStringLiteral("HH:mm"));
    // "/" stands for the workstation's date separator, a point in Russian.
    EXPECT_EQ(datePatternToQt(QStringLiteral("dd/mm/yyyy")), QStringLiteral("dd.MM.yyyy"));
}

// Text kinds match a substring or, after "=", the whole text, without regard to case, and "!~"
// negates containment; number and date kinds compare the key, and a missing key fails every
// comparison except "<>". A date alone means the whole day, so noon on 1 Dec equals "=01.12.2024"
// but the following midnight does not.
TEST(GridFilter, Expressions) {
    // Keys count milliseconds, so day is midnight of 1 Dec 2024 and noon adds 12 × 3 600 000.
    const double day = dateTimeKey(QDate(2024, 12, 1).toJulianDay(), 0);
    const double noon = day + 12 * 3600000.0;
    struct Case {
        const char* expr;
        const char* text; // folded cell text
        KeyKind kind;
        std::optional<double> key;
        bool expected;
    };
    const Case cases[] = {
        {"", "что угодно", KeyKind::Text, std::nullopt, true},
        {"лис", "елисеев", KeyKind::Text, std::nullopt, true},
        {"ЛИС", "елисеев", KeyKind::Text, std::nullopt, true}, // any case
        {"!~лис", "елисеев", KeyKind::Text, std::nullopt, false},
        {"=елисеев", "елисеев", KeyKind::Text, std::nullopt, true},
        {"=елисе", "елисеев", KeyKind::Text, std::nullopt, false},
        {"=", "", KeyKind::Text, std::nullopt, true},
        {"<>", "", KeyKind::Text, std::nullopt, false},
        {">100", "300", KeyKind::Number, 300.0, true},
        {">100", "100", KeyKind::Number, 100.0, false},
        {">=100", "100", KeyKind::Number, 100.0, true},
        {"<1,5", "1,25", KeyKind::Number, 1.25, true},
        {"= 2.5", "2,5", KeyKind::Number, 2.5, true},
        {">100", "", KeyKind::Number, std::nullopt, false}, // null never compares
        {"<>100", "", KeyKind::Number, std::nullopt, true},
        {"=01.12.2024", "", KeyKind::DateTime, noon, true}, // a date is the whole day
        {"=01.12.2024", "", KeyKind::DateTime, day + 86400000.0, false},
        {"<02.12.2024", "", KeyKind::DateTime, noon, true},
        {">01.12.2024", "", KeyKind::DateTime, noon, false},
        {">=01.12.2024 12:00", "", KeyKind::DateTime, noon, true},
    };
    for (const Case& c : cases) {
        const FilterExpr e = FilterExpr::parse(QString::fromUtf8(c.expr));
        EXPECT_EQ(e.matches(QString::fromUtf8(c.text), c.kind, c.key), c.expected)
            << c.expr << " on " << c.text;
    }
}

// The texts mix Cyrillic with Ё, Latin, Greek with a final sigma, ß, letter-like symbols, obsolete
// Cyrillic, a tab and a no-break space, so any shortcut in foldCase that disagrees with
// toCaseFolded shows up.
TEST(GridFilter, FastFoldingMatchesFullCaseFolding) {
    const char* texts[] = {"",
                           "Иванов И.И.",
                           "ЁЛКИН ёлкин Ѐ",
                           "ООО «Вектор» №5",
                           "Mixed Case 123",
                           "В027ЕХ27",
                           "Straße ΣΊΣΥΦΟΣ",
                           "Ⅻ ℃ Ω",
                           "ѢѣѲѳ",
                           "tab\tand\u00a0nbsp"};
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(foldCase(text), text.toCaseFolded()) << t;
    }
}

// Empty bytes, another program's bytes, a stream three bytes short and one extra trailing byte
// must all decode to nothing rather than to a partial layout.
TEST(GridLayoutBytes, RoundTripAndRejects) {
    const QList<ColumnLayoutEntry> entries = {
        {QStringLiteral("NAME"), QStringLiteral("Имя|Полное"), 120, true},
        {QStringLiteral("#0"), QString(), 30, false}};
    const QByteArray bytes = encodeColumnLayout(entries);
    EXPECT_EQ(decodeColumnLayout(bytes), entries);
    EXPECT_FALSE(decodeColumnLayout(QByteArray()));
    EXPECT_FALSE(decodeColumnLayout(QByteArray("garbage bytes of another program")));
    EXPECT_FALSE(decodeColumnLayout(bytes.left(bytes.size() - 3))); // cut short
    EXPECT_FALSE(decodeColumnLayout(bytes + QByteArray(1, '\0')));  // trailing bytes
}

// Filtering many rows by their keys at once keeps exactly the rows matchesKey accepts, in order.
TEST(GridFilter, RowsByKeyAsEachKeyMatches) {
    // Minus infinity marks a null key in the flat key vector given to keepMatchingKeys; the loop
    // below turns it back into nullopt for matchesKey.
    const double nullKey = -std::numeric_limits<double>::infinity();
    const double day = dateTimeKey(QDate(2024, 12, 1).toJulianDay(), 0);
    // Edge values sit next to each other: negative zero beside zero, NaN, both infinities, 1e300,
    // and 5000.0001 just above the ">5000" bound.
    const std::vector<double> numbers = {
        nullKey, -1,   0,        -0.0, 1, 1.5, 2, 100, std::nan(""), std::numeric_limits<double>::infinity(),
        1e300,   5000, 5000.0001};
    // Moments fall one millisecond either side of the day's start and end, exactly at 08:15, and
    // on the previous day, so whole-day and to-the-minute comparisons are tested at their edges.
    const std::vector<double> moments = {nullKey,
                                         day - 1,
                                         day,
                                         day + 1,
                                         day + kMsecsPerDay - 1,
                                         day + kMsecsPerDay,
                                         day + 8 * 3600000.0 + 15 * 60000.0,
                                         day - kMsecsPerDay};
    struct Case {
        KeyKind kind;
        const char* text;
    };
    const Case cases[] = {
        {KeyKind::Number, "=1"},
        {KeyKind::Number, "<>1"},
        {KeyKind::Number, ">1"},
        {KeyKind::Number, ">=1,5"},
        {KeyKind::Number, "<0"},
        {KeyKind::Number, "<=0"},
        {KeyKind::Number, ">5000"},
        {KeyKind::Number, "=-1"},
        {KeyKind::Number, "<>"},
        {KeyKind::Number, "ab"},
        {KeyKind::Number, ">ab"},
        {KeyKind::DateTime, "=01.12.2024"},
        {KeyKind::DateTime, "<>01.12.2024"},
        {KeyKind::DateTime, "<01.12.2024"},
        {KeyKind::DateTime, "<=01.12.2024"},
        {KeyKind::DateTime, ">01.12.2024"},
        {KeyKind::DateTime, ">=01.12.2024"},
        {KeyKind::DateTime, "=01.12.2024 08:15"},
        {KeyKind::DateTime, ">01.12.2024 08:15:00"},
        {KeyKind::DateTime, "<>01.12.2024 08:15"},
        {KeyKind::DateTime, "5"},
    };
    // Expected rows come from matchesKey on each key alone; keepMatchingKeys must then prune the
    // full row list to the same indices in the same order, including for "ab", ">ab" and "5",
    // which are not valid comparisons for their kind.
    for (const Case& c : cases) {
        const FilterExpr e = FilterExpr::parse(QString::fromUtf8(c.text));
        const std::vector<double>& keys = c.kind == KeyKind::Number ? numbers : moments;
        std::vector<int> expected, rows;
        for (int r = 0; r < int(keys.size()); ++r) {
            rows.push_back(r);
            const std::optional<double> key =
                keys[size_t(r)] == nullKey ? std::nullopt : std::optional(keys[size_t(r)]);
            if (e.matchesKey(c.kind, key)) expected.push_back(r);
        }
        e.keepMatchingKeys(c.kind, keys, nullKey, rows);
        EXPECT_EQ(rows, expected) << c.text;
    }
}

// Folding in place lowers what foldCase lowers, and says when a text needs the full rules.
TEST(GridFilter, FoldingInPlace) {
    for (const char* text :
         {"Борисов ЁЛКИН", "ABC xyz 123 №5 «Ёж» — Ѐ", "ÄRGER ß", "Straße", "ΣΊΣΥΦΟΣ", ""}) {
        const QString source = QString::fromUtf8(text);
        QString copy = source;
        // Detaching gives copy its own buffer, so writing through data() cannot change source,
        // which the comparisons below still read.
        copy.detach();
        // The return value tells whether in-place folding finished; when it did not, the partly
        // lowered copy must still fold fully to foldCase's result, so nothing already changed may
        // differ from full folding.
        const bool done = foldCaseInPlace(reinterpret_cast<char16_t*>(copy.data()), copy.size());
        if (done)
            EXPECT_EQ(copy, foldCase(source)) << text;
        else
            EXPECT_EQ(copy.toCaseFolded(), foldCase(source)) << text;
        EXPECT_EQ(foldCase(source), source.toCaseFolded()) << text;
    }
}
