// The group-print condition and the group jobs (renumbering with talons, dump-site copies) against a
// demo database, without a window.
#include "support/DemoSession.h"

#include "acts/GroupPrint.h"
#include "db/Query.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace vorlan;
using namespace vorlan::acts;

namespace {

// Fixture of the group-print tests: the helpers read from and write to the demo database through
// m_fdb, and `addAct` stores acts dated 2031 and later, so that they stay apart from the demo acts
// that the filter cases count.
class GroupPrintTest : public vorlan::testing::DemoSessionTest<GroupPrintTest> {
public:
    static constexpr char kDemoName[] = "groupprint";
    static constexpr int kDemoActs = 400;

protected:
    // Reads the first value of the first row of a bound statement; a count, a maximum or a single
    // column comes back as a QVariant for the caller to convert.
    QVariant scalar(const QString& sql, const db::Params& params = {}) {
        return m_fdb->readValue({sql, params});
    }
    // Runs the count form of a group filter, so each case compares a number of acts rather than
    // lists of rows.
    int count(const Statement& filter) {
        return scalar(groupPrintCountStatement(filter).sql, groupPrintCountStatement(filter).params).toInt();
    }
    // Collects the first column of every row as text; the statement has no bound values.
    QStringList texts(const QString& sql) {
        QStringList list;
        m_fdb->read({sql, {}}, [&](const db::Query& q) { list << q.value(0).toString(); });
        return list;
    }
    // Stores an act of our own and returns its IND.
    qint64 addAct(const QDateTime& when, int poligon, const QVariant& aktNum, const QString& gos = "Т000ТТ27",
                  int carrier = 1, int brutto = 15000, int tara = 9000, const QVariant& operatorId = 2) {
        // The IND comes from the table's generator before the insert, so the caller gets the key
        // of the new act without reading it back.
        const qint64 ind = scalar("select gen_id(GEN_SCAN_DATA_ID,1) from rdb$database").toLongLong();
        // Every act of our own has DATAKEY 'TEST', TALON '7', REGION 27, TARIF 1, OPTIONS 0 and
        // DEL 0; only the time, landfill, number, plate, carrier, masses and operator vary.
        m_fdb->execEdit(
            {QStringLiteral(
                 "insert into SCAN_DATA (IND,DATAKEY,FDATETIME,FIO,GOS_NOMER,BRUTTO,TARA,AKT_NUM,"
                 "TALON,CARRIER,POLIGON,REGION,TARIF,OPTIONS,P_USERID,DEL) values (:IND,'TEST',:DT,"
                 "'Иванов И.И.',:GOS,:B,:T,:NUM,'7',:C,:P,27,1,0,:OP,0)"),
             {{"IND", ind},
              {"DT", when},
              {"GOS", gos},
              {"B", brutto},
              {"T", tara},
              {"NUM", aktNum},
              {"C", carrier},
              {"P", poligon},
              {"OP", operatorId}}});
        return ind;
    }
    // Reads one column of one act as text; a NULL number reads as an empty string, which the
    // renumbering tests compare against "".
    QString column(qint64 ind, const QString& name) {
        return scalar(QStringLiteral("select %1 from SCAN_DATA where IND=:IND").arg(name), {{"IND", ind}})
            .toString();
    }
    QDate m_first, m_last;
    void SetUp() override {
        DemoSessionTest::SetUp();
        // The period runs from the first to the last day of the demo acts dated before 2030, so
        // the acts that the tests add in 2031 and 2032 never fall inside it.
        m_first = scalar("select min(FDATETIME) from SCAN_DATA where FDATETIME<'01.01.2030'").toDate();
        m_last = scalar("select max(FDATETIME) from SCAN_DATA where FDATETIME<'01.01.2030'").toDate();
    }
};

// Each setting of the dialog narrows the acts as an independently written condition does.
TEST_F(GroupPrintTest, FilterCountsTheActsOfEachSetting) {
    // The group is of live acts.
    const QString period = QStringLiteral("(DEL=0)and(FDATETIME between '%1 00:00:00' and '%2 23:59:59.999')")
                               .arg(m_first.toString("dd.MM.yyyy"), m_last.toString("dd.MM.yyyy"));
    // The two plates with the most acts, so that each filter case below has acts to find.
    const QStringList plates = texts("select first 2 GOS_NOMER from SCAN_DATA group by GOS_NOMER "
                                     "order by count(*) desc");
    QStringList drivers; // one who drove the first plate
    m_fdb->read({"select first 1 FIO from SCAN_DATA where GOS_NOMER=:P group by FIO order by count(*) desc",
                 {{"P", plates.value(0)}}},
                [&](const db::Query& q) { drivers << q.value(0).toString(); });
    ASSERT_EQ(plates.size(), 2);
    ASSERT_EQ(drivers.size(), 1);
    // The most frequent waste source among the acts that have one.
    const int source = scalar("select first 1 GARBAGE_SOURCE from SCAN_DATA where GARBAGE_SOURCE is not null "
                              "group by GARBAGE_SOURCE order by count(*) desc")
                           .toInt();
    // A carrier named as SUB_IND of some carrier that has acts, so the family case covers both a
    // head carrier and its sub-carrier.
    const int parent = scalar("select first 1 C.SUB_IND from CARRIERS C where C.SUB_IND>0 and exists "
                              "(select * from SCAN_DATA D where D.CARRIER=C.IND)")
                           .toInt();
    ASSERT_GT(parent, 0) << "the demo has acts of a sub-carrier";
    const QStringList poligons = texts("select first 2 POLIGON from SCAN_DATA group by POLIGON");
    const int gps = scalar("select first 1 GPS_STATUS from SCAN_DATA where GPS_STATUS is not null").toInt();
    const int tarif =
        scalar("select first 1 TARIF from SCAN_DATA group by TARIF order by count(*) desc").toInt();
    // The independent form of a carrier with its sub-carriers: the carrier itself or any carrier
    // whose SUB_IND points to it.
    const QString familyOf =
        QStringLiteral("(CARRIER in (select IND from CARRIERS where IND=%1 or SUB_IND=%1))").arg(parent);

    // A case sets the dialog settings, the user and the sub-carrier flag, and gives the condition
    // that should pick the same acts; its params are bound into the reference count.
    struct Case {
        const char* name;
        std::function<void(GroupPrintSettings&, session::TCurrentUser&, bool& sub)> set;
        QString where;
        db::Params params = {};
    };
    // The defaults leave out the acts whose OPTIONS carry bit 8 or bit 4; the cases that choose
    // All for both accounting states drop that condition, so it does not mask the setting under
    // test.
    const QList<Case> cases = {
        {"defaults", [](auto&, auto&, bool&) {}, "(BIN_AND(OPTIONS,8)=0)and(BIN_AND(OPTIONS,4)=0)"},
        {"all accounting states",
         [](auto& s, auto&, bool&) { s.noCarrier = s.noPoligon = AccountingChoice::All; }, "1=1"},
        {"rejected for carrier, all for landfill",
         [](auto& s, auto&, bool&) {
             s.noCarrier = AccountingChoice::Rejected;
             s.noPoligon = AccountingChoice::All;
         },
         "(BIN_AND(OPTIONS,8)>0)"},
        {"rejected for landfill",
         [](auto& s, auto&, bool&) {
             s.noCarrier = AccountingChoice::All;
             s.noPoligon = AccountingChoice::Rejected;
         },
         "(BIN_AND(OPTIONS,4)>0)"},
        {"vehicles and drivers",
         [&](auto& s, auto&, bool&) {
             s.noCarrier = s.noPoligon = AccountingChoice::All;
             s.vehicles = plates;
             s.drivers = drivers;
         },
         "GOS_NOMER in (:P0,:P1) and FIO=:F",
         {{"P0", plates[0]}, {"P1", plates[1]}, {"F", drivers[0]}}},
        {"waste source",
         [&](auto& s, auto&, bool&) {
             s.noCarrier = s.noPoligon = AccountingChoice::All;
             s.garbageSource = source;
         },
         QStringLiteral("GARBAGE_SOURCE=%1").arg(source)},
        {"carriers with their sub-carriers",
         [&](auto& s, auto&, bool& sub) {
             s.noCarrier = s.noPoligon = AccountingChoice::All;
             s.carrierList = QString::number(parent);
             sub = false;
         },
         familyOf},
        {"carriers exactly when sub-carriers are visible",
         [&](auto& s, auto&, bool& sub) {
             s.noCarrier = s.noPoligon = AccountingChoice::All;
             s.carrierList = QString::number(parent);
             sub = true;
         },
         QStringLiteral("CARRIER=%1").arg(parent)},
        {"carrier-bound user ignores the box",
         [&](auto& s, auto& u, bool& sub) {
             s.noCarrier = s.noPoligon = AccountingChoice::All;
             s.carrierList = QStringLiteral("999999");
             u.Carrier._id = parent;
             sub = false;
         },
         familyOf},
        {"landfills",
         [&](auto& s, auto&, bool&) {
             s.noCarrier = s.noPoligon = AccountingChoice::All;
             s.poligonList = poligons.join(u',');
         },
         QStringLiteral("POLIGON in (%1)").arg(poligons.join(u','))},
        {"sorted", [](auto& s, auto&, bool&) { s.sorting = Qt::Checked; },
         "(BIN_AND(OPTIONS,8)=0)and(BIN_AND(OPTIONS,4)=0)and IS_SORT=1"},
        {"unsorted", [](auto& s, auto&, bool&) { s.sorting = Qt::Unchecked; },
         "(BIN_AND(OPTIONS,8)=0)and(BIN_AND(OPTIONS,4)=0)and IS_SORT=0"},
        {"tariffs",
         [&](auto& s, auto&, bool&) {
             s.noCarrier = s.noPoligon = AccountingChoice::All;
             s.tarifs = {tarif};
         },
         QStringLiteral("TARIF=%1").arg(tarif)},
        {"GPS",
         [&](auto& s, auto&, bool&) {
             s.noCarrier = s.noPoligon = AccountingChoice::All;
             s.gpsStates = {gps};
         },
         QStringLiteral("GPS_STATUS=%1").arg(gps)},
        {"region of the user",
         [&](auto& s, auto& u, bool&) {
             s.noCarrier = s.noPoligon = AccountingChoice::All;
             u.REGION = 27;
         },
         "REGION=27"},
    };
    // The count of the whole period, used as the upper bound that every narrowing case has to stay
    // below.
    const int all = scalar("select count(*) from SCAN_DATA where " + period).toInt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupPrintSettings s;
        s.from = m_first;
        s.to = m_last;
        session::TCurrentUser user;
        bool sub = false;
        // Each case starts from fresh settings, a default user and sub=false, so one case cannot
        // carry over into the next.
        c.set(s, user, sub);
        const int expected =
            scalar("select count(*) from SCAN_DATA where " + period + " and " + c.where, c.params).toInt();
        // A reference count of zero would make the comparison pass even if the filter found
        // nothing, so each case must find some acts.
        EXPECT_GT(expected, 0);
        EXPECT_EQ(count(groupPrintFilter(s, user, sub)), expected);
        // Only "1=1" may match the whole period; any other condition that did would show that the
        // setting changed nothing.
        if (c.where != "1=1") {
            EXPECT_LT(expected, all);
        }
    }
}

