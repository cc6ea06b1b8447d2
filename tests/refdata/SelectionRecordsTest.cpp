/*
 * Checks the three selection record types against shared tables of cases. make fills a record's id
 * and list through whichever id member the type has. A typed suite runs GetSQLINstring on all
 * three types, and plain tests cover parsing comma-separated text into the list, the error a bad
 * item throws and the membership check. Each case builds fresh records, so one case's list never
 * carries into the next.
 */
#include "refdata/SelectionRecords.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vorlan::refdata;

namespace {

// The three records hold their id under different names; fill any of them the same way.
template <typename Record> Record make(std::optional<int> id, std::optional<IdList> list) {
    Record record;
    // The requires-expression is checked at compile time, so the _ID branch is only compiled for a
    // type that has _ID; any other type gets _id.
    if constexpr (requires { record._ID; })
        record._ID = id;
    else
        record._id = id;
    record.multiselectarray = std::move(list);
    return record;
}

template <typename Record> class SelectionRecord : public testing::Test {};

using Records = testing::Types<TSelectCARRIERS, TSelectPoligon, TSelectGarbageSource>;
TYPED_TEST_SUITE(SelectionRecord, Records);

} // namespace

TYPED_TEST(SelectionRecord, GetSQLINstring) {
    struct Case {
        std::optional<int> id;
        std::optional<IdList> list;
        const char* expected;
    };
    // Negative ids and list entries are dropped and zero is kept, so {3, -1, 0, 12} gives
    // "3,0,12". A list that is present overrides the id, even when it is empty: {9, {}} gives "".
    const Case cases[] = {
        {std::nullopt, std::nullopt, ""},
        {5, std::nullopt, "5"},
        {0, std::nullopt, "0"},
        {-1, std::nullopt, ""},
        {std::nullopt, IdList{}, ""},
        {std::nullopt, IdList{7}, "7"},
        {std::nullopt, IdList{3, -1, 0, 12}, "3,0,12"},
        {std::nullopt, IdList{-1, -2}, ""},
        {9, IdList{4, 5}, "4,5"}, // the list wins over the id
        {9, IdList{}, ""},
    };
    for (const Case& c : cases) {
        const TypeParam record = make<TypeParam>(c.id, c.list);
        // The streamed id, or -999 when it is absent, only labels a failing case in the test
        // output.
        EXPECT_EQ(record.GetSQLINstring(), c.expected) << (c.id ? *c.id : -999);
    }
}

TEST(SelectionRecords, SetMultiSelectFromString) {
    struct Case {
        const char* text;
        std::optional<IdList> poligon;  // the landfill record's list afterwards
        std::optional<IdList> carriers; // the other records' list afterwards (they start with {42})
    };
    // Blank or whitespace-only text sets TSelectPoligon's list to null but leaves the other two
    // records' {42} as it was. Spaces around items are trimmed and negative numbers are kept.
    const Case cases[] = {
        {"1,2,3", IdList{1, 2, 3}, IdList{1, 2, 3}},
        {" 4 , 5 ", IdList{4, 5}, IdList{4, 5}},
        {"-3,7", IdList{-3, 7}, IdList{-3, 7}},
        {"8", IdList{8}, IdList{8}},
        {"", std::nullopt, IdList{42}},
        {"   ", std::nullopt, IdList{42}},
    };
    for (const Case& c : cases) {
        TSelectPoligon poligon = make<TSelectPoligon>(std::nullopt, IdList{42});
        TSelectCARRIERS carriers = make<TSelectCARRIERS>(std::nullopt, IdList{42});
        TSelectGarbageSource source = make<TSelectGarbageSource>(std::nullopt, IdList{42});
        poligon.SetMultiSelectFromString(c.text);
        // TSelectPoligon spells the method SetMultiSelectFromString, while the other two types use
        // SetMultiselectFromString.
        carriers.SetMultiselectFromString(c.text);
        source.SetMultiselectFromString(c.text);
        EXPECT_EQ(poligon.multiselectarray, c.poligon) << c.text;
        EXPECT_EQ(carriers.multiselectarray, c.carriers) << c.text;
        EXPECT_EQ(source.multiselectarray, c.carriers) << c.text;
    }
}

TEST(SelectionRecords, NonNumericItemThrowsAndLeavesTheListAlone) {
    // Each text must throw as a whole: an unknown word, an empty item from ",," or a trailing
    // comma, a decimal, hex, and 2147483648, one past the int maximum. The list must still be {42}
    // afterwards.
    for (const char* text : {"1,x", "abc", "1,,2", "1,2,", "1.5", "2147483648", "0x10"}) {
        TSelectPoligon poligon = make<TSelectPoligon>(std::nullopt, IdList{42});
        TSelectCARRIERS carriers = make<TSelectCARRIERS>(std::nullopt, IdList{42});
        TSelectGarbageSource source = make<TSelectGarbageSource>(std::nullopt, IdList{42});
        EXPECT_THROW(poligon.SetMultiSelectFromString(text), ConversionError) << text;
        EXPECT_THROW(carriers.SetMultiselectFromString(text), ConversionError) << text;
        EXPECT_THROW(source.SetMultiselectFromString(text), ConversionError) << text;
        EXPECT_EQ(poligon.multiselectarray, IdList{42}) << text;
        EXPECT_EQ(carriers.multiselectarray, IdList{42}) << text;
    }
    try {
        ParseIdList("12,абв");
        FAIL() << "no exception";
    } catch (const ConversionError& error) {
        // The message must quote the offending item itself, so it is decoded from UTF-8 before
        // searching for the non-ASCII text.
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf("абв"), -1) << error.what();
    }
}

TEST(SelectionRecords, KodInMultiselect) {
    struct Case {
        std::optional<IdList> list;
        int k;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, 1, false}, {IdList{}, 1, false},   {IdList{1, 5}, 5, true},
        {IdList{1, 5}, 2, false}, {IdList{-1}, -1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(make<TSelectPoligon>(c.k, c.list).Kod_in_Multiselect(c.k), c.expected) << c.k;
}
