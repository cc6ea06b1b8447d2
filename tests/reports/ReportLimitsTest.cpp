// Hostile templates end with an error naming the template and the limit they
// reached, and the report works again afterwards; a stop asked for ends a
// preparation; {NAME} pastes only SQL fragments the program marked.

#include "ReportTestSupport.h"

#include "reports/engine/ui/PreparationWindow.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace vorlan::reports;
using namespace vorlan::reports::test;

namespace {

// An expression that takes a moment, so that runs over many rows take long.
const char kSlowFalse[] =
    "(function () { var t = 0; for (var i = 0; i &lt; 20000; ++i) t += i; return t &lt; 0; })()";

// Builds one masterData band holding depth group elements, each opened inside the previous one and
// all closed in reverse order, so the nesting depth equals depth. 20,000 goes past the group-depth
// limit named in the expected message, and kMaxGroupDepth sits exactly at it.
QByteArray nestedGroups(int depth) {
    QByteArray xml = "<report><masterData name=\"Rows\" rows=\"1\" height=\"5\">";
    for (int i = 0; i < depth; ++i)
        xml += "<group condition=\"1\">";
    for (int i = 0; i < depth; ++i)
        xml += "</group>";
    return xml + "</masterData></report>";
}

// Returns a template of exactly bytes bytes, made only of a report element around one comment, so
// nothing but the size can trip a limit.
QByteArray paddedTemplate(qsizetype bytes) {
    QByteArray xml = "<report><!--";
    // The opening "<report><!--" is xml.size() = 12 bytes and the closing "--></report>" is the
    // literal 12, so the padding is bytes - 24. For 9 * 1024 * 1024 this gives 9437184 bytes in
    // all, the size the expected message names.
    xml += QByteArray(bytes - xml.size() - 12, 'x');
    return xml + "--></report>";
}

// Load means loadFromData() must refuse the template. Prepare means it must load and prepare()
// must then fail.
enum class Stage { Load, Prepare };

// One template that must stop at a limit, together with the stage that fails and the band, object
// and message fragment the resulting error must carry.
struct HostileCase {
    const char* name;
    QByteArray xml;
    std::function<void(ReportLimits&)> lower; // small limits, so that the case ends quickly
    Stage stage;
    const char* band; // nullptr: not checked
    // Same rule as band: nullptr skips the check, and an empty string requires the error to name
    // no object.
    const char* object;
    const char* message; // part of the message
};

// Cases with an empty lower function run at the default limits, whose values appear in their
// expected messages (200000 rows, 32 levels, 8388608 bytes, 100000 characters). The third case's
// printIf text closes the code around the expression and opens a loop of its own; it must still
// end at the script limit, and already during loading.
std::vector<HostileCase> hostileCases() {
    // Makes a lowering function that sets only the script time limit; 200 ms appears as "0,2 с" in
    // the expected messages.
    const auto scriptMs = [](int ms) { return [ms](ReportLimits& l) { l.scriptMs = ms; }; };
    return {
        {"endless loop in an expression",
         R"(<report><reportTitle name="Title" height="5">
              <text name="Loop" left="0" top="0" width="50" height="5">[(function () { for (;;) {} })()]</text>
            </reportTitle></report>)",
         scriptMs(200), Stage::Prepare, "Title", "Loop", "скрипт выполняется дольше 0,2 с и прерван"},
        {"endless loop in the template's script", "<report><script>for (;;) {}</script></report>",
         scriptMs(200), Stage::Load, "script", "", "скрипт выполняется дольше 0,2 с и прерван"},
        {"endless loop smuggled out of an expression's wrapper",
         R"(<report><reportTitle name="Title" height="5"
              printIf="1); } catch (e) {} })(), (function () { for (;;) {} })(), (function () { try { return (1"/>
            </report>)",
         scriptMs(200), Stage::Load, nullptr, nullptr, "скрипт выполняется дольше 0,2 с и прерван"},
        {"script string doubling without end",
         "<report><script>var s = 'x'; for (;;) s += s;</script></report>",
         [](ReportLimits& l) {
             // The script time limit is raised to ten minutes so that the doubling string reaches
             // the 64 MB memory limit first and the error names memory, not time.
             l.memoryGrowthBytes = 64LL * 1024 * 1024;
             l.scriptMs = 600'000;
         },
         Stage::Load, "script", "", "больше 64 МБ памяти"},
        {"rows=\"100000000\"",
         R"(<report><masterData name="Rows" rows="100000000" height="5"/></report>)",
         {},
         Stage::Load,
         "Rows",
         "",
         "атрибут «rows»: больше 200000 строк"},
        {"20,000 nested groups",
         nestedGroups(20'000),
         {},
         Stage::Load,
         nullptr,
         nullptr,
         "группы вложены глубже 32 уровней"},
        {"a 9 MB template",
         paddedTemplate(9 * 1024 * 1024),
         {},
         Stage::Load,
         "",
         "",
         "шаблон занимает 9437184 байт, больше предела 8388608 байт"},
        {"one page per row",
         R"(<report><masterData name="Rows" rows="50" height="5" startNewPage="true"/></report>)",
         [](ReportLimits& l) { l.pages = 10; }, Stage::Prepare, nullptr, nullptr,
         "в документе больше 10 страниц"},
        {"many slow rows",
         QByteArray(R"(<report><masterData name="Rows" rows="200000" height="5" printIf=")") + kSlowFalse +
             R"("/></report>)",
         [](ReportLimits& l) { l.preparationMs = 200; }, Stage::Prepare, nullptr, nullptr,
         "подготовка документа идет дольше 0,2 с и прервана"},
        {"a text of 200,000 characters",
         R"(<report><reportTitle name="Title" height="5">
              <text name="Long" left="0" top="0" width="50" height="5">[ 'x'.repeat(200000) ]</text>
            </reportTitle></report>)",
         {},
         Stage::Prepare,
         "Title",
         "Long",
         "текст объекта длиннее 100000 символов"},
    };
}

