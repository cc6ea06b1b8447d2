// The act record and the register's storing commands against a demo database, without a window.
#include "support/DemoSession.h"

#include "acts/ActCommands.h"
#include "acts/ActRecord.h"
#include "acts/ActStatements.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SaveCheck.h"
#include "session/SchemaCheck.h"
#include "talons/DayCount.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::acts;

namespace {

// Runs against a demo session with kDemoActs acts. The alignment test takes the first 90 undeleted
// acts, so the demo must hold at least that many.
class ActCommandsTest : public vorlan::testing::DemoSessionTest<ActCommandsTest> {
public:
    static constexpr char kDemoName[] = "actcommands";
    static constexpr int kDemoActs = 300;

protected:
    // Reads the first value of a statement with its parameters bound.
    QVariant scalar(const QString& sql, const db::Params& params = {}) {
        return m_fdb->readValue({sql, params});
    }
    // Collects the first column of every row as 64-bit ids, in the statement's order.
    QList<qint64> inds(const QString& sql) {
        QList<qint64> list;
        m_fdb->read({sql, {}}, [&](const db::Query& q) { list << q.value(0).toLongLong(); });
        return list;
    }
    // A data set over the given acts, set up as the register sets up its own.
    std::unique_ptr<db::DataSet> actSet(const QString& where) {
        // The where text is appended as is and rows come ordered by IND. The refresh statement
        // rereads one row by its old IND, and updates and inserts use the register's own
        // statements.
        auto acts = std::make_unique<db::DataSet>(m_fdb->database(), m_fdb->SelectTransaction(),
                                                  m_fdb->EditTransaction());
        acts->setSelect({QString(QStringLiteral("select * from SCAN_DATA where ") + where +
                                 QStringLiteral(" order by IND")),
                         {}});
        acts->setRefreshSql(QStringLiteral("select * from SCAN_DATA where IND=:OLD_IND"));
        acts->setUpdateSql(ActUpdateSql());
        acts->setInsertSql(ActInsertSql());
        acts->open();
        return acts;
    }
    // Only the number plate and the time differ between keys; the text key is built from the
    // plate. DTScan holds the time as a day count, and brutto, tara, carrier and landfill are
    // fixed.
    talons::TKeyData handKey(const QString& gos, const QDateTime& when) {
        talons::TKeyData key;
        key.DataKey = QStringLiteral("RFID-TEST-") + gos;
        key.GosNomer = gos;
        key.Voditel = QStringLiteral("Иванов И.И.");
        key.DTScan = talons::DateTimeToDayCount(when);
        key.Brutto = 15000;
        key.Tara = 9000;
        key.KontragentID = 1;
        key.Poligon = 1;
        return key;
    }
};

// A record read from a row and written back as parameters reproduces the row, nulls included.
TEST_F(ActCommandsTest, RecordRoundTripKeepsNullsApartFromEmptyTexts) {
    // An act with null VOLUME, null KEY_PART2 and empty INFO tests all three distinctions in one
    // record.
    const qint64 source =
        scalar("select first 1 IND from SCAN_DATA where VOLUME is null and KEY_PART2 is null "
               "and INFO = '' order by IND")
            .toLongLong();
    ASSERT_GT(source, 0);
    ActRecord act;
    m_fdb->read({QStringLiteral("select * from SCAN_DATA where IND=:IND"), {{"IND", source}}},
                [&](const db::Query& q) { act = ActRecordOf(q); });
    EXPECT_FALSE(act.VOLUME.has_value());
    EXPECT_TRUE(act.KEY_PART2.isNull());
    // INFO must come back empty but not null, showing that ActRecordOf keeps '' apart from null.
    EXPECT_TRUE(act.INFO.isEmpty() && !act.INFO.isNull());

    // A new KEY_GUID lets the copy be found again by it alone.
    act.KEY_GUID = QStringLiteral("copy-of-%1").arg(source);
    act.AKT_NUM = QStringLiteral("O'Brien"); // user text is bound, never pasted
    // ActAllColumns is used twice: once as the column names and once, with ":" before each, as
    // parameter names. ActParams must therefore bind every column under its own name.
    m_fdb->execEdit({QStringLiteral("insert into SCAN_DATA (%1) values (:%2)")
                         .arg(ActAllColumns().join(u','), ActAllColumns().join(QStringLiteral(",:"))),
                     ActParams(act, ActAllColumns())});
    const qint64 copy =
        scalar("select IND from SCAN_DATA where KEY_GUID=:G", {{"G", act.KEY_GUID}}).toLongLong();
    ASSERT_GT(copy, 0);
    // "is not distinct from" counts two nulls as equal, so the count is 1 only when every listed
    // column matches, nulls included. FDATETIME and CARRIER are compared with "=", so both must be
    // non-null for the row to count.
    const QString compare = QStringLiteral(
        "select count(*) from SCAN_DATA A, SCAN_DATA B where A.IND=:A and B.IND=:B and "
        "A.VOLUME is not distinct from B.VOLUME and A.KEY_PART2 is not distinct from B.KEY_PART2 and "
        "A.INFO is not distinct from B.INFO and A.GARBAGE_SOURCE is not distinct from B.GARBAGE_SOURCE and "
        "A.GPS_STATUS is not distinct from B.GPS_STATUS and A.FDATETIME = B.FDATETIME and A.CARRIER = "
        "B.CARRIER and "
        "A.COMPACTING is not distinct from B.COMPACTING and A.P_USERID is not distinct from B.P_USERID");
    EXPECT_EQ(scalar(compare, {{"A", source}, {"B", copy}}).toInt(), 1);
    EXPECT_EQ(scalar("select AKT_NUM from SCAN_DATA where IND=:I", {{"I", copy}}).toString(), "O'Brien");
}

// The same hand entry is found again; stored again it is refused by the identity index, unless it
// is stored as an update of the act found.
TEST_F(ActCommandsTest, InsertFindsTheSameActAndUpdatesItOnlyWhenAsked) {
    const talons::TKeyData key =
        handKey(QStringLiteral("А777АА27"), QDateTime(QDate::currentDate(), QTime(7, 7, 7)));
    // A key not yet stored gives a null value.
    EXPECT_TRUE(FindSameAct(*m_fdb, key).isNull());
    // "IND < 0" opens an empty set that is used only to append.
    auto acts = actSet(QStringLiteral("IND < 0"));
    ActRecord act = ActRecordFromKey(key, 27);
    act.INFAFROM = 1;
    InsertAct(*acts, act);
    const QVariant stored = FindSameAct(*m_fdb, key);
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(scalar("select KEY_PART2 from SCAN_DATA where IND=:I", {{"I", stored}}).toString(), "")
        << "a key's missing texts are stored empty, so the identity index sees a hand entry";

    // The second insert must throw, and IsDuplicateAct must recognise what it threw.
    try {
        InsertAct(*acts, act);
        ADD_FAILURE() << "a second insertion of the same act";
    } catch (const std::exception& e) {
        EXPECT_TRUE(IsDuplicateAct(e)) << e.what();
    }
    // Recognised by the error's code and index, not by words in a text.
    EXPECT_FALSE(IsDuplicateAct(std::runtime_error("SCAN_DATA_IDX3")));
    // A lock conflict naming the same index is still not a duplicate, because the error code
    // differs.
    EXPECT_FALSE(IsDuplicateAct(
        db::DbError(QStringLiteral("lock conflict on SCAN_DATA_IDX3"), db::gds::lock_conflict)));
    EXPECT_EQ(acts->state(), db::DataSet::State::Browse) << "the failed append is cancelled";

    act.BRUTTO = 16000;
    // Passing the id found turns the insert into an update of that act. There is still one row for
    // the key, its BRUTTO becomes 16000, and the set keeps the register's insert statement for
    // later inserts.
    InsertAct(*acts, act, stored);
    EXPECT_EQ(scalar("select count(*) from SCAN_DATA where DATAKEY=:K", {{"K", key.DataKey}}).toInt(), 1);
    EXPECT_EQ(scalar("select BRUTTO from SCAN_DATA where IND=:I", {{"I", stored}}).toInt(), 16000);
    EXPECT_EQ(acts->insertSql(), ActInsertSql()) << "the updating insertion is for that one act only";
}

// An act changed by another user since it was read is not overwritten.
TEST_F(ActCommandsTest, EditedActIsNotStoredOverAnotherUsersChange) {
    // The newest undeleted act is used.
    const qint64 ind = scalar("select first 1 IND from SCAN_DATA where DEL=0 order by IND desc").toLongLong();
    auto mine = actSet(QStringLiteral("IND=") + QString::number(ind));
    ASSERT_EQ(mine->recordCount(), 1);
    mine->setCurrentRow(0);
    ActRecord act = ActRecordOf(*mine);
    // This direct update after the act was read stands for another user's change.
    m_fdb->execEdit({QStringLiteral("update SCAN_DATA set FIO='Другой' where IND=:I"), {{"I", ind}}});

    act.FIO = QStringLiteral("Мой");
    // The store sees the row changed since it was read, throws SaveConflict, cancels the edit and
    // leaves the other user's value.
    EXPECT_THROW(StoreEditedAct(*mine, act), db::SaveConflict);
    EXPECT_EQ(mine->state(), db::DataSet::State::Browse);
    EXPECT_EQ(scalar("select FIO from SCAN_DATA where IND=:I", {{"I", ind}}).toString(), "Другой");

    // Once the row is reread, the same edit is based on the current values and is stored.
    mine->refreshRecord();
    act = ActRecordOf(*mine);
    act.FIO = QStringLiteral("Мой");
    StoreEditedAct(*mine, act);
    EXPECT_EQ(scalar("select FIO from SCAN_DATA where IND=:I", {{"I", ind}}).toString(), "Мой");
}

// Alignment writes only the acts that differ, in chunks, each changed act with its history row;
// acts that already hold the value keep their EDITDATE; a stop leaves the later chunks alone.
TEST_F(ActCommandsTest, AlignmentWritesOnlyDifferingActsChunkByChunk) {
    const QList<qint64> all = inds("select first 90 IND from SCAN_DATA where DEL=0 order by IND");
    ASSERT_EQ(all.size(), 90);
    const QString value = QStringLiteral("Сидоров С.С.");
    // The first 30 acts already hold the value. Their EDITDATE list is kept to prove they are
    // never written.
    const QList<qint64> same = all.mid(0, 30);
    QStringList sameIds;
    for (const qint64 i : same)
        sameIds << QString::number(i);
    m_fdb->execEdit({QStringLiteral("update SCAN_DATA set FIO=:V where IND in (%1)").arg(sameIds.join(u',')),
                     {{"V", value}}});
    const QString editDates =
        QStringLiteral(
            "select list(EDITDATE) from (select EDITDATE from SCAN_DATA where IND in (%1) order by IND)")
            .arg(sameIds.join(u','));
    const QString datesBefore = scalar(editDates).toString();
    const int historyBefore = scalar("select count(*) from SCAN_DATA_HISTORY where FTYPE=5").toInt();
    const int historyOfUserBefore =
        scalar("select count(*) from SCAN_DATA_HISTORY where FTYPE=5 and USERID=1").toInt();
    QThread::msleep(20); // a write now would show in EDITDATE

    QList<int> reports;
    // The first run covers the other 60 acts in chunks of 25. The callback gets the count done and
    // returns false to stop, so only one report comes and 30 + 25 acts hold the value.
    const AlignOutcome stopped = AlignColumnValues(
        *m_fdb, QStringLiteral("FIO"), value, all.mid(30),
        [&](int done) {
            reports << done;
            return false;
        },
        25);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(reports, QList<int>{25});
    EXPECT_EQ(scalar("select count(*) from SCAN_DATA where FIO=:V", {{"V", value}}).toInt(), 30 + 25);

    // The second run covers all 90 acts with no callback and reports all 90 done. Only the 35
    // still differing are written, so together with the first run's 25 there are 60 new history
    // rows.
    const AlignOutcome done = AlignColumnValues(*m_fdb, QStringLiteral("FIO"), value, all, {}, 25);
    EXPECT_FALSE(done.stopped);
    EXPECT_EQ(done.done, 90);
    EXPECT_EQ(scalar("select count(*) from SCAN_DATA where FIO=:V", {{"V", value}}).toInt(), 90);
    EXPECT_EQ(scalar("select count(*) from SCAN_DATA_HISTORY where FTYPE=5").toInt() - historyBefore, 60)
        << "one history row per act that changed";
    EXPECT_EQ(scalar(editDates).toString(), datesBefore) << "acts that held the value are not written";
    EXPECT_EQ(scalar("select count(*) from SCAN_DATA_HISTORY where FTYPE=5 and USERID=1").toInt() -
                  historyOfUserBefore,
              60)
        << "the history names the aligning user";

    // A column the register never writes is left alone.
    EXPECT_EQ(AlignColumnValues(*m_fdb, QStringLiteral("KEY_GUID"), QStringLiteral("x"), all).done, 0);
}

// FindCardQRCode gives the vehicle's code only for a landfill and carrier it is registered with.
// An unknown landfill gives nullopt.
TEST_F(ActCommandsTest, CardCodeOfARegisteredVehicleOnlyAtItsLandfills) {
    QString gos, code;
    int carrier = 0, poligon = 0;
    m_fdb->read({QStringLiteral(
                     "select first 1 GOS_NOMER, QRCODE, CARRIER, POLIGON1 from REESTR_AVTO where QRCODE > '' "
                     "and POLIGON1 is not null"),
                 {}},
                [&](const db::Query& q) {
                    gos = q.value(0).toString();
                    code = q.value(1).toString();
                    carrier = q.value(2).toInt();
                    poligon = q.value(3).toInt();
                });
    ASSERT_FALSE(gos.isEmpty());
    EXPECT_EQ(FindCardQRCode(*m_fdb, gos, poligon, carrier), std::optional<QString>(code));
    EXPECT_EQ(FindCardQRCode(*m_fdb, gos, -5, carrier), std::nullopt);
    // The number is bound as a value, so a text with quotes matches no vehicle.
    EXPECT_EQ(FindCardQRCode(*m_fdb, QStringLiteral("'or'1'='1"), poligon, carrier), std::nullopt);
    // An act without a card is keyed by its time as day.month.year hours:minutes:seconds.
    EXPECT_EQ(KeyWithoutCard(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7))), "13.12.2026 09:05:07");
}

} // namespace

