// The act report templates against a demo database: for each table of settings the report's rows and
// totals (read from the prepared document) equal counts and sums computed in plain SQL.
#include "support/DemoSession.h"

#include "acts/ActReports.h"
#include "acts/Tarif.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "reports/ProgramReport.h"
#include "reports/engine/PreparedDocument.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportOutput.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>

using namespace vorlan;
using namespace vorlan::acts;

namespace {

// -1 marks a value that was not read: no total line was found, or no netto offset was given.
struct Totals {
    qint64 count = -1;
    qint64 netto = -1;
};

// Keeps only digits and minus signs, dropping spaces, separators and words; "1 234,5" gives
// "12345".
QString digits(const QString& text) {
    QString d;
    for (QChar c : text)
        if (c.isDigit() || c == u'-') d += c;
    return d;
}

// The text items of every page, top to bottom and left to right.
QStringList documentLines(const reports::PreparedDocument& document) {
    // Items are ordered by position in tenths of a unit, the vertical one first. The multimap
    // keeps items at equal positions in insertion order. Text items are placed by their baseline
    // and HTML items by the top left of their rect.
    QStringList lines;
    for (int page = 0; page < document.pageCount(); ++page) {
        std::multimap<std::pair<long, long>, QString> ordered;
        for (const reports::PageItem& item : document.page(page).items) {
            if (const auto* text = std::get_if<reports::TextItem>(&item))
                ordered.emplace(std::make_pair(std::lround(text->baseline.y() * 10),
                                               std::lround(text->baseline.x() * 10)),
                                text->text);
            else if (const auto* html = std::get_if<reports::HtmlItem>(&item))
                ordered.emplace(
                    std::make_pair(std::lround(html->rect.top() * 10), std::lround(html->rect.left() * 10)),
                    html->plainText);
        }
        for (const auto& [position, text] : ordered)
            lines << text;
    }
    return lines;
}

// The demo data is changed once for the whole suite in SetUpTestSuite; each test then has the last
// forty days as its period.
class ActReportTemplates : public vorlan::testing::DemoSessionTest<ActReportTemplates> {
public:
    static constexpr char kDemoName[] = "actreports";
    static constexpr int kDemoActs = 1500;

protected:
    // Shifts some vehicle cards and adds gate-log and change-history rows, so the card-term,
    // photo, stay and history filters have something to match.
    static void SetUpTestSuite() {
        vorlan::testing::DemoSessionTest<ActReportTemplates>::SetUpTestSuite();
        db::Database& db = *demo->db;
        // Cards that ended before today and cards that began a few days ago.
        db.executeImmediate("update REESTR_AVTO set ENDTO = current_date - 12 where mod(IND, 7) = 1");
        db.executeImmediate("update REESTR_AVTO set BEGINFROM = current_date - 6 where mod(IND, 7) = 2");
        // Gate-log rows: every fifth act, photos on every other one of them, stays of 0 to 19 minutes.
        db.executeImmediate(
            "insert into AVTO_LOG (GOS_NOMER, IN_DATETIME, OUT_DATETIME, AKT_ID, FOTO1, POLIGON, REGION) "
            "select D.GOS_NOMER, dateadd(-mod(D.IND, 20) minute to D.FDATETIME), D.FDATETIME, D.IND, "
            "iif(mod(D.IND, 10) = 0, x'FFD8', null), D.POLIGON, D.REGION from SCAN_DATA D where mod(D.IND, "
            "5) = 0");
        // Change history: users 1 and 2 over the acts' own days.
        db.executeImmediate(
            "insert into SCAN_DATA_HISTORY (SCANIND, FTYPE, OLD_VALUE, NEW_VALUE, USERID, EDITDATE) "
            "select D.IND, 8, '1', '2', 1 + mod(D.IND / 4, 2), dateadd(mod(D.IND, 3) day to D.FDATETIME) "
            "from SCAN_DATA D where mod(D.IND, 4) = 0");
    }

    void SetUp() override {
        vorlan::testing::DemoSessionTest<ActReportTemplates>::SetUp();
        const QDate today = QDate::currentDate();
        // Forty days back through today.
        m_from = today.addDays(-40);
        m_to = today;
    }