// Calls requestStop() on the report at its first step.
class StoppingObserver : public IPreparationObserver {
public:
    // Keeps the report being prepared so that step() can reach it.
    void started(Report& report, const QString&) override { m_report = &report; }
    // Counts steps and asks for a stop at each one while a report is known; the first request is
    // what ends the preparation.
    void step() override {
        ++steps;
        if (m_report) m_report->requestStop();
    }
    // Drops the report when preparation ends, so a later step() does not touch it.
    void finished() override { m_report = nullptr; }
    int steps = 0;

private:
    // Not owned; only set between started() and finished().
    Report* m_report = nullptr;
};

// 200,000 rows, each evaluating the slow printIf, so a preparation lasts long enough to be stopped
// while it runs.
const QByteArray kManySlowRows =
    QByteArray(R"(<report><masterData name="Rows" rows="200000" height="0" printIf=")") + kSlowFalse +
    R"("/></report>)";

} // namespace

// Each case gets a fresh Report and default limits with the case's lowering applied. Whichever
// stage failed, lastError() must carry the template key given to loadFromData(), the band and
// object where the case names them, and the message fragment. errorString() must begin with the
// key in its quoted form.
TEST(ReportLimits, HostileTemplatesEndAtTheirLimitWithTheTemplateNamed) {
    for (const HostileCase& c : hostileCases()) {
        Report report;
        ReportLimits limits;
        // An empty std::function leaves every default in place.
        if (c.lower) c.lower(limits);
        report.setLimits(limits);
        const bool loaded = report.loadFromData(c.xml, "E_HOSTILE");
        if (c.stage == Stage::Load) {
            EXPECT_FALSE(loaded) << c.name;
        } else {
            // ASSERT returns from the whole test, so a Prepare case that fails to load ends the
            // loop there.
            ASSERT_TRUE(loaded) << c.name << ": " << report.errorString().toStdString();
            EXPECT_FALSE(report.prepare()) << c.name;
            // A failed preparation leaves no pages from the part that did run.
            EXPECT_EQ(report.preparedDocument()->pageCount(), 0) << c.name;
        }
        const ReportError& error = report.lastError();
        EXPECT_EQ(error.templateKey, "E_HOSTILE") << c.name;
        // nullptr skips the check, while "" demands an empty band name.
        if (c.band) {
            EXPECT_EQ(error.band.toStdString(), c.band) << c.name;
        }
        if (c.object) {
            EXPECT_EQ(error.object.toStdString(), c.object) << c.name;
        }
        EXPECT_TRUE(error.message.contains(QString::fromUtf8(c.message)))
            << c.name << ": " << report.errorString().toStdString();
        EXPECT_TRUE(report.errorString().startsWith("Шаблон «E_HOSTILE»"))
            << report.errorString().toStdString();
    }
}

