// The change history of an act: how the values of a change read, and the history statement against a
// demo database (the order of the rows, the names shown for landfill, carrier and waste source).
#include "support/DemoSession.h"

#include "acts/ActHistory.h"
#include "db/Query.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::acts;

TEST(HistoryValues, ReadAsTheirKindOfChange) {
    struct Case {
        int ftype;
        QVariant value;
        const char* shown;
    };
    const Case cases[] = {
        {7, "4", "Пром.Кл.3"},
        {7, "0", "ТКО"},
        {7, "7", "Пром"},
        {7, "", ""},
        {7, QVariant(), ""},
        {7, "9", "9"}, // not a tariff: shown as stored, never lost
        {7, "x", "x"},
        {3, "2022-03-05 14:07:33.1230", "05.03.2022 14:07"},
        {3, "2022-03-05 14:07", "05.03.2022 14:07"},
        {3, "", ""},
        {3, QVariant(), ""},
        {3, "05.03.2022", "05.03.2022"}, // not the stored form: as stored
        {3, "2022-03", "2022-03"},
        {5, "2022-03-05 14:07:33", "2022-03-05 14:07:33"}, // only a date change reads as a date
        {8, "4", "4"},                                     // only a tariff change reads as a tariff
        {4, "ООО \"Вывоз\"", "ООО \"Вывоз\""},
        {14, QVariant(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryValueText(c.ftype, c.value), QString::fromUtf8(c.shown))
            << c.ftype << " " << c.value.toString().toStdString();
}

namespace {

class HistoryStatementTest : public vorlan::testing::DemoSessionTest<HistoryStatementTest> {
public:
    static constexpr char kDemoName[] = "acthistory";
    static constexpr int kDemoActs = 40;

protected:
    QVariant scalar(const QString& sql, const db::Params& params = {}) {
        return m_fdb->readValue({sql, params});
    }
    // A fresh act of user 1, whose history then holds only its insertion.
    qint64 newAct() {
        m_fdb->execEdit(
            QStringLiteral("insert into SCAN_DATA (FDATETIME, GOS_NOMER, POLIGON, CARRIER, REGION, "
                           "TARIF, USERID, DATAKEY) values (:D, 'А001АА63', 1, 1, 63, 0, 1, :K)"),
            {{"D", QDateTime(QDate(2022, 3, 5), QTime(14, 7, 33))},
             {"K", QStringLiteral("XHIST-%1").arg(++m_keys)}});
        return scalar("select max(IND) from SCAN_DATA").toLongLong();
    }
    struct Row {
        int ftype;
        QString oldValue, newValue, user;
    };
    QList<Row> history(qint64 act, bool subContractors) {
        QList<Row> rows;
        m_fdb->read(DocHistoryStatement(act, subContractors), [&](const db::Query& q) {
            rows << Row{q.value("FTYPE").toInt(), q.value("OLD_VALUE").toString(),
                        q.value("NEW_VALUE").toString(), q.value("USERNAME").toString()};
        });
        return rows;
    }

    int m_keys = 0;
};

} // namespace

// Rows come in the order of their change time, whatever order they were written in; the rows of one
// change (one time) in the order written. Only the act's own rows are listed.
TEST_F(HistoryStatementTest, RowsInTheOrderOfTheirChange) {
    const qint64 act = newAct();
    const qint64 other = newAct();
    const QDateTime base(QDate(2023, 1, 10), QTime(9, 0));
    struct Written {
        int ftype;
        int minutes; // after base
    };
    const Written written[] = {{5, 30}, {6, 10}, {8, 20}, {9, 20}, {2, 0}};
    for (const Written& w : written)
        m_fdb->execEdit(
            QStringLiteral("insert into SCAN_DATA_HISTORY (SCANIND, FTYPE, USERID, EDITDATE) values "
                           "(:S, :F, 1, :D)"),
            {{"S", act}, {"F", w.ftype}, {"D", base.addSecs(60 * w.minutes)}});
    m_fdb->execEdit(QStringLiteral("update SCAN_DATA_HISTORY set EDITDATE=:D where SCANIND=:S and FTYPE=15"),
                    {{"D", base.addDays(-1)}, {"S", act}});
    QList<int> order;
    for (const Row& r : history(act, false))
        order << r.ftype;
    EXPECT_EQ(order, (QList<int>{15, 2, 6, 8, 9, 5}));
    EXPECT_EQ(history(other, false).size(), 1); // its insertion only
    EXPECT_EQ(history(act, false).first().user, QStringLiteral("admin"));
}

// Landfill, carrier and waste source changes show names; a sub-contractor with its parent in brackets
// only while sub-contractors are visible. Other changes show the stored text.
TEST_F(HistoryStatementTest, NamesInsteadOfIdentifiers) {
    const qint64 act = newAct();
    const int sub = scalar("select first 1 IND from CARRIERS where SUB_FNAME>'' order by IND").toInt();
    ASSERT_GT(sub, 0);
    const QString subName = scalar("select SUB_FNAME from CARRIERS where IND=:I", {{"I", sub}}).toString();
    const QString parentName = scalar("select FNAME from CARRIERS where IND=:I", {{"I", sub}}).toString();
    const QString carrier1 = scalar("select FNAME from CARRIERS where IND=1").toString();
    const int poligon = scalar("select first 1 IND from POLIGONS where IND<>1 order by IND").toInt();
    const QString poligon1 = scalar("select FNAME from POLIGONS where IND=1").toString();
    const QString poligon2 = scalar("select FNAME from POLIGONS where IND=:I", {{"I", poligon}}).toString();
    const int source = scalar("select first 1 IND from GARBAGE_SOURCE order by IND").toInt();
    const QString sourceName =
        scalar("select FNAME from GARBAGE_SOURCE where IND=:I", {{"I", source}}).toString();
    ASSERT_FALSE(subName.isEmpty() || poligon2.isEmpty() || sourceName.isEmpty());

    m_fdb->execEdit(QStringLiteral("update SCAN_DATA set CARRIER=:C, POLIGON=:P, GARBAGE_SOURCE=:G, TARIF=4, "
                                   "FIO='Петров' where IND=:I"),
                    {{"C", sub}, {"P", poligon}, {"G", source}, {"I", act}});
    for (const bool subContractors : {false, true}) {
        QMap<int, Row> byType;
        for (const Row& r : history(act, subContractors))
            byType.insert(r.ftype, r);
        ASSERT_TRUE(byType.contains(4) && byType.contains(1) && byType.contains(17) && byType.contains(7));
        EXPECT_EQ(byType[4].oldValue, carrier1) << subContractors;
        EXPECT_EQ(byType[4].newValue,
                  subContractors ? subName + QStringLiteral(" (") + parentName + u')' : parentName)
            << subContractors;
        EXPECT_EQ(byType[1].oldValue, poligon1);
        EXPECT_EQ(byType[1].newValue, poligon2);
        EXPECT_EQ(byType[17].oldValue, QString()); // there was none
        EXPECT_EQ(byType[17].newValue, sourceName);
        EXPECT_EQ(byType[7].oldValue, QStringLiteral("0"));
        EXPECT_EQ(byType[7].newValue, QStringLiteral("4"));
        EXPECT_EQ(byType[5].newValue, QStringLiteral("Петров"));
    }
}

TEST(HistoryStatement, BindsTheAct) {
    const db::Statement s = DocHistoryStatement(12345, false);
    EXPECT_FALSE(s.sql.contains(QStringLiteral("12345")));
    ASSERT_EQ(s.params.size(), 1);
    EXPECT_EQ(s.params.first().second.toLongLong(), 12345);
}
