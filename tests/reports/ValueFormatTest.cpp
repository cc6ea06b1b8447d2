/*
 * Checks number formatting by pattern, the display text of plain values, the split of text into
 * literals and bracketed expressions, and the search for aggregate calls. By default a space
 * separates digit groups and a comma comes before the decimals.
 */
#include "reports/engine/ValueFormat.h"
#include "reports/engine/ExpressionText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vorlan::reports;

// A # position prints no digit where the value has none, so 0.25 with #.## gives ,25. A 0 position
// pads, so 7 with 000 gives 007. The value -0.001 rounds to zero and loses its sign.
TEST(ValueFormat, NumberPatterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {1234.5, "#,##0.00", "1 234,50"},
        {1234567.891, "#,##0.00", "1 234 567,89"},
        {-1234.5, "#,##0.00", "-1 234,50"},
        {2.675, "0.00", "2,68"}, // a decimal half rounds up as written
        {0.5, "0", "1"},
        {-0.001, "0.00", "0,00"},
        {12.5, "0.###", "12,5"},
        {12, "0.###", "12"},
        {0.25, "#.##", ",25"},
        {7, "000", "007"},
        {42, "№ 0 кг", "№ 42 кг"},
        {1e6, "#,##0", "1 000 000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.pattern)).toStdString(), c.expected) << c.pattern;
    // Passing the decimal and group separators explicitly gives the dot-and-comma style.
    EXPECT_EQ(formatNumber(1234.5, "#,##0.00", ".", ",").toStdString(), "1,234.50");
}

// Null, NaN and infinity print nothing. A date-time at midnight shows only the date, and a custom
// dateFormat with MMMM gives the Russian month name in the genitive.
TEST(ValueFormat, DisplayTextOfValues) {
    const DisplayFormat plain;
    EXPECT_EQ(displayText(QVariant(), plain), "");
    EXPECT_EQ(displayText(qQNaN(), plain), "");
    EXPECT_EQ(displayText(std::numeric_limits<double>::infinity(), plain), "")
        << "division by zero prints nothing";
    EXPECT_EQ(displayText(12.5, plain), "12,5");
    EXPECT_EQ(displayText(qlonglong(1234567), plain), "1234567");
    EXPECT_EQ(displayText(QDateTime(QDate(2022, 3, 15), QTime(0, 0)), plain), "15.03.2022");
    EXPECT_EQ(displayText(QDateTime(QDate(2022, 3, 15), QTime(9, 5, 7)), plain), "15.03.2022 09:05:07");
    DisplayFormat dates;
    dates.dateFormat = "d MMMM yyyy";
    EXPECT_EQ(displayText(QDateTime(QDate(2022, 3, 15), QTime(0, 0)), dates).toStdString(), "15 марта 2022");
}

// The second expression holds a nested [0] and a quoted ], so brackets inside indexes or strings
// do not end it. Backslash-escaped brackets stay as literal text, and an unclosed or empty bracket
// is an error.
TEST(ExpressionText, SplitsLiteralsAndExpressions) {
    QString error;
    const auto parts =
        splitTextTemplate("Итого: [SUM(Report.NETTO)] кг, [a[0] + \"]\"] \\[literal\\]", &error);
    ASSERT_TRUE(parts.has_value()) << error.toStdString();
    ASSERT_EQ(parts->size(), 5u);
    EXPECT_EQ((*parts)[0].text.toStdString(), "Итого: ");
    EXPECT_TRUE((*parts)[1].expression);
    EXPECT_EQ((*parts)[1].text.toStdString(), "SUM(Report.NETTO)");
    EXPECT_EQ((*parts)[3].text.toStdString(), "a[0] + \"]\"");
    EXPECT_EQ((*parts)[4].text.toStdString(), " [literal]");
    for (const char* bad : {"open [never closed", "empty []"}) {
        EXPECT_FALSE(splitTextTemplate(bad, &error).has_value()) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

// Only unqualified SUM and COUNT at the top level count: Math.MAX, x.SUM and the text inside
// quotes are skipped. An aggregate nested inside another, or an unclosed call, is an error.
TEST(ExpressionText, FindsAggregateCalls) {
    QString error;
    const auto calls =
        findAggregateCalls("SUM(Report.NETTO, 'Rows') / COUNT() + Math.MAX(1) + x.SUM(2) + 'SUM(3)'", &error);
    ASSERT_TRUE(calls.has_value()) << error.toStdString();
    ASSERT_EQ(calls->size(), 2u);
    EXPECT_EQ((*calls)[0].function, AggregateFunction::Sum);
    EXPECT_EQ((*calls)[0].args, (QStringList{"Report.NETTO", "'Rows'"}));
    EXPECT_EQ((*calls)[1].function, AggregateFunction::Count);
    EXPECT_TRUE((*calls)[1].args.isEmpty());
    EXPECT_FALSE(findAggregateCalls("SUM(MAX(x))", &error).has_value());
    EXPECT_FALSE(findAggregateCalls("SUM(x", &error).has_value());
}
