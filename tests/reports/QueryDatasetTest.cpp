// Template queries: {NAME} placeholders, :PARAM values from expressions, a
// detail query run again for every master row, a caller's rows in place of a query.

#include "ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace vorlan::reports;
using namespace vorlan::reports::test;

namespace {

// Carriers takes a {KontragentSFilter} fragment and a :REGION value. Acts runs once per carrier,
// with CARRIER taken from the current Carriers row, POLIGON from its stored value and {TarifSQL}
// pasted straight after :POLIGON with no blank between. UNUSED is declared but never named in the
// SQL, and the summary adds up NETTO over the Act band.
const QByteArray kTemplate = R"(<report>
  <query name="Carriers">
    <sql>select C.IND, C.FNAME from CARRIERS C where C.DEL = 0 and C.REGION = :REGION and C.IND in ({KontragentSFilter}) order by C.FNAME</sql>
    <param name="REGION" expression="REGION"/>
    <param name="UNUSED" expression="1"/>
  </query>
  <query name="Acts">
    <sql>select D.AKT_NUM, D.BRUTTO - D.TARA as NETTO from SCAN_DATA D
where D.CARRIER = :CARRIER and D.FDATETIME >= :DT1 and (:FIO is null or D.FIO = :FIO) and D.POLIGON = :POLIGON{TarifSQL}</sql>
    <param name="CARRIER" expression="Carriers.IND"/>
    <param name="DT1" expression="DT1"/>
    <param name="FIO" expression="FIO"/>
    <param name="POLIGON" value="101"/>
  </query>
  <masterData name="Carrier" dataset="Carriers" height="5">
    <text name="Name" left="0" top="0" width="100" height="5">[Carriers.FNAME]</text>
    <detailData name="Act" dataset="Acts" height="5">
      <text name="ActText" left="5" top="0" width="100" height="5">[Acts.AKT_NUM]: [Acts.NETTO]</text>
    </detailData>
  </masterData>
  <summary name="Total" height="5">
    <text name="Sum" left="0" top="0" width="100" height="5">Всего [SUM(Acts.NETTO, 'Act')]</text>
  </summary>
</report>)";

// Answers by looking at the SQL text. The carriers query gets carriers 5 and 9; any other query is
// treated as the acts query for the carrier passed in CARRIER.
std::shared_ptr<FakeQueryRunner> fakeDatabase() {
    auto runner = std::make_shared<FakeQueryRunner>();
    runner->answer = [](const FakeQueryRunner::Call& call) -> std::unique_ptr<IReportDataSource> {
        if (call.sql.contains("from CARRIERS"))
            return std::make_unique<MemoryDataSource>(QStringList{"IND", "FNAME"},
                                                      QList<QVariantList>{{5, "Альфа"}, {9, "Бета"}});
        // A missing CARRIER reads as 0 and so yields no acts.
        const int carrier = call.params.value("CARRIER").toInt();
        auto acts = std::make_unique<MemoryDataSource>(QStringList{"AKT_NUM", "NETTO"});
        // Integer division sets the number of acts: carrier 5 gets 5/4 = 1 act, 9 gets 2 and 4
        // gets 1. Act i has NETTO carrier*100+i, so 501, then 901 and 902.
        for (int i = 1; i <= carrier / 4; ++i)
            acts->addRow({QStringLiteral("%1-%2").arg(carrier).arg(i), carrier * 100 + i});
        return acts;
    };
    return runner;
}

} // namespace

TEST(QueryDataset, PlaceholdersAndParametersReachTheRunner) {
    auto report = loadReport(kTemplate, "E_REP_LIMIT");
    auto runner = fakeDatabase();
    report->setQueryRunner(runner);
    report->setSqlFragment("KontragentSFilter", "5,9");
    report->setSqlFragment("TarifSQL", " and (D.TARIF in (0,1,2,3)) ");
    report->setVariable("REGION", 27);
    report->setVariable("DT1", QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    report->setVariable("FIO", "");
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();

    // Carriers once; acts once per carrier in each of the two passes (the summary needs a total).
    ASSERT_EQ(runner->calls.size(), 5u);
    const FakeQueryRunner::Call& carriers = runner->calls[0];
    EXPECT_EQ(carriers.sql.toStdString(), "select C.IND, C.FNAME from CARRIERS C where C.DEL = 0 and "
                                          "C.REGION = :REGION and C.IND in (5,9) order by "
                                          "C.FNAME");
    // UNUSED is declared in the template, but the SQL never names :UNUSED, so only REGION is
    // passed.
    EXPECT_EQ(carriers.params, (QVariantMap{{"REGION", 27}}));
    const FakeQueryRunner::Call& acts = runner->calls[1];
    // The fragment brings its own leading blank, because :POLIGON{TarifSQL} in the template has
    // none between them.
    EXPECT_TRUE(acts.sql.endsWith("D.POLIGON = :POLIGON and (D.TARIF in (0,1,2,3)) "))
        << acts.sql.toStdString();
    EXPECT_EQ(acts.params.value("CARRIER").toInt(), 5);
    EXPECT_EQ(acts.params.value("DT1").toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(acts.params.value("POLIGON").toString(), "101")
        << "a parameter without expression keeps its value";
    EXPECT_FALSE(acts.params.contains("FIO")) << "an empty value leaves the parameter unset";
    // Call 2 is the second carrier of the first pass, so the acts queries run in carrier order.
    EXPECT_EQ(runner->calls[2].params.value("CARRIER").toInt(), 9);

    // The total 2304 = 501 + 901 + 902 is counted once, even though the acts query ran in both
    // passes.
    EXPECT_EQ(pageLines(*report->preparedDocument(), 0),
              (QStringList{"Альфа", "5-1: 501", "Бета", "9-1: 901", "9-2: 902", "Всего 2304"}));
}

TEST(QueryDataset, CallersRowsReplaceAQueryOfTheSameName) {
    auto report = loadReport(kTemplate);
    auto runner = fakeDatabase();
    report->setQueryRunner(runner);
    report->setSqlFragment("KontragentSFilter", "5");
    report->setSqlFragment("TarifSQL", "");
    report->setVariable("REGION", 27);
    report->setVariable("DT1", QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    report->setVariable("FIO", "Иванов");
    // Rows handed in under the query's name win over the query. Here there is one carrier, 4,
    // which gets 4/4 = 1 act with NETTO 401.
    report->setDataSource("Carriers", rows({"IND", "FNAME"}, {{4, "Гамма"}}));
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    // Guards the loop below, which would pass trivially on an empty call list.
    ASSERT_FALSE(runner->calls.empty());
    for (const auto& call : runner->calls)
        EXPECT_TRUE(call.sql.contains("from SCAN_DATA")) << "the carriers query does not run";
    // A non-empty FIO is passed unchanged, unlike the empty one in the test above.
    EXPECT_EQ(runner->calls.front().params.value("FIO").toString(), "Иванов");
    EXPECT_EQ(pageLines(*report->preparedDocument(), 0), (QStringList{"Гамма", "4-1: 401", "Всего 401"}));
}
