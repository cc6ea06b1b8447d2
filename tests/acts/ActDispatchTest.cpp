// Dispatch of acts without a window, against a demo database: the landfills' queue (Logs) and the
// marking for KESTRA with its history rows.
#include "support/DemoSession.h"

#include "acts/ActDispatch.h"
#include "db/DataSet.h"
#include "db/Query.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vorlan;
using namespace vorlan::acts;

TEST(KestraMarking, FlagsFromTheStoredValue) {
    struct Case {
        int value, flags;
    };
    const Case cases[] = {
        {0, 6},   {128, 2}, {256, 4},     {384, 6},
        {160, 2}, {288, 4}, {128 | 4, 2}, // a failed channel is sent again
        {16, 0},  {32, 0},  {48, 0},      {2, 0},
        {4, 0},   {6, 0},   {18, 0}, // waiting or sent: left alone
    };
    for (const Case& c : cases)
        EXPECT_EQ(KestraMarkFlags(c.value), c.flags) << c.value;
}

TEST(PoligonQueue, RefusesNoneAndMoreThan250) {
    struct Case {
        int count;
        const char* refusal;
    };
    const Case cases[] = {
        {0, "Пожалуйста, выберите хотя бы один акт"},
        {1, nullptr},
        {250, nullptr},
        {251, "Пожалуйста, выберите менее 250 актов"},
        {10000, "Пожалуйста, выберите менее 250 актов"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> refusal = PoligonQueueRefusal(c.count);
        EXPECT_EQ(refusal.has_value(), c.refusal != nullptr) << c.count;
        if (refusal && c.refusal) {
            EXPECT_EQ(*refusal, QString::fromUtf8(c.refusal)) << c.count;
        }
    }
    EXPECT_EQ(PoligonQueueQuestion(3), QStringLiteral("Отправить 3 акт(ов) "));
    EXPECT_EQ(PoligonQueueColumns().split(u',').size(), 29);
}

namespace {

class DispatchTest : public vorlan::testing::DemoSessionTest<DispatchTest> {
public:
    static constexpr char kDemoName[] = "dispatch";
    static constexpr int kDemoActs = 60;

protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        m_fdb->execEdit(QStringLiteral("delete from LOGS"));
    }

    QVariant scalar(const QString& sql, const db::Params& params = {}) {
        return m_fdb->readValue({sql, params});
    }
    int logs() { return scalar("select count(*) from LOGS").toInt(); }
    int kestraHistory(qint64 act) {
        return scalar("select count(*) from SCAN_DATA_HISTORY where SCANIND=:I and FTYPE=77 and USERID=1",
                      {{"I", act}})
            .toInt();
    }
    // A fresh act with this dispatch value.
    qint64 actWith(const QVariant& kestra) {
        m_fdb->execEdit(
            QStringLiteral("insert into SCAN_DATA (FDATETIME, GOS_NOMER, POLIGON, CARRIER, REGION, TARIF, "
                           "USERID, SEND_TO_KESTRA, DATAKEY) values (current_timestamp, 'А002АА63', 1, "
                           "1, 63, 0, 1, :K, :D)"),
            {{"K", kestra}, {"D", QStringLiteral("XKESTRA-%1").arg(++m_keys)}});
        return scalar("select max(IND) from SCAN_DATA").toLongLong();
    }
    static QList<ListedAct> acts(int count) {
        QList<ListedAct> list;
        for (int i = 1; i <= count; ++i)
            list << ListedAct{1000 + i, 1 + i % 3, 0};
        return list;
    }

    int m_keys = 0;
};

} // namespace

// The stored value becomes the waiting bits alone, and only a changed act gets a history row (of the
// user who marked it).
TEST_F(DispatchTest, MarkingSetsTheWaitingBitsWithOneHistoryRow) {
    struct Case {
        QVariant stored;
        int after;
        int historyRows;
    };
    const Case cases[] = {
        {0, 6, 1},   {128, 2, 1}, {256, 4, 1}, {384, 6, 1}, {160, 2, 1},        {16, 16, 0}, {32, 32, 0},
        {48, 48, 0}, {2, 2, 0},   {4, 4, 0},   {6, 6, 0},   {QVariant(), 6, 1}, // never marked, as 0
    };
    for (const Case& c : cases) {
        const qint64 act = actWith(c.stored);
        MarkActsForKestra(*m_fdb, {{act, 1, c.stored.toInt()}}, 1);
        const QString name = c.stored.isNull() ? QStringLiteral("null") : c.stored.toString();
        EXPECT_EQ(scalar("select SEND_TO_KESTRA from SCAN_DATA where IND=:I", {{"I", act}}).toInt(), c.after)
            << name.toStdString();
        EXPECT_EQ(kestraHistory(act), c.historyRows) << name.toStdString();
    }
}

