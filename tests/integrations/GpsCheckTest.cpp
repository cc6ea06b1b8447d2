// The GPS track check over a demo register against FakeWialonServer: what each act stores, the
// history rows, the refused login and a stop in the middle.
#include "support/DemoSession.h"

#include "acts/ActCodes.h"
#include "acts/ActListStatement.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "integrations/API_Wialon.h"
#include "integrations/FakeWialonServer.h"
#include "integrations/GpsCheck.h"

#include <QHostAddress>
#include <QSet>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::integrations;

class GpsCheckTest : public vorlan::testing::DemoSessionTest<GpsCheckTest> {
public:
    static constexpr char kDemoName[] = "gps_check";
    static constexpr int kDemoActs = 40;

protected:
    void SetUp() override {
        vorlan::testing::DemoSessionTest<GpsCheckTest>::SetUp();
        ASSERT_TRUE(m_server.listen());
        m_server.setToken(QStringLiteral("secret"));
        m_settings.baseUrl = m_server.baseUrl();
        m_settings.token = QStringLiteral("secret");
        m_settings.operateAs = QStringLiteral("VorlanTech");
        m_settings.fotoUrl = QStringLiteral("http://foto.test");
    }
    // The register's acts of the demo's whole period, in list order.
    QList<GpsAct> listedActs() {
        acts::ActFilter f;
        f.from = QDate(2000, 1, 1);
        f.to = QDate(2100, 1, 1);
        QList<GpsAct> list;
        m_fdb->read(acts::RefreshAktListStatement(f, m_fdb->CurrentUser, false).select,
                    [&](const db::Query& row) { list << gpsActOf(row); });
        return list;
    }
    QVariant column(qint64 ind, const char* name) {
        return m_fdb->readValue(
            {QStringLiteral("select %1 from SCAN_DATA where IND=:IND").arg(QLatin1String(name)),
             {{"IND", ind}}});
    }
    // The history rows of code 16 of the act: "NEW_VALUE/USERID" each.
    QStringList gpsHistory(qint64 ind) {
        QStringList rows;
        m_fdb->read(
            {QStringLiteral("select NEW_VALUE, USERID from SCAN_DATA_HISTORY where SCANIND=:IND and "
                            "FTYPE=16 order by IND"),
             {{"IND", ind}}},
            [&](const db::Query& q) { rows << q.value(0).toString() + u'/' + q.value(1).toString(); });
        return rows;
    }
    int gpsHistoryCount() {
        return m_fdb->readValue({QStringLiteral("select count(*) from SCAN_DATA_HISTORY where FTYPE=16"), {}})
            .toInt();
    }
    // A track with one message `offset` degrees north of the act's landfill at the act time.
    void track(const GpsAct& act, qint64 unit, double offset) {
        m_server.addUnit(act.GOS_NOMER, unit,
                         {{unixTimeOfLocal(act.FDATETIME), act.COORD_X + offset, act.COORD_Y}});
    }

    // The import requests the m_server received for the unit.
    int importsOf(qint64 unit) const {
        const QString params = QStringLiteral("{\"itemId\":%1}").arg(unit);
        return int(std::count_if(
            m_server.requests().begin(), m_server.requests().end(), [&](const RecordedRequest& r) {
                return r.svc == QLatin1String("exchange/import_messages") && r.params == params;
            }));
    }

    FakeWialonServer m_server;
    WialonSettings m_settings;
};

