/*
 * Checks the rights-string helpers against tables of cases. HasRight and SubContractorVisible are
 * plain, case-sensitive substring tests. RightsSectionList pulls the entries of one named section,
 * and RightsWorkingList joins them with the all section's entries. RightsEntryCodes reads the
 * codes of a component from a comma-separated working list.
 */
#include "access/RightsString.h"

#include <gtest/gtest.h>

using namespace vorlan::access;

// The table shows that HasRight matches the key anywhere in the text, letter case included. So
// "xtarif_tko.6y" grants the key and "TARIF_TKO.6" does not. An empty key grants nothing, even
// against a non-empty rights text.
TEST(RightsString, HasRightIsAPlainSubstringTest) {
    struct Case {
        const char* rights;
        const char* key;
        bool expected;
    };
    const Case cases[] = {
        {"", "tarif_tko.6", false},
        {"all(tarif_tko.6)", "tarif_tko.6", true},
        {"scanaktform(button3.0,tarif_tko.6)", "tarif_tko.6", true},
        {"all(tarif_tko.0)", "tarif_tko.6", false},
        {"all(xtarif_tko.6y)", "tarif_tko.6", true},
        {"all(TARIF_TKO.6)", "tarif_tko.6", false},
        {"all(x.6)", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasRight(c.rights, c.key), c.expected) << c.rights << " / " << c.key;
    // Only the digit after the entry decides here: "sub_contractor.6" shows the column and
    // "sub_contractor.0" hides it.
    EXPECT_TRUE(SubContractorVisible("all(sub_contractor.6)"));
    EXPECT_FALSE(SubContractorVisible("all(sub_contractor.0)"));
}

// The working list is the all section's entries followed by the named section's entries. Each part
// ends in a comma and an empty part is left out, so "startform(a.0),all(b.6)" gives "b.6,a.0,".
// Asking for "all" itself yields its list twice.
TEST(RightsString, SectionAndWorkingLists) {
    struct Case {
        const char* rights;
        const char* section;
        const char* sectionList;
        const char* workingList;
    };
    const Case cases[] = {
        {"", "startform", "", ""},
        {"startform(a.0),all(b.6)", "startform", "a.0", "b.6,a.0,"},
        {"all(b.6)", "startform", "", "b.6,"},
        {"startform(a.0)", "startform", "a.0", "a.0,"},
        {"startform()", "startform", "", ""},
        // The first occurrence of "name(" counts, even inside a longer name.
        {"xstartform(a.0),startform(b.0)", "startform", "a.0", "a.0,"},
        // Without a ")" after it the list is empty.
        {"startform(a.0", "startform", "", ""},
        {"all(a.0,startform(b.0)", "all", "a.0,startform(b.0", "a.0,startform(b.0,a.0,startform(b.0,"},
        {"all(a.0,startform(b.0)", "startform", "b.0", "a.0,startform(b.0,b.0,"},
        {"install(a.0),startform(b.0)", "startform", "b.0", "a.0,b.0,"},
    };
    // The last case shows that the all section is also found inside "install(", so its a.0 joins
    // the working list ahead of b.0.
    for (const Case& c : cases) {
        EXPECT_EQ(RightsSectionList(c.rights, c.section), c.sectionList) << c.rights;
        EXPECT_EQ(RightsWorkingList(c.rights, c.section), c.workingList) << c.rights;
    }
}

// A code is the text after "component." up to the next comma, with blanks kept. It counts only
// when the whole name starts an entry, so "button311" and "mybutton3" never match "button3", and
// neither does a name after a section opening. A last entry without a comma still counts, and
// duplicates come back in list order.
TEST(RightsString, EntryCodesMatchOnlyWholeNamesAtEntryStart) {
    struct Case {
        const char* list;
        const char* component;
        QStringList codes;
    };
    const Case cases[] = {
        {"button3.0,button311.6,", "button3", {"0"}},
        {"button311.6,", "button3", {}},
        {"mybutton3.0,", "button3", {}},
        {"mybutton3.0,button3.1,", "button3", {"1"}},
        {"directory.0,directory.6,", "directory", {"0", "6"}},
        {"button3.0 ,", "button3", {"0 "}},
        {"a.0,startform(button3.0,", "button3", {}},
        {"button3.,", "button3", {""}},
        {"x.0,button3.1", "button3", {"1"}},
        {"", "button3", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RightsEntryCodes(c.list, c.component), c.codes) << c.list << " / " << c.component;
}