    // Prepares the template compiled into the program with the variables; the document's lines.
    QStringList run(const QString& key, const ReportVariables& variables, int* pages = nullptr) {
        QFile file(QStringLiteral(":/templates/%1.vrt").arg(key));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << key.toStdString();
        reports::Report report;
        reports::installReportServices(*m_fdb, report);
        EXPECT_TRUE(report.loadFromData(file.readAll(), key)) << report.errorString().toStdString();
        applyReportVariables(report, variables);
        EXPECT_TRUE(report.prepare()) << report.errorString().toStdString();
        if (!report.preparedDocument()) return {};
        if (pages) *pages = report.preparedDocument()->pageCount();
        // To look at the reports: VORLAN_SHOT_DIR keeps the first document of each template as PDF.
        const QString shots = qEnvironmentVariable("VORLAN_SHOT_DIR");
        // A PDF is written only if none exists yet for the key, so the first run of each template
        // is the one kept.
        if (!shots.isEmpty() && !QFile::exists(shots + u'/' + key + QStringLiteral(".pdf")))
            reports::exportPdf(*report.preparedDocument(), shots + u'/' + key + QStringLiteral(".pdf"));
        return documentLines(*report.preparedDocument());
    }

    // The count and net mass of the total line ("ИТОГО: актов N", then brutto, tara, netto).
    static Totals totals(const QStringList& lines, const QString& caption, int nettoOffset) {
        Totals t;
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (!lines[i].startsWith(caption)) continue;
            t.count = digits(lines[i].mid(caption.size())).toLongLong();
            if (nettoOffset > 0 && i + nettoOffset < lines.size())
                t.netto = digits(lines[i + nettoOffset]).toLongLong();
            break;
        }
        return t;
    }

    // Runs an SQL statement whose first two columns are a count and a mass. When it names :D1, the
    // statement is bound to midnight of m_from and midnight after m_to, so all of m_to counts.
    Totals expected(const QString& sql) {
        Totals t;
        db::Params params;
        if (sql.contains(":D1"))
            params = {{"D1", QDateTime(m_from, QTime(0, 0))},
                      {"D2", QDateTime(m_to.addDays(1), QTime(0, 0))}};
        m_fdb->read({sql, params}, [&t](const db::Query& q) {
            t.count = q.value(0).toLongLong();
            t.netto = q.value(1).toLongLong();
        });
        return t;
    }

    // Each row overwrites v, so v holds the last row's first column; the callers ask for a single
    // row.
    QVariant scalar(const QString& sql) {
        QVariant v;
        m_fdb->read({sql, {}}, [&v](const db::Query& q) { v = q.value(0); });
        return v;
    }

    // A copy of the current user with region, rights and sub-contractor visibility replaced. The
    // defaults are region 0, empty rights and the box visible.
    ReportUser user(bool subContractors = true, int region = 0, const QString& rights = {}) const {
        ReportUser u;
        u.user = m_fdb->CurrentUser;
        u.user.REGION = region;
        u.user.RIGHTS = rights;
        u.subContractorVisible = subContractors;
        return u;
    }

    QDate m_from, m_to;
};

// The prefix ends in "and " so each case appends its own condition. Missing brutto or tara counts
// as 0 in the mass.
const char* const kActsOfPeriod =
    "select count(*), coalesce(sum(coalesce(D.BRUTTO, 0) - coalesce(D.TARA, 0)), 0) from SCAN_DATA D "
    "where D.DEL = 0 and D.FDATETIME >= :D1 and D.FDATETIME < :D2 and ";