TEST_F(GpsCheckTest, StoresEachCodeWithOneHistoryRowAndSendsPresentActsOnce) {
    const QList<GpsAct> all = listedActs();
    ASSERT_GE(all.size(), 6);
    QList<GpsAct> list = all.mid(0, 6);
    for (GpsAct& a : list)
        ASSERT_FALSE(a.GOS_NOMER.isEmpty());
    // 0: present; 1: far; 2: no plate; 3: landfill without coordinates, vehicle at the real landfill;
    // 4: present but sent before; 5: present, the import fails.
    for (int i = 0; i < list.size(); ++i)
        list[i].GOS_NOMER = QStringLiteral("Т%1ЕСТ").arg(i); // a plate of each act's own
    track(list[0], 100, 0.001);
    track(list[1], 101, 0.05);
    list[2].GOS_NOMER.clear();
    track(list[3], 103, 0.0);
    list[3].COORD_X = 0;
    list[3].COORD_Y = 0;
    track(list[4], 104, 0.0);
    m_fdb->execEdit({QStringLiteral("update SCAN_DATA set OPTIONS=BIN_OR(OPTIONS,512) where IND=:IND"),
                     {{"IND", list[4].IND}}});
    list[4].OPTIONS |= acts::OPT_TRACK_SENT;
    track(list[5], 105, 0.0);
    m_server.setHandler([](const RecordedRequest& r) -> std::optional<FakeAnswer> {
        if (r.svc == QLatin1String("exchange/import_messages") && r.params.contains(QLatin1String("105")))
            return FakeAnswer{200, "{ }"};
        return std::nullopt;
    });
    QList<int> optionsBefore;
    for (const GpsAct& a : list)
        optionsBefore << column(a.IND, "OPTIONS").toInt();

    TAPI_Wialon api(m_settings);
    const GpsCheckOutcome outcome = checkGpsTracks(*m_fdb, api, list, 1);
    EXPECT_EQ(outcome.done, 6);
    EXPECT_FALSE(outcome.stopped);

    const int expected[] = {33, 3, 0, 3, 33, 33};
    const bool sentBit[] = {true, false, false, false, true, false};
    for (int i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(column(list[i].IND, "GPS_STATUS").toInt(), expected[i]);
        EXPECT_EQ(column(list[i].IND, "OPTIONS").toInt(),
                  sentBit[i] ? (optionsBefore[i] | acts::OPT_TRACK_SENT) : optionsBefore[i]);
        EXPECT_EQ(gpsHistory(list[i].IND), QStringList{QStringLiteral("%1/1").arg(expected[i])});
    }
    EXPECT_EQ(outcome.counts, (QMap<int, int>{{0, 1}, {3, 2}, {33, 3}}));
    EXPECT_EQ(importsOf(100), 1);
    EXPECT_EQ(importsOf(104), 0); // sent before: not again
    EXPECT_EQ(importsOf(105), 1);
    EXPECT_EQ(m_server.requests().constLast().svc, QStringLiteral("core/logout"));

    // A second run checks them all again and sends only the act whose import failed.
    list[0].OPTIONS = column(list[0].IND, "OPTIONS").toInt();
    m_server.setHandler({});
    TAPI_Wialon again(m_settings);
    checkGpsTracks(*m_fdb, again, list, 1);
    EXPECT_EQ(importsOf(100), 1);
    EXPECT_EQ(importsOf(105), 2);
    EXPECT_EQ(gpsHistory(list[1].IND).size(), 2);
}

TEST_F(GpsCheckTest, RefusedLoginOrMissingTokenWritesNothing) {
    const QList<GpsAct> list = listedActs();
    ASSERT_FALSE(list.isEmpty());
    m_fdb->execEdit(
        {QStringLiteral("update SCAN_DATA set GPS_STATUS=33 where IND=:IND"), {{"IND", list[0].IND}}});
    const int historyBefore = gpsHistoryCount();

    WialonSettings wrongToken = m_settings;
    wrongToken.token = QStringLiteral("other");
    WialonSettings noToken = m_settings;
    noToken.token.clear();
    for (const WialonSettings& s : {wrongToken, noToken}) {
        TAPI_Wialon api(s);
        m_server.clearRequests();
        EXPECT_THROW(checkGpsTracks(*m_fdb, api, list, 1), GpsCheckRefused);
        EXPECT_LE(m_server.requests().size(), 1); // at most the login
    }
    EXPECT_EQ(column(list[0].IND, "GPS_STATUS").toInt(), 33);
    EXPECT_EQ(gpsHistoryCount(), historyBefore);
}

