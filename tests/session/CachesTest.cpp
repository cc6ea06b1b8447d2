/*
 * Checks that the lookup caches for landfills, carriers, regions, garbage sources and FKKO codes
 * hold exactly the rows that plain SQL counts find, for a user with region 0 and for a user
 * limited to one region. One demo database is built for the whole suite and deleted when it ends.
 * Each test connects its own TFDB, sets CurrentUser fields, and only then calls the loaders,
 * because the loaders read those fields. The tests also cover lookups by id, the landfill filter
 * and the binding of a user to one landfill, and how ProprietorFilter re-queries, inserts and
 * deletes carriers.
 */
#include "support/TestDatabase.h"

#include "db/Query.h"
#include "demo/DemoData.h"
#include "session/Caches.h"
#include "session/TFDB.h"

#include <gtest/gtest.h>

using namespace vorlan;
using vorlan::testing::ScratchDatabase;

namespace {

// One demo database for the suite; each test logs a different kind of user into its own TFDB.
class CachesTest : public ::testing::Test {
protected:
    // 50 is the number of acts passed to newDemoDatabase, with the default number of months. The
    // database is shared, so a row one test writes stays for the tests that run after it.
    static void SetUpTestSuite() { demo = vorlan::testing::newDemoDatabase("caches", 50); }
    static void TearDownTestSuite() {
        delete demo;
        demo = nullptr;
    }
    void SetUp() override {
        // Every test gets a fresh session, so CurrentUser settings never carry over between tests;
        // ASSERT_TRUE stops the test when the connection fails.
        m_fdb = std::make_unique<session::TFDB>(demo->params);
        ASSERT_TRUE(m_fdb->ConnectDatabase()) << m_fdb->lastError().toStdString();
    }
    void loadAll() {
        session::LoadPoligonCach(*m_fdb);
        session::LoadCarrierCach(*m_fdb);
        session::LoadRegionCach(*m_fdb);
        session::LoadGarbageSourceCach(*m_fdb);
        session::LoadFKKOCach(*m_fdb);
    }
    // Counted independently with plain SQL.
    int count(const QString& sql) {
        // The count runs in its own read-committed transaction, so it sees only committed rows,
        // independently of the cache loaders.
        db::Transaction tx(m_fdb->database(), db::TransactionMode::ReadCommittedRead);
        db::Query q(m_fdb->database(), tx, sql);
        // QVariant::toInt turns a null result, such as min() over no rows, into 0.
        return q.scalar().toInt();
    }
    // Keeps the cache's own order; callers sort the result when they compare ids as a set.
    QList<int> ids(const refdata::arraySpravochnik& list) {
        QList<int> out;
        for (const auto& e : list)
            out << e.id;
        return out;
    }
    static ScratchDatabase* demo;
    std::unique_ptr<session::TFDB> m_fdb;
};
ScratchDatabase* CachesTest::demo = nullptr;

} // namespace

TEST_F(CachesTest, AllRegionsUser) {
    m_fdb->CurrentUser.REGION = 0;
    loadAll();
    EXPECT_EQ(m_fdb->PoligonCach.size(), count("select count(*) from POLIGONS where DEL=0"));
    EXPECT_EQ(m_fdb->CarrierCach.size(), count("select count(*) from CARRIERS where DEL=0"));
    EXPECT_EQ(m_fdb->GarbageSourceCach.size(), count("select count(*) from GARBAGE_SOURCE where DEL=0"));
    EXPECT_EQ(m_fdb->FKKOCach.size(), count("select count(*) from FKKO"));
    // With region 0 the region cache must hold exactly two entries, ids 27 and 63 in that order.
    ASSERT_EQ(m_fdb->RegionCach.size(), 2);
    EXPECT_EQ(m_fdb->RegionCach[0].id, 27);
    EXPECT_EQ(m_fdb->RegionCach[1].id, 63);
    // Ordered by name, as the statement asks the server.
    for (qsizetype i = 1; i < m_fdb->PoligonCach.size(); ++i)
        EXPECT_LE(QString::compare(m_fdb->PoligonCach[i - 1].name, m_fdb->PoligonCach[i].name), 0) << i;
    EXPECT_GT(m_fdb->FKKOCach.first().FKKO, 10000000000LL); // the catalogue code as a number
}

TEST_F(CachesTest, RegionUserSeesOwnRegionOnly) {
    m_fdb->CurrentUser.REGION = 63;
    loadAll();
    EXPECT_EQ(m_fdb->PoligonCach.size(), count("select count(*) from POLIGONS where DEL=0 and REGION=63"));
    EXPECT_EQ(m_fdb->CarrierCach.size(), count("select count(*) from CARRIERS where DEL=0 and REGION=63"));
    EXPECT_EQ(m_fdb->GarbageSourceCach.size(),
              count("select count(*) from GARBAGE_SOURCE where DEL=0 and REGION=63"));
    // Each cached landfill's region is checked separately, not only the total.
    for (const auto& p : m_fdb->PoligonCach)
        EXPECT_EQ(count(QStringLiteral("select REGION from POLIGONS where IND=%1").arg(p.id)), 63);
}