// Plates and drivers are bound values: a quote in one is a plate, not a fault of the statement.
TEST_F(GroupPrintTest, PlatesAndDriversAreBound) {
    GroupPrintSettings s;
    s.from = m_first;
    s.to = m_last;
    // The apostrophe and the closing parenthesis would break or widen a statement built from text;
    // bound as values, they match no act.
    s.vehicles = {QStringLiteral("O'Brien")};
    s.drivers = {QStringLiteral("x') or (1=1")};
    const Statement f = groupPrintFilter(s, {}, false);
    // The plate text must not appear in the SQL, only in the params.
    EXPECT_FALSE(f.sql.contains("Brien"));
    EXPECT_EQ(count(f), 0);
}

// More plates and drivers than one IN list takes (1600: two lists, 3100: three) build a statement that
// runs and finds the acts of the real ones among them, in the first list and in the last alike.
TEST_F(GroupPrintTest, LongListsOfPlatesAndDriversRun) {
    QStringList plates, drivers; // two vehicles with a driver of each
    // Two plate and driver pairs that have live acts; the reference count below crosses both
    // plates with both drivers, as the filter does.
    m_fdb->read({"select first 2 GOS_NOMER, FIO from SCAN_DATA where DEL=0 group by GOS_NOMER, FIO "
                 "order by count(*) desc",
                 {}},
                [&](const db::Query& q) {
                    plates << q.value(0).toString();
                    drivers << q.value(1).toString();
                });
    ASSERT_EQ(plates.size(), 2);
    ASSERT_EQ(drivers.size(), 2);
    const int expected =
        scalar("select count(*) from SCAN_DATA where DEL=0 and FDATETIME between :DT1 and :DT2 and "
               "GOS_NOMER in (:P0,:P1) and FIO in (:F0,:F1)",
               {{"DT1", QDateTime(m_first, QTime(0, 0))},
                {"DT2", QDateTime(m_last, QTime(23, 59, 59, 999))},
                {"P0", plates[0]},
                {"P1", plates[1]},
                {"F0", drivers[0]},
                {"F1", drivers[1]}})
            .toInt();
    ASSERT_GT(expected, 0);
    // The real values first and last, made-up ones between them.
    const auto longList = [](const QStringList& real, int size, const QString& pattern) {
        // With size 1600, the list is the first real value, then fillers numbered 1 to 1598, then
        // the second real value: 1600 entries with the real ones at both ends.
        QStringList values{real[0]};
        while (values.size() < size - 1)
            values << pattern.arg(values.size());
        values << real[1];
        return values;
    };
    for (const int size : {1600, 3100}) {
        SCOPED_TRACE(size);
        GroupPrintSettings s;
        s.from = m_first;
        s.to = m_last;
        s.noCarrier = s.noPoligon = AccountingChoice::All;
        s.vehicles = longList(plates, size, QStringLiteral("Х%1ХХ"));
        s.drivers = longList(drivers, size, QStringLiteral("Нетов %1"));
        const Statement filter = groupPrintFilter(s, {}, false);
        // For 1600 that is 2 + 3200 = 3202 params: the two ends of the period, then every plate
        // and every driver.
        EXPECT_EQ(filter.params.size(), 2 + 2 * size) << "the period, then every plate and driver bound";
        EXPECT_EQ(count(filter), expected);
    }
}