TEST_F(GpsCheckTest, StopBetweenActsKeepsTheActsDone) {
    // Stored at once, and stored in the background in groups (all acts done are stored on return).
    for (const int commitEvery : {1, 50}) {
        SCOPED_TRACE(commitEvery);
        const QList<GpsAct> list = listedActs().mid(10, 5);
        ASSERT_EQ(list.size(), 5);
        for (const GpsAct& a : list)
            m_fdb->execEdit(
                {QStringLiteral("update SCAN_DATA set GPS_STATUS=null where IND=:IND"), {{"IND", a.IND}}});
        TAPI_Wialon api(m_settings);
        QList<int> seen;
        const GpsCheckOutcome outcome = checkGpsTracks(
            *m_fdb, api, list, 1,
            [&](const GpsCheckOutcome& o) {
                seen << o.done;
                return o.done < 2;
            },
            commitEvery);
        EXPECT_EQ(seen, (QList<int>{1, 2}));
        EXPECT_EQ(outcome.done, 2);
        EXPECT_TRUE(outcome.stopped);
        for (int i = 0; i < list.size(); ++i)
            EXPECT_EQ(column(list[i].IND, "GPS_STATUS").isNull(), i >= 2) << i;
        EXPECT_EQ(m_server.requests().constLast().svc, QStringLiteral("core/logout"));
    }
}

// A stop while the server is asked ends that request at once: the acts before keep their results,
// the act being checked keeps its earlier one, and an act whose sending was cut off stays marked as
// sent (it may have reached the server, so no later run sends it again).
TEST_F(GpsCheckTest, StopDuringARequestEndsItAndKeepsTheActsDone) {
    const struct {
        const char* name;
        const char* dripping; // the request the server drips its answer to, from the third act on
        int commitEvery;
        bool thirdStored;
    } cases[] = {
        {"track, each act committed", "messages/load_interval", 1, false},
        {"track, committed in groups", "messages/load_interval", 50, false},
        {"sending, each act committed", "exchange/import_messages", 1, true},
        {"sending, committed in groups", "exchange/import_messages", 50, true},
    };
    int unit = 7100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<GpsAct> list = listedActs().mid(30, 5);
        ASSERT_EQ(list.size(), 5);
        for (const GpsAct& a : list) {
            track(a, ++unit, 0.0); // at the landfill: each is sent
            m_fdb->execEdit(
                {QStringLiteral("update SCAN_DATA set GPS_STATUS=null, OPTIONS=BIN_AND(OPTIONS,%1) "
                                "where IND=:IND")
                     .arg(~acts::OPT_TRACK_SENT),
                 {{"IND", a.IND}}});
        }
        QList<GpsAct> unsent = list;
        for (GpsAct& a : unsent)
            a.OPTIONS &= ~acts::OPT_TRACK_SENT;
        int asked = 0;
        m_server.setHandler([&](const RecordedRequest& r) -> std::optional<FakeAnswer> {
            if (r.svc != QLatin1String(c.dripping) || ++asked < 3) return std::nullopt;
            return FakeAnswer{200, QByteArray(400, ' ') + "{}", false, false, 50}; // 20 s
        });
        TAPI_Wialon api(m_settings);
        api.IdHTTP1->setStopCheck([&] { return asked >= 3; });
        const GpsCheckOutcome outcome = checkGpsTracks(*m_fdb, api, unsent, 1, {}, c.commitEvery);
        EXPECT_TRUE(outcome.stopped);
        EXPECT_EQ(outcome.done, c.thirdStored ? 3 : 2);
        for (int i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(column(list[i].IND, "GPS_STATUS").isNull(), i >= (c.thirdStored ? 3 : 2));
            const bool marked = column(list[i].IND, "OPTIONS").toInt() & acts::OPT_TRACK_SENT;
            EXPECT_EQ(marked, i < 2 || (i == 2 && c.thirdStored));
        }
        m_server.setHandler({});
    }
}

