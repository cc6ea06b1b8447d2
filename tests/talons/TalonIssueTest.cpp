// Issue of talons against a scratch database: municipal ranges in blocks, the journals' condensing
// and period, the range detail's flags, and the numbering of industrial talons under concurrent issue.
#include "support/DemoSession.h"
#include "support/Tools.h"

#include "talons/issue/PrintTalons.h"
#include "talons/issue/TalonIssue.h"

#include "db/DefaultTemplates.h"
#include "db/Query.h"
#include "reports/TemplateStore.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportOutput.h"
#include "session/SchemaCheck.h"
#include "talons/KeyData.h"
#include "talons/TalonCodes.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

using namespace vorlan;
using namespace vorlan::talons;

namespace {

// All tests of a suite share one scratch database, created before the first test with the default
// templates installed. Each test opens its own session and empties TALONS, SCAN_DATA and
// TALON_NUMBERING, so numbers and journals never see rows from an earlier test.
class TalonIssueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        database = new vorlan::testing::ScratchDatabase(QStringLiteral("talonissue"));
        db::installDefaultTemplates(*database->db, db::defaultTemplatesDir());
    }
    // Deleting the database and nulling the pointer lets the derived PromIssueTest suite create
    // its own database through the same static member.
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }
    void SetUp() override {
        // The session is user 7, region 63, which the tests expect to find in the USERID and
        // REGION columns of each talon.
        m_fdb = vorlan::testing::connectSession(*database, {7, QStringLiteral("oper"), 63});
        ASSERT_TRUE(m_fdb);
        m_fdb->execEdit(QStringLiteral("delete from TALONS"));
        m_fdb->execEdit(QStringLiteral("delete from SCAN_DATA"));
        m_fdb->execEdit(QStringLiteral("delete from TALON_NUMBERING"));
    }

    // The defaults are a municipal issue: tariff 0, carrier 11, landfill 2, valid for May 2026.
    TalonIssue issue(int carrier = 11, int poligon = 2, QDate beg = QDate(2026, 5, 1),
                     QDate end = QDate(2026, 5, 31)) const {
        TalonIssue i = issueBy(m_fdb->CurrentUser);
        i.dtBeg = beg;
        i.dtEnd = end;
        i.carrier = carrier;
        i.poligon = poligon;
        i.tarif = 0;
        return i;
    }
    struct Stored {
        int nomer;
        QString talon, datakey;
        int tarif, region, userId;
        bool printed;
    };
    // The `where` text is pasted into the SQL. Ordering by NOMER, then IND, lets the concurrency
    // tests read the lowest and highest numbers from the first and last rows.
    QList<Stored> stored(const QString& where = QStringLiteral("1=1")) {
        QList<Stored> rows;
        m_fdb->read(
            {QStringLiteral("select NOMER, TALON, DATAKEY, TARIF, REGION, USERID, PRINTDATE from TALONS "
                            "where ") +
                 where + QStringLiteral(" order by NOMER, IND"),
             {}},
            [&](const db::Query& q) {
                rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt(),
                             !q.value(6).isNull()});
            });
        return rows;
    }
    struct RangeRow {
        QDate fdate;
        int carrier, poligon, minN, maxN, count;
        bool operator==(const RangeRow&) const = default;
    };
    QList<RangeRow> journal(const TalonJournalFilter& filter) {
        QList<RangeRow> rows;
        m_fdb->read(talonsTkoListStatement(filter, m_fdb->CurrentUser), [&](const db::Query& q) {
            rows.append({q.value(QStringLiteral("FDATE")).toDate(),
                         q.value(QStringLiteral("CARRIER")).toInt(),
                         q.value(QStringLiteral("POLIGON")).toInt(), q.value(QStringLiteral("MINN")).toInt(),
                         q.value(QStringLiteral("MAXN")).toInt(), q.value(QStringLiteral("FCOUNT")).toInt()});
        });
        return rows;
    }
    // The period runs through June, so the June group in JournalKeepsGroupsApart is listed too.
    static TalonJournalFilter may() { return {QDate(2026, 5, 1), QDate(2026, 6, 30), {}, {}}; }
    // Each number is issued on its own, so numbers left out of the list become gaps between runs.
    void writeNumbers(const TalonIssue& i, const QList<int>& numbers) {
        for (int n : numbers)
            generateTalonsTko(*m_fdb, i, n, n);
    }

    inline static vorlan::testing::ScratchDatabase* database = nullptr;
    std::unique_ptr<session::TFDB> m_fdb;
};