// The last day of the period counts to its end: an act at 23:59:55 is listed (the dialog used to stop
// at 23:59:50 and missed it).
TEST_F(GroupPrintTest, PeriodEndsAtTheEndOfTheLastDay) {
    const QDate day(2032, 5, 31);
    // The act at 23:59:55 on the last day must be counted, and the one at 00:00 on the next day
    // must not, so the count is 1.
    addAct(QDateTime(day, QTime(23, 59, 55)), 1, QVariant());
    addAct(QDateTime(day.addDays(1), QTime(0, 0)), 1, QVariant());
    GroupPrintSettings s;
    s.from = s.to = day;
    s.noCarrier = s.noPoligon = AccountingChoice::All;
    EXPECT_EQ(count(groupPrintFilter(s, {}, false)), 1);
}

TEST_F(GroupPrintTest, CopyAndRenumberAreOfferedToTheOperatorsOwnUsers) {
    for (int ind = 0; ind <= 25; ++ind) {
        // Of the user INDs 0 to 25, copying is allowed only for 1, 6, 8, 14 and 21, and
        // renumbering only for 6.
        EXPECT_EQ(groupCopyAllowed(ind), ind == 1 || ind == 6 || ind == 8 || ind == 14 || ind == 21) << ind;
        EXPECT_EQ(groupRenumberAllowed(ind), ind == 6) << ind;
    }
}

