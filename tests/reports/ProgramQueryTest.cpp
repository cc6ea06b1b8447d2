// Template queries on a real database through the program's runner: {NAME}
// fragments, :PARAM values bound (quotes included), a detail query per master
// row, NUMERIC values, server errors; GetKontragent on the carrier cache.

#include "ReportTestSupport.h"
#include "StoreTestSupport.h"

#include "reports/ProgramReport.h"
#include "reports/engine/Report.h"
#include "session/Caches.h"

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::reports;
using namespace vorlan::reports::test;

namespace {

// Lines of the first page, joined for a readable comparison.
std::string firstPage(const Report& report) {
    // Joins the lines of page 0 with " | ". An empty page gives "", which the unset-parameter test
    // expects.
    return pageLines(*report.preparedDocument(), 0).join(" | ").toStdString();
}

// The Carriers master filters by region, DEL, an excluded name and the id list pasted in as the
// CarrierIds fragment. For each carrier row, Acts binds that carrier's IND and the date range,
// with TarifSQL pasted after the range. TONNES is (12500 - 2000) / 1000 = 10.5, printed as "10,5",
// and doubled it prints as 21.
const QByteArray kActsByCarrier = R"(<report>
  <query name="Carriers">
    <sql>select C.IND, C.FNAME from CARRIERS C
where C.REGION = :REGION and C.DEL = :DEL and C.FNAME &lt;&gt; :EXCLUDE and C.IND in ({CarrierIds})
order by C.IND</sql>
    <param name="REGION" expression="REGION"/>
    <param name="DEL" value="0"/>
    <param name="EXCLUDE" expression="EXCLUDE"/>
  </query>
  <query name="Acts">
    <sql>select D.AKT_NUM, cast(D.BRUTTO - D.TARA as numeric(15,2)) / 1000 as TONNES from SCAN_DATA D
where D.CARRIER = :CARRIER and D.FDATETIME >= :DT1 and D.FDATETIME &lt; :DT2{TarifSQL}
order by D.AKT_NUM</sql>
    <param name="CARRIER" expression="Carriers.IND"/>
    <param name="DT1" expression="DT1"/>
    <param name="DT2" expression="DT2"/>
  </query>
  <masterData name="Carrier" dataset="Carriers" height="5">
    <text name="Name" left="0" top="0" width="150" height="5">[Carriers.IND] [Carriers.FNAME]</text>
    <detailData name="Act" dataset="Acts" height="5">
      <text name="ActText" left="5" top="0" width="150" height="5">[Acts.AKT_NUM]: [Acts.TONNES] т, [Acts.TONNES * 2] т</text>
    </detailData>
  </masterData>
</report>)";

class ProgramQueryTest : public StoreDatabase {
protected:
    // Carriers 1, 2 and 5 are region 27 with DEL 0; carrier 3 is in region 63 and carrier 4 is
    // deleted. Carrier 1 has two March acts, one on 1 April that the range leaves out, and one
    // with tariff 4 that TarifSQL leaves out. Carrier 5 has one March act.
    ProgramQueryTest() {
        exec("insert into CARRIERS (IND, FNAME, REGION, DEL) values (1, 'Альфа', 27, 0)");
        exec("insert into CARRIERS (IND, FNAME, REGION, DEL) values (2, 'О''Нил', 27, 0)");
        exec("insert into CARRIERS (IND, FNAME, REGION, DEL) values (3, 'Гамма', 63, 0)");
        exec("insert into CARRIERS (IND, FNAME, REGION, DEL) values (4, 'Дельта', 27, 1)");
        exec("insert into CARRIERS (IND, FNAME, REGION, DEL) values (5, 'Эпсилон', 27, 0)");
        act("1-1", 1, "2024-03-01 08:00:00", 0);
        act("1-2", 1, "2024-03-31 23:59:59", 0);
        act("1-3", 1, "2024-04-01 00:00:00", 0); // outside the month
        act("1-4", 1, "2024-03-10 10:00:00", 4); // industrial tariff, left out by TarifSQL
        act("5-1", 5, "2024-03-05 12:00:00", 1);
    }

