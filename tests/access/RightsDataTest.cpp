/*
 * Checks TrightData, which reads rights text of the form name(entry,entry),name(...) into
 * RightsClass and writes it back with GetString. RightsClass is a list of sections, each holding a
 * TFormName and its SubClass entries. Tests cover parsing edge cases, lookup and editing by
 * section index, the set operations ConcatWith and SubtractWith in both record and text form, and
 * the containment test Equal. describe prints the parsed sections, so each case shows exactly what
 * Create kept.
 */
#include "access/RightsData.h"

#include <gtest/gtest.h>

using vorlan::access::TrightData;

namespace {

// "name[e1|e2];name2[...]": sections and entries exactly as parsed.
QString describe(const TrightData& rights) {
    QStringList sections;
    for (const auto& section : rights.RightsClass)
        sections.append(section.TFormName + '[' + section.SubClass.join('|') + ']');
    return sections.join(';');
}

TrightData parse(const QString& text) {
    TrightData rights;
    rights.Create(text);
    return rights;
}

} // namespace

TEST(TrightDataParse, SectionsEntriesAndWrittenForm) {
    struct Case {
        const char* rights;
        const char* parsed;
        const char* written;
    };
    // Names and entries are lower-cased on reading, as the ScanAktForm case shows, and text with
    // no "(" yields no section; IsNull is checked to be true exactly when nothing was parsed.
    const Case cases[] = {
        {"", "", ""},
        {"scanaktform(button3.0,dbgrideh1.4),all(tarif_tko.6)",
         "scanaktform[button3.0|dbgrideh1.4];all[tarif_tko.6]",
         "scanaktform(button3.0,dbgrideh1.4),all(tarif_tko.6)"},
        {"ScanAktForm(Button3.0)", "scanaktform[button3.0]", "scanaktform(button3.0)"},
        {"no sections here", "", ""},
        // An empty pair of parentheses holds one empty entry.
        {"startform()", "startform[]", "startform()"},
        {"a(x.0,,y.1)", "a[x.0||y.1]", "a(x.0,,y.1)"},
        // A missing ")" lets the entries run to the end of the text.
        {"startform(directory.6", "startform[directory.6]", "startform(directory.6)"},
        {"a(x.0),b(y.1,z.6", "a[x.0];b[y.1|z.6]", "a(x.0),b(y.1,z.6)"},
        // Parsing goes on two characters after ")": a missing comma eats the next name's first letter.
        {"a(x.0)b(y.1)", "a[x.0];[y.1]", "a(x.0),(y.1)"},
        {"a(x.0), b(y.1)", "a[x.0]; b[y.1]", "a(x.0), b(y.1)"},
        // Blanks stay part of the entry.
        {"a(x.0 ,y.1)", "a[x.0 |y.1]", "a(x.0 ,y.1)"},
        {"a(x.0),trailing text", "a[x.0]", "a(x.0)"},
        {"a(x.0),a(y.1)", "a[x.0];a[y.1]", "a(x.0),a(y.1)"},
        {"a(b(c.0),d.1)", "a[b(c.0]", "a(b(c.0)"},
    };
    for (const Case& c : cases) {
        const TrightData rights = parse(c.rights);
        EXPECT_EQ(describe(rights), c.parsed) << c.rights;
        EXPECT_EQ(rights.GetString(), c.written) << c.rights;
        EXPECT_EQ(rights.IsNull(), QString(c.parsed).isEmpty()) << c.rights;
    }
}

TEST(TrightDataParse, CreateSetsTextAndReplacesEarlierSections) {
    TrightData rights;
    // The second argument of Create becomes Text, and a second Create drops the sections of the
    // first instead of adding to them.
    rights.Create("a(x.0)", "first");
    rights.Create("b(y.1)", "Правило");
    EXPECT_EQ(rights.Text, "Правило");
    EXPECT_EQ(describe(rights), "b[y.1]");
    rights.Clear();
    EXPECT_TRUE(rights.IsNull());
    EXPECT_EQ(rights.GetString(), "");
}

TEST(TrightDataWrite, SectionsWithoutEntriesAreLeftOut) {
    TrightData rights;
    // A section without entries still counts for IsNull, but GetString skips it, so AddForm alone
    // writes nothing.
    rights.AddForm("empty");
    const int b = rights.AddForm("b");
    rights.AddSubClass(b, "x.1");
    rights.AddForm("alsoempty");
    EXPECT_EQ(rights.GetString(), "b(x.1)");

    TrightData onlyEmpty;
    onlyEmpty.AddForm("a");
    EXPECT_FALSE(onlyEmpty.IsNull());
    EXPECT_EQ(onlyEmpty.GetString(), "");
}