TEST_F(GroupPrintTest, SqlStringListsReadBackAsValues) {
    // A doubled quote reads back as one quote, a comma inside quotes stays part of the value, ''
    // gives an empty entry, and an empty input gives no entries.
    EXPECT_EQ(sqlStringListValues("'А123ВС27','O''Brien',''"), (QStringList{"А123ВС27", "O'Brien", ""}));
    EXPECT_EQ(sqlStringListValues("'a,b'"), QStringList{"a,b"});
    EXPECT_TRUE(sqlStringListValues("").isEmpty());
}

TEST_F(GroupPrintTest, ActNumberValueReadsIntegersOnly) {
    // Leading zeros and surrounding spaces are accepted; any other character, an empty text and
    // "0" all give 0, which counts as no number.
    EXPECT_EQ(actNumberValue("000123"), 123);
    EXPECT_EQ(actNumberValue(" 42 "), 42);
    EXPECT_EQ(actNumberValue("12a"), 0);
    EXPECT_EQ(actNumberValue(""), 0);
    EXPECT_EQ(actNumberValue("0"), 0);
}

// Numbers kept or given after the numeric maximum of the landfill's month, in list order, and the
// talon of the same number.
TEST_F(GroupPrintTest, RenumberingKeepsNumbersAndCountsOnFromTheMonthsNumericMaximum) {
    const QDateTime march(QDate(2031, 3, 10), QTime(12, 0));
    // In March 2031 landfill 1 has 98 and 99; "Б-500", the April 700 and landfill 2's 300 do not
    // raise landfill 1's March maximum, which stays 99.
    addAct(march, 1, "98");
    addAct(march.addDays(1), 1, "99");
    addAct(march.addDays(2), 1, "Б-500"); // not a number: no part of the maximum
    addAct(march.addMonths(1), 1, "700"); // another month
    addAct(march, 2, "300");              // another landfill
    // The expected numbers below: a (NULL) gets 100 and b (empty) gets 101 after 99; kept keeps
    // its value without the zeros; zero ("0") counts as no number and gets 301 after landfill 2's
    // 300; fresh, alone in June, gets 1.
    const qint64 a = addAct(march.addDays(3), 1, QVariant());
    const qint64 b = addAct(march.addDays(4), 1, "");
    const qint64 kept = addAct(march.addDays(5), 3, "000123");
    const qint64 zero = addAct(march.addDays(6), 2, "0");
    const qint64 fresh = addAct(QDateTime(QDate(2031, 6, 1), QTime(0, 0)), 1, QVariant());
    QList<int> seen;
    const GroupJobOutcome out =
        renumberActs(*m_fdb, {a, b, kept, zero, fresh}, [&](int done) { return seen << done, true; });
    EXPECT_EQ(out.done, 5);
    EXPECT_FALSE(out.stopped);
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5}));
    const QList<QPair<qint64, QString>> expected = {
        {a, "100"}, {b, "101"}, {kept, "123"}, {zero, "301"}, {fresh, "1"}};
    for (const auto& [ind, number] : expected) {
        EXPECT_EQ(column(ind, "AKT_NUM"), number) << ind;
        EXPECT_EQ(column(ind, "TALON"), number) << ind;
    }
}

TEST_F(GroupPrintTest, RenumberingStopsWhenAsked) {
    const QDateTime when(QDate(2031, 8, 10), QTime(12, 0));
    const qint64 a = addAct(when, 1, QVariant());
    const qint64 b = addAct(when, 1, QVariant());
    // The progress answer comes after each act, so a false answer after the first leaves a
    // numbered as 1 and b without a number.
    const GroupJobOutcome out = renumberActs(*m_fdb, {a, b}, [](int) { return false; });
    EXPECT_EQ(out.done, 1);
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(column(a, "AKT_NUM"), "1");
    EXPECT_EQ(column(b, "AKT_NUM"), "");
}

