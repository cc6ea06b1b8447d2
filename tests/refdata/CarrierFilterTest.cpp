/*
 * Checks the exact SQL text that CarrierFilterSQL and PoligonFilterSQL build. The cases cover the
 * table alias, the user's bound counterparty, the chosen id list and whether sub-contractors are
 * visible. Every non-empty fragment begins with "and(" so it can be appended to an existing WHERE
 * clause. An empty choice gives an empty string and adds no condition.
 */
#include "refdata/CarrierFilter.h"

#include <gtest/gtest.h>

using namespace vorlan::refdata;

TEST(CarrierFilter, RuleForEveryBindingListAndSubContractorSetting) {
    // One row of the rule table; alias prefixes the CARRIER column and list is the comma-separated
    // id text.
    struct Case {
        const char* alias;
        std::optional<int> bound; // the user's own counterparty
        const char* list;
        bool subVisible;
        const char* expected;
    };
    const Case cases[] = {
        // A bound user: the own counterparty with its sub-contractors, whatever the box holds.
        {"D", 12, "", false,
         "and(Exists (select * from CARRIERS where (IND=D.CARRIER)and(IND=12 or SUB_IND=12)))"},
        {"D", 12, "3,4", true,
         "and(Exists (select * from CARRIERS where (IND=D.CARRIER)and(IND=12 or SUB_IND=12)))"},
        {"R", 12, "3", false,
         "and(Exists (select * from CARRIERS where (IND=R.CARRIER)and(IND=12 or SUB_IND=12)))"},
        // Sub-contractors visible: exactly the chosen entries.
        {"D", std::nullopt, "3,4", true, "and(D.CARRIER in (3,4))"},
        {"R", 0, "3,4", true, "and(R.CARRIER in (3,4))"},
        // Otherwise the chosen counterparties together with their sub-contractors.
        {"D", std::nullopt, "3,4", false,
         "and(Exists (select * from CARRIERS where (IND=D.CARRIER)and(IND in (3,4) or SUB_IND in (3,4))))"},
        {"R", -5, "7", false,
         "and(Exists (select * from CARRIERS where (IND=R.CARRIER)and(IND in (7) or SUB_IND in (7))))"},
        // Nothing chosen: no condition.
        {"D", std::nullopt, "", false, ""},
        {"R", 0, "", true, ""},
    };
    for (const Case& c : cases) {
        TSelectCARRIERS user;
        // A bound id of zero or below counts as unbound, as the cases with 0 and -5 show.
        user._id = c.bound;
        EXPECT_EQ(CarrierFilterSQL(c.alias, user, c.list, c.subVisible), c.expected)
            << c.alias << " bound " << c.bound.value_or(-999) << " list " << c.list << " sub "
            << c.subVisible;
        // The overload without a user must give the same text whenever the user is unbound, so it
        // is checked only for those cases.
        if (!c.bound || *c.bound <= 0) {
            EXPECT_EQ(CarrierFilterSQL(c.alias, c.list, c.subVisible), c.expected)
                << c.alias << " " << c.list;
        }
    }
}

TEST(CarrierFilter, WindowWithoutTheBindingUsesTheBoxOnly) {
    TSelectCARRIERS box;
    // GetSQLINstring drops the -1 entry and leaves "5,6"; a list holding only -1 yields empty text
    // and so no condition.
    box.multiselectarray = IdList{-1, 5, 6};
    EXPECT_EQ(
        CarrierFilterSQL("R", box.GetSQLINstring(), false),
        "and(Exists (select * from CARRIERS where (IND=R.CARRIER)and(IND in (5,6) or SUB_IND in (5,6))))");
    box.multiselectarray = IdList{-1};
    EXPECT_EQ(CarrierFilterSQL("R", box.GetSQLINstring(), false), "");
}

TEST(CarrierFilter, LandfillInFragment) {
    EXPECT_EQ(PoligonFilterSQL("D", "1,2"), "and(D.POLIGON in (1,2))");
    EXPECT_EQ(PoligonFilterSQL("D", ""), "");
    // An empty alias gives the bare column name with no dot.
    EXPECT_EQ(PoligonFilterSQL("", "7"), "and(POLIGON in (7))");
}