TEST(TrightDataIndex, FindAddAndDelete) {
    TrightData rights = parse("a(x.0,y.1,z.6),b(q.5)");
    // Lookups return the 0-based index or -1; an index outside the sections gives -1 instead of
    // failing.
    EXPECT_EQ(rights.FormExists("a"), 0);
    EXPECT_EQ(rights.FormExists("b"), 1);
    EXPECT_EQ(rights.FormExists("A"), -1) << "names are compared exactly";
    EXPECT_EQ(rights.SubClassExist(0, "z.6"), 2);
    EXPECT_EQ(rights.SubClassExist(1, "z.6"), -1);
    EXPECT_EQ(rights.SubClassExist(-1, "x.0"), -1);
    EXPECT_EQ(rights.SubClassExist(7, "x.0"), -1);

    // Adding a name or entry that is already there returns its index and adds nothing; a new one
    // is appended, so w.7 gets index 3 after x.0, y.1 and z.6.
    EXPECT_EQ(rights.AddForm("b"), 1);
    EXPECT_EQ(rights.AddForm("c"), 2);
    EXPECT_EQ(rights.AddSubClass(0, "y.1"), 1);
    EXPECT_EQ(rights.AddSubClass(0, "w.7"), 3);
    EXPECT_EQ(rights.AddSubClass(5, "w.7"), -1);
    EXPECT_EQ(rights.AddSubClass(-1, "w.7"), -1);

    // The last entry takes the deleted entry's place.
    rights.Deleteclass(0, "x.0");
    EXPECT_EQ(rights.RightsClass[0].SubClass, QStringList({"w.7", "y.1", "z.6"}));
    // Deleting an absent entry, or deleting from an index outside the sections, changes nothing,
    // as the written text below shows.
    rights.Deleteclass(0, "absent.0");
    rights.Deleteclass(9, "y.1");
    rights.Deleteclass(-1, "y.1");
    EXPECT_EQ(rights.GetString(), "a(w.7,y.1,z.6),b(q.5)");
}

TEST(TrightDataSets, ConcatAndSubtractWithDataOrString) {
    struct Case {
        const char* base;
        bool concat;
        const char* operand;
        const char* expected;
    };
    // For a(x.0,y.1,z.6) minus a(x.0), z.6 moves into x.0's place, giving a(z.6,y.1). A union
    // keeps the existing order and appends new sections and entries in the operand's order.
    const Case cases[] = {
        {"a(x.0)", true, "a(y.1),b(z.6)", "a(x.0,y.1),b(z.6)"},
        {"a(x.0)", true, "a(x.0)", "a(x.0)"},
        {"", true, "a(x.0)", "a(x.0)"},
        {"a(x.0)", true, "", "a(x.0)"},
        {"a(x.0),b(y.1)", true, "b(x.0),a(y.1)", "a(x.0,y.1),b(y.1,x.0)"},
        {"a(x.0,y.1,z.6)", false, "a(x.0)", "a(z.6,y.1)"},
        {"a(x.0),b(y.1)", false, "b(y.1)", "a(x.0)"},
        {"a(x.0)", false, "c(x.0)", "a(x.0)"},
        {"a(x.0)", false, "a(q.1)", "a(x.0)"},
        {"a(x.0)", false, "", "a(x.0)"},
        {"a(x.0,y.1)", false, "a(y.1,x.0)", ""},
        {"startform(directory.6,mnproprietor.6),all(tarif_tko.6)", false, "startform(directory.6)",
         "startform(mnproprietor.6),all(tarif_tko.6)"},
    };
    // Each case runs once with a parsed operand and once with the text, and both must write the
    // same result.
    for (const Case& c : cases) {
        TrightData fromData = parse(c.base);
        TrightData fromString = parse(c.base);
        if (c.concat) {
            fromData.ConcatWith(parse(c.operand));
            fromString.ConcatWith(QString(c.operand));
        } else {
            fromData.SubtractWith(parse(c.operand));
            fromString.SubtractWith(QString(c.operand));
        }
        EXPECT_EQ(fromData.GetString(), c.expected) << c.base << (c.concat ? " + " : " - ") << c.operand;
        EXPECT_EQ(fromString.GetString(), c.expected) << c.base << (c.concat ? " + " : " - ") << c.operand;
    }
}

TEST(TrightDataSets, EmptiedSectionsStayButAreNotWritten) {
    TrightData rights = parse("a(x.0),b(y.1)");
    rights.SubtractWith(QString("a(x.0),b(y.1)"));
    EXPECT_FALSE(rights.IsNull());
    EXPECT_EQ(describe(rights), "a[];b[]");
    EXPECT_EQ(rights.GetString(), "");
}

TEST(TrightDataSets, OperandMayBeTheRecordItself) {
    // The same object is both target and operand: a union with itself adds nothing, and a
    // difference empties every section.
    TrightData rights = parse("a(x.0,y.1),b(z.6)");
    rights.ConcatWith(rights);
    EXPECT_EQ(rights.GetString(), "a(x.0,y.1),b(z.6)");
    rights.SubtractWith(rights);
    EXPECT_EQ(rights.GetString(), "");
}

TEST(TrightDataSets, Equal) {
    struct Case {
        const char* a;
        const char* b;
        bool expected;
    };
    // Equal(a, b) is true when each entry of each b section is in a's section of the same name, in
    // any order; an empty side gives false, even for two empty records.
    const Case cases[] = {
        {"a(x.0,y.1)", "a(x.0)", true},
        {"a(x.0)", "a(x.0,y.1)", false},
        {"a(x.0)", "", false},
        {"", "", false},
        {"", "a(x.0)", false},
        {"a(x.0),b(y.1)", "b(y.1)", true},
        {"b(x.0)", "a(x.0)", false},
        {"startform(directory.6,mnproprietor.6),all(x.0)", "startform(mnproprietor.6,directory.6)", true},
        {"scanaktform(button3.0),all(tarif_tko.6)", "all(tarif_tko.6),scanaktform(button3.0)", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrightData::Equal(parse(c.a), parse(c.b)), c.expected) << c.a << " ⊇ " << c.b;
}