// Each case changes the settings or the user. The total line's count and netto must equal SQL over
// the period, and every filtering case must differ from the defaults.
TEST_F(ActReportTemplates, ActsReportFollowsEveryFilter) {
    // The first positive SUB_IND value is used as a carrier id that has sub-contractors.
    const QString carrierWithSubs =
        scalar("select first 1 SUB_IND from CARRIERS where SUB_IND > 0 order by SUB_IND").toString();
    const QString landfill = scalar("select first 1 POLIGON from SCAN_DATA order by POLIGON").toString();
    // The plates of the first two acts that have a driver, as a quoted SQL list.
    const QString plates =
        scalar(
            "select list(distinct '''' || GOS_NOMER || '''') from (select first 2 GOS_NOMER from SCAN_DATA "
            "where DEL = 0 and FIO <> '' order by IND)")
            .toString();
    const QString driver =
        scalar("select first 1 FIO from SCAN_DATA where DEL = 0 and FIO <> '' order by IND").toString();
    struct Case {
        const char* name;
        std::function<void(ActReportSettings&, ReportUser&)> set;
        QString condition; // over the acts D of the period
    };
    // By default acts with either bit 4 or bit 8 of OPTIONS (12 = 4 + 8) are left out. With both
    // settings at 0 every act is counted; a value of 2 keeps only the acts with that bit set.
    const auto accounted = QStringLiteral("bin_and(D.OPTIONS, 12) = 0");
    const QList<Case> cases = {
        {"defaults", [](ActReportSettings&, ReportUser&) {}, accounted},
        {"accounting all", [](ActReportSettings& s, ReportUser&) { s.noCarrier = s.noPoligon = 0; }, "1 = 1"},
        {"rejected for carrier",
         [](ActReportSettings& s, ReportUser&) {
             // noCarrier 2 keeps the acts marked with bit 8.
             s.noCarrier = 2;
             s.noPoligon = 0;
         },
         "bin_and(D.OPTIONS, 8) > 0"},
        {"rejected for landfill",
         [](ActReportSettings& s, ReportUser&) {
             // noPoligon 2 keeps the acts marked with bit 4.
             s.noCarrier = 0;
             s.noPoligon = 2;
         },
         "bin_and(D.OPTIONS, 4) > 0"},
        {"landfill", [&](ActReportSettings& s, ReportUser&) { s.poligonList = landfill; },
         accounted + " and D.POLIGON = " + landfill},
        {"carrier with sub-contractors",
         [&](ActReportSettings& s, ReportUser& u) {
             // With the box hidden from the user, a carrier brings its sub-contractors' acts too.
             // With the box visible and unticked, it brings only its own.
             s.carrierList = carrierWithSubs;
             u.subContractorVisible = false;
         },
         accounted + " and (D.CARRIER = " + carrierWithSubs +
             " or D.CARRIER in (select IND from CARRIERS where SUB_IND = " + carrierWithSubs + "))"},
        {"carrier alone", [&](ActReportSettings& s, ReportUser&) { s.carrierList = carrierWithSubs; },
         accounted + " and D.CARRIER = " + carrierWithSubs},
        {"sub-contractor box ticked",
         [&](ActReportSettings& s, ReportUser&) {
             s.carrierList = carrierWithSubs;
             // A visible ticked box includes the sub-contractors again.
             s.subContractorBoxVisible = s.subContractorBoxChecked = true;
         },
         accounted + " and (D.CARRIER = " + carrierWithSubs +
             " or D.CARRIER in (select IND from CARRIERS where SUB_IND = " + carrierWithSubs + "))"},
        {"talons 1 to 10",
         [](ActReportSettings& s, ReportUser&) {
             // Talons compare as integers within the inclusive range.
             s.talonFrom = 1;
             s.talonTo = 10;
         },
         accounted + " and cast(D.TALON as integer) between 1 and 10"},
        {"talons up to 5", [](ActReportSettings& s, ReportUser&) { s.talonTo = 5; },
         accounted + " and cast(D.TALON as integer) between 0 and 5"},
        {"vehicles",
         [&](ActReportSettings& s, ReportUser&) {
             // vehicleSql goes straight into an IN list; the text only has to be non-empty.
             s.vehicleText = "x";
             s.vehicleSql = plates;
         },
         accounted + " and D.GOS_NOMER in (" + plates + ")"},
        {"driver",
         [&](ActReportSettings& s, ReportUser&) {
             s.driverText = driver;
             s.driverSql = "'" + driver + "'";
         },
         accounted + " and D.FIO = '" + driver + "'"},
        {"act numbers", [](ActReportSettings& s, ReportUser&) { s.numAct = "1, 2 3,7"; },
         accounted + " and cast(D.AKT_NUM as integer) in (1, 2, 3, 7)"},
        {"tariffs", [](ActReportSettings& s, ReportUser&) { s.tarifList = "0,4"; },
         accounted + " and D.TARIF in (0, 4)"},
        {"tariff rights", [](ActReportSettings&, ReportUser& u) { u.user.RIGHTS = TarifRightKey(TarifTKO); },
         accounted + " and D.TARIF <> 0"},
        {"gps", [](ActReportSettings& s, ReportUser&) { s.gpsList = "33,2"; },
         accounted + " and D.GPS_STATUS in (33, 2)"},
        {"sorting only", [](ActReportSettings& s, ReportUser&) { s.sorting = Qt::Checked; },
         accounted + " and D.IS_SORT = 1"},
        {"without sorting", [](ActReportSettings& s, ReportUser&) { s.sorting = Qt::Unchecked; },
         accounted + " and D.IS_SORT = 0"},
        {"by weighing", [](ActReportSettings& s, ReportUser&) { s.massIndex = 1; },
         accounted + " and coalesce(D.VOLUME, 0) = 0 and coalesce(D.AVG_VES, 0) = 0"},
        {"by volume", [](ActReportSettings& s, ReportUser&) { s.massIndex = 2; },
         accounted + " and D.VOLUME > 0 and coalesce(D.AVG_VES, 0) = 0"},
        {"by average", [](ActReportSettings& s, ReportUser&) { s.massIndex = 3; },
         accounted + " and D.AVG_VES > 0"},
        {"region", [](ActReportSettings&, ReportUser& u) { u.user.REGION = 27; },
         accounted + " and D.REGION = 27"},
        {"bad cards", [](ActReportSettings& s, ReportUser&) { s.onlyBadCar = true; },
         accounted + " and not exists (select 1 from REESTR_AVTO A where A.GOS_NOMER = D.GOS_NOMER and "
                     "cast(D.FDATETIME as date) >= A.BEGINFROM and cast(D.FDATETIME as date) <= A.ENDTO)"},
        {"without photos", [](ActReportSettings& s, ReportUser&) { s.withoutFoto = true; },
         accounted + " and mod(D.IND, 10) <> 0"},
        {"grouped and closed",
         [](ActReportSettings& s, ReportUser&) {
             // Group 6 is the carrier; hiding the details must leave the totals unchanged.
             s.groupIndex = 6;
             s.hideDetails = true;
         },
         accounted},
    };
    const Totals all = expected(QString::fromLatin1(kActsOfPeriod) + "1 = 1");
    // The period must hold enough acts for the filters to make a difference.
    ASSERT_GT(all.count, 500);
    const Totals defaults = expected(QString::fromLatin1(kActsOfPeriod) + accounted);
    for (const Case& c : cases) {
        ActReportSettings s;
        s.from = m_from;
        s.to = m_to;
        ReportUser u = user();
        c.set(s, u);
        const Totals want = expected(QString::fromLatin1(kActsOfPeriod) + c.condition);
        const QStringList lines = run("E_REP1", actReportVariables(s, ActReportKind::Acts, kReportForm1, u));
        const Totals got = totals(lines, "ИТОГО: актов ", 3);
        EXPECT_EQ(got.count, want.count) << c.name;
        EXPECT_EQ(got.netto, want.netto) << c.name;
        // The two cases that filter nothing are skipped; any other case with the default count
        // would not prove that its filter works.
        if (QString(c.name) != "defaults" && QString(c.name) != "grouped and closed") {
            EXPECT_NE(want.count, defaults.count)
                << c.name << ": the filter changes nothing on the demo data";
        }
    }
}