TEST_F(TalonIssueTest, GenerationWritesBlocksCutAtFifty) {
    struct Case {
        int from, to, blocks;
    };
    // Blocks break at multiples of 50 in the number, not counted from `from`. 1..50 is one block,
    // 1..120 is three (to 50, 100 and 120), and 49..51 is two (49–50, then 51).
    for (const Case c : {Case{1, 1, 1}, Case{1, 49, 1}, Case{1, 50, 1}, Case{1, 120, 3}, Case{49, 51, 2}}) {
        m_fdb->execEdit(QStringLiteral("delete from TALONS"));
        QList<int> progress;
        // The callback receives the last number of each finished block, and returning true goes on
        // to the next block.
        const GenerateOutcome out = generateTalonsTko(*m_fdb, issue(), c.from, c.to, [&](int last) {
            progress.append(last);
            return true;
        });
        EXPECT_EQ(out.blocks, c.blocks) << c.from << ".." << c.to;
        EXPECT_EQ(out.written, c.to - c.from + 1);
        EXPECT_EQ(progress.size(), c.blocks);
        EXPECT_EQ(progress.last(), c.to);
        const QList<Stored> rows = stored();
        ASSERT_EQ(rows.size(), c.to - c.from + 1);
        for (const Stored& r : rows) {
            TNewTalonData back;
            back.ParseKey(r.datakey);
            EXPECT_EQ(back.Talon, r.talon);
            // The number is stored zero-padded to six digits, so "000003".toInt() gives NOMER 3.
            EXPECT_EQ(r.talon.toInt(), r.nomer);
            EXPECT_EQ(r.talon.size(), 6);
            EXPECT_EQ(back.KontragentID, 11);
            EXPECT_EQ(back.PoligonID, 2);
            EXPECT_EQ(r.region, 63);
            EXPECT_EQ(r.userId, 7);
            EXPECT_TRUE(r.printed);
        }
    }
}

TEST_F(TalonIssueTest, StopAfterABlockKeepsWhatWasWritten) {
    int calls = 0;
    // The callback says go on after the first block and stop after the second. Numbers 1–50 and
    // 51–100 stay written and 101–120 never are.
    const GenerateOutcome out = generateTalonsTko(*m_fdb, issue(), 1, 120, [&](int) { return ++calls < 2; });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.lastNomer, 100);
    EXPECT_EQ(stored().size(), 100);
}

TEST_F(TalonIssueTest, FailedCodeIsSkippedAndDeniedTariffIsMinusOne) {
    TalonIssue i = issue();
    i.tarif = -1;
    // Only talon 3's code decodes with a different region, so that talon fails its check and is
    // skipped, while the other four are written.
    const TalonEncoder breakThird = [](const TNewTalonData& k) {
        TNewTalonData other = k;
        if (k.Talon == QStringLiteral("000003")) other.Region += 1;
        return other.EncodeToString();
    };
    const GenerateOutcome out = generateTalonsTko(*m_fdb, i, 1, 5, {}, breakThird);
    EXPECT_EQ(out.written, 4);
    QList<int> numbers;
    for (const Stored& r : stored()) {
        numbers.append(r.nomer);
        EXPECT_EQ(r.tarif, -1);
    }
    EXPECT_EQ(numbers, (QList<int>{1, 2, 4, 5}));
    int printed = 0;
    // The print statement lists only the talons actually stored: four rows, not five.
    m_fdb->read(printTalonsStatement(i, 1, 5, false), [&](const db::Query&) { ++printed; });
    EXPECT_EQ(printed, 4);
}

