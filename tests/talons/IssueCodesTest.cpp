// Codes of issued talons, the blocks of a range and the waste type texts of industrial talons.
#include "talons/IssueCodes.h"

#include "talons/DayCount.h"

#include <gtest/gtest.h>

using namespace vorlan::talons;

namespace {

// Clears the record first, so every field not set here starts from its reset value; May 2026 is
// the issued period.
TNewTalonData issueKey() {
    TNewTalonData key;
    key.clear();
    key.TalonDT = DateToDayCount(QDate(2026, 5, 1));
    key.TalonDTend = DateToDayCount(QDate(2026, 5, 31));
    key.KontragentID = 12;
    key.PoligonID = 3;
    key.Region = 63;
    return key;
}

TEST(TalonBlocks, CutAtMultiplesOfFifty) {
    struct Case {
        int from, to;
        QList<TalonBlock> blocks;
    };
    // Blocks end at each multiple of 50, so 45..55 splits into 45–50 and 51–55, and a reversed
    // range gives no block.
    const Case cases[] = {
        {1, 1, {{1, 1}}},
        {1, 49, {{1, 49}}},
        {1, 50, {{1, 50}}},
        {1, 120, {{1, 50}, {51, 100}, {101, 120}}},
        {30, 49, {{30, 49}}},
        {45, 55, {{45, 50}, {51, 55}}},
        {50, 51, {{50, 50}, {51, 51}}},
        {5, 4, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(talonBlocks(c.from, c.to), c.blocks) << c.from << ".." << c.to;
}

TEST(IssuedTalonCode, NumberPaddedAndReadBack) {
    TNewTalonData key = issueKey();
    const QString code = issuedTalonCode(key, 42);
    ASSERT_TRUE(code.startsWith(QStringLiteral("TALON1")));
    EXPECT_EQ(code.size(), 57);
    TNewTalonData back;
    back.ParseKey(code);
    // The number 42 is padded with zeros to six digits inside the 57-character code.
    EXPECT_EQ(back.Talon, QStringLiteral("000042"));
    EXPECT_EQ(back.KontragentID, 12);
    EXPECT_EQ(back.Region, 63);
    EXPECT_NE(issuedTalonCode(key, 42), code); // a fresh random value every time
}

TEST(IssuedTalonCode, CodeThatReadsBackDifferentlyIsEmpty) {
    TNewTalonData key = issueKey();
    // Each encoder yields a code that fails the check: the first two read back with another
    // landfill or end date, and the third cannot be decoded at all. In each case issuedTalonCode
    // returns an empty string and raises no exception.
    const QList<TalonEncoder> broken = {
        [](const TNewTalonData& k) {
            TNewTalonData other = k;
            other.PoligonID += 1;
            return other.EncodeToString();
        },
        [](const TNewTalonData& k) {
            TNewTalonData other = k;
            other.TalonDTend += 1;
            return other.EncodeToString();
        },
        [](const TNewTalonData&) { return QStringLiteral("TALON1***not base64***"); },
    };
    for (const TalonEncoder& encode : broken)
        EXPECT_TRUE(issuedTalonCode(key, 7, encode).isEmpty());
}

TEST(WasteTypeTexts, ListAndPrintedLines) {
    // Each id is followed by a comma, so an empty list is a lone ",".
    EXPECT_EQ(fkkoListText({}), QStringLiteral(","));
    EXPECT_EQ(fkkoListText({12, 40}), QStringLiteral("12,40,"));
    EXPECT_EQ(fkkoListIds(QStringLiteral("12,40,")), (QList<qint32>{12, 40}));
    EXPECT_EQ(fkkoListIds(QStringLiteral(",")), QList<qint32>{});
    // Empty and non-numeric entries are skipped.
    EXPECT_EQ(fkkoListIds(QStringLiteral("7,,x,9")), (QList<qint32>{7, 9}));

    // othodLines always gives three lines split at ";": extra ones are dropped and missing ones
    // are empty.
    EXPECT_EQ(othodLines(QStringLiteral("a;b;c;d;")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(othodLines(QStringLiteral("a;")), (QStringList{"a", "", ""}));
    EXPECT_EQ(othodLines(QString()), (QStringList{"", "", ""}));
}

} // namespace