// Each template sits exactly at a limit that a hostile case goes past. kMaxGroupDepth nested
// groups still prepare, 200,000 rows (the most the rows message allows) still load, and a template
// of kMaxTemplateBytes bytes still loads.
TEST(ReportLimits, AtTheLimitsTemplatesStillWork) {
    EXPECT_TRUE(loadReport(nestedGroups(kMaxGroupDepth))->prepare());
    auto rows = loadReport(R"(<report><masterData name="Rows" rows="200000" height="0"/></report>)");
    EXPECT_TRUE(rows->isLoaded());
    EXPECT_TRUE(loadReport(paddedTemplate(kMaxTemplateBytes))->isLoaded());
}

// LOOP starts true, so the first prepare() runs the endless branch and is cut off after 200 ms.
// Setting LOOP false picks the other branch, and a second prepare() on the same report must
// succeed and print the text. An interrupted script therefore leaves the engine usable.
TEST(ReportLimits, AfterAnInterruptedScriptTheReportRunsAgain) {
    auto report = loadReport(R"(<report>
      <variable name="LOOP" type="boolean">true</variable>
      <reportTitle name="Title" height="5">
        <text name="Result" left="0" top="0" width="50" height="5">[LOOP ? (function () { for (;;) {} })() : 'готово']</text>
      </reportTitle></report>)");
    ReportLimits limits;
    limits.scriptMs = 200;
    report->setLimits(limits);
    EXPECT_FALSE(report->prepare());
    EXPECT_TRUE(report->errorString().contains("прерван")) << report->errorString().toStdString();
    report->setVariable("LOOP", false);
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    EXPECT_EQ(pageLines(*report->preparedDocument(), 0), QStringList{"готово"});
}