// Grouping by carrier gives one header and one subtotal per carrier name. Hiding the details
// prints fewer pages with the same netto. Times are printed unless showDate is set.
TEST_F(ActReportTemplates, GroupingGivesSubtotalsAndCloseGroupHidesRows) {
    ActReportSettings s;
    s.from = m_from;
    s.to = m_to;
    s.noCarrier = s.noPoligon = 0;
    s.groupIndex = 6; // carrier
    // Distinct carrier names among all acts of the period, since the accounting filter is off; the
    // 0 column is unused.
    const qint64 carriers =
        expected("select count(distinct C.FNAME), 0 from SCAN_DATA D join CARRIERS C on C.IND = D.CARRIER "
                 "where D.DEL = 0 and D.FDATETIME >= :D1 and D.FDATETIME < :D2")
            .count;
    int detailedPages = 0, closedPages = 0;
    const QStringList detailed =
        run("E_REP1", actReportVariables(s, ActReportKind::Acts, kReportForm1, user(false)), &detailedPages);
    EXPECT_EQ(detailed.filter("Итого по группе").size(), carriers);
    EXPECT_EQ(detailed.filter(QRegularExpression("^Перевозчик: ")).size(), carriers);
    s.hideDetails = true;
    const QStringList closed =
        run("E_REP1", actReportVariables(s, ActReportKind::Acts, kReportForm1, user(false)), &closedPages);
    EXPECT_EQ(closed.filter("Итого по группе").size(), carriers);
    EXPECT_LT(closedPages, detailedPages);
    EXPECT_EQ(totals(closed, "ИТОГО: актов ", 3).netto, totals(detailed, "ИТОГО: актов ", 3).netto);
    // Dates with time unless the date box is ticked or the rights hide the time.
    const QRegularExpression withTime("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$");
    EXPECT_FALSE(detailed.filter(withTime).isEmpty());
    s.hideDetails = false;
    // showDate makes the report print dates without their times.
    s.showDate = true;
    EXPECT_TRUE(run("E_REP1", actReportVariables(s, ActReportKind::Acts, kReportForm1, user()))
                    .filter(withTime)
                    .isEmpty());
}

