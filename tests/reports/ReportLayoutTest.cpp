// Layout: page breaks, groups and totals, page numbers, stretching, appending.

#include "ReportTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vorlan::reports;
using namespace vorlan::reports::test;

namespace {

// A4, 10 mm margins: 277 mm of height; header and footer 10 mm each leave 257 mm.
const QByteArray kListTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Список">
  <page size="A4" margins="10"/>
  <reportTitle height="27"><text left="0" top="0" width="100" height="8">Заголовок</text></reportTitle>
  <pageHeader height="10"><text left="0" top="0" width="100" height="6">Шапка</text></pageHeader>
  <masterData name="Row" dataset="Report" height="10">
    <text name="Number" left="0" top="0" width="50" height="8">Строка [Report.N]</text>
  </masterData>
  <pageFooter height="10">
    <text name="PageNo" left="0" top="2" width="100" height="6">Страница [Page] из [TotalPages]</text>
  </pageFooter>
</report>)";

// Rows with the single column N running from 1 to count. The layout tests read N to check order
// and page totals.
std::shared_ptr<MemoryDataSource> numbered(int count) {
    QList<QVariantList> values;
    for (int i = 1; i <= count; ++i)
        values << QVariantList{i};
    return rows({"N"}, values);
}

// Rows run carrier by carrier and, within each carrier, day by day, so every carrier and every day
// forms one unbroken run for the groups. The first Бета row has day 2 like the last Альфа row,
// which shows the inner group restarting on an outer change.
std::shared_ptr<MemoryDataSource> weighings() {
    // carrier, day, netto
    return rows({"CARRIER", "DAY", "NETTO"}, {
                                                 {"Альфа", 1, 100},
                                                 {"Альфа", 1, 200},
                                                 {"Альфа", 2, 300},
                                                 {"Бета", 2, 1000},
                                                 {"Бета", 2, 500},
                                                 {"Гамма", 3, 7},
                                             });
}

} // namespace

TEST(ReportLayout, MasterBandBreaksPagesAndNumbersThem) {
    auto report = loadReport(kListTemplate);
    report->setDataSource("Report", numbered(100));
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    const PreparedDocument& document = *report->preparedDocument();
    // Page 1: 257 - 27 (title) = 230 mm -> 23 rows; then 25 per page: 23 + 25 + 25 + 25 = 98, 2 on page 5.
    const int expectedRows[] = {23, 25, 25, 25, 2};
    ASSERT_EQ(document.pageCount(), 5);
    int next = 1;
    // Each page opens with the title (page 1) or the page header, ends with the footer and holds
    // its share of rows in order.
    for (int page = 0; page < document.pageCount(); ++page) {
        const QStringList lines = pageLines(document, page);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.first(), page == 0 ? "Заголовок" : "Шапка") << page;
        EXPECT_EQ(lines.last(), QStringLiteral("Страница %1 из 5").arg(page + 1)) << page;
        int onPage = 0;
        for (const PageItem& item : document.page(page).items) {
            const auto* text = std::get_if<TextItem>(&item);
            if (!text || !text->text.startsWith(QStringLiteral("Строка "))) continue;
            EXPECT_EQ(text->text, QStringLiteral("Строка %1").arg(next)) << "rows in order, none lost";
            // Baselines must stay above 277 mm, the top of the footer: the 297 mm page minus the
            // 10 mm bottom margin and the 10 mm footer.
            EXPECT_LT(text->baseline.y(), 297.0 - 10.0 - 10.0) << "row " << next << " runs into the footer";
            ++next;
            ++onPage;
        }
        EXPECT_EQ(onPage, expectedRows[page]) << "page " << page + 1;
    }
    // next started at 1, so 101 means all 100 rows printed once.
    EXPECT_EQ(next, 101);
}