TEST_F(TalonIssueTest, RegenerationReplacesCodesAndLosesOldScans) {
    const TalonIssue i = issue();
    generateTalonsTko(*m_fdb, i, 1, 3);
    // before[1] is talon 2, because stored() orders rows by number.
    const QList<Stored> before = stored();
    // An act scanned from talon 2's paper, and one entered by hand with talon 3's number.
    m_fdb->execEdit({QStringLiteral("insert into SCAN_DATA (FDATETIME, DATAKEY, TALON, CARRIER, POLIGON) "
                                    "values ('2026-05-10 10:00:00', :K, '000002', 11, 2)"),
                     {{QStringLiteral("K"), before[1].datakey}}});
    m_fdb->execEdit(QStringLiteral("insert into SCAN_DATA (FDATETIME, DATAKEY, TALON, CARRIER, POLIGON) "
                                   "values ('2026-05-20 10:00:00', 'HAND', '000003', 11, 2)"));
    // The range is May 1, landfill 2, carrier 11, numbers 1–3. Column 2 flags a match by code, and
    // column 3 a match by number only.
    const auto flags = [&] {
        QList<QPair<QVariant, QVariant>> f;
        m_fdb->read(listAktInDetailStatement({QDate(2026, 5, 1), 2, 11, 1, 3}), [&](const db::Query& q) {
            f.append({q.value(2), q.value(3)});
        });
        return f;
    };
    QList<QPair<QVariant, QVariant>> f = flags();
    ASSERT_EQ(f.size(), 3);
    // Talon 1 has no act, talon 2 matches by its code, and talon 3 matches only by its number.
    EXPECT_TRUE(f[0].first.isNull() && f[0].second.isNull());
    EXPECT_EQ(f[1].first.toInt(), 1);
    EXPECT_TRUE(f[2].first.isNull());
    EXPECT_EQ(f[2].second.toInt(), 1);

    // Issuing the same numbers again gives every talon a new code, so the act scanned from talon
    // 2's old paper no longer matches by code.
    generateTalonsTko(*m_fdb, i, 1, 3);
    const QList<Stored> after = stored();
    ASSERT_EQ(after.size(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(after[k].datakey, before[k].datakey);
    f = flags();
    EXPECT_TRUE(f[1].first.isNull());
    EXPECT_EQ(f[1].second.toInt(), 1); // the number still matches
}

TEST_F(TalonIssueTest, JournalCondensesRunsPerGroup) {
    writeNumbers(issue(11), {1, 2, 3, 5, 7, 8});
    // Consecutive numbers make one run: 1, 2, 3 become 1–3 with count 3, 5 stays alone, and 7, 8
    // become 7–8.
    EXPECT_EQ(journal(may()), (QList<RangeRow>{{QDate(2026, 5, 1), 11, 2, 1, 3, 3},
                                               {QDate(2026, 5, 1), 11, 2, 5, 5, 1},
                                               {QDate(2026, 5, 1), 11, 2, 7, 8, 2}}));
}

TEST_F(TalonIssueTest, JournalKeepsGroupsApart) {
    // Two counterparties on one landfill and first day, with interleaved numbers; and the same numbers
    // of one counterparty on another first day.
    writeNumbers(issue(11), {1, 2, 3, 6});
    writeNumbers(issue(12), {4, 5, 7});
    writeNumbers(issue(11, 2, QDate(2026, 6, 1), QDate(2026, 6, 30)), {1, 2});
    const QList<RangeRow> rows = journal(may());
    // Rows come ordered by first day, then by the run's lowest number, with each carrier's runs
    // kept apart.
    const QList<RangeRow> expected = {
        {QDate(2026, 5, 1), 11, 2, 1, 3, 3}, {QDate(2026, 5, 1), 12, 2, 4, 5, 2},
        {QDate(2026, 5, 1), 11, 2, 6, 6, 1}, {QDate(2026, 5, 1), 12, 2, 7, 7, 1},
        {QDate(2026, 6, 1), 11, 2, 1, 2, 2},
    };
    EXPECT_EQ(rows, expected);
    TalonJournalFilter only12 = may();
    // Limiting the carriers to "12" leaves only that carrier's two runs.
    only12.carrierList = QStringLiteral("12");
    EXPECT_EQ(journal(only12).size(), 2);
}

TEST_F(TalonIssueTest, JournalListsTalonsValidAtSomeDayOfThePeriod) {
    // The talon is valid from 10 May to 10 June. A period that touches either end day lists it,
    // while one ending 9 May or starting 11 June does not.
    writeNumbers(issue(11, 2, QDate(2026, 5, 10), QDate(2026, 6, 10)), {1});
    struct Case {
        QDate dt1, dt2;
        bool listed;
    };
    for (const Case c : {Case{QDate(2026, 4, 1), QDate(2026, 5, 10), true},
                         Case{QDate(2026, 6, 10), QDate(2026, 7, 31), true},
                         Case{QDate(2026, 5, 20), QDate(2026, 5, 21), true},
                         Case{QDate(2026, 4, 1), QDate(2026, 5, 9), false},
                         Case{QDate(2026, 6, 11), QDate(2026, 7, 31), false}})
        EXPECT_EQ(journal({c.dt1, c.dt2, {}, {}}).size(), c.listed ? 1 : 0)
            << c.dt1.toString().toStdString() << c.dt2.toString().toStdString();
}

TEST_F(TalonIssueTest, JournalShowsOnlyTheUsersRegion) {
    writeNumbers(issue(), {1});
    // The talons were stored under region 63, so a user in region 27 sees none. With region 0 the
    // row is listed again.
    m_fdb->CurrentUser.REGION = 27;
    EXPECT_TRUE(journal(may()).isEmpty());
    m_fdb->CurrentUser.REGION = 0;
    EXPECT_EQ(journal(may()).size(), 1);
}

// --- industrial talons ---

class PromIssueTest : public TalonIssueTest {
protected:
    // An industrial issue is landfill 4 in March 2026, tariff 7, four waste types, and four
    // ';'-terminated class lines.
    TalonIssue promIssue(int carrier = 21) const {
        TalonIssue i = issue(carrier, 4, QDate(2026, 3, 1), QDate(2026, 3, 31));
        i.tarif = 7;
        i.fkko = {101, 102, 103, 104};
        i.klassOthod = QStringLiteral("a;b;c;d;");
        return i;
    }
};

// An issue's period: the start from 01.01.2000 to five years after today, the end from the start to a
// year after it. The writing functions refuse any other period before writing a talon.
TEST_F(PromIssueTest, TalonsAreWrittenOnlyForAPeriodOfAtMostAYear) {
    // A fixed "today" keeps the upper bound for the start at 14.12.2031, five years later. The end
    // may fall at most on the same date a year after the start, so 01.02.2028 is accepted and
    // 02.02.2028 is refused.
    const QDate today(2026, 12, 14);
    const QDate beg(2027, 2, 1);
    struct Case {
        const char* name;
        QDate start, end;
        const char* error; // empty: issued
    };
    const Case cases[] = {
        {"a month", beg, QDate(2027, 2, 28), ""},
        {"one day", beg, beg, ""},
        {"exactly a year", beg, QDate(2028, 2, 1), ""},
        {"a year and a day", beg, QDate(2028, 2, 2),
         "Талоны выдаются не больше чем на год: конец периода 02.02.2028 позже 01.02.2028."},
        {"the end typed as 2202", QDate(2027, 2, 27), QDate(2202, 11, 3),
         "Талоны выдаются не больше чем на год: конец периода 03.11.2202 позже 27.02.2028."},
        {"the end before the start", beg, QDate(2027, 1, 31),
         "Конец периода 31.01.2027 раньше его начала 01.02.2027."},
        {"a start before 2000", QDate(1999, 12, 1), QDate(1999, 12, 31),
         "Начало периода 01.12.1999 вне допустимых дат: с 01.01.2000 по 14.12.2031."},
        {"a start more than five years ahead", QDate(2031, 12, 15), QDate(2031, 12, 31),
         "Начало периода 15.12.2031 вне допустимых дат: с 01.01.2000 по 14.12.2031."},
        {"no end", beg, QDate(), "Укажите период действия талонов."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(issuePeriodError(c.start, c.end, today), QString::fromUtf8(c.error)) << c.name;

    TalonIssue wrong = promIssue();
    // The period is a year and a day. Every writer must throw, and the empty table then shows that
    // none wrote a talon first.
    wrong.dtEnd = wrong.dtBeg.addYears(1).addDays(1);
    const std::function<void()> writers[] = {
        [&] { generateTalonsTko(*m_fdb, wrong, 1, 3); },
        [&] { issuePromTalons(*m_fdb, wrong, 2, 2027); },
        [&] { reprintPromTalon(*m_fdb, wrong, 5); },
    };
    for (const auto& write : writers)
        EXPECT_THROW(write(), std::invalid_argument);
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(PromIssueTest, NumberingRunsPerLandfillRegionAndYear) {
    EXPECT_EQ(issuePromTalons(*m_fdb, promIssue(), 1, 2026).minNom, 1);
    // The highest number this year is 17: three more are 18, 19 and 20, whoever the counterparty.
    reprintPromTalon(*m_fdb, promIssue(), 17);
    // Counterparty 22 continues the numbering that counterparty 21 left.
    const PromOutcome out = issuePromTalons(*m_fdb, promIssue(22), 3, 2026);
    EXPECT_EQ(out.minNom, 18);
    EXPECT_EQ(out.maxNom, 20);
    EXPECT_EQ(out.written, 3);
    // Another landfill, and another year, start again.
    TalonIssue other = promIssue();
    other.poligon = 5;
    EXPECT_EQ(issuePromTalons(*m_fdb, other, 1, 2026).minNom, 1);
    TalonIssue nextYear = promIssue();
    nextYear.dtBeg = QDate(2027, 1, 1);
    nextYear.dtEnd = QDate(2027, 1, 31);
    EXPECT_EQ(issuePromTalons(*m_fdb, nextYear, 2, 2027).minNom, 1);
}

TEST_F(PromIssueTest, TwoConnectionsIssuingAtOnceNeverShareANumber) {
    auto second = vorlan::testing::connectSession(*database, {8, QStringLiteral("oper2"), 63});
    ASSERT_TRUE(second);
    // The two threads each issue 20 rounds of 3. 120 distinct numbers from 1 to 120 leave no room
    // for a gap.
    constexpr int kRounds = 20;
    constexpr int kCount = 3;
    const auto run = [&](session::TFDB* fdb, int carrier) {
        for (int k = 0; k < kRounds; ++k)
            issuePromTalons(*fdb, promIssue(carrier), kCount, 2026);
    };
    // Each thread uses its own connection, so the two issues race in the database, not inside one
    // session.
    std::thread a(run, m_fdb.get(), 21);
    std::thread b(run, second.get(), 22);
    a.join();
    b.join();
    const QList<Stored> rows = stored();
    ASSERT_EQ(rows.size(), 2 * kRounds * kCount);
    QSet<int> numbers;
    for (const Stored& r : rows)
        numbers.insert(r.nomer);
    EXPECT_EQ(numbers.size(), rows.size());
    EXPECT_EQ(rows.first().nomer, 1);
    EXPECT_EQ(rows.last().nomer, 2 * kRounds * kCount);
}

// Two issues of the same municipal numbers at once store each talon once.
TEST_F(TalonIssueTest, TwoIssuesOfTheSameNumbersAtOnceStoreEachTalonOnce) {
    // Both users issue numbers 1..500 at the same time, yet each number must be stored exactly
    // once.
    auto second = vorlan::testing::connectSession(*database, {8, QStringLiteral("oper2"), 63});
    ASSERT_TRUE(second);
    const TalonIssue mine = issue();
    TalonIssue theirs = mine;
    theirs.userId = 8;
    std::thread a([&] { generateTalonsTko(*m_fdb, mine, 1, 500); });
    std::thread b([&] { generateTalonsTko(*second, theirs, 1, 500); });
    a.join();
    b.join();
    const QList<Stored> rows = stored();
    ASSERT_EQ(rows.size(), 500);
    QSet<int> numbers;
    for (const Stored& r : rows)
        numbers.insert(r.nomer);
    EXPECT_EQ(numbers.size(), 500);
}

// An issue that finds the numbering row held says so and waits for the holder (no failure after a
// few retries), then numbers after what the holder wrote.
TEST_F(PromIssueTest, AHeldNumberingRowIsWaitedFor) {
    issuePromTalons(*m_fdb, promIssue(), 2, 2026); // 1 and 2
    auto holder = vorlan::testing::connectSession(*database, {8, QStringLiteral("oper2"), 63});
    ASSERT_TRUE(holder);
    // The update leaves LAST_NOMER unchanged but locks landfill 4's numbering row until the
    // holder's transaction commits 1.5 seconds later.
    db::Query hold(holder->database(), holder->EditTransaction());
    hold.setStatement({QStringLiteral("update TALON_NUMBERING set LAST_NOMER=LAST_NOMER where POLIGON=:P"),
                       {{"P", promIssue().poligon}}});
    hold.execute();
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        holder->EditTransaction().commit();
    });
    bool waited = false;
    const auto started = std::chrono::steady_clock::now();
    // The callback records that the issue found the row held. The new numbers 3 and 4 follow the 1
    // and 2 written before.
    const PromOutcome out = issuePromTalons(*m_fdb, promIssue(22), 2, 2026, [&] { waited = true; });
    const auto took = std::chrono::steady_clock::now() - started;
    release.join();
    EXPECT_TRUE(waited);
    EXPECT_GE(took, std::chrono::milliseconds(1000)) << "it waited for the holder";
    EXPECT_EQ(out.minNom, 3);
    EXPECT_EQ(out.maxNom, 4);
}

// Not a test of its own: started by AnIssuerKilledWhileHoldingTheRowBlocksNobody, it holds the
// numbering row of landfill 4 in the database named by VORLAN_TEST_HOLD_NUMBERING until it is killed.
TEST(PromIssueHelper, HoldNumberingRow) {
    const QString path = qEnvironmentVariable("VORLAN_TEST_HOLD_NUMBERING");
    // Without the variable the helper skips, so a normal test run never blocks here.
    if (path.isEmpty()) GTEST_SKIP() << "helper of another test";
    db::ConnectionParams params = vorlan::testing::testParams(QStringLiteral("held"));
    params.path = path;
    db::Database database(params);
    database.open();
    // A no-wait transaction makes the update fail at once if the row is already locked, instead of
    // waiting for it.
    db::Transaction tx(database, db::TransactionMode::ReadCommittedWriteNoWait);
    db::Query hold(database, tx,
                   QStringLiteral("update TALON_NUMBERING set LAST_NOMER=LAST_NOMER where POLIGON=4"));
    hold.execute();
    // The flush makes "HELD" reach the parent at once. The loop then keeps the lock until stdin
    // ends or the process is killed.
    std::printf("HELD\n");
    std::fflush(stdout);
    char buf[64];
    while (std::fread(buf, 1, sizeof buf, stdin) > 0) {
    }
}

// A process killed (kill -9) while it holds the numbering row blocks no issue for long: a copy that
// is already waiting for the row gets it once the engine has cleared the dead holder, and numbers on.
TEST_F(PromIssueTest, AnIssuerKilledWhileHoldingTheRowBlocksNobody) {
    issuePromTalons(*m_fdb, promIssue(), 2, 2026); // 1 and 2: the row exists
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORLAN_TEST_HOLD_NUMBERING"), database->params.path);
    holder.setProcessEnvironment(env);
    // The test starts its own executable (read through /proc/self/exe) with a filter that runs
    // only the helper, pointing it at this suite's database file.
    holder.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                 {QStringLiteral("--gtest_filter=PromIssueHelper.HoldNumberingRow")});
    // This polls up to 300 times at 100 ms each, about 30 seconds, for "HELD", and fails early if
    // the helper has exited.
    for (int i = 0; i < 300 && !holder.readAllStandardOutput().contains("HELD"); ++i)
        ASSERT_TRUE(holder.waitForReadyRead(100) || holder.state() == QProcess::Running)
            << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.state(), QProcess::Running);

    std::atomic<bool> waiting = false;
    std::promise<PromOutcome> result;
    // The promise carries either the result or the exception back to the main thread, so a throw
    // from the issue shows up in done.get() instead of ending the program inside the thread.
    std::thread issuer([&] {
        try {
            result.set_value(issuePromTalons(*m_fdb, promIssue(22), 2, 2026, [&] { waiting = true; }));
        } catch (...) {
            result.set_exception(std::current_exception());
        }
    });
    // This waits up to 200 × 50 ms, 10 seconds, for the issue to report the held row before
    // killing the holder.
    for (int i = 0; i < 200 && !waiting; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(waiting) << "the issue did not find the row held";
    holder.kill(); // SIGKILL: the holder's transaction is never ended by it
    holder.waitForFinished();
    std::future<PromOutcome> done = result.get_future();
    const bool finished = done.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    // Joining comes before the ASSERT, so a failed assertion cannot return while a joinable
    // std::thread is alive, which would call std::terminate.
    issuer.join();
    ASSERT_TRUE(finished);
    const PromOutcome out = done.get();
    EXPECT_EQ(out.minNom, 3);
    EXPECT_EQ(out.maxNom, 4);
}

TEST_F(PromIssueTest, WasteTypesGoIntoTheCodeAndTheList) {
    const TalonIssue i = promIssue();
    issuePromTalons(*m_fdb, i, 1, 2026);
    QString code, list;
    m_fdb->read({QStringLiteral("select DATAKEY, FKKO_LIST, TARIF from TALONS"), {}},
                [&](const db::Query& q) {
                    code = q.value(0).toString();
                    list = q.value(1).toString();
                    EXPECT_EQ(q.value(2).toInt(), 7);
                });
    // The waste types are stored as comma-separated ids, each followed by a comma.
    EXPECT_EQ(list, QStringLiteral("101,102,103,104,"));
    TNewTalonData back;
    back.ParseKey(code);
    EXPECT_EQ(back.FKKO, (QList<qint32>{101, 102, 103, 104}));
    // othodLines returns the first three of the four lines, matching the three class lines a
    // printed talon shows.
    EXPECT_EQ(othodLines(i.klassOthod), (QStringList{"a", "b", "c"}));

    // The list read back: types the cache no longer holds are skipped.
    const refdata::FKKOCachArray cache = {{101, 1, QStringLiteral("Один"), 3},
                                          {103, 3, QStringLiteral("Три"), 4}};
    // Ids 102 and 104 are missing from the cache and are dropped. Each remaining type prints as
    // "Пром.Кл." plus the last field of its cache entry, " - " and the name.
    const QList<refdata::TFKKO> types = fkkoFromList(list, cache);
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(klassOthodText(types), QStringLiteral("Пром.Кл.3 - Один;Пром.Кл.4 - Три;"));
    // A list holding only a comma gives no types.
    EXPECT_TRUE(fkkoFromList(QStringLiteral(","), cache).isEmpty());
}

TEST_F(PromIssueTest, ReprintKeepsNumberDatesAndTypes) {
    TalonIssue i = promIssue();
    i.fkko = {};
    issuePromTalons(*m_fdb, i, 2, 2026);
    const QList<Stored> before = stored();
    // Reprinting talon 2 gives it a new code while talon 1 keeps its own. The number, the dates
    // and the empty list (stored as ",") stay as issued.
    reprintPromTalon(*m_fdb, i, 2);
    const QList<Stored> after = stored();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].datakey, before[0].datakey);
    EXPECT_NE(after[1].datakey, before[1].datakey);
    EXPECT_EQ(after[1].nomer, 2);
    QString list;
    QDate beg, end;
    m_fdb->read({QStringLiteral("select FKKO_LIST, FDATE, FDATE_END from TALONS where NOMER=2"), {}},
                [&](const db::Query& q) {
                    list = q.value(0).toString();
                    beg = q.value(1).toDate();
                    end = q.value(2).toDate();
                });
    EXPECT_EQ(list, QStringLiteral(","));
    EXPECT_EQ(beg, QDate(2026, 3, 1));
    EXPECT_EQ(end, QDate(2026, 3, 31));
}