// Acts stored by a landfill while a run numbers acts of its month: no number is given twice, also when
// the arriving act writes its number with leading zeros.
TEST_F(GroupPrintTest, RenumberingNeverRepeatsANumberThatArrivesDuringTheRun) {
    const QDateTime when(QDate(2031, 9, 10), QTime(12, 0));
    addAct(when, 1, "10");
    QList<qint64> inds;
    for (int i = 0; i < 4; ++i)
        inds << addAct(when.addSecs(60 * (i + 1)), 1, QVariant());
    // A second connection plays the landfill and commits its inserts while the run is still going.
    const std::unique_ptr<session::TFDB> landfill = vorlan::testing::connectSession(*demo);
    ASSERT_TRUE(landfill);
    // After the first act (11) the landfill stores act 12, after the third (14) act "000015".
    const QMap<int, QString> arrivals = {{1, "12"}, {3, "000015"}};
    // The run starts from 10: the first act gets 11; 12 arrives; the second gets 13 and the third
    // 14; "000015" arrives and is read as 15, so the fourth gets 16.
    const GroupJobOutcome out = renumberActs(*m_fdb, inds, [&](int done) {
        if (arrivals.contains(done))
            landfill->execEdit({QStringLiteral("insert into SCAN_DATA (FDATETIME,AKT_NUM,POLIGON,REGION,DEL) "
                                               "values (:DT,:NUM,1,27,0)"),
                                {{"DT", when.addDays(1)}, {"NUM", arrivals[done]}}});
        return true;
    });
    EXPECT_EQ(out.done, 4);
    QStringList given;
    for (const qint64 ind : inds)
        given << column(ind, "AKT_NUM");
    EXPECT_EQ(given, (QStringList{"11", "13", "14", "16"}));
    // Casting trimmed numbers to bigint makes "000015" and "15" equal, so a duplicate written with
    // zeros still shows up as a repeat in the set comparison.
    const QStringList month = texts(QStringLiteral(
        "select cast(trim(AKT_NUM) as bigint) from SCAN_DATA where POLIGON=1 and FDATETIME between "
        "'01.09.2031' and '30.09.2031 23:59:59' order by 1"));
    EXPECT_EQ(month.size(), QSet<QString>(month.cbegin(), month.cend()).size())
        << month.join(u',').toStdString();
}

// A second run over a landfill month that a run is numbering is refused, with nothing changed, until
// the first run ends; a run over another landfill month goes on meanwhile.
TEST_F(GroupPrintTest, ARunHoldsItsLandfillMonths) {
    const QDateTime when(QDate(2032, 2, 10), QTime(12, 0));
    const QList<qint64> first = {addAct(when, 1, QVariant()), addAct(when.addSecs(60), 1, QVariant())};
    const qint64 sameMonth = addAct(when.addDays(3), 1, QVariant());
    const qint64 otherMonth = addAct(when.addMonths(1), 1, QVariant());
    const std::unique_ptr<session::TFDB> other = vorlan::testing::connectSession(*demo);
    ASSERT_TRUE(other);
    QString refusal;
    bool otherMonthDone = false;
    // While the first run holds February 2032 of landfill 1, it is paused after its first act so
    // that the other connection can try its runs.
    const GroupJobOutcome out = renumberActs(*m_fdb, first, [&](int done) {
        if (done != 1) return true;
        // Both a renumbering and a dump copy of an act in the held month must throw GroupRunBusy
        // before they change anything; the message names the month and says that another program
        // is working.
        const QList<std::function<void()>> secondRuns = {[&] { renumberActs(*other, {sameMonth}); },
                                                         [&] { copyDumpActs(*other, {sameMonth}); }};
        for (const auto& secondRun : secondRuns) {
            try {
                secondRun();
                ADD_FAILURE() << "a second run over the held month";
            } catch (const GroupRunBusy& e) {
                refusal = QString::fromUtf8(e.what());
            }
        }
        // A month that the first run does not hold is numbered by the other connection at the same
        // time.
        otherMonthDone = renumberActs(*other, {otherMonth}).done == 1;
        return true;
    });
    EXPECT_EQ(out.done, 2);
    EXPECT_TRUE(refusal.contains(QStringLiteral("02.2032"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("другая программа"))) << refusal.toStdString();
    // The refused runs left neither a number nor a copy.
    EXPECT_EQ(column(sameMonth, "AKT_NUM"), "");
    EXPECT_EQ(scalar("select count(*) from SCAN_DATA where INFAFROM=:S", {{"S", sameMonth}}).toInt(), 0);
    EXPECT_TRUE(otherMonthDone);
    // After the first run ended its two acts hold 1 and 2, so the act of the same month now gets
    // 3.
    EXPECT_EQ(renumberActs(*other, {sameMonth}).done, 1); // the first run has ended
    EXPECT_EQ(column(sameMonth, "AKT_NUM"), "3");
}

// Two connections renumbering one landfill month at the same moment never give a number twice: one
// run numbers, the other is refused (or runs after it).
TEST_F(GroupPrintTest, TwoRunsAtOnceNeverShareANumber) {
    const QDateTime when(QDate(2032, 5, 3), QTime(8, 0));
    QList<qint64> a, b;
    // The two lists interleave by 30 seconds within one landfill month, so both runs compete for
    // the same sequence of numbers.
    for (int i = 0; i < 40; ++i) {
        a << addAct(when.addSecs(60 * i), 1, QVariant());
        b << addAct(when.addSecs(60 * i + 30), 1, QVariant());
    }
    const std::unique_ptr<session::TFDB> other = vorlan::testing::connectSession(*demo);
    ASSERT_TRUE(other);
    // A refused run is recorded rather than failed, since which of the two threads gets the month
    // first is not fixed.
    const auto run = [](session::TFDB* fdb, QList<qint64> inds, bool* refused) {
        try {
            renumberActs(*fdb, inds);
        } catch (const GroupRunBusy&) {
            *refused = true;
        }
    };
    bool refusedA = false, refusedB = false;
    std::thread first(run, m_fdb.get(), a, &refusedA);
    std::thread second(run, other.get(), b, &refusedB);
    first.join();
    second.join();
    const QStringList numbers = texts(QStringLiteral(
        "select AKT_NUM from SCAN_DATA where POLIGON=1 and AKT_NUM>'' and FDATETIME between '01.05.2032' and "
        "'31.05.2032 23:59:59'"));
    // Each run that was not refused numbered all 40 of its acts, and the set comparison below
    // allows no number twice.
    EXPECT_EQ(numbers.size(), (refusedA ? 0 : 40) + (refusedB ? 0 : 40));
    EXPECT_EQ(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), numbers.size());
}

