/*
 * Checks the act list statement against a demo database by counting each case's expected rows
 * independently in C++. Before the tests run, the suite creates the database, adds one act at the
 * last second of the period, and reads every act, each carrier's SUB_IND and each export list's
 * SEND_TO_KESTRA bits into static tables. Each case then builds a filter, a user and the
 * sub-contractor flag, counts the cached acts that match its predicate within the period, and
 * compares that count with the rows the generated select returns.
 */
#include "support/TestDatabase.h"

#include "acts/ActListStatement.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "demo/DemoData.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <gtest/gtest.h>

using namespace vorlan;
using acts::ActFilter;

namespace {

// One cached SCAN_DATA row. The integer columns are read with toInt, so a null reads as 0. gps and
// talon stay QVariants so that a null GPS status can be told apart from 0. card is the REESTR_AVTO
// key looked up in cardLists.
struct Act {
    qint64 ind;
    QDateTime when;
    int del, region, poligon, carrier, options, isSort, tarif, kestra, card;
    QVariant gps, talon;
};

// Acts of a demo database read once; each case's expected rows are counted from them in C++.
class ActListTest : public ::testing::Test {
protected:
    // Runs once for the suite. Every test reads the same acts, so the expected counts are computed
    // against a fixed data set.
    static void SetUpTestSuite() {
        demo = vorlan::testing::newDemoDatabase("actlist", 4000, 2);
        // An act at the last moment of the period's last day.
        demo->db->executeImmediate(
            QStringLiteral("insert into SCAN_DATA (FDATETIME, POLIGON, CARRIER, REGION, TARIF, "
                           "OPTIONS, IS_SORT, SEND_TO_KESTRA, DEL, TALON) values ('%1 23:59:59', 1, 1, "
                           "27, 0, 0, 0, 0, 0, '000777')")
                .arg(periodEnd().toString("dd.MM.yyyy")));
        // All three reads share one read-committed transaction, so they see the same state,
        // including the act inserted just above.
        db::Transaction tx(*demo->db, db::TransactionMode::ReadCommittedRead);
        db::Query q(
            *demo->db, tx,
            "select IND, FDATETIME, DEL, REGION, POLIGON, CARRIER, OPTIONS, IS_SORT, TARIF, SEND_TO_KESTRA, "
            "CARD_ID, GPS_STATUS, TALON from SCAN_DATA");
        q.execute();
        while (q.next())
            acts.append({q.value(0).toLongLong(), q.value(1).toDateTime(), q.value(2).toInt(),
                         q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt(),
                         q.value(7).toInt(), q.value(8).toInt(), q.value(9).toInt(), q.value(10).toInt(),
                         q.value(11), q.value(12)});
        // subOf maps a carrier to its SUB_IND. The expectations treat an act as belonging to
        // carrier 1 when its carrier's SUB_IND is 1, and a carrier that is absent from the table
        // reads as 0.
        db::Query c(*demo->db, tx, "select IND, SUB_IND from CARRIERS");
        c.execute();
        while (c.next())
            subOf.insert(c.value(0).toInt(), c.value(1).toInt());
        // cardLists maps an export list to its SEND_TO_KESTRA bits. An act whose CARD_ID has no
        // entry gets 0, so it matches no list mask.
        db::Query r(*demo->db, tx, "select IND, SEND_TO_KESTRA from REESTR_AVTO");
        r.execute();
        while (r.next())
            cardLists.insert(r.value(0).toInt(), r.value(1).toInt());
    }
    static void TearDownTestSuite() {
        delete demo;
        acts.clear();
    }
    // Gives the last day of the current month: the first of this month, plus one month, minus one
    // day. For any day in February this yields the 28th, or the 29th in a leap year.
    static QDate periodEnd() {
        const QDate t = QDate::currentDate();
        return QDate(t.year(), t.month(), 1).addMonths(1).addDays(-1);
    }
    // The period runs from the first day of the previous month to the end of the current month,
    // which covers two calendar months.
    static ActFilter wholePeriod() {
        ActFilter f;
        f.to = periodEnd();
        f.from = QDate(f.to.year(), f.to.month(), 1).addMonths(-1);
        return f;
    }
    // Binds every parameter of the statement and counts the rows it returns, without reading any
    // column values.
    int countRows(const acts::Statement& s) {
        db::Transaction tx(*demo->db, db::TransactionMode::ReadCommittedRead);
        db::Query q(*demo->db, tx, s.sql);
        for (const auto& [name, value] : s.params)
            q.bind(name, value);
        q.execute();
        int n = 0;
        while (q.next())
            ++n;
        return n;
    }
    static vorlan::testing::ScratchDatabase* demo;
    static QList<Act> acts;
    static QHash<int, int> subOf, cardLists;
};
vorlan::testing::ScratchDatabase* ActListTest::demo = nullptr;
QList<Act> ActListTest::acts;
QHash<int, int> ActListTest::subOf;
QHash<int, int> ActListTest::cardLists;

} // namespace