// The datasetRows limit holds both for query results and for data sources the program gives; the
// error names the set that went past it.
TEST(ReportLimits, DataSetsWithMoreRowsThanTheLimitAreRefused) {
    const QByteArray xml = R"(<report>
      <query name="Acts"><sql>select AKT_NUM from SCAN_DATA</sql></query>
      <masterData name="ActRows" dataset="Acts" height="5"/>
      <masterData name="Given" dataset="Report" height="5"/>
    </report>)";
    ReportLimits limits;
    limits.datasetRows = 3;
    auto runner = std::make_shared<FakeQueryRunner>();
    int queryRows = 3;
    // Captures queryRows by reference, so the value each case sets before prepare() decides how
    // many rows the runner returns.
    runner->answer = [&queryRows](const FakeQueryRunner::Call&) -> std::unique_ptr<IReportDataSource> {
        auto acts = std::make_unique<MemoryDataSource>(QStringList{"AKT_NUM"});
        for (int i = 0; i < queryRows; ++i)
            acts->addRow({i});
        return acts;
    };
    struct Case {
        int queryRows;
        int givenRows;
        const char* error; // nullptr: prepares
    };
    // Three rows in each set is exactly the limit and prepares. A fourth row in either set fails,
    // and the message names that set.
    const Case cases[] = {
        {3, 3, nullptr},
        {4, 3, "бэнд «Acts»: в наборе данных «Acts» больше 3 строк"},
        {3, 4, "бэнд «Report»: в наборе данных «Report» больше 3 строк"},
    };
    for (const Case& c : cases) {
        auto report = loadReport(xml, "E_REP1");
        report->setLimits(limits);
        report->setQueryRunner(runner);
        queryRows = c.queryRows;
        auto given = std::make_shared<MemoryDataSource>(QStringList{"N"});
        for (int i = 0; i < c.givenRows; ++i)
            given->addRow({i});
        report->setDataSource("Report", given);
        // Cleared so the maxRows check below sees only this case's queries.
        runner->calls.clear();
        const bool prepared = report->prepare();
        EXPECT_EQ(prepared, c.error == nullptr) << c.queryRows << "/" << c.givenRows;
        if (c.error) {
            EXPECT_TRUE(report->errorString().contains(QString::fromUtf8(c.error)))
                << report->errorString().toStdString();
        }
        // Every query receives the limit, 3, as maxRows. The four-row case shows the count is
        // still checked when a runner returns more rows than it was asked for.
        for (const auto& call : runner->calls)
            EXPECT_EQ(call.maxRows, 3) << "the runner reads no more than it may";
    }
}

// The observer asks for a stop at the first step, so the slow template never finishes.
// errorString() begins with the template key and ends with the stopped message.
TEST(ReportLimits, AStopEndsThePreparationAndIsUsedUp) {
    auto report = loadReport(kManySlowRows, "E_REP1");
    auto observer = std::make_shared<StoppingObserver>();
    report->setPreparationObserver(observer);
    EXPECT_FALSE(report->prepare());
    EXPECT_GT(observer->steps, 0) << "the observer gets steps while the preparation runs";
    EXPECT_TRUE(report->errorString().startsWith("Шаблон «E_REP1»")) << report->errorString().toStdString();
    EXPECT_TRUE(report->errorString().endsWith(": подготовка документа остановлена"))
        << report->errorString().toStdString();

    // A stop asked for between preparations stops the next one only.
    auto quick = loadReport(R"(<report><masterData name="Rows" rows="3" height="5"/></report>)", "E_REP2");
    // A stop asked for with no preparation running is held until the next prepare(), which fails.
    // The prepare() after that succeeds, so one request ends exactly one preparation.
    quick->requestStop();
    EXPECT_FALSE(quick->prepare());
    EXPECT_TRUE(quick->errorString().contains("остановлена"));
    EXPECT_TRUE(quick->prepare()) << quick->errorString().toStdString();
}

// The zero-delay timer fires only when an event loop runs, which here happens inside prepare()
// while the window is shown. It checks the title, text and button, then clicks stop, which must
// end the preparation as requestStop() does.
TEST(ReportLimits, TheStopButtonOfThePreparationWindowStopsIt) {
    auto report = loadReport(kManySlowRows, "E_REP1");
    report->setDocumentName("Реестр актов");
    auto window = std::make_shared<PreparationWindow>(0);
    report->setPreparationObserver(window);
    QString shownText;
    QTimer::singleShot(0, [&] {
        QDialog* dialog = window->window();
        // An ASSERT here returns only from the lambda, not from the test.
        ASSERT_NE(dialog, nullptr) << "the window is up while the preparation runs";
        EXPECT_EQ(dialog->windowTitle(), "Подготовка документа");
        // Saved and compared after prepare() returns, outside the timer callback.
        shownText = dialog->findChild<QLabel*>("preparationText")->text();
        auto* stop = dialog->findChild<QPushButton*>("stopButton");
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->text(), "Стоп");
        stop->click();
    });
    EXPECT_FALSE(report->prepare());
    EXPECT_TRUE(report->errorString().contains("подготовка документа остановлена"))
        << report->errorString().toStdString();
    EXPECT_EQ(shownText, "Идет подготовка документа «Реестр актов»...");
    // Once prepare() has returned, window() must be null again.
    EXPECT_EQ(window->window(), nullptr) << "the window closes with the preparation";
}

