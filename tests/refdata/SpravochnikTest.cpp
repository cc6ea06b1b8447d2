/*
 * Checks the reference lookups: the fixed region list and names by code, carrier names from a
 * cache with an optional parent part, and landfill index and name lookups that return the first
 * matching entry.
 */
#include "refdata/Spravochnik.h"

#include <gtest/gtest.h>

using namespace vorlan::refdata;

TEST(Spravochnik, RegionList) {
    const arraySpravochnik expected = {{27, "Хабаровский край", ""}, {63, "Самарская область", ""}};
    EXPECT_EQ(RegionList(), expected);
    EXPECT_EQ(RegionName(63), "Самарская область");
    EXPECT_EQ(RegionName(0), "");
}

TEST(Spravochnik, CarrierNameByID) {
    // With withParent set, an entry with a non-empty third field is shown as that field followed
    // by the second in parentheses. Without it, only the second field is returned. An unknown id
    // gives "".
    const CarrierCachArray cache = {{1, "Чистый город", ""}, {2, "Чистый город", "Вывоз-1"}, {3, "Эко", ""}};
    struct Case {
        int id;
        bool withParent;
        const char* expected;
    };
    const Case cases[] = {
        {1, true, "Чистый город"},
        {2, true, "Вывоз-1 (Чистый город)"},
        {2, false, "Чистый город"},
        {3, false, "Эко"},
        {4, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CarrierNameByID(cache, c.id, c.withParent), c.expected) << c.id << " " << c.withParent;
}

TEST(Spravochnik, LandfillLookupsTakeTheFirstEntry) {
    // Id 5 appears twice, and both lookups must return the first entry, index 0. A missing id
    // gives -1 or "", and so does an empty cache.
    const arraySpravochnik cache = {{5, "Полигон А", ""}, {7, "Полигон Б", ""}, {5, "Полигон А2", ""}};
    EXPECT_EQ(PoligonIndexByID(cache, 5), 0);
    EXPECT_EQ(PoligonIndexByID(cache, 7), 1);
    EXPECT_EQ(PoligonIndexByID(cache, 9), -1);
    EXPECT_EQ(PoligonNameByID(cache, 5), "Полигон А");
    EXPECT_EQ(PoligonNameByID(cache, 9), "");
    EXPECT_EQ(PoligonNameByID({}, 5), "");
}