TEST_F(ActReportTemplates, SortOrderLegalEntitiesAndHiddenTimes) {
    ActReportSettings s;
    s.from = m_from;
    s.to = m_to;
    // Sort index 2 orders by net mass; the SQL breaks ties by date and then IND.
    s.sortIndex = 2; // net mass
    const QString lightest =
        scalar(QStringLiteral("select first 1 D.AKT_NUM from SCAN_DATA D where D.DEL = 0 and "
                              "bin_and(D.OPTIONS, 12) = 0 and D.FDATETIME >= '%1' and "
                              "D.FDATETIME < '%2' order by D.BRUTTO - D.TARA, D.FDATETIME, D.IND")
                   .arg(m_from.toString("dd.MM.yyyy"), m_to.addDays(1).toString("dd.MM.yyyy")))
            .toString();
    QStringList lines = run("E_REP1", actReportVariables(s, ActReportKind::Acts, kReportForm1, user()));
    // After the "Нетто, кг" header, the first row's number is the next line and its act number is
    // three lines on.
    const qsizetype head = lines.indexOf("Нетто, кг");
    ASSERT_GE(head, 0);
    EXPECT_EQ(lines.value(head + 1), "1");
    EXPECT_EQ(lines.value(head + 3), lightest);

    // Grouped by landfill, split by legal entity: the groups carry the entities' names.
    s.sortIndex = 0;
    // Group 5 is the landfill; splitting by entity names the groups after the landfill's legal
    // entities.
    s.groupIndex = 5;
    s.splitByEntity = true;
    // An entity whose name differs from its landfill's and that has counted acts in the last
    // thirty days, so seeing its name in a header shows the split.
    const QString entity =
        scalar("select first 1 R.FNAME from POLIGONS_REG R join POLIGONS P on P.IND = R.POLIGON "
               "where R.FNAME <> P.FNAME and exists (select 1 from SCAN_DATA D where D.UR_NAME_ID = "
               "R.IND and D.DEL = 0 and bin_and(D.OPTIONS, 12) = 0 and D.FDATETIME > current_date - 30)")
            .toString();
    ASSERT_FALSE(entity.isEmpty());
    lines = run("E_REP1", actReportVariables(s, ActReportKind::Acts, kReportForm1, user()));
    EXPECT_TRUE(lines.contains("Полигон: " + entity));
    s.splitByEntity = false;
    lines = run("E_REP1", actReportVariables(s, ActReportKind::Acts, kReportForm1, user()));
    EXPECT_FALSE(lines.contains("Полигон: " + entity));

    // Rights that hide the time print dates alone.
    const QRegularExpression withTime("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$");
    EXPECT_FALSE(lines.filter(withTime).isEmpty());
    // Rights of "akt_date_time.0" make the report print dates without times.
    lines = run("E_REP1", actReportVariables(s, ActReportKind::Acts, kReportForm1,
                                             user(true, 0, QStringLiteral("akt_date_time.0"))));
    EXPECT_TRUE(lines.filter(withTime).isEmpty());
}