TEST_F(GpsCheckTest, DatabaseErrorEndsTheRunAndKeepsTheActsDone) {
    // Committed after each act, and in groups stored in the background (the acts of the group before
    // the error are kept, and no act after it is sent to the server).
    for (const int commitEvery : {1, 50}) {
        SCOPED_TRACE(commitEvery);
        QList<GpsAct> list = listedActs().mid(20, 4);
        ASSERT_EQ(list.size(), 4);
        QSet<QString> plates;
        for (int i = 0; i < list.size(); ++i) {
            plates.insert(list[i].GOS_NOMER);
            list[i].OPTIONS &= ~acts::OPT_TRACK_SENT;
            track(list[i], 7000 + i, 0.0); // every act is at its landfill: each would be sent
            m_fdb->execEdit(
                {QStringLiteral("update SCAN_DATA set GPS_STATUS=null, OPTIONS=BIN_AND(OPTIONS,%1) "
                                "where IND=:IND")
                     .arg(~acts::OPT_TRACK_SENT),
                 {{"IND", list[i].IND}}});
        }
        ASSERT_EQ(plates.size(), list.size());
        m_server.clearRequests();
        // Another user holds the third act: its update meets a lock conflict.
        db::Transaction other(m_fdb->database(), db::TransactionMode::ReadCommittedWriteNoWait);
        db::Query lock(m_fdb->database(), other,
                       QStringLiteral("update SCAN_DATA set FIO=FIO where IND=:IND"));
        lock.bind(QStringLiteral("IND"), list[2].IND);
        lock.execute();
        TAPI_Wialon api(m_settings);
        EXPECT_ANY_THROW(checkGpsTracks(*m_fdb, api, list, 1, {}, commitEvery));
        other.rollback();
        for (int i = 0; i < list.size(); ++i)
            EXPECT_EQ(column(list[i].IND, "GPS_STATUS").isNull(), i >= 2) << i;
        EXPECT_EQ(gpsHistory(list[1].IND).size(), 1);
        EXPECT_TRUE(gpsHistory(list[2].IND).isEmpty()); // the history row went with the failed update
        EXPECT_EQ(importsOf(7000), 1);
        EXPECT_EQ(importsOf(7001), 1);
        EXPECT_EQ(importsOf(7003), 0) << "sent after a result that could not be stored";
        m_fdb->execEdit(
            {QStringLiteral("delete from SCAN_DATA_HISTORY where FTYPE=16 and SCANIND in (:A, :B)"),
             {{"A", list[0].IND}, {"B", list[1].IND}}});
    }
}

TEST_F(GpsCheckTest, GroupedCommitsStoreEveryAct) {
    const QList<GpsAct> list = listedActs().mid(25, 7);
    ASSERT_EQ(list.size(), 7);
    for (const GpsAct& a : list)
        m_fdb->execEdit(
            {QStringLiteral("update SCAN_DATA set GPS_STATUS=null where IND=:IND"), {{"IND", a.IND}}});
    TAPI_Wialon api(m_settings);
    EXPECT_EQ(checkGpsTracks(*m_fdb, api, list, 1, {}, 3).done, 7);
    for (const GpsAct& a : list)
        EXPECT_FALSE(column(a.IND, "GPS_STATUS").isNull());
}

TEST_F(GpsCheckTest, StatementAndCounts) {
    const db::Statement sent = gpsResultStatement(7, 33, true, 2);
    EXPECT_EQ(
        sent.sql,
        QStringLiteral(
            "Execute block as begin Update SCAN_DATA SET GPS_STATUS=:CODE\n,OPTIONS=BIN_OR(OPTIONS,512)\n"
            "where IND=:IND;\r\nINSERT INTO SCAN_DATA_HISTORY (SCANIND,FTYPE,USERID,NEW_VALUE) values "
            "(:IND,16,:USERID,:NEW_VALUE);end"));
    EXPECT_EQ(sent.params.size(), 4);
    EXPECT_FALSE(gpsResultStatement(7, 3, false, 2).sql.contains(QLatin1String("OPTIONS")));
    EXPECT_EQ(gpsResultStatement(8, 3, false, 5).sql, gpsResultStatement(7, 3, false, 2).sql);
    EXPECT_EQ(gpsCountsText({{33, 5}, {0, 1}}), QStringLiteral("0: 1, 33: 5"));
}