TEST_F(PromIssueTest, PromJournalListsEveryTalon) {
    issuePromTalons(*m_fdb, promIssue(), 3, 2026);
    // The two municipal talons in the same table must not reach the industrial journal.
    generateTalonsTko(*m_fdb, issue(), 1, 2); // municipal ones stay out
    QList<int> numbers;
    m_fdb->read(talonsPromListStatement({QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("4"), {}},
                                        m_fdb->CurrentUser),
                [&](const db::Query& q) { numbers.append(q.value(QStringLiteral("NOMER")).toInt()); });
    // Industrial talons are listed one per number, not condensed into runs.
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));
    // Municipal journal does not show industrial talons.
    EXPECT_TRUE(journal({QDate(2026, 3, 1), QDate(2026, 3, 31), {}, {}}).isEmpty());
}

// --- printed talons ---

using vorlan::testing::runTool;

// Each printed talon's symbol reads back as the code stored for it, and the act register reads that
// code as this talon; several talons share a page.
TEST_F(PromIssueTest, PrintedTalonsScanBackToTheirStoredCodes) {
    // The test needs zbarimg to read symbols and pdftoppm to render pages; without them it is
    // skipped.
    if (!vorlan::testing::scanToolsPresent()) GTEST_SKIP() << "zbarimg or pdftoppm missing";
    struct Case {
        bool industrial;
        const char* templateName;
    };
    for (const Case c : {Case{false, kTalonTemplateTKO}, Case{true, kTalonTemplateProm}}) {
        SCOPED_TRACE(c.templateName);
        m_fdb->execEdit(QStringLiteral("delete from TALONS"));
        TalonIssue i = c.industrial ? promIssue() : issue();
        // Municipal talons 1–7 are written directly, while industrial numbers come from the
        // numbering, so the range is taken from the outcome.
        int from = 1, to = 7;
        if (c.industrial) {
            i.klassOthod =
                QStringLiteral("Пром.Кл.4 - Шлак;Пром.Кл.3 - Окалина;Пром.Кл.5 - Бой;Пром.Кл.4 - Пыль;");
            const PromOutcome out = issuePromTalons(*m_fdb, i, 7, 2026);
            from = out.minNom;
            to = out.maxNom;
        } else {
            generateTalonsTko(*m_fdb, i, from, to);
        }
        // This local hides the member function stored(), which is why the next line calls it
        // through this.
        QHash<QString, QString> stored; // DATAKEY -> TALON
        for (const Stored& r : this->stored())
            stored.insert(r.datakey, r.talon);

        reports::TemplateStore store(*m_fdb);
        store.LoadDocumentCache();
        reports::Report report;
        QString error;
        ASSERT_TRUE(
            store.LoadReport(QString::fromLatin1(c.templateName), report, QDate::currentDate(), &error))
            << error.toStdString();
        // setTalonsReport fills the report for numbers from..to and returns how many talons it
        // set, 7 here.
        EXPECT_EQ(setTalonsReport(*m_fdb, report, i, from, to, c.industrial,
                                  {QStringLiteral("ТКО"), QStringLiteral("Полигон Северный"),
                                   QStringLiteral("ООО Чистый город")}),
                  7);
        ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("talons.pdf"));
        ASSERT_TRUE(reports::exportPdf(*report.preparedDocument(), pdf, {}, &error)) << error.toStdString();
        EXPECT_EQ(report.preparedDocument()->name(), QStringLiteral("Талоны с № %1 по %2").arg(from).arg(to));

        const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("ООО Чистый город"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Полигон Северный"))) << text.toStdString();
        if (c.industrial) {
            EXPECT_TRUE(text.contains(QStringLiteral("Пром.Кл.5 - Бой")));
            EXPECT_FALSE(text.contains(QStringLiteral("Пыль"))); // a fourth type is not printed
        }

        const QStringList scanned = vorlan::testing::scannedCodes(
            vorlan::testing::renderPage(pdf, 1, dir.filePath(QStringLiteral("page"))));
        ASSERT_FALSE(scanned.isEmpty()) << "no symbol found";
        EXPECT_GE(scanned.size(), 4); // several talons on the first page
        // Every symbol on page one must be one of the stored codes, and decoding it as a reading
        // must give back the same number, carrier and landfill, plus the waste types for
        // industrial talons.
        for (const QString& code : scanned) {
            ASSERT_TRUE(stored.contains(code)) << code.toStdString();
            TKeyData key;
            ASSERT_TRUE(key.ParseKey(code, 0));
            EXPECT_TRUE(key.isTalon);
            EXPECT_EQ(key.Talon.Talon, stored.value(code));
            EXPECT_EQ(key.KontragentID, i.carrier);
            EXPECT_EQ(key.Poligon, i.poligon);
            if (c.industrial) {
                EXPECT_EQ(key.Talon.FKKO, i.fkko);
            }
        }
    }
}

} // namespace