// The group is of the live acts, or of the deleted ones when the register shows those; the jobs never
// renumber or copy a deleted act.
TEST_F(GroupPrintTest, DeletedActsStayOutOfTheGroupJobs) {
    const QDateTime when(QDate(2031, 11, 5), QTime(9, 0));
    const qint64 live = addAct(when, 1, QVariant());
    const qint64 deleted = addAct(when, 1, QVariant());
    m_fdb->execEdit({QStringLiteral("update SCAN_DATA set DEL=1 where IND=:IND"), {{"IND", deleted}}});
    GroupPrintSettings settings;
    settings.from = settings.to = when.date();
    settings.noPoligon = settings.noCarrier = AccountingChoice::All;
    const session::TCurrentUser& user = m_fdb->CurrentUser;
    // With deletedActs off only the live act is in the group, and with it on only the deleted one.
    EXPECT_EQ(count(groupPrintFilter(settings, user, false)), 1);
    settings.deletedActs = true;
    EXPECT_EQ(count(groupPrintFilter(settings, user, false)), 1);
    // The deleted act counts as done but keeps no number, so the live act, the only other one in
    // that month, gets 1.
    EXPECT_EQ(renumberActs(*m_fdb, {deleted, live}).done, 2);
    EXPECT_EQ(column(deleted, "AKT_NUM"), "");
    EXPECT_EQ(column(live, "AKT_NUM"), "1");
    // Copying a deleted act reports no error yet makes no row with INFAFROM set to it.
    EXPECT_TRUE(copyDumpActs(*m_fdb, {deleted}).error.isEmpty());
    EXPECT_EQ(scalar("select count(*) from SCAN_DATA where INFAFROM=:S", {{"S", deleted}}).toInt(), 0);
}

// Adds the vehicle card that the copies need and a lookup of the copy made from a source act.
class DumpCopyTest : public GroupPrintTest {
protected:
    struct Card {
        qint64 ind = 0;
        QString code, gos;
        int carrier = 0, poligon = 0;
    };
    // The card with the lowest IND that has a QR code, a plate and a landfill, so every run picks
    // the same vehicle; with none, ind stays 0.
    Card card() {
        Card c;
        m_fdb->read({"select first 1 IND,QRCODE,GOS_NOMER,CARRIER,POLIGON1 from REESTR_AVTO where QRCODE>'' "
                     "and POLIGON1>0 and GOS_NOMER>'' order by IND",
                     {}},
                    [&](const db::Query& q) {
                        c = {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toInt(), q.value(4).toInt()};
                    });
        return c;
    }
    // Copies point to their source through INFAFROM; the largest IND is the newest copy, and no
    // copy reads as 0.
    qint64 copyOf(qint64 source) {
        return scalar("select max(IND) from SCAN_DATA where INFAFROM=:S", {{"S", source}}).toLongLong();
    }
};