// Results kept for a grouped commit never include a sent act: when an act goes out, it and every act
// sent before it have their marks committed (a run killed then sends none of them again), and no act
// stays locked while the server is asked about the next ones.
TEST_F(GpsCheckTest, SentActsAreMarkedBeforeTheNextIsSent) {
    QList<GpsAct> list = listedActs().mid(10, 5);
    ASSERT_EQ(list.size(), 5);
    for (int i = 0; i < list.size(); ++i) {
        list[i].GOS_NOMER = QStringLiteral("С%1ЕНТ").arg(i);
        list[i].OPTIONS &= ~acts::OPT_TRACK_SENT;
        track(list[i], 8000 + i, 0.0); // every act is at its landfill: each is sent
        m_fdb->execEdit({QStringLiteral("update SCAN_DATA set OPTIONS=BIN_AND(OPTIONS,%1) where IND=:IND")
                             .arg(~acts::OPT_TRACK_SENT),
                         {{"IND", list[i].IND}}});
    }
    const auto other = vorlan::testing::connectSession(*demo);
    ASSERT_TRUE(other);
    QList<int> markedBefore; // acts already marked (committed) when each import arrived
    int lockedSeen = 0;
    m_server.setHandler([&](const RecordedRequest& r) -> std::optional<FakeAnswer> {
        if (r.svc != QLatin1String("exchange/import_messages")) return std::nullopt;
        int marked = 0;
        for (const GpsAct& a : list)
            marked += (other
                           ->readValue({QStringLiteral("select OPTIONS from SCAN_DATA where IND=:IND"),
                                        {{"IND", a.IND}}})
                           .toInt() &
                       acts::OPT_TRACK_SENT) != 0;
        markedBefore << marked;
        for (const GpsAct& a : list) // another user edits any act meanwhile
            try {
                other->execEdit(
                    {QStringLiteral("update SCAN_DATA set FIO=FIO where IND=:IND"), {{"IND", a.IND}}});
            } catch (const std::exception&) {
                ++lockedSeen;
            }
        return std::nullopt;
    });
    TAPI_Wialon api(m_settings);
    EXPECT_EQ(checkGpsTracks(*m_fdb, api, list, 1, {}, 50).done, 5);
    EXPECT_EQ(markedBefore, (QList<int>{1, 2, 3, 4, 5})); // the acts before it, and itself
    EXPECT_EQ(lockedSeen, 0);
    m_server.setHandler({});
}

// A login that fails says why: the server refused the login (with its code), or it could not be
// reached at all (with its address and port).
TEST_F(GpsCheckTest, AFailedLoginSaysWhy) {
    const QList<GpsAct> list = listedActs().mid(0, 1);
    quint16 closedPort = 0;
    {
        QTcpServer probe; // a port nobody listens on once the probe is gone
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    WialonSettings wrongToken = m_settings;
    wrongToken.token = QStringLiteral("other");
    WialonSettings unreachable = m_settings;
    unreachable.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closedPort);
    WialonSettings unsupported = m_settings;
    unsupported.baseUrl = QStringLiteral("ftp://127.0.0.1:%1").arg(m_server.port());
    const QList<QPair<WialonSettings, QString>> cases = {
        {wrongToken, QStringLiteral("Сервер Wialon отказал во входе (код ошибки")},
        {unreachable, QStringLiteral("Сервер 127.0.0.1:%1 отказал в соединении").arg(closedPort)},
        {unsupported, QStringLiteral("Адрес сервера Wialon (BaseUrl) не поддерживается: \"ftp://")},
    };
    for (const auto& [settings, expected] : cases) {
        TAPI_Wialon api(settings);
        try {
            checkGpsTracks(*m_fdb, api, list, 1);
            ADD_FAILURE() << "no refusal";
        } catch (const GpsCheckRefused& e) {
            EXPECT_TRUE(e.message().startsWith(expected)) << e.message().toStdString();
        }
    }
}