    void exec(const QString& sql) { m_fdb->execEdit(sql); }
    void act(const QString& number, int carrier, const QString& time, int tarif) {
        // Every act uses the same weights, so each one reports 10.5 tonnes.
        m_fdb->execEdit("insert into SCAN_DATA (AKT_NUM, CARRIER, FDATETIME, BRUTTO, TARA, TARIF) "
                        "values (:AKT_NUM, :CARRIER, :FDATETIME, 12500, 2000, :TARIF)",
                        {{"AKT_NUM", number},
                         {"CARRIER", carrier},
                         {"FDATETIME", QDateTime::fromString(time, "yyyy-MM-dd HH:mm:ss")},
                         {"TARIF", tarif}});
    }

    std::unique_ptr<Report> actsReport() {
        auto report = loadReport(kActsByCarrier, "E_REP1");
        installReportServices(*m_fdb, *report);
        // The fragments are pasted into the SQL as text, while REGION, EXCLUDE, DT1 and DT2 are
        // bound as parameters. DT2 is 1 April at midnight and the query compares with <, so act
        // 1-3 falls outside the range.
        report->setSqlFragment("CarrierIds", "1,2,3,4,5");
        report->setSqlFragment("TarifSQL", " and (D.TARIF in (0,1,2,3)) ");
        report->setVariable("REGION", 27);
        report->setVariable("EXCLUDE", "Эпсилон");
        report->setVariable("DT1", QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        report->setVariable("DT2", QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        return report;
    }
};

} // namespace

TEST_F(ProgramQueryTest, PlaceholdersAndParametersRunOnTheDatabase) {
    auto report = actsReport();
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    // Carrier 5 is excluded by name, and carrier 2 prints with no acts beneath it because it has
    // none.
    EXPECT_EQ(firstPage(*report), "1 Альфа | 1-1: 10,5 т, 21 т | 1-2: 10,5 т, 21 т | 2 О'Нил");

    // A value with a quote is bound, not pasted into the statement.
    report->setVariable("EXCLUDE", "О'Нил");
    // With the exclusion moved to О'Нил, carrier 5 and its act appear. The quote in the value does
    // not break the statement, which shows it was bound rather than pasted.
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    EXPECT_EQ(firstPage(*report),
              "1 Альфа | 1-1: 10,5 т, 21 т | 1-2: 10,5 т, 21 т | 5 Эпсилон | 5-1: 10,5 т, 21 т");
}

TEST_F(ProgramQueryTest, UnsetParameterIsNullAndSelectsNothing) {
    auto report = actsReport();
    // A comparison with NULL is never true in SQL, so the master query returns no carriers and the
    // page stays empty.
    report->setVariable("EXCLUDE", ""); // empty value: the parameter stays unset
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    EXPECT_EQ(firstPage(*report), "");
}

TEST_F(ProgramQueryTest, ServerErrorStopsThePreparationWithItsText) {
    auto report = actsReport();
    // The fragment now names an unknown column in the detail query, so the server rejects the
    // statement.
    report->setSqlFragment("TarifSQL", " and (D.NO_SUCH_COLUMN = 1) ");
    EXPECT_FALSE(report->prepare());
    const QString error = report->errorString();
    EXPECT_TRUE(error.contains("E_REP1")) << error.toStdString();
    EXPECT_TRUE(error.contains("NO_SUCH_COLUMN")) << error.toStdString();
    // The operator reads what happened in Russian before the server's English text.
    EXPECT_LT(error.indexOf(QStringLiteral("Ошибка базы данных. Операция не выполнена")),
              error.indexOf("NO_SUCH_COLUMN"))
        << error.toStdString();
    EXPECT_GE(error.indexOf(QStringLiteral("Ошибка базы данных")), 0) << error.toStdString();

    // The connection is usable afterwards.
    report->setSqlFragment("TarifSQL", "");
    // With the fragment cleared, preparation must succeed again on the same connection after the
    // server error.
    EXPECT_TRUE(report->prepare()) << report->errorString().toStdString();
}

TEST_F(ProgramQueryTest, GetKontragentReadsTheCarrierCacheWhenTheReportRuns) {
    // The user's region is set before LoadCarrierCach runs. The expected output shows that only
    // that region's non-deleted carriers end up in the cache.
    m_fdb->CurrentUser.REGION = 27;
    session::LoadCarrierCach(*m_fdb);
    auto report = loadReport(R"(<report><reportTitle name="Title" height="30">
  <text name="A" left="0" top="0" width="100" height="5">1=[GetKontragent(1)]</text>
  <text name="B" left="0" top="5" width="100" height="5">3=[GetKontragent(3)]</text>
  <text name="C" left="0" top="10" width="100" height="5">4=[GetKontragent(4)]</text>
  <text name="D" left="0" top="15" width="100" height="5">99=[GetKontragent(99)]</text>
</reportTitle></report>)");
    installReportServices(*m_fdb, *report);
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    // Another region's carrier and a deleted one are not in the cache.
    EXPECT_EQ(firstPage(*report), "1=Альфа | 3= | 4= | 99=");

    // Replacing the cache directly, without reloading, changes the next preparation's output, so
    // GetKontragent reads the cache each time the report runs.
    m_fdb->CarrierCach = {{3, "Гамма (кеш)", ""}};
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    EXPECT_EQ(firstPage(*report), "1= | 3=Гамма (кеш) | 4= | 99=");
}

// A slow query (a cross join of system tables that would run for minutes) is
// cancelled on the server when it passes its time limit or when the user stops
// the preparation; the connection serves the next report at once.
TEST_F(ProgramQueryTest, ASlowQueryIsCancelledOnTheServer) {
    const QByteArray slow = R"(<report>
  <query name="Slow">
    <sql>select count(*) as N from RDB$RELATION_FIELDS A, RDB$RELATION_FIELDS B, RDB$RELATION_FIELDS C</sql>
  </query>
  <masterData name="Rows" dataset="Slow" height="5">
    <text name="Count" left="0" top="0" width="100" height="5">[Slow.N]</text>
  </masterData>
</report>)";
    // Requests a stop on the first preparation step it is told about, so the stop arrives during
    // preparation instead of from a time limit.
    class StopAtFirstStep : public IPreparationObserver {
    public:
        void started(Report& report, const QString&) override { m_report = &report; }
        void step() override { m_report->requestStop(); }
        void finished() override {}

