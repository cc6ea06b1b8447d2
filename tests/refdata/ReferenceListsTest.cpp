// The statements, records and checks of the scales, the weight limits and the closed periods, on a
// data set over a scratch database, without windows.
#include "support/DemoSession.h"

#include "db/DataSet.h"
#include "db/DbError.h"
#include "refdata/ClosedPeriods.h"
#include "refdata/Scales.h"
#include "refdata/WeightLimits.h"

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::refdata;

namespace {

// Each test gets a fresh scratch database seeded with landfills 1 and 84, and counterparty 10 with
// its sub-contractor 11 (SUB_IND=10).
class ReferenceLists : public ::testing::Test {
protected:
    void SetUp() override {
        m_database = std::make_unique<vorlan::testing::ScratchDatabase>(QStringLiteral("lists"));
        m_fdb = vorlan::testing::connectSession(*m_database);
        ASSERT_TRUE(m_fdb);
        // The data set selects through the session's select transaction and writes through its
        // edit transaction.
        m_list = std::make_unique<db::DataSet>(m_fdb->database(), m_fdb->SelectTransaction(),
                                               m_fdb->EditTransaction());
        for (const char* sql : {"insert into POLIGONS (IND, FNAME) values (1, 'Северный')",
                                "insert into POLIGONS (IND, FNAME) values (84, 'Служебный')",
                                "insert into CARRIERS (IND, FNAME, SUB_IND) values (10, 'Перевозчик', 0)",
                                "insert into CARRIERS (IND, FNAME, SUB_IND) values (11, 'Перевозчик', 10)"})
            m_fdb->execEdit(QString::fromUtf8(sql));
    }
    // The list goes first because it was built on the session's database and transactions, and the
    // session goes before the database it connects to.
    void TearDown() override {
        m_list.reset();
        m_fdb.reset();
        m_database.reset();
    }
    // Closing first lets new statements be set whether or not the list was open; the next open
    // runs them.
    void open(const db::TableStatements& statements) {
        m_list->close();
        m_list->setStatements(statements);
        m_list->open();
    }
    // Values come in list order, so comparing against a list also checks the sort.
    QList<int> column(const char* field) {
        QList<int> values;
        for (int row = 0; row < m_list->recordCount(); ++row)
            values << m_list->value(row, QLatin1String(field)).toInt();
        return values;
    }
    QVariant stored(const QString& sql) { return m_fdb->readValue({sql, {}}); }

    std::unique_ptr<vorlan::testing::ScratchDatabase> m_database;
    std::unique_ptr<session::TFDB> m_fdb;
    std::unique_ptr<db::DataSet> m_list;
};

} // namespace