// Form 2 for one landfill: the total line's trips and netto must match SQL over that landfill's
// counted acts.
TEST_F(ActReportTemplates, FormTwoTotalsPerCarrierAtOneLandfill) {
    const QString landfill = scalar("select first 1 POLIGON from SCAN_DATA order by POLIGON").toString();
    ActReportSettings s;
    s.from = m_from;
    s.to = m_to;
    s.poligonList = landfill;
    const Totals want = expected(QString::fromLatin1(kActsOfPeriod) +
                                 "bin_and(D.OPTIONS, 12) = 0 and D.POLIGON = " + landfill);
    const QStringList lines =
        run("E_REP2", actReportVariables(s, ActReportKind::Acts, kReportForm2, user(false)));
    // "ИТОГО:", then trips, brutto, tara, netto.
    Totals got;
    // The last "ИТОГО:" line, then trips one line on and netto four lines on.
    const qsizetype i = lines.lastIndexOf("ИТОГО:");
    ASSERT_GE(i, 0);
    got.count = digits(lines[i + 1]).toLongLong();
    got.netto = digits(lines[i + 4]).toLongLong();
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.netto, want.netto);
}

TEST_F(ActReportTemplates, IndustrialReportTakesIndustrialTariffsOnly) {
    ActReportSettings s;
    s.from = m_from;
    s.to = m_to;
    // The industrial report counts only acts with tariff 4 or above.
    const Totals want =
        expected(QString::fromLatin1(kActsOfPeriod) + "bin_and(D.OPTIONS, 12) = 0 and D.TARIF >= 4");
    EXPECT_GT(want.count, 0);
    const Totals got =
        totals(run("E_REP1_PROM", actReportVariables(s, ActReportKind::Prom, kReportForm1, user())),
               "ИТОГО: актов ", 3);
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.netto, want.netto);

    // A waste type: acts delivered on an industrial talon of that carrier, landfill and number listing it.
    const QString type =
        scalar("select first 1 F.IND from FKKO F where exists (select 1 from TALONS T where T.TARIF = 7 and "
               "(',' || T.FKKO_LIST) like '%,' || F.IND || ',%') order by F.IND")
            .toString();
    ASSERT_FALSE(type.isEmpty());
    s.tarifList = type;
    // An act counts when a tariff-7 talon with the same carrier, landfill and number covers its
    // date and lists the type.
    const Totals typed = expected(
        QString::fromLatin1(kActsOfPeriod) +
        "bin_and(D.OPTIONS, 12) = 0 and D.TARIF >= 4 and exists (select 1 from TALONS T where T.TARIF = 7 "
        "and "
        "T.CARRIER = D.CARRIER and T.POLIGON = D.POLIGON and T.TALON = D.TALON and cast(D.FDATETIME as date) "
        "between T.FDATE and T.FDATE_END and (',' || T.FKKO_LIST) like '%," +
        type + ",%')");
    // The type filter must narrow the report below the unfiltered total.
    EXPECT_LT(typed.count, want.count);
    const Totals gotTyped =
        totals(run("E_REP1_PROM", actReportVariables(s, ActReportKind::Prom, kReportForm1, user())),
               "ИТОГО: актов ", 3);
    EXPECT_EQ(gotTyped.count, typed.count);
    EXPECT_EQ(gotTyped.netto, typed.netto);
}

// With itsHistory off the period filters by act date; with it on, by edit date. A user list also
// filters by H.USERID.
TEST_F(ActReportTemplates, ChangeReportByPeriodKindAndUser) {
    const struct {
        bool itsHistory;
        const char* users;
        const char* condition;
    } cases[] = {
        {false, "", "D.FDATETIME >= :D1 and D.FDATETIME < :D2"},
        {true, "", "H.EDITDATE >= :D1 and H.EDITDATE < :D2"},
        {true, "2", "H.EDITDATE >= :D1 and H.EDITDATE < :D2 and H.USERID = 2"},
    };
    for (const auto& c : cases) {
        ActReportSettings s;
        s.from = m_from;
        // The period ends five days ago. m_to is set to it only while expected binds :D2, then
        // restored to today as in SetUp.
        s.to = m_to.addDays(-5);
        s.noCarrier = s.noPoligon = 0;
        s.itsHistory = c.itsHistory;
        s.userList = QString::fromLatin1(c.users);
        m_to = s.to;
        const Totals want = expected(
            QStringLiteral(
                "select count(*), 0 from SCAN_DATA_HISTORY H join SCAN_DATA D on D.IND = H.SCANIND where ") +
            QString::fromLatin1(c.condition));
        m_to = QDate::currentDate();
        EXPECT_GT(want.count, 0);
        const Totals got =
            totals(run("E_REPIZM", actReportVariables(s, ActReportKind::Changes, kReportForm1, user())),
                   "ИТОГО: изменений ", 0);
        EXPECT_EQ(got.count, want.count) << c.condition << " " << c.users;
    }
}