// The calendar month step, the shift of the time, the masses, the key, the number and the source.
TEST_F(DumpCopyTest, CopiesGoToTheNextMonthWithMovedTimesAndMasses) {
    const Card c = card();
    ASSERT_GT(c.ind, 0);
    struct Case {
        QDateTime source;
        // The draws are handed out in this order for each copy: first the time, then the gross
        // mass, then the tare.
        QList<int> draws; // time, gross, tare
        QDateTime when;
        int brutto, tara;
    };
    // The expected times fit the same time a calendar month later, minus its seconds, moved by the
    // time draw minus 120 minutes: 31 January 10:00 goes to 28 February, then 239 adds 119 minutes
    // to make 11:59; 23:30 plus 80 minutes crosses into 1 March; 1 October 01:00 goes to 1
    // November, minus 120 minutes, to 31 October 23:00.
    const QList<Case> cases = {
        {QDateTime(QDate(2031, 1, 31), QTime(10, 0, 30)),
         {239, 209, 0},
         QDateTime(QDate(2031, 2, 28), QTime(11, 59)),
         15100,
         8900},
        {QDateTime(QDate(2031, 1, 31), QTime(23, 30)),
         {200, 119, 81},
         QDateTime(QDate(2031, 3, 1), QTime(0, 50)),
         15000,
         9000},
        {QDateTime(QDate(2031, 10, 1), QTime(1, 0)),
         {0, 139, 60},
         QDateTime(QDate(2031, 10, 31), QTime(23, 0)),
         15020,
         8960},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.source.toString().toStdString());
        // Operator 3 and the default TALON '7' let the checks below tell the fields kept from the
        // source apart from the ones the copy sets itself.
        const qint64 source = addAct(k.source, c.poligon, "5", c.gos, c.carrier, 15000, 9000, 3);
        QList<int> draws = k.draws;
        const GroupJobOutcome out =
            copyDumpActs(*m_fdb, {source}, {}, [&](int) { return draws.takeFirst(); });
        EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        EXPECT_EQ(out.done, 1);
        const qint64 copy = copyOf(source);
        ASSERT_GT(copy, source);
        EXPECT_EQ(scalar("select FDATETIME from SCAN_DATA where IND=:I", {{"I", copy}}).toDateTime(), k.when);
        EXPECT_EQ(column(copy, "BRUTTO").toInt(), k.brutto);
        EXPECT_EQ(column(copy, "TARA").toInt(), k.tara);
        EXPECT_EQ(column(copy, "DATAKEY"), c.code);
        // The copy's number is the card's IND times 100 plus the minute of the copy's time, 59 in
        // the first case.
        EXPECT_EQ(column(copy, "AKT_NUM"), QString::number(c.ind * 100 + k.when.time().minute()));
        EXPECT_EQ(column(copy, "P_USERID"), "3");
        EXPECT_EQ(column(copy, "USERID"), "1");
        EXPECT_EQ(column(copy, "TALON"), "7");
        EXPECT_EQ(column(copy, "GOS_NOMER"), c.gos);
    }
}

// The proposed number moves past numbers the landfill used on the source day.
TEST_F(DumpCopyTest, NumberSkipsNumbersOfTheSourceDay) {
    const Card c = card();
    const QDateTime when(QDate(2031, 4, 15), QTime(10, 0));
    const qint64 source = addAct(when, c.poligon, "5", c.gos, c.carrier);
    // The landfill already used the card's base plus 7 and plus 8 on the source day, so the copy
    // moved by 7 minutes goes on to plus 9.
    addAct(when.addSecs(60), c.poligon, QString::number(c.ind * 100 + 7));
    addAct(when.addSecs(120), c.poligon, QString::number(c.ind * 100 + 8));
    QList<int> draws = {127, 100, 100}; // +7 minutes, masses kept
    ASSERT_TRUE(copyDumpActs(*m_fdb, {source}, {}, [&](int) { return draws.takeFirst(); }).error.isEmpty());
    EXPECT_EQ(column(copyOf(source), "AKT_NUM"), QString::number(c.ind * 100 + 9));
}