// Only SQL the program marks as such is pasted into a template query; a
// variable set as text (typed, scanned, given on the command line) is refused,
// whatever it holds, and the query does not run.
TEST(ReportLimits, PlaceholdersPasteOnlyMarkedSqlFragments) {
    // The placeholder sits inside quotes in the SQL, so the checks below look for the pasted value
    // as the query's final quoted text.
    const QByteArray xml = R"(<report>
      <variable name="GOS_NOMER" type="text">А123ВС27</variable>
      <query name="Acts"><sql>select AKT_NUM from SCAN_DATA D where D.GOS_NOMER = '{GOS_NOMER}'</sql></query>
      <masterData name="Rows" dataset="Acts" height="5"/>
    </report>)";
    auto report = loadReport(xml, "E_AKT");
    auto runner = std::make_shared<FakeQueryRunner>();
    report->setQueryRunner(runner);
    using Set = std::function<void(Report&)>;
    struct Case {
        const char* name;
        Set set;
        const char* pasted; // nullptr: refused
    };
    // setVariable() replaces a fragment set before it, even with identical text. A number is
    // refused like text, and clearVariables() brings back the template's own value.
    const Case cases[] = {
        {"the template's own value", [](Report&) {}, "А123ВС27"},
        {"text of a user", [](Report& r) { r.setVariable("GOS_NOMER", "x' or '1'='1"); }, nullptr},
        {"a fragment the program built", [](Report& r) { r.setSqlFragment("GOS_NOMER", "B456EK63"); },
         "B456EK63"},
        {"text set over a fragment",
         [](Report& r) {
             r.setSqlFragment("GOS_NOMER", "B456EK63");
             r.setVariable("GOS_NOMER", "B456EK63");
         },
         nullptr},
        {"a number", [](Report& r) { r.setVariable("GOS_NOMER", 5); }, nullptr},
        {"back to the template's values",
         [](Report& r) {
             r.setVariable("GOS_NOMER", "x' or '1'='1");
             r.clearVariables();
         },
         "А123ВС27"},
    };
    for (const Case& c : cases) {
        // Cleared before each case so that settings from the previous case do not carry over.
        report->clearVariables();
        c.set(*report);
        runner->calls.clear();
        const bool prepared = report->prepare();
        EXPECT_EQ(prepared, c.pasted != nullptr) << c.name << ": " << report->errorString().toStdString();
        if (c.pasted) {
            ASSERT_EQ(runner->calls.size(), 1u) << c.name;
            // The query must end with the pasted value in quotes, for example 'B456EK63'.
            EXPECT_TRUE(
                runner->calls[0].sql.endsWith(QStringLiteral("'%1'").arg(QString::fromUtf8(c.pasted))))
                << c.name << ": " << runner->calls[0].sql.toStdString();
        } else {
            EXPECT_TRUE(runner->calls.empty()) << c.name << ": the query does not run";
            const ReportError& error = report->lastError();
            EXPECT_EQ(error.templateKey, "E_AKT") << c.name;
            // The error names "Acts", the query, and not "Rows", the band that reads it.
            EXPECT_EQ(error.band, "Acts") << c.name;
            EXPECT_EQ(error.message.toStdString(),
                      "переменная «GOS_NOMER» — обычный текст, а не фрагмент SQL программы: {GOS_NOMER} в "
                      "тексте запроса не допускается, передайте ее параметром :GOS_NOMER")
                << c.name;
        }
    }
}