TEST(ReportLayout, NestedGroupsWithSumsAndSummaryTotals) {
    // ByCarrier breaks when Report.CARRIER changes, and ByDay inside it breaks when Report.DAY
    // changes. Aggregates without a band name work over the group or summary they stand in, and
    // [Line] counts rows within the innermost group.
    auto report = loadReport(R"(<report>
      <masterData name="Row" dataset="Report" height="5">
        <group name="ByCarrier" condition="Report.CARRIER">
          <groupHeader height="5"><text name="CH" left="0" top="0" width="190" height="5">[Report.CARRIER]: [COUNT()] рейса, [SUM(Report.NETTO)] кг</text></groupHeader>
          <group name="ByDay" condition="Report.DAY">
            <groupHeader height="5"><text name="DH" left="0" top="0" width="190" height="5">день [Report.DAY]</text></groupHeader>
            <groupFooter height="5"><text name="DF" left="0" top="0" width="190" height="5">итог дня [Report.DAY]: [SUM(Report.NETTO)]</text></groupFooter>
          </group>
          <groupFooter height="5"><text name="CF" left="0" top="0" width="190" height="5">итог [Report.CARRIER]: [SUM(Report.NETTO)], max [MAX(Report.NETTO)]</text></groupFooter>
        </group>
        <text name="R" left="0" top="0" width="190" height="5">[Line]. [Report.NETTO]</text>
      </masterData>
      <summary height="10">
        <text name="S" left="0" top="0" width="190" height="5">Всего [SUM(Report.NETTO)] кг, [COUNT()] рейсов, среднее [AVG(Report.NETTO)], min [MIN(Report.NETTO)]</text>
      </summary>
    </report>)");
    report->setDataSource("Report", weighings());
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    // Summary figures: 100+200+300+1000+500+7 = 2107 over 6 rows, the average 2107/6 printed with
    // a decimal comma, and the smallest value 7.
    const QStringList expected = {
        "Альфа: 3 рейса, 600 кг", // header shows the group's total, known from the first pass
        "день 1",
        "1. 100",
        "2. 200",
        "итог дня 1: 300",
        "день 2",
        "1. 300",
        "итог дня 2: 300",
        "итог Альфа: 600, max 300",
        "Бета: 2 рейса, 1500 кг",
        "день 2",
        "1. 1000",
        "2. 500",
        "итог дня 2: 1500", // same day, new carrier: the inner group restarts
        "итог Бета: 1500, max 1000",
        "Гамма: 1 рейса, 7 кг",
        "день 3",
        "1. 7",
        "итог дня 3: 7",
        "итог Гамма: 7, max 7",
        "Всего 2107 кг, 6 рейсов, среднее 351,166666666667, min 7",
    };
    EXPECT_EQ(pageLines(*report->preparedDocument(), 0), expected);
}

TEST(ReportLayout, TotalsInTheTitleAndPageTotalsInTheFooter) {
    auto report = loadReport(R"(<report>
      <page size="A6" margins="5"/>
      <reportTitle height="10"><text name="T" left="0" top="0" width="90" height="5">Всего [SUM(Report.N)] на [TotalPages] стр.</text></reportTitle>
      <masterData name="Row" dataset="Report" height="20">
        <text name="R" left="0" top="0" width="90" height="5">[Report.N]</text>
      </masterData>
      <pageFooter height="10"><text name="F" left="0" top="0" width="90" height="5">На странице [Page]: [SUM(Report.N)]</text></pageFooter>
    </report>)");
    report->setDataSource("Report", numbered(10));
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    const PreparedDocument& document = *report->preparedDocument();
    // A6 is 148 mm high: 148 - 10 - 10 (footer) = 128; title 10 -> 5 rows on page 1, then 6 per page.
    ASSERT_EQ(document.pageCount(), 2);
    // The title already shows the total 55 and the page count. Each footer sums only its own page:
    // rows 1..5 give 15 and rows 6..10 give 40.
    EXPECT_EQ(pageLines(document, 0).first(), "Всего 55 на 2 стр.");
    EXPECT_EQ(pageLines(document, 0).last(), "На странице 1: 15");
    EXPECT_EQ(pageLines(document, 1).last(), "На странице 2: 40");
}