// In each case, setup changes the filter, the user or the sub-contractor flag. expect is the same
// rule written over cached acts, and it must agree with the SQL.
TEST_F(ActListTest, FilterCombinationsMatchIndependentCounts) {
    struct Case {
        const char* name;
        std::function<void(ActFilter&, session::TCurrentUser&, bool&)> setup;
        std::function<bool(const Act&)> expect;
    };
    // Every case except "deleted only" keeps to live acts. The deleted case expects DEL=1 rows
    // only.
    const auto live = [](const Act& a) { return a.del == 0; };
    const Case cases[] = {
        {"defaults", [](ActFilter&, session::TCurrentUser&, bool&) {}, live},
        {"region 63", [](ActFilter&, session::TCurrentUser& u, bool&) { u.REGION = 63; },
         [&](const Act& a) { return live(a) && a.region == 63; }},
        {"landfill box", [](ActFilter& f, session::TCurrentUser&, bool&) { f.poligonList = "1,2"; },
         [&](const Act& a) { return live(a) && (a.poligon == 1 || a.poligon == 2); }},
        {"user bound to a landfill wins over the box",
         [](ActFilter& f, session::TCurrentUser& u, bool&) {
             // The user's own landfill, 3, is expected to replace the box's "1,2" entirely.
             f.poligonList = "1,2";
             u.Poligon._ID = 3;
         },
         [&](const Act& a) { return live(a) && a.poligon == 3; }},
        {"user landfill filter",
         [](ActFilter&, session::TCurrentUser& u, bool&) { u.POLIGON_FILTER = "2,3"; },
         [&](const Act& a) { return live(a) && (a.poligon == 2 || a.poligon == 3); }},
        {"carrier box with sub-contractors",
         [](ActFilter& f, session::TCurrentUser&, bool&) { f.carrierList = "1"; },
         [&](const Act& a) { return live(a) && (a.carrier == 1 || subOf.value(a.carrier) == 1); }},
        {"carrier box, sub-contractors as entries",
         [](ActFilter& f, session::TCurrentUser&, bool& sub) {
             // With the flag set, sub-contractors are separate entries, so choosing carrier 1 no
             // longer brings in acts of carriers whose SUB_IND is 1.
             f.carrierList = "1";
             sub = true;
         },
         [&](const Act& a) { return live(a) && a.carrier == 1; }},
        {"user bound to a carrier",
         [](ActFilter& f, session::TCurrentUser& u, bool&) {
             // The user's bound carrier, 1, replaces the box's "5", and sub-contractors of carrier
             // 1 are included because the flag is false.
             f.carrierList = "5";
             u.Carrier._id = 1;
         },
         [&](const Act& a) { return live(a) && (a.carrier == 1 || subOf.value(a.carrier) == 1); }},
        {"not counted for carrier",
         [](ActFilter& f, session::TCurrentUser&, bool&) { f.noCarrier = Qt::Checked; },
         [&](const Act& a) { return live(a) && (a.options & 8); }},
        {"counted for landfill",
         [](ActFilter& f, session::TCurrentUser&, bool&) { f.noPoligon = Qt::Unchecked; },
         [&](const Act& a) { return live(a) && !(a.options & 4); }},
        {"new driver", [](ActFilter& f, session::TCurrentUser&, bool&) { f.newDriver = true; },
         [&](const Act& a) { return live(a) && (a.options & 16); }},
        {"sorting unchecked", [](ActFilter& f, session::TCurrentUser&, bool&) { f.sorting = Qt::Unchecked; },
         [&](const Act& a) { return live(a) && a.isSort == 0; }},
        {"deleted only", [](ActFilter& f, session::TCurrentUser&, bool&) { f.showDeleted = true; },
         [](const Act& a) { return a.del == 1; }},
        {"tariffs and GPS",
         [](ActFilter& f, session::TCurrentUser&, bool&) {
             // Both sets are ORed within themselves and ANDed with each other. An act with a null
             // GPS status never matches a GPS filter.
             f.tarifs = {0, 7};
             f.gpsStates = {33, 1};
         },
         [&](const Act& a) {
             return live(a) && (a.tarif == 0 || a.tarif == 7) && !a.gps.isNull() &&
                    (a.gps.toInt() == 33 || a.gps.toInt() == 1);
         }},
        {"waiting to be sent", [](ActFilter& f, session::TCurrentUser&, bool&) { f.kestraItems = {1}; },
         [&](const Act& a) { return live(a) && (a.kestra & 6); }},
        {"sent or failed",
         [](ActFilter& f, session::TCurrentUser&, bool&) {
             f.kestraItems = {2, 3};
         },
         [&](const Act& a) { return live(a) && (a.kestra & (48 | 384)); }},
        {"export lists 1 and Боевой",
         [](ActFilter& f, session::TCurrentUser&, bool&) {
             // Items 4 and 8 select export lists. The expected rows are the acts whose card's list
             // has bit 1 or bit 16 set, and nothing depends on the act's own SEND_TO_KESTRA.
             f.kestraItems = {4, 8};
         },
         [&](const Act& a) { return live(a) && (cardLists.value(a.card) & (1 | 16)); }},
        {"rights hide industrial tariffs",
         [](ActFilter&, session::TCurrentUser& u, bool&) { u.RIGHTS = "all(tarif_prom.6)"; },
         [&](const Act& a) { return live(a) && a.tarif <= 3; }},
    };
    // A fresh filter, user and flag per case keep one case's setup from leaking into the next.
    for (const Case& c : cases) {
        ActFilter f = wholePeriod();
        session::TCurrentUser u;
        bool sub = false;
        c.setup(f, u, sub);
        // The period bounds are inclusive and span from midnight of from to the last millisecond
        // of to, the same span the statement is expected to use.
        int expected = 0;
        for (const Act& a : acts)
            if (a.when >= QDateTime(f.from, QTime(0, 0)) &&
                a.when <= QDateTime(f.to, QTime(23, 59, 59, 999)) && c.expect(a))
                ++expected;
        // Without this check, a filter that wrongly returned no rows would pass whenever the demo
        // data held no matching act.
        EXPECT_GT(expected, 0) << c.name << ": the demo data must exercise the case";
        EXPECT_EQ(countRows(acts::RefreshAktListStatement(f, u, sub).select), expected) << c.name;
    }
}

