/*
 * Checks the exact SQL text built by the reference-data statement functions: the lookup-cache
 * selects for landfills, carriers, waste sources and waste types, the name lookups by id, and the
 * counterparty filter's select and insert pair. Two helpers build the bound records with only
 * their id set, and the table-driven tests feed them to the builders. Each expectation compares
 * the whole statement, so any change to spacing, line breaks or clause order in a builder fails
 * here. Two further tests cover filter text that cannot be parsed into ids, which throws
 * ConversionError, and the check that decides whether the counterparty list must be requeried.
 */
#include "refdata/RefDataStatements.h"

#include <gtest/gtest.h>

using namespace vorlan::refdata;

namespace {

// Only the id is set; nullopt leaves it empty, and the cases show that both nullopt and 0 add no
// "ind=" clause.
TSelectPoligon bound(std::optional<int> id) {
    TSelectPoligon poligon;
    poligon._ID = id;
    return poligon;
}

// Same idea for the counterparty record: the cases show that nullopt and 0 add no IND clause and
// 12 adds "(IND=12)".
TSelectCARRIERS boundCarrier(std::optional<int> id) {
    TSelectCARRIERS carrier;
    carrier._id = id;
    return carrier;
}

} // namespace

// Regions 0 and -1 add no REGION clause. Clauses follow a fixed order: region, then the id list,
// then the bound id, so region 27, filter "3,5" and landfill 8 give all three, one per line.
// Spaces around the listed ids are dropped, so " 3, 5 " gives the same "in (3,5)".
TEST(CacheStatements, LandfillsByRegionFilterAndBinding) {
    struct Case {
        int region;
        const char* filter;
        std::optional<int> poligon;
        const char* expected;
    };
    const Case cases[] = {
        {0, "", std::nullopt, "select IND,FNAME from POLIGONS where (DEL=0)\norder by FNAME"},
        {-1, "", 0, "select IND,FNAME from POLIGONS where (DEL=0)\norder by FNAME"},
        {63, "", std::nullopt,
         "select IND,FNAME from POLIGONS where (DEL=0)\nand(REGION=63)\norder by FNAME"},
        {0, "3,5", std::nullopt,
         "select IND,FNAME from POLIGONS where (DEL=0)\nand(ind in (3,5))\norder by FNAME"},
        {0, " 3, 5 ", std::nullopt,
         "select IND,FNAME from POLIGONS where (DEL=0)\nand(ind in (3,5))\norder by FNAME"},
        {0, "", 8, "select IND,FNAME from POLIGONS where (DEL=0)\nand(ind=8)\norder by FNAME"},
        {27, "3,5", 8,
         "select IND,FNAME from POLIGONS where (DEL=0)\nand(REGION=27)\nand(ind in (3,5))\nand(ind=8)\norder "
         "by FNAME"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PoligonCachSQL(c.region, c.filter, bound(c.poligon)).sql, c.expected)
            << c.region << " " << c.filter;
}

// Anything other than comma-separated integers throws instead of being pasted into the statement;
// a trailing comma also counts as malformed.
TEST(CacheStatements, LandfillFilterTextNeverReachesTheStatementAsTyped) {
    for (const char* filter : {"1) or (1=1", "1,2,", "x", "1;drop table USERS"})
        EXPECT_THROW(PoligonCachSQL(0, filter, {}), ConversionError) << filter;
}

// Regions 0 and -2 add no clause, the waste-type select has no filter at all, and the by-id
// lookups write the id as a literal, -1 included.
TEST(CacheStatements, CounterpartiesSourcesWasteTypesAndNames) {
    EXPECT_EQ(CarrierCachSQL(0).sql,
              "select IND,FNAME,SUB_FNAME from CARRIERS where (DEL=0)\norder by FNAME");
    EXPECT_EQ(CarrierCachSQL(63).sql,
              "select IND,FNAME,SUB_FNAME from CARRIERS where (DEL=0)\nand(REGION=63)\norder by FNAME");
    EXPECT_EQ(GarbageSourceCachSQL(-2).sql,
              "Select IND,FNAME from GARBAGE_SOURCE WHERE (DEL=0)\norder by FNAME");
    EXPECT_EQ(GarbageSourceCachSQL(27).sql,
              "Select IND,FNAME from GARBAGE_SOURCE WHERE (DEL=0)\nand(REGION=27)\norder by FNAME");
    EXPECT_EQ(FKKOCachSQL().sql, "SELECT IND,FNAME,CODFKKO,CLASSOP FROM FKKO");
    EXPECT_EQ(CarrierByIDSQL(5).sql, "select FNAME from CARRIERS where ind=5");
    EXPECT_EQ(PoligonByIDSQL(-1).sql, "select FNAME from POLIGONS where ind=-1");
    EXPECT_EQ(GarbageSourceByIDSQL(12).sql, "select FNAME from GARBAGE_SOURCE where ind=12");
}

// subVisible swaps FNAME for an iif that shows "SUB_FNAME (FNAME)" when a sub-name exists, and
// drops the SUB_IND=0 clause. Regions 0 and -1 add no REGION clause to the select, yet the insert
// always writes the region literally, 0 and -1 included.
TEST(ProprietorFilter, SelectAndInsertStatements) {
    struct Case {
        int16_t ftype;
        std::optional<int> carrier;
        int region;
        bool subVisible;
        const char* select;
        const char* insert;
    };
    const Case cases[] = {
        {0, std::nullopt, 0, false,
         "Select IND,FNAME as FNAME,FTYPE from CARRIERS where (Ftype=0)and(DEL=0)and(SUB_IND=0)",
         "insert into CARRIERS (Fname,Ftype,Region) values (:Fname,0,0) RETURNING ind"},
        {1, std::nullopt, 63, true,
         "Select IND,iif(SUB_FNAME>'',SUB_FNAME||' ('||FNAME||')',FNAME) as FNAME,FTYPE from CARRIERS where "
         "(Ftype=1)and(DEL=0)and(REGION=63)",
         "insert into CARRIERS (Fname,Ftype,Region) values (:Fname,1,63) RETURNING ind"},
        {0, 12, 27, false,
         "Select IND,FNAME as FNAME,FTYPE from CARRIERS where "
         "(Ftype=0)and(DEL=0)and(IND=12)and(REGION=27)and(SUB_IND=0)",
         "insert into CARRIERS (Fname,Ftype,Region) values (:Fname,0,27) RETURNING ind"},
        {1, 0, -1, true,
         "Select IND,iif(SUB_FNAME>'',SUB_FNAME||' ('||FNAME||')',FNAME) as FNAME,FTYPE from CARRIERS "
         "where (Ftype=1)and(DEL=0)",
         "insert into CARRIERS (Fname,Ftype,Region) values (:Fname,1,-1) RETURNING ind"},
    };
    for (const Case& c : cases) {
        const vorlan::db::TableStatements statements =
            ProprietorFilterSQL(c.ftype, boundCarrier(c.carrier), c.region, c.subVisible);
        EXPECT_EQ(statements.select.sql, c.select) << c.ftype << " " << c.region;
        EXPECT_EQ(statements.insert, c.insert) << c.ftype << " " << c.region;
    }
}

// Whitespace at the ends does not count as a change, a different ftype does, and an empty previous
// statement always requeries.
TEST(ProprietorFilter, RequeriesOnlyWhenTheStatementChanges) {
    using vorlan::db::Statement;
    const Statement select = ProprietorFilterSQL(0, {}, 63, false).select;
    EXPECT_FALSE(ProprietorNeedsRequery(select, select));
    EXPECT_FALSE(ProprietorNeedsRequery({"  " + select.sql + "\n", {}}, select));
    EXPECT_TRUE(ProprietorNeedsRequery(select, ProprietorFilterSQL(1, {}, 63, false).select));
    EXPECT_TRUE(ProprietorNeedsRequery({}, select));
}
