/*
 * Tests the reference caches a TFDB loads, checking them against counts taken with plain SQL on a
 * shared demo database. The suite builds the database once. Each test opens a fresh TFDB on it and
 * sets fields of CurrentUser (region, landfill filter, bound landfill or carrier) before calling
 * the loaders, so those fields must be set first. The checks cover region and deletion filtering,
 * name ordering, lookups by id, and when the Proprietor data set is requeried and how it inserts.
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
    // Built once and shared by every test here, so a test that writes must leave the DEL=0 counts
    // the others rely on unchanged.
    static void SetUpTestSuite() { demo = vorlan::testing::newDemoDatabase("caches", 50); }
    static void TearDownTestSuite() {
        delete demo;
        demo = nullptr;
    }
    void SetUp() override {
        // A fresh TFDB per test keeps CurrentUser settings and cache contents from carrying over
        // between tests.
        fdb = std::make_unique<session::TFDB>(demo->params);
        // Every loader and count needs the connection; the assertion stops the test and shows the
        // connection's last error.
        ASSERT_TRUE(fdb->ConnectDatabase()) << fdb->lastError().toStdString();
    }
    // Loads all five caches; tests that need only the landfill cache call its loader alone.
    void loadAll() {
        session::LoadPoligonCach(*fdb);
        session::LoadCarrierCach(*fdb);
        session::LoadRegionCach(*fdb);
        session::LoadGarbageSourceCach(*fdb);
        session::LoadFKKOCach(*fdb);
    }
    // Counted independently with plain SQL.
    int count(const QString& sql) {
        // Runs in its own read-committed transaction, separate from whatever the loaders used.
        db::Transaction tx(fdb->database(), db::TransactionMode::ReadCommittedRead);
        db::Query q(fdb->database(), tx, sql);
        return q.scalar().toInt();
    }
    // Keeps cache order, so callers sort when order does not matter.
    QList<int> ids(const refdata::arraySpravochnik& list) {
        QList<int> out;
        for (const auto& e : list)
            out << e.id;
        return out;
    }
    static ScratchDatabase* demo;
    std::unique_ptr<session::TFDB> fdb;
};
ScratchDatabase* CachesTest::demo = nullptr;

} // namespace

TEST_F(CachesTest, AllRegionsUser) {
    // REGION 0 means no region restriction, so every non-deleted row is expected; FKKO is counted
    // without a DEL condition.
    fdb->CurrentUser.REGION = 0;
    loadAll();
    EXPECT_EQ(fdb->PoligonCach.size(), count("select count(*) from POLIGONS where DEL=0"));
    EXPECT_EQ(fdb->CarrierCach.size(), count("select count(*) from CARRIERS where DEL=0"));
    EXPECT_EQ(fdb->GarbageSourceCach.size(), count("select count(*) from GARBAGE_SOURCE where DEL=0"));
    EXPECT_EQ(fdb->FKKOCach.size(), count("select count(*) from FKKO"));
    // The demo data holds regions 27 and 63, and the cache lists them in that order.
    ASSERT_EQ(fdb->RegionCach.size(), 2);
    EXPECT_EQ(fdb->RegionCach[0].id, 27);
    EXPECT_EQ(fdb->RegionCach[1].id, 63);
    // Ordered by name, as the statement asks the server.
    for (qsizetype i = 1; i < fdb->PoligonCach.size(); ++i)
        EXPECT_LE(QString::compare(fdb->PoligonCach[i - 1].name, fdb->PoligonCach[i].name), 0) << i;
    // 10000000000 is 10^10, so the first code must have at least 11 digits.
    EXPECT_GT(fdb->FKKOCach.first().FKKO, 10000000000LL); // the catalogue code as a number
}

TEST_F(CachesTest, RegionUserSeesOwnRegionOnly) {
    // Beyond the counts, each cached landfill is looked up again in the table to confirm it
    // belongs to region 63.
    fdb->CurrentUser.REGION = 63;
    loadAll();
    EXPECT_EQ(fdb->PoligonCach.size(), count("select count(*) from POLIGONS where DEL=0 and REGION=63"));
    EXPECT_EQ(fdb->CarrierCach.size(), count("select count(*) from CARRIERS where DEL=0 and REGION=63"));
    EXPECT_EQ(fdb->GarbageSourceCach.size(),
              count("select count(*) from GARBAGE_SOURCE where DEL=0 and REGION=63"));
    for (const auto& p : fdb->PoligonCach)
        EXPECT_EQ(count(QStringLiteral("select REGION from POLIGONS where IND=%1").arg(p.id)), 63);
}

TEST_F(CachesTest, LandfillFilterAndBinding) {
    // Takes two ids from region 27: the smallest, and the largest other than 101.
    const QList<int> two = {count("select min(IND) from POLIGONS where REGION=27"),
                            count("select max(IND) from POLIGONS where REGION=27 and IND<>101")};
    fdb->CurrentUser.REGION = 27;
    // The filter is a comma-joined id list such as "3,8". The ids are sorted before comparing
    // because the cache is ordered by name.
    fdb->CurrentUser.POLIGON_FILTER = QStringLiteral("%1,%2").arg(two[0]).arg(two[1]);
    session::LoadPoligonCach(*fdb);
    QList<int> got = ids(fdb->PoligonCach);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, two);

    // With the filter cleared, binding the user to one landfill through Poligon._ID narrows the
    // cache to that single row.
    fdb->CurrentUser.POLIGON_FILTER.clear();
    fdb->CurrentUser.Poligon._ID = two[1];
    session::LoadPoligonCach(*fdb);
    EXPECT_EQ(ids(fdb->PoligonCach), QList<int>{two[1]});
    // PoligonIndexByID gives the position in the cache: 0 for the only entry, -1 for an id not
    // present.
    EXPECT_EQ(refdata::PoligonIndexByID(fdb->PoligonCach, two[1]), 0);
    EXPECT_EQ(refdata::PoligonIndexByID(fdb->PoligonCach, two[0]), -1);

    // Text that is not a plain id list must raise ConversionError instead of reaching the SQL.
    fdb->CurrentUser.POLIGON_FILTER = QStringLiteral("1) or (1=1");
    EXPECT_THROW(session::LoadPoligonCach(*fdb), refdata::ConversionError); // never pasted into the statement
}

TEST_F(CachesTest, LookupsByIdAndSubContractorNames) {
    fdb->CurrentUser.REGION = 0;
    loadAll();
    // The first carrier with a non-empty SUB_FNAME, used as a sub-contractor.
    const int sub = count("select min(IND) from CARRIERS where SUB_FNAME > ''");
    refdata::TSelectCARRIERS c;
    // The selection is pre-filled so the test can check that CarrierByID clears it.
    c.multiselectarray = refdata::IdList{1, 2};
    session::CarrierByID(*fdb, sub, c);
    EXPECT_EQ(c._id, sub);
    EXPECT_FALSE(c.multiselectarray.has_value());
    EXPECT_FALSE(c.Name.isEmpty());
    // With true, the parent's name follows in trailing parentheses; with false, the result equals
    // the plain Name.
    const QString withParent = refdata::CarrierNameByID(fdb->CarrierCach, sub, true);
    EXPECT_TRUE(withParent.startsWith(QStringLiteral("ИП Субподрядчик"))) << withParent.toStdString();
    EXPECT_TRUE(withParent.endsWith(u')'));
    EXPECT_EQ(refdata::CarrierNameByID(fdb->CarrierCach, sub, false), c.Name);

    refdata::TSelectPoligon p;
    session::PoligonByID(*fdb, 101, p);
    EXPECT_EQ(p.Poligonname, QStringLiteral("Тестовый полигон"));
    // An unknown id leaves the name empty, even in a record that held a found landfill just
    // before.
    session::PoligonByID(*fdb, 999999, p);
    EXPECT_TRUE(p.Poligonname.isEmpty());
    refdata::TSelectGarbageSource g;
    session::GarbageSourceByID(*fdb, fdb->GarbageSourceCach.first().id, g);
    EXPECT_EQ(g.Name, fdb->GarbageSourceCach.first().name);
}

TEST_F(CachesTest, ProprietorFilterRequeriesOnlyOnChangeAndInsertsWithKindAndRegion) {
    fdb->CurrentUser.REGION = 27;
    // With sub-contractors hidden, only rows with SUB_IND=0 are expected; the second argument
    // selects FTYPE.
    fdb->SubContractorVisible = false;
    session::ProprietorFilter(*fdb, 0);
    db::DataSet& ds = fdb->Proprietor();
    EXPECT_EQ(ds.recordCount(),
              count("select count(*) from CARRIERS where FTYPE=0 and DEL=0 and REGION=27 and SUB_IND=0"));
    // Same statement: the data set is left as it is (not reopened: the current row stays).
    ASSERT_GT(ds.recordCount(), 1);
    // Moving to the last row lets the next check detect a reopen, which would move the current
    // row.
    ds.setCurrentRow(ds.recordCount() - 1);
    session::ProprietorFilter(*fdb, 0);
    EXPECT_EQ(ds.currentRow(), ds.recordCount() - 1);
    // Changing visibility changes the statement, so this call requeries and the sub-contractors
    // appear.
    fdb->SubContractorVisible = true;
    session::ProprietorFilter(*fdb, 0);
    EXPECT_EQ(ds.recordCount(), count("select count(*) from CARRIERS where FTYPE=0 and DEL=0 and REGION=27"));

    session::ProprietorFilter(*fdb, 1);
    ds.append();
    ds.setFieldValue("FNAME", QStringLiteral("ООО \"Новый\""));
    ds.post();
    const int ind = ds.fieldValue("IND").toInt();
    // The new row must take FTYPE 1 and the user's region 27: 1*1000+27 = 1027.
    EXPECT_EQ(count(QStringLiteral("select FTYPE*1000+REGION from CARRIERS where IND=%1").arg(ind)), 1027);
    // Deleting only marks the row DEL=1, which keeps the DEL=0 counts in other tests unchanged.
    ds.deleteRecord();
    EXPECT_EQ(count(QStringLiteral("select DEL from CARRIERS where IND=%1").arg(ind)), 1);

    // Binding the user to a counterparty overrides the region and kind lists.
    fdb->CurrentUser.Carrier._id = count("select min(IND) from CARRIERS where FTYPE=0 and REGION=27");
    session::ProprietorFilter(*fdb, 0);
    EXPECT_EQ(ds.recordCount(), 1); // a user bound to a counterparty sees only it
}