// Copies that land on one landfill and day never share a number, nor take one a landfill stored there
// during the run; a number is taken whether it is written "000123" or "123".
TEST_F(DumpCopyTest, CopiesOfOneDayGetDifferentNumbers) {
    const Card c = card();
    const QDateTime when(QDate(2031, 4, 20), QTime(10, 0));
    const qint64 first = addAct(when, c.poligon, "5", c.gos, c.carrier);
    const qint64 second = addAct(when.addSecs(30), c.poligon, "6", c.gos, c.carrier);
    const qint64 base = c.ind * 100 + 7;
    // The card's base number, written with leading zeros, on the landfill and day where both
    // copies land; the first copy gets base+1 and the second base+2.
    addAct(when.addMonths(1), c.poligon, QStringLiteral("000") + QString::number(base)); // on the copies' day
    QList<int> draws = {127, 100, 100, 127, 100, 100}; // both copies +7 minutes, masses kept
    ASSERT_TRUE(
        copyDumpActs(*m_fdb, {first, second}, {}, [&](int) { return draws.takeFirst(); }).error.isEmpty());
    EXPECT_EQ(column(copyOf(first), "AKT_NUM"), QString::number(base + 1));
    EXPECT_EQ(column(copyOf(second), "AKT_NUM"), QString::number(base + 2));

    // A landfill storing, during a run, the act number the next copy would take on its day.
    const qint64 third = addAct(when.addSecs(60), c.poligon, "7", c.gos, c.carrier);
    const qint64 fourth = addAct(when.addSecs(90), c.poligon, "8", c.gos, c.carrier);
    const std::unique_ptr<session::TFDB> landfill = vorlan::testing::connectSession(*demo);
    ASSERT_TRUE(landfill);
    draws = {127, 100, 100, 127, 100, 100};
    // After the third act's copy (base+3), the landfill stores base+4 on the copies' day, so the
    // fourth copy skips to base+5.
    const auto arrive = [&](int done) {
        if (done == 1)
            landfill->execEdit({QStringLiteral("insert into SCAN_DATA (FDATETIME,AKT_NUM,POLIGON,REGION,DEL) "
                                               "values (:DT,:NUM,:P,27,0)"),
                                {{"DT", when.addMonths(1).addSecs(3600)},
                                 {"NUM", QString::number(base + 4)},
                                 {"P", c.poligon}}});
        return true;
    };
    ASSERT_TRUE(copyDumpActs(*m_fdb, {third, fourth}, arrive, [&](int) {
                    return draws.takeFirst();
                }).error.isEmpty());
    EXPECT_EQ(column(copyOf(third), "AKT_NUM"), QString::number(base + 3));
    EXPECT_EQ(column(copyOf(fourth), "AKT_NUM"), QString::number(base + 5));
}

// Every listed act is copied, copies too; random draws stay within their ranges.
TEST_F(DumpCopyTest, EveryListedActIsCopiedWithinTheRanges) {
    const Card c = card();
    const QDateTime when(QDate(2031, 5, 20), QTime(12, 0));
    QList<qint64> sources;
    // Twelve acts ten minutes apart; the first is copied once beforehand, and that copy joins the
    // list, so the run also copies a copy.
    for (int i = 0; i < 12; ++i)
        sources << addAct(when.addSecs(i * 600), c.poligon, QVariant(), c.gos, c.carrier);
    ASSERT_TRUE(copyDumpActs(*m_fdb, sources.mid(0, 1)).error.isEmpty());
    sources << copyOf(sources[0]);
    int progressCalls = 0;
    // The progress is reported once for each of the 13 acts.
    const GroupJobOutcome out = copyDumpActs(*m_fdb, sources, [&](int) { return ++progressCalls, true; });
    EXPECT_EQ(out.done, sources.size());
    EXPECT_EQ(progressCalls, sources.size());
    for (const qint64 source : sources) {
        const qint64 copy = copyOf(source);
        ASSERT_GT(copy, 0) << source;
        const QDateTime from =
            scalar("select FDATETIME from SCAN_DATA where IND=:I", {{"I", source}}).toDateTime();
        const QDateTime to =
            scalar("select FDATETIME from SCAN_DATA where IND=:I", {{"I", copy}}).toDateTime();
        // A copy lies within 120 minutes of its source's time a calendar month later, and each
        // mass moves by at most 100, in steps of 20.
        EXPECT_LE(std::abs(from.addMonths(1).secsTo(to)), 120 * 60);
        for (const char* mass : {"BRUTTO", "TARA"}) {
            const int moved = column(copy, mass).toInt() - column(source, mass).toInt();
            EXPECT_LE(std::abs(moved), 100);
            EXPECT_EQ(moved % 20, 0);
        }
    }
}

// A vehicle without a card stops the run; the copies made before it stay.
TEST_F(DumpCopyTest, MissingCardStopsTheRunKeepingEarlierCopies) {
    const Card c = card();
    const QDateTime when(QDate(2031, 7, 3), QTime(9, 0));
    const qint64 first = addAct(when, c.poligon, QVariant(), c.gos, c.carrier);
    // The middle act's plate has no card; the run stops there with the message, keeping the first
    // copy and leaving the last act uncopied.
    const qint64 orphan = addAct(when, c.poligon, QVariant(), "Х999ХХ99", c.carrier);
    const qint64 last = addAct(when, c.poligon, QVariant(), c.gos, c.carrier);
    const GroupJobOutcome out = copyDumpActs(*m_fdb, {first, orphan, last});
    EXPECT_EQ(out.done, 1);
    EXPECT_EQ(out.error, QStringLiteral("Для машины Х999ХХ99 не удалось найти карту"));
    EXPECT_GT(copyOf(first), 0);
    EXPECT_EQ(copyOf(orphan), 0);
    EXPECT_EQ(copyOf(last), 0);
}

} // namespace