TEST(ReportLayout, StretchedTextGrowsTheBandAndShiftsWhatIsBelow) {
    auto report = loadReport(R"(<report>
      <page size="A5" margins="10"/>
      <masterData name="Row" dataset="Report" height="12" stretch="true">
        <text name="Long" left="0" top="0" width="40" height="6" padding="0">[Report.TEXT]</text>
        <text name="Below" left="0" top="6" width="40" height="6" padding="0">ниже</text>
        <text name="Side" left="50" top="6" width="40" height="6" padding="0">сбоку</text>
        <line name="Rule" left="45" top="0" width="0" height="12" stretch="band"/>
      </masterData>
    </report>)");
    const QString longText =
        QStringLiteral("очень длинный текст, который не поместится в одну строку шириной сорок миллиметров");
    report->setDataSource("Report", rows({"TEXT"}, {{longText}, {"коротко"}}));
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    // Row 1 holds a text that wraps in 40 mm and row 2 a short one. ниже sits under Long, сбоку
    // beside it at the same top, and Rule is a band-height line.
    const PreparedPage& page = report->preparedDocument()->page(0);
    std::vector<double> below;
    double side = 0;
    int longLines = 0;
    std::vector<double> rules;
    // side is taken from the first row only. Text items that are pieces of longText count as its
    // wrapped lines.
    for (const PageItem& item : page.items) {
        if (const auto* text = std::get_if<TextItem>(&item)) {
            if (text->text == QStringLiteral("ниже"))
                below.push_back(text->baseline.y());
            else if (text->text == QStringLiteral("сбоку") && side == 0)
                side = text->baseline.y();
            else if (longText.contains(text->text) && text->text != QStringLiteral("коротко"))
                ++longLines;
        } else if (const auto* line = std::get_if<LineItem>(&item)) {
            rules.push_back(line->to.y() - line->from.y());
        }
    }
    ASSERT_EQ(below.size(), 2u);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_GE(longLines, 3) << "the long text wraps, every line prints";
    // ниже and сбоку share top 6 in the band, so the gap between their baselines in row 1 is how
    // far Long pushed ниже down.
    const double growth = below[0] - side;
    EXPECT_GT(growth, 5.0) << "the object under the grown text moves down, the one beside it does not";
    EXPECT_NEAR(rules[0], 12.0 + growth, 0.01) << "a band-height line follows the grown band";
    EXPECT_NEAR(rules[1], 12.0, 0.01) << "the short row keeps its height";
    // below[0] - growth is where ниже would sit without stretching. Its distance to the next row's
    // ниже is row 1's full height, 12 mm plus the growth.
    EXPECT_NEAR(below[1] - (below[0] - growth), 12.0 + growth, 0.01)
        << "the next row starts below the grown one";
}

TEST(ReportLayout, StartNewPageAndPrintConditions) {
    // startNewPage puts every row on its own page. printIf hides one object per row and the whole
    // summary band.
    auto report = loadReport(R"(<report>
      <masterData name="Act" dataset="Report" height="20" startNewPage="true">
        <text name="No" left="0" top="0" width="90" height="5">Акт [Report.N]</text>
        <text name="Odd" left="0" top="5" width="90" height="5" printIf="Report.N % 2 == 1">нечётный</text>
      </masterData>
      <summary height="5" printIf="SHOW_SUMMARY"><text name="S" left="0" top="0" width="90" height="5">итог</text></summary>
    </report>)");
    report->setDataSource("Report", numbered(3));
    // A false variable hides the summary.
    report->setVariable("SHOW_SUMMARY", false);
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    const PreparedDocument& document = *report->preparedDocument();
    ASSERT_EQ(document.pageCount(), 3);
    // N % 2 == 1 prints нечётный for rows 1 and 3 only.
    EXPECT_EQ(pageLines(document, 0), (QStringList{"Акт 1", "нечётный"}));
    EXPECT_EQ(pageLines(document, 1), (QStringList{"Акт 2"}));
    EXPECT_EQ(pageLines(document, 2), (QStringList{"Акт 3", "нечётный"}));
}

TEST(ReportLayout, AppendedPreparationsFormOneDocument) {
    const QByteArray act = R"(<report name="Акт">
      <page size="A5" margins="10"/>
      <reportTitle height="10"><text name="T" left="0" top="0" width="100" height="6">Акт № [AKT_NUM], стр. [Page] из [TotalPages]</text></reportTitle>
    </report>)";
    Report report;
    // The template is loaded again before each append, and each preparation numbers its own pages,
    // so every act reads page 1 of 1.
    for (const char* number : {"000045", "000046", "000047"}) {
        ASSERT_TRUE(report.loadFromData(act, "E_AKT")) << report.errorString().toStdString();
        report.setVariable("AKT_NUM", number);
        ASSERT_TRUE(report.prepare(true)) << report.errorString().toStdString();
    }
    const auto document = report.preparedDocument();
    ASSERT_EQ(document->pageCount(), 3);
    EXPECT_EQ(pageLines(*document, 0), (QStringList{"Акт № 000045, стр. 1 из 1"}));
    EXPECT_EQ(pageLines(*document, 2), (QStringList{"Акт № 000047, стр. 1 из 1"}));
    // A5 pages come out as 148 by 210 mm.
    EXPECT_EQ(document->page(0).size, QSizeF(148, 210));

    ASSERT_TRUE(report.prepare()) << "without append the earlier pages go";
    EXPECT_EQ(report.preparedDocument()->pageCount(), 1);
    EXPECT_EQ(document->pageCount(), 3) << "a document handed out (to a preview) stays as it was";
}