namespace {

// A database created before the numbering table existed gets a message naming it, and no talon.
TEST(PromIssueSchema, DatabaseWithoutTheNumberingTableSaysSoAndWritesNothing) {
    // Dropping TALON_NUMBERING reproduces a database created before that table. The issue must
    // throw SchemaOutdated naming the table and leave TALONS empty.
    vorlan::testing::ScratchDatabase database(QStringLiteral("nonumbering"));
    {
        db::Transaction tx(*database.db, db::TransactionMode::ReadCommittedWriteNoWait);
        db::Query(*database.db, tx, QStringLiteral("drop table TALON_NUMBERING")).execute();
        tx.commit();
    }
    const auto fdb = vorlan::testing::connectSession(database, {7, QStringLiteral("oper"), 63});
    ASSERT_TRUE(fdb);
    TalonIssue issue = issueBy(fdb->CurrentUser);
    issue.dtBeg = QDate(2026, 3, 1);
    issue.dtEnd = QDate(2026, 3, 31);
    issue.carrier = 21;
    issue.poligon = 4;
    issue.tarif = 7;
    try {
        issuePromTalons(*fdb, issue, 2, 2026);
        ADD_FAILURE() << "issued without the numbering table";
    } catch (const session::SchemaOutdated& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("таблицы TALON_NUMBERING")));
    }
    EXPECT_EQ(fdb->readValue({QStringLiteral("select count(*) from TALONS"), {}}).toInt(), 0);
}

} // namespace