TEST_F(CachesTest, LandfillFilterAndBinding) {
    // This picks the smallest landfill id of region 27 and the largest one other than 101. For
    // example, with ids 101, 102 and 105 in region 27, two is {101, 105}.
    const QList<int> two = {count("select min(IND) from POLIGONS where REGION=27"),
                            count("select max(IND) from POLIGONS where REGION=27 and IND<>101")};
    m_fdb->CurrentUser.REGION = 27;
    m_fdb->CurrentUser.POLIGON_FILTER = QStringLiteral("%1,%2").arg(two[0]).arg(two[1]);
    session::LoadPoligonCach(*m_fdb);
    QList<int> got = ids(m_fdb->PoligonCach);
    // The cache is ordered by name rather than id, so the ids are sorted before they are compared.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, two);

    m_fdb->CurrentUser.POLIGON_FILTER.clear();
    // With the filter empty, the user's bound landfill limits the cache to that one row.
    // PoligonIndexByID then gives its position 0, and -1 for an id that is not cached.
    m_fdb->CurrentUser.Poligon._ID = two[1];
    session::LoadPoligonCach(*m_fdb);
    EXPECT_EQ(ids(m_fdb->PoligonCach), QList<int>{two[1]});
    EXPECT_EQ(refdata::PoligonIndexByID(m_fdb->PoligonCach, two[1]), 0);
    EXPECT_EQ(refdata::PoligonIndexByID(m_fdb->PoligonCach, two[0]), -1);

    // A filter that is not a comma-separated list of numbers must throw ConversionError rather
    // than reach the statement.
    m_fdb->CurrentUser.POLIGON_FILTER = QStringLiteral("1) or (1=1");
    EXPECT_THROW(session::LoadPoligonCach(*m_fdb),
                 refdata::ConversionError); // never pasted into the statement
}

TEST_F(CachesTest, LookupsByIdAndSubContractorNames) {
    m_fdb->CurrentUser.REGION = 0;
    loadAll();
    const int sub = count("select min(IND) from CARRIERS where SUB_FNAME > ''");
    refdata::TSelectCARRIERS c;
    // Filled in beforehand so the test can show that CarrierByID clears multiselectarray.
    c.multiselectarray = refdata::IdList{1, 2};
    session::CarrierByID(*m_fdb, sub, c);
    EXPECT_EQ(c._id, sub);
    EXPECT_FALSE(c.multiselectarray.has_value());
    EXPECT_FALSE(c.Name.isEmpty());
    // With the flag set, the name must start with the given prefix and end with ')'; without it,
    // it must equal the plain Name.
    const QString withParent = refdata::CarrierNameByID(m_fdb->CarrierCach, sub, true);
    EXPECT_TRUE(withParent.startsWith(QStringLiteral("ИП Субподрядчик"))) << withParent.toStdString();
    EXPECT_TRUE(withParent.endsWith(u')'));
    EXPECT_EQ(refdata::CarrierNameByID(m_fdb->CarrierCach, sub, false), c.Name);

    refdata::TSelectPoligon p;
    session::PoligonByID(*m_fdb, 101, p);
    EXPECT_EQ(p.Poligonname, QStringLiteral("Тестовый полигон"));
    // An id that matches no row leaves the name empty.
    session::PoligonByID(*m_fdb, 999999, p);
    EXPECT_TRUE(p.Poligonname.isEmpty());
    refdata::TSelectGarbageSource g;
    session::GarbageSourceByID(*m_fdb, m_fdb->GarbageSourceCach.first().id, g);
    EXPECT_EQ(g.Name, m_fdb->GarbageSourceCach.first().name);
}

TEST_F(CachesTest, ProprietorFilterRequeriesOnlyOnChangeAndInsertsWithKindAndRegion) {
    m_fdb->CurrentUser.REGION = 27;
    // With SubContractorVisible false, only rows with SUB_IND=0 are counted.
    m_fdb->SubContractorVisible = false;
    session::ProprietorFilter(*m_fdb, 0);
    db::DataSet& ds = m_fdb->Proprietor();
    EXPECT_EQ(ds.recordCount(),
              count("select count(*) from CARRIERS where FTYPE=0 and DEL=0 and REGION=27 and SUB_IND=0"));
    // Same statement: the data set is left as it is (not reopened: the current row stays).
    ASSERT_GT(ds.recordCount(), 1);
    // Moving to the last row lets the test detect a reopen: calling again with the same statement
    // must keep this row current.
    ds.setCurrentRow(ds.recordCount() - 1);
    session::ProprietorFilter(*m_fdb, 0);
    EXPECT_EQ(ds.currentRow(), ds.recordCount() - 1);
    m_fdb->SubContractorVisible = true;
    session::ProprietorFilter(*m_fdb, 0);
    EXPECT_EQ(ds.recordCount(), count("select count(*) from CARRIERS where FTYPE=0 and DEL=0 and REGION=27"));

    // For kind 1 in region 27, the query FTYPE*1000+REGION gives 1*1000+27 = 1027, which proves
    // both values were written on insert.
    session::ProprietorFilter(*m_fdb, 1);
    ds.append();
    ds.setFieldValue("FNAME", QStringLiteral("ООО \"Новый\""));
    ds.post();
    const int ind = ds.fieldValue("IND").toInt();
    EXPECT_EQ(count(QStringLiteral("select FTYPE*1000+REGION from CARRIERS where IND=%1").arg(ind)), 1027);
    // Deleting sets DEL to 1 instead of removing the row, so the follow-up query still finds it.
    ds.deleteRecord();
    EXPECT_EQ(count(QStringLiteral("select DEL from CARRIERS where IND=%1").arg(ind)), 1);

    // Binding the user to one carrier narrows the data set to that single carrier.
    m_fdb->CurrentUser.Carrier._id = count("select min(IND) from CARRIERS where FTYPE=0 and REGION=27");
    session::ProprietorFilter(*m_fdb, 0);
    EXPECT_EQ(ds.recordCount(), 1); // a user bound to a counterparty sees only it
}