namespace {

// A user of one region stores acts under it; a user of all regions keeps an edited act's region and
// stores a new act under its landfill's.
TEST_F(ActCommandsTest, StoredActsKeepTheirRegion) {
    // A landfill of region 63 is needed for the new-act cases.
    const int samara = scalar("select first 1 IND from POLIGONS where REGION=63 order by IND").toInt();
    ASSERT_GT(samara, 0);
    struct Case {
        int userRegion;
        int actRegion;
        int newRegion, editedRegion;
    };
    // A user region of 63 or 27 is used for new and edited acts alike. With -1 a new act takes the
    // landfill's region and an edited act keeps its own. With 0 the result matches both the
    // landfill's and the act's region, which are both 63 here.
    const Case cases[] = {
        {63, 27, 63, 63},
        {0, 63, 63, 63},
        {-1, 27, 63, 27},
        {27, 63, 27, 27},
    };
    for (const Case& c : cases) {
        m_fdb->CurrentUser.REGION = c.userRegion;
        EXPECT_EQ(newActRegion(*m_fdb, samara), c.newRegion) << c.userRegion;
        EXPECT_EQ(editedActRegion(c.userRegion, c.actRegion), c.editedRegion) << c.userRegion;
    }
    m_fdb->CurrentUser.REGION = 0;
    // With no such landfill a new act gets region 0.
    EXPECT_EQ(newActRegion(*m_fdb, -5), 0); // no such landfill
}

// A database without the objects this program added says which one is missing, before anything is
// stored.
TEST(ActSchema, MissingObjectsAreNamed) {
    // Each case runs on its own scratch database, so one case's dropped index or disabled trigger
    // does not reach the next. requireActSchema must throw SchemaOutdated whose text names the
    // missing object and asks for the database to be updated.
    struct Case {
        const char* drop;
        const char* named;
    };
    const Case cases[] = {
        {nullptr, nullptr},
        {"drop index SCAN_DATA_IDX3", "SCAN_DATA_IDX3"},
        {"alter trigger SCAN_DATA_BIU_UR_NAME inactive", "SCAN_DATA_BIU_UR_NAME"},
    };
    for (const Case& c : cases) {
        vorlan::testing::ScratchDatabase database(QStringLiteral("actschema"));
        if (c.drop) {
            // The change is committed before the session connects, so the session sees the changed
            // schema.
            db::Transaction tx(*database.db, db::TransactionMode::ReadCommittedWriteNoWait);
            db::Query(*database.db, tx, QString::fromLatin1(c.drop)).execute();
            tx.commit();
        }
        const auto fdb = vorlan::testing::connectSession(database);
        ASSERT_TRUE(fdb);
        if (!c.named) {
            EXPECT_NO_THROW(requireActSchema(*fdb));
            continue;
        }
        try {
            requireActSchema(*fdb);
            ADD_FAILURE() << "no error for " << c.drop;
        } catch (const session::SchemaOutdated& e) {
            const QString text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.contains(QLatin1String(c.named))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("обновил базу данных"))) << text.toStdString();
        }
    }
}

} // namespace