// One first-of-month date per month from the from-month to the to-month inclusive: Nov 2026 to Feb
// 2027 gives Nov, Dec, Jan and Feb, which is 4. When from is after to, only the from-month comes
// back.
TEST(WeightLimits, OneRowPerMonthAndTheFromMonthAloneWhenItIsLater) {
    const struct {
        const char* name;
        QDate from, to;
        int count;
        QDate last;
    } cases[] = {
        {"the dialog's defaults", {2026, 1, 1}, {2026, 12, 31}, 12, {2026, 12, 1}},
        {"one month", {2026, 5, 1}, {2026, 5, 1}, 1, {2026, 5, 1}},
        {"across the new year", {2026, 11, 1}, {2027, 2, 1}, 4, {2027, 2, 1}},
        {"from after to", {2026, 9, 1}, {2026, 3, 1}, 1, {2026, 9, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QDate> months = limitMonths(c.from, c.to);
        ASSERT_EQ(months.size(), c.count);
        EXPECT_EQ(months.first(), QDate(c.from.year(), c.from.month(), 1));
        EXPECT_EQ(months.last(), c.last);
    }
}

// Zero means not chosen. The counterparty is checked before the landfill, so 0/0 reports the
// counterparty, and an empty string means no problem.
TEST(WeightLimits, TheDialogAsksForTheCounterpartyFirstThenTheLandfill) {
    const struct {
        int carrier, poligon;
        const char* problem;
    } cases[] = {{0, 0, "Не выбран контрагент"},
                 {0, 4, "Не выбран контрагент"},
                 {7, 0, "Не выбран полигон"},
                 {7, 4, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(limitProblem({c.carrier, c.poligon, {}, {}, 5}), QString::fromUtf8(c.problem))
            << c.carrier << " " << c.poligon;
}

// The name is trimmed before the check, so "  " counts as empty and " ВА-60 " passes. The name is
// checked before the landfill. The verification date keeps the time of day.
TEST(Scales, TheDialogAsksForTheNameFirstThenTheLandfill) {
    const struct {
        std::optional<int> poligon;
        const char* name;
        const char* problem;
    } cases[] = {{std::nullopt, "  ", "Пустое наименование."},
                 {1, "", "Пустое наименование."},
                 {std::nullopt, "ВА-60", "Необходимо указать полигон."},
                 {1, " ВА-60 ", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(scaleProblem({c.poligon, QString::fromUtf8(c.name), {}}), QString::fromUtf8(c.problem))
            << c.name;
    EXPECT_EQ(nextVerification(QDateTime(QDate(2024, 3, 1), QTime(10, 30))),
              QDateTime(QDate(2025, 3, 1), QTime(10, 30)))
        << "365 days, across a leap day";
}

// A month the database refuses (here May, by a check in the fixture) is reported and skipped; the
// other months are stored.
TEST_F(ReferenceLists, AddingLimitsGoesOnPastAMonthTheDatabaseRefuses) {
    // The added check makes the database refuse any May row, which forces one failure partway
    // through the year.
    m_fdb->execEdit(QStringLiteral("alter table VES_LIMIT add constraint NO_MAY check (FMONTH <> 5)"));
    open(limitStatements({}));
    QStringList failures;
    // addLimits returns the number of rows stored and passes each refusal to the callback; 12
    // months minus the refused May gives 11.
    const int added = addLimits(*m_list, {10, 1, QDate(2026, 1, 1), QDate(2026, 12, 1), 300},
                                [&](const std::exception& e) { failures << QString::fromUtf8(e.what()); });
    EXPECT_EQ(added, 11);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("NO_MAY"))) << failures[0].toStdString();
    // The refused row must not be left pending, or the months after May could not have been
    // appended.
    EXPECT_FALSE(m_list->isEditing());
    EXPECT_EQ(stored(QStringLiteral("select count(*) from VES_LIMIT where FMONTH <> 5 and FYEAR = 2026 and "
                                    "CARRIER = 10 and POLIGON = 1 and VES_NORM = 300"))
                  .toInt(),
              11);
    // Reopening reads the stored rows back, so the month order and the looked-up columns (FDATE as
    // month name and year, POLIGONName) come from the list's select.
    m_list->reopen();
    EXPECT_EQ(column("FMONTH"), (QList<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(m_list->value(0, "FDATE").toString(), QStringLiteral("Январь 2026"));
    EXPECT_EQ(m_list->value(0, "POLIGONName").toString(), QStringLiteral("Северный"));
}

// The counterparty filter matches the chosen counterparties only, not their sub-contractors; the
// landfill filter likewise; the list is ordered by year, then month.
TEST_F(ReferenceLists, LimitFiltersMatchTheChosenIdsOnly) {
    // Each row is counterparty, landfill, month, year. Ordered by year then month, the list runs 3
    // and 12 of 2026, then 1 and 2 of 2027.
    for (const char* row : {"10, 1, 2, 2027", "11, 1, 1, 2027", "10, 84, 12, 2026", "10, 1, 3, 2026"})
        m_fdb->execEdit(QStringLiteral("insert into VES_LIMIT (CARRIER, POLIGON, FMONTH, FYEAR, VES_NORM) "
                                       "values (%1, 100)")
                            .arg(QLatin1String(row)));
    const struct {
        LimitFilter filter;
        QList<int> months;
    } cases[] = {
        {{}, {3, 12, 1, 2}},
        {{"", "10"}, {3, 12, 2}},
        {{"1", ""}, {3, 1, 2}},
        {{"1", "10"}, {3, 2}},
    };
    // Counterparty "10" drops month 1, which belongs to sub-contractor 11. Landfill "1" drops
    // month 12, which is landfill 84. Both together leave 3 and 2.
    for (const auto& c : cases) {
        open(limitStatements(c.filter));
        EXPECT_EQ(column("FMONTH"), c.months)
            << c.filter.poligonList.toStdString() << "/" << c.filter.carrierList.toStdString();
    }
}

TEST_F(ReferenceLists, EditingALimitChangesOnlyItsNorm) {
    m_fdb->execEdit(QStringLiteral("insert into VES_LIMIT (IND, CARRIER, POLIGON, FMONTH, FYEAR, VES_NORM) "
                                   "values (5, 10, 1, 7, 2026, 100)"));
    open(limitStatements({}));
    ASSERT_EQ(m_list->recordCount(), 1);
    // limitOf reads the current row; its from date is the first day of FMONTH/FYEAR.
    const WeightLimit before = limitOf(*m_list);
    EXPECT_EQ(before.from, QDate(2026, 7, 1));
    m_list->edit();
    m_list->setFieldValue(QStringLiteral("VES_NORM"), 250);
    m_list->post();
    // Concatenating all five columns checks in one comparison that only VES_NORM moved, from 100
    // to 250.
    EXPECT_EQ(
        stored(QStringLiteral("select CARRIER || '/' || POLIGON || '/' || FMONTH || '/' || FYEAR || '/' || "
                              "VES_NORM from VES_LIMIT where IND = 5"))
            .toString(),
        QStringLiteral("10/1/7/2026/250"));
}

// Scales of landfill 84 are never listed; a deleted scale leaves the list and keeps its row.
TEST_F(ReferenceLists, ScalesOfLandfill84AndDeletedOnesAreNotListed) {
    // Each row is IND, POLIGON, NAME, DEL. Scale 2 sits on landfill 84 and scale 3 is already
    // deleted, so only 1 and 4 are listed.
    for (const char* row :
         {"1, 1, 'Весы 1', 0", "2, 84, 'Весы служебные', 0", "3, 1, 'Весы старые', 1", "4, 1, 'Весы 2', 0"})
        m_fdb->execEdit(QStringLiteral("insert into VESY (IND, POLIGON, NAME, DEL) values (%1)")
                            .arg(QString::fromUtf8(row)));
    open(scaleStatements());
    EXPECT_EQ(column("IND"), (QList<int>{1, 4}));
    m_list->setCurrentRow(0);
    m_list->deleteRecord();
    EXPECT_EQ(column("IND"), (QList<int>{4}));
    // Deleting sets DEL=1 and leaves the row in the table, and reopening still leaves it out.
    EXPECT_EQ(stored(QStringLiteral("select DEL from VESY where IND = 1")).toInt(), 1);
    open(scaleStatements());
    EXPECT_EQ(column("IND"), (QList<int>{4}));
}

// A scale entered in the grid passes the dialog's checks before it is stored, and reads its
// landfill's name back.
TEST_F(ReferenceLists, AScaleIsCheckedBeforeItIsStored) {
    open(scaleStatements());
    // The hook runs on every post, so a row without a landfill throws DbError and nothing reaches
    // VESY.
    m_list->beforePost = [](db::DataSet& row) { checkScaleRow(row); };
    m_list->append();
    m_list->setFieldValue(QStringLiteral("NAME"), QStringLiteral("Весы 3"));
    EXPECT_THROW(m_list->post(), db::DbError);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from VESY")).toInt(), 0);
    // writeScale fills in the landfill, name and verification date on the row that is still
    // pending after the refused post.
    writeScale(*m_list, {1, QStringLiteral("Весы 3"), QDateTime(QDate(2027, 1, 15), QTime(9, 0))});
    m_list->post();
    // After the post the row shows the landfill's name looked up from its id.
    EXPECT_EQ(m_list->fieldValue(QStringLiteral("FNAME")).toString(), QStringLiteral("Северный"));
    EXPECT_EQ(stored(QStringLiteral("select POVER from VESY")).toDateTime(),
              QDateTime(QDate(2027, 1, 15), QTime(9, 0)));
}

// Before every post an empty date becomes today; a row without a landfill is refused and nothing is
// stored.
TEST_F(ReferenceLists, ClosedPeriodsGetTodayForEmptyDatesAndNeedALandfill) {
    // A fixed date is passed in, so the results do not depend on the clock.
    const QDate today(2026, 12, 13);
    open(closedPeriodStatements(std::nullopt));
    m_list->beforePost = [today](db::DataSet& row) { prepareClosedPeriod(row, today); };
    m_list->append();
    EXPECT_THROW(m_list->post(), db::DbError);
    // A refused post leaves the start date empty.
    EXPECT_FALSE(m_list->fieldValue(QStringLiteral("begindt")).toDate().isValid());
    m_list->setFieldValue(QStringLiteral("poligon"), 1);
    m_list->setFieldValue(QStringLiteral("enddt"), QDate(2026, 12, 31));
    m_list->post();
    EXPECT_EQ(stored(QStringLiteral("select count(*) from closedperiod")).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("select begindt from closedperiod")).toDate(), today);
    EXPECT_EQ(stored(QStringLiteral("select enddt from closedperiod")).toDate(), QDate(2026, 12, 31));
    EXPECT_EQ(m_list->fieldValue(QStringLiteral("poligonname")).toString(), QStringLiteral("Северный"));

    m_fdb->execEdit(
        QStringLiteral("insert into closedperiod (poligon, begindt, enddt) values (84, null, null)"));
    // Only landfill 84's period is listed, not the one stored above for landfill 1.
    open(closedPeriodStatements(84));
    ASSERT_EQ(m_list->recordCount(), 1);
    // An edit posted with no changes still fills both null dates with today.
    m_list->edit();
    m_list->post();
    EXPECT_EQ(stored(QStringLiteral("select begindt || ' ' || enddt from closedperiod where poligon = 84"))
                  .toString(),
              QStringLiteral("2026-12-13 2026-12-13"));
}