// The statement decides by the value stored when it runs: an act the receiving side changed since it
// was listed is marked by its new value, or left alone when that is no longer eligible.
TEST_F(DispatchTest, MarkingFollowsTheValueStoredMeanwhile) {
    const qint64 resent = actWith(16);             // listed as failed (128), sent since
    const qint64 otherChannel = actWith(256 | 16); // listed as 128, now channel 2 failed
    MarkActsForKestra(*m_fdb, {{resent, 1, 128}, {otherChannel, 1, 128}}, 1);
    EXPECT_EQ(scalar("select SEND_TO_KESTRA from SCAN_DATA where IND=:I", {{"I", resent}}).toInt(), 16);
    EXPECT_EQ(kestraHistory(resent), 0);
    EXPECT_EQ(scalar("select SEND_TO_KESTRA from SCAN_DATA where IND=:I", {{"I", otherChannel}}).toInt(), 4);
    EXPECT_EQ(kestraHistory(otherChannel), 1);
}

TEST_F(DispatchTest, QueueWritesOneRowPerActInOrder) {
    QList<ListedAct> list = acts(3);
    list << list.first();         // the same act queued twice gets two rows
    list[1].POLIGON = QVariant(); // an act without a landfill
    QueueActsToPoligon(*m_fdb, list);
    QList<ListedAct> written;
    QStringList columns;
    m_fdb->read({QStringLiteral("select FINDEX, FILTERID, TABLEID, FTYPE, SQLS from LOGS order by IND"), {}},
                [&](const db::Query& q) {
                    written << ListedAct{q.value(0).toLongLong(), q.value(1), 0};
                    EXPECT_EQ(q.value(2).toString(), QStringLiteral("SCAN_DATA"));
                    EXPECT_EQ(q.value(3).toString(), QStringLiteral("R"));
                    columns << q.value(4).toString();
                });
    ASSERT_EQ(written.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(written[i].IND, list[i].IND) << i;
        EXPECT_EQ(written[i].POLIGON.isNull(), list[i].POLIGON.isNull()) << i;
        if (!list[i].POLIGON.isNull()) {
            EXPECT_EQ(written[i].POLIGON.toInt(), list[i].POLIGON.toInt()) << i;
        }
    }
    EXPECT_EQ(columns.first(),
              QStringLiteral(
                  "IND,DATAKEY,FDATETIME,FIO,GOS_NOMER,BRUTTO,TARA,VOLUME,COMPACTING,AKT_NUM,TALON,CARRIER,"
                  "POLIGON,KEY_PART2,REGION,POLIGON_COMMENT,AVG_VES,RAION,TARIF,P_USERID,VER,EDITDATE,"
                  "USERID,PRINTDATE,DEL,VESY_ID,UR_NAME_ID,GARBAGE_SOURCE,IS_SORT"));
}

// 250 acts are queued together; 251 or none are refused with the operator's message and write
// nothing; a failure on the last row leaves none of the others.
TEST_F(DispatchTest, QueueIsAllOrNothing) {
    QueueActsToPoligon(*m_fdb, acts(250));
    EXPECT_EQ(logs(), 250);
    m_fdb->execEdit(QStringLiteral("delete from LOGS"));

    for (const int count : {251, 0}) {
        try {
            QueueActsToPoligon(*m_fdb, acts(count));
            ADD_FAILURE() << count << " acts queued";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), *PoligonQueueRefusal(count));
        }
        EXPECT_EQ(logs(), 0) << count;
    }

    QList<ListedAct> failing = acts(250);
    failing.last().POLIGON = QVariant(qint64(1) << 40); // no landfill identifier fits
    EXPECT_ANY_THROW(QueueActsToPoligon(*m_fdb, failing));
    EXPECT_EQ(logs(), 0);
}

// The acts of chosen data set rows, in the order asked.
TEST_F(DispatchTest, ListedActsFollowTheRowsAsked) {
    db::DataSet list(m_fdb->database(), m_fdb->SelectTransaction(), m_fdb->EditTransaction());
    list.setSelect({QStringLiteral("select IND, POLIGON, SEND_TO_KESTRA from SCAN_DATA order by IND"), {}});
    list.open();
    ASSERT_GT(list.recordCount(), 3);
    const QList<ListedAct> listed = ListedActs(list, {2, 0, 2, 99999});
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].IND, list.value(2, 0).toLongLong());
    EXPECT_EQ(listed[1].IND, list.value(0, 0).toLongLong());
    EXPECT_EQ(listed[2].IND, listed[0].IND);
    EXPECT_EQ(listed[1].POLIGON, list.value(0, 1));
}