// For each VES_LIMIT row of the current month, SQL sums what that carrier delivered at that
// landfill in that month; the report's total must match the row count and the delivered sum.
TEST_F(ActReportTemplates, LimitReportComparesDeliveredMassPerMonth) {
    LimitReportSettings s;
    s.fromMonth = QDate::currentDate();
    s.toMonth = s.fromMonth;
    const QString limits =
        "select count(*), coalesce(sum((select coalesce(sum(D.BRUTTO - D.TARA), 0) from SCAN_DATA D "
        "where D.DEL = 0 and D.CARRIER = L.CARRIER and D.POLIGON = L.POLIGON and "
        "extract(year from D.FDATETIME) = L.FYEAR and extract(month from D.FDATETIME) = L.FMONTH)), 0) "
        "from VES_LIMIT L where L.FYEAR = %1 and L.FMONTH = %2";
    const Totals want = expected(limits.arg(s.fromMonth.year()).arg(s.fromMonth.month()));
    ASSERT_GT(want.count, 0);
    const QStringList lines = run("E_REP_LIMIT", limitReportVariables(s));
    const qsizetype i = [&] {
        for (qsizetype k = lines.size() - 1; k >= 0; --k)
            if (lines[k].startsWith("ИТОГО: лимитов ")) return k;
        return qsizetype(-1);
    }();
    ASSERT_GE(i, 0);
    // The limit count is followed by a comma on the total line.
    EXPECT_TRUE(lines[i].startsWith(QStringLiteral("ИТОГО: лимитов %1,").arg(want.count)))
        << lines[i].toStdString();
    // Delivered in tonnes with three decimals: the kilograms.
    EXPECT_EQ(digits(lines[i + 2]).toLongLong(), want.netto);
    // A month without limits gives none.
    s.fromMonth = s.toMonth = QDate(2017, 1, 1);
    EXPECT_FALSE(run("E_REP_LIMIT", limitReportVariables(s)).filter("ИТОГО: лимитов 0,").isEmpty());
}

// srok -1 filters nothing. srok 0 keeps acts without a valid card, 1 those whose card has expired,
// and 2 those whose card has not begun yet. Photos and a stay under fifteen minutes are filtered
// separately.
TEST_F(ActReportTemplates, LegitimacyReportByCardTermPhotosAndStay) {
    const QString valid = "exists (select 1 from REESTR_AVTO A where A.GOS_NOMER = D.GOS_NOMER and "
                          "cast(D.FDATETIME as date) between A.BEGINFROM and A.ENDTO)";
    const struct {
        int srok;
        bool foto, duration;
        QString condition;
    } cases[] = {
        {-1, false, false, "1 = 1"},
        {0, false, false, "not " + valid},
        {1, false, false,
         "not " + valid +
             " and exists (select 1 from REESTR_AVTO A where A.GOS_NOMER = D.GOS_NOMER and A.ENDTO < "
             "cast(D.FDATETIME as date))"},
        {2, false, false,
         "not " + valid +
             " and exists (select 1 from REESTR_AVTO A where A.GOS_NOMER = D.GOS_NOMER and A.BEGINFROM > "
             "cast(D.FDATETIME as date))"},
        {-1, true, false, "mod(D.IND, 10) <> 0"},
        {-1, false, true, "mod(D.IND, 5) = 0 and mod(D.IND, 20) < 15"},
    };
    for (const auto& c : cases) {
        LegitimateRouteSettings s;
        s.from = m_from;
        s.to = m_to;
        s.srok = c.srok;
        s.withoutFoto = c.foto;
        s.checkDuration = c.duration;
        s.minutes = "15";
        const Totals want = expected(QString::fromLatin1(kActsOfPeriod) + c.condition);
        // Every case that filters must find acts in the demo data.
        if (c.srok >= 0 || c.foto || c.duration) {
            EXPECT_GT(want.count, 0) << c.condition.toStdString();
        }
        const Totals got =
            totals(run("E_REP_LegtimateRoute", legitimateRouteVariables(s, user())), "ИТОГО: рейсов ", 1);
        EXPECT_EQ(got.count, want.count) << c.condition.toStdString();
        EXPECT_EQ(got.netto, want.netto) << c.condition.toStdString();
    }
}

} // namespace