// Only acts that share month, year, talon, carrier and landfill with at least one other live act
// in the period are expected.
TEST_F(ActListTest, MatchingTalonsWithoutLengthLimit) {
    ActFilter f = wholePeriod();
    f.matchingTalons = true;
    session::TCurrentUser u;
    QHash<QString, int> groups;
    auto key = [](const Act& a) {
        return QStringLiteral("%1/%2/%3/%4/%5")
            .arg(a.when.date().month())
            .arg(a.when.date().year())
            .arg(a.talon.toString())
            .arg(a.carrier)
            .arg(a.poligon);
    };
    const QDateTime from(f.from, QTime(0, 0)), to(f.to, QTime(23, 59, 59, 999));
    for (const Act& a : acts)
        if (a.del == 0 && a.when >= from && a.when <= to) ++groups[key(a)];
    int expected = 0;
    qsizetype listLength = 0;
    for (const Act& a : acts)
        if (a.del == 0 && a.when >= from && a.when <= to && groups[key(a)] > 1) {
            ++expected;
            // Each identifier is counted by its decimal digits plus one separator. For example,
            // act 1234 adds 5 characters.
            listLength += QString::number(a.ind).size() + 1;
        }
    // The identifiers would not fit the 6000 characters a single list of them was limited to.
    EXPECT_GT(listLength, 6000);
    ASSERT_GT(expected, 1);
    EXPECT_EQ(countRows(acts::RefreshAktListStatement(f, u, false).select), expected);
}

// A one-day period on periodEnd must still include the act inserted at 23:59:59 of that day, so
// the bound is inclusive up to the day's end.
TEST_F(ActListTest, PeriodBoundsPrintFilterAndRefresh) {
    ActFilter f;
    f.from = f.to = periodEnd();
    session::TCurrentUser u;
    const vorlan::db::TableStatements s = acts::RefreshAktListStatement(f, u, false);
    int lastSecond = 0;
    for (const Act& a : acts)
        lastSecond += a.when == QDateTime(periodEnd(), QTime(23, 59, 59)) ? 1 : 0;
    EXPECT_GE(countRows(s.select), lastSecond);
    EXPECT_GE(lastSecond, 1);

    // The print filter on its own is expected to decide the rows. tarifs {5} would otherwise
    // narrow them, yet exactly acts 1, 2 and 3 come back, and no parameters are bound.
    ActFilter p = wholePeriod();
    p.printFilter = "D.IND in (1,2,3)";
    p.tarifs = {5};
    const vorlan::db::TableStatements ps = acts::RefreshAktListStatement(p, u, false);
    EXPECT_EQ(countRows(ps.select), 3); // replaces every other filter
    EXPECT_TRUE(ps.select.params.isEmpty());
    // The refresh statement reloads one row by its old key and only while it is not deleted.
    EXPECT_TRUE(s.refresh.contains(" Where (D.ind=:OLD_IND)and(D.DEL=0)"));
    EXPECT_TRUE(s.select.sql.startsWith("select D.IND,"));
}

// Checks the fragments directly. Item 7 adds no condition, items 1 to 3 add nothing to the list
// mask, and {4,6,8} gives 1|4|16, which is 21.
TEST(ActListStatements, KestraItems) {
    EXPECT_EQ(acts::KestraStateCondition({}), "");
    EXPECT_EQ(acts::KestraStateCondition({1}), "and((BIN_AND(D.SEND_TO_KESTRA,6)>0))");
    EXPECT_EQ(acts::KestraStateCondition({3, 2, 7}),
              "and((BIN_AND(D.SEND_TO_KESTRA,48)>0)or(BIN_AND(D.SEND_TO_KESTRA,384)>0))");
    EXPECT_EQ(acts::KestraListMask({1, 2, 3}), 0);
    EXPECT_EQ(acts::KestraListMask({4, 6, 8}), 1 | 4 | 16);
}