    private:
        Report* m_report = nullptr;
    };
    struct Case {
        const char* name;
        int queryMs;
        bool stopByUser;
        const char* message;
    };
    // The first case sets a 300 ms query limit, which the message prints as "0,3 с". The second
    // keeps kMaxQueryMs and relies on the observer's stop.
    const Case cases[] = {
        {"past the query's time", 300, false, "запрос выполняется дольше 0,3 с и отменен"},
        {"stopped by the user while the query runs", kMaxQueryMs, true, "подготовка документа остановлена"},
    };
    for (const Case& c : cases) {
        auto report = loadReport(slow, "E_SLOW");
        installReportServices(*m_fdb, *report);
        ReportLimits limits;
        limits.queryMs = c.queryMs;
        report->setLimits(limits);
        if (c.stopByUser) report->setPreparationObserver(std::make_shared<StopAtFirstStep>());
        EXPECT_FALSE(report->prepare()) << c.name;
        // Besides the message, the error carries the template key and the name of the query, Slow,
        // in its band field.
        const ReportError& error = report->lastError();
        EXPECT_EQ(error.templateKey, "E_SLOW") << c.name;
        EXPECT_EQ(error.band, "Slow") << c.name;
        EXPECT_EQ(error.message.toStdString(), c.message)
            << c.name << ": " << report->errorString().toStdString();

        // A fresh report on the same connection must prepare and give the usual first page, so the
        // connection still serves queries after the cancellation.
        auto next = actsReport();
        ASSERT_TRUE(next->prepare()) << c.name << ": " << next->errorString().toStdString();
        EXPECT_EQ(firstPage(*next), "1 Альфа | 1-1: 10,5 т, 21 т | 1-2: 10,5 т, 21 т | 2 О'Нил") << c.name;
    }
}