TEST(ReportLayout, VariablesOfEveryTypeAndTheScriptFunctions) {
    // Covers a variable declared in the template, values of several kinds set from the program,
    // the report functions as script calls, the counterparty lookup, and what printing does with
    // non-finite arithmetic.
    auto report = loadReport(R"(<report>
      <variable name="TARIF" type="text">ТКО</variable>
      <reportTitle height="60">
        <text name="V" left="0" top="0" width="190" height="5" dateFormat="dd.MM.yyyy HH:mm">[TARIF] [BRUTTO] [PRINT_TIME ? 'время' : 'без времени'] [DT] [VOLUME]</text>
        <text name="F1" left="0" top="5" width="190" height="5">[RubToStr(1234.5)]</text>
        <text name="F2" left="0" top="10" width="190" height="5">[CountToStr(BRUTTO)]</text>
        <text name="F3" left="0" top="15" width="190" height="5">[GOSNomerBeauty(GOS_NOMER)]</text>
        <text name="F4" left="0" top="20" width="190" height="5">[GetKontragent(KONTRAGENT)]|[GetKontragent(999)]|</text>
        <text name="F5" left="0" top="25" width="190" height="5">[TalonDateToStr(DT)]</text>
        <text name="Z" left="0" top="30" width="190" height="5">[BRUTTO / 0]|[0 / 0]|[Math.round(BRUTTO / TARA)]</text>
        <text name="J" left="0" top="35" width="190" height="5">[new globalThis.Date(2020, 0, 2).getFullYear()] [FormatDateTime('dd.MM.yyyy', Date)] [Time]</text>
      </reportTitle>
    </report>)");
    // The lookup knows only id 7; any other id gives an empty name, as GetKontragent(999) shows.
    report->setCounterpartyLookup([](int id) { return id == 7 ? QStringLiteral("ООО «Вывоз»") : QString(); });
    report->setVariable("BRUTTO", 21);
    report->setVariable("TARA", 0);
    report->setVariable("PRINT_TIME", true);
    report->setVariable("DT", QDateTime(QDate(2022, 3, 15), QTime(10, 30)));
    report->setVariable("VOLUME", 12.5);
    report->setVariable("GOS_NOMER", "A123BC163");
    report->setVariable("KONTRAGENT", 7);
    // The print time fixes what Date and Time show in the J line.
    report->setPrintTime(QDateTime(QDate(2024, 4, 2), QTime(9, 15)));
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    // Expected: a date and time formatted by the object's dateFormat, and 12.5 with a decimal
    // comma. Division by zero, 0/0 and rounding an infinity each give empty text, and the script
    // Date counts months from 0.
    EXPECT_EQ(pageLines(*report->preparedDocument(), 0),
              (QStringList{"ТКО 21 время 15.03.2022 10:30 12,5",
                           "Одна тысяча двести тридцать четыре рубля 50 копеек", "Двадцать один",
                           "A 123 BC 163", "ООО «Вывоз»||", "Марта 2022", "||", "2020 02.04.2024 09:15:00"}));

    // clearVariables drops every value set from the program. With BRUTTO set again and TARIF
    // coming from the template, the first unknown name in the V line is PRINT_TIME.
    report->clearVariables();
    report->setVariable("BRUTTO", 1);
    EXPECT_FALSE(report->prepare()) << "a variable cleared is unknown again";
    EXPECT_TRUE(report->errorString().contains("PRINT_TIME")) << report->errorString().toStdString();
}

TEST(ReportLayout, DetailBandsAndLineNumbers) {
    // For each master row the filter picks the detail rows, which keep the data set's order.
    // [Line] numbers master rows on their own and restarts for each master's details.
    auto report = loadReport(R"(<report>
      <masterData name="Carrier" dataset="Carriers" height="5">
        <text name="C" left="0" top="0" width="100" height="5">[Line]) [Carriers.NAME]</text>
        <detailData name="Car" dataset="Cars" filter="Cars.CARRIER == Carriers.ID" height="5">
          <text name="A" left="5" top="0" width="100" height="5">[Line]. [Cars.GOS]</text>
        </detailData>
      </masterData>
    </report>)");
    report->setDataSource("Carriers", rows({"ID", "NAME"}, {{1, "Альфа"}, {2, "Бета"}}));
    // Cars is not sorted by carrier, so the filter, not the row order, puts each car under its
    // carrier.
    report->setDataSource("Cars",
                          rows({"CARRIER", "GOS"}, {{2, "B222BB27"}, {1, "A111AA27"}, {2, "C333CC27"}}));
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    EXPECT_EQ(pageLines(*report->preparedDocument(), 0),
              (QStringList{"1) Альфа", "1. A111AA27", "2) Бета", "1. B222BB27", "2. C333CC27"}));
}
