/*
 * Checks what the database does by itself with SCAN_DATA rows, each test on its own scratch
 * database: history rows written on insert and on changes to tracked columns, a unique index that
 * refuses a second act with the same key, and the landfill entity filled in on insert and update.
 * historyOf reads the history in a transaction of its own in read-committed mode, so it sees only
 * committed rows, which is why each step commits before checking.
 */
#include "support/TestDatabase.h"

#include "db/Query.h"
#include "db/Transaction.h"

#include <gtest/gtest.h>

using namespace vorlan::db;
using vorlan::testing::ScratchDatabase;

namespace {
// One SCAN_DATA_HISTORY row: the change code, the old and new values as text, and the user
// recorded for the change.
struct HistoryRow {
    int code;
    QString oldValue, newValue;
    int user;
};

// Rows come back in IND order, so the row written by the insert comes first, ahead of any update's
// rows.
QList<HistoryRow> historyOf(Database& db, qint64 act) {
    Transaction rd(db, TransactionMode::ReadCommittedRead);
    Query q(
        db, rd,
        "select FTYPE, OLD_VALUE, NEW_VALUE, USERID from SCAN_DATA_HISTORY where SCANIND=:A order by IND");
    q.bind("A", act);
    q.execute();
    QList<HistoryRow> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    return rows;
}
} // namespace

TEST(HistoryTriggers, InsertAndEveryTrackedChange) {
    ScratchDatabase s("history");
    Database& db = *s.db;
    Transaction tx(db, TransactionMode::ReadCommittedWriteNoWait);
    Query ins(db, tx,
              "insert into SCAN_DATA "
              "(FDATETIME,FIO,GOS_NOMER,BRUTTO,TARA,AKT_NUM,CARRIER,POLIGON,TARIF,OPTIONS,USERID,"
              "VOLUME,COMPACTING,INFO,GARBAGE_SOURCE) values ('2024-03-05 "
              "14:07:09',:FIO,'А123ВС27',15000,5000,'000001',"
              "3,4,0,16,7,1.5,2.0,null,null) returning IND, EDITDATE");
    ins.bind("FIO", QString::fromUtf8("Иванов И.И."));
    ins.execute();
    ASSERT_TRUE(ins.next());
    const qint64 act = ins.value(0).toLongLong();
    EXPECT_FALSE(ins.value(1).isNull()); // EDITDATE kept by the database
    tx.commit();

    auto rows = historyOf(db, act);
    // The insert alone writes exactly one history row, code 15, carrying the inserting USERID 7.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].code, 15);
    EXPECT_EQ(rows[0].user, 7);

    // Changes every tracked column at once, USERID to 8 included, so each update row should carry
    // user 8; OPTIONS goes from 16 to 12, which newly sets the bits of 8 and 4.
    Query upd(
        db, tx,
        "update SCAN_DATA set POLIGON=5, AKT_NUM='000002', FDATETIME='2024-03-06 08:09:00', CARRIER=6, "
        "FIO='Петров', GOS_NOMER='В777ОР63', TARIF=7, BRUTTO=16000, TARA=5100, VOLUME=2.5, COMPACTING=3, "
        "OPTIONS=12, INFO='комментарий', GARBAGE_SOURCE=9, USERID=8 where IND=:IND");
    upd.bind("IND", act);
    upd.execute();
    tx.commit();

    rows = historyOf(db, act);
    QMap<int, HistoryRow> byCode;
    // rows.mid(1) skips the insert's row; as a QMap, byCode sorts by code and keeps one row per
    // code, so keys() comes out ascending and a duplicate code would not show as an extra key.
    for (const auto& r : rows.mid(1))
        byCode.insert(r.code, r);
    // Fifteen codes for the one update; 15 belongs to the insert, and 16 does not appear.
    const QList<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17};
    EXPECT_EQ(byCode.keys(), expected);
    for (const auto& r : rows.mid(1))
        EXPECT_EQ(r.user, 8) << r.code;
    // Code 1 follows POLIGON from 4 to 5 and code 3 the weighing time, whose text is compared only
    // to the minute.
    EXPECT_EQ(byCode[1].oldValue, "4");
    EXPECT_EQ(byCode[1].newValue, "5");
    EXPECT_EQ(byCode[3].oldValue.left(16), "2024-03-05 14:07");
    EXPECT_EQ(byCode[3].newValue.left(16), "2024-03-06 08:09");
    EXPECT_EQ(byCode[7].newValue, "7");
    EXPECT_EQ(byCode[12].oldValue, "0"); // bit 8 set by OPTIONS 12
    EXPECT_EQ(byCode[12].newValue, "1");
    // Code 13 follows the bit of 4, also newly set by OPTIONS 12.
    EXPECT_EQ(byCode[13].newValue, "1");
    // INFO was null, so its old value reads back empty.
    EXPECT_TRUE(byCode[14].oldValue.isEmpty());
    EXPECT_EQ(byCode[14].newValue, QString::fromUtf8("комментарий"));
    EXPECT_EQ(byCode[17].newValue, "9");

    // A change of the new-driver bit alone is not a tracked field.
    Query bit(db, tx, "update SCAN_DATA set OPTIONS=28 where IND=:IND");
    bit.bind("IND", act);
    bit.execute();
    tx.commit();
    // 28 differs from 12 only by the bit of 16, so no new history row appears.
    EXPECT_EQ(historyOf(db, act).size(), rows.size());
}

// The unique index knows an act by its key and its scanned payload, or, entered by hand, by its key and
// time of weighing; copies, landfill and imported acts are not indexed. Every act of a vehicle with a
// card shares the card's code as its key.
TEST(ActKeyIndex, KnowsAnActByKeyAndPayloadOrWeighingTime) {
    ScratchDatabase s("idx3");
    Database& db = *s.db;
    const QDateTime nine(QDate(2024, 3, 5), QTime(9, 0)), ten(QDate(2024, 3, 5), QTime(10, 0));
    struct Case {
        const char* what;
        QVariant part2; // null: a landfill or imported act
        QDateTime when;
        int options;
        bool refused;
    };
    // Cases run in order against one database, so each refused case collides with a row committed
    // before it: the hand entry at nine again, and scanned act 1 again; OPTIONS 32 and a null
    // KEY_PART2 are never refused, even when repeated.
    const Case cases[] = {
        {"hand entry at nine", QString(""), nine, 0, false},
        {"hand entry at ten", QString(""), ten, 0, false},
        {"hand entry at nine again", QString(""), nine, 0, true},
        {"copy of the act at nine", QString(""), nine, 32, false},
        {"second copy of the act at nine", QString(""), nine, 32, false},
        {"scanned act 1", QString("3000001050320240900"), nine, 0, false},
        {"scanned act 2 of the same card", QString("3000002050320241000"), ten, 0, false},
        {"scanned act 1 again", QString("3000001050320240900"), nine, 0, true},
        {"copy of scanned act 1", QString("3000001050320240900"), nine, 32, false},
        {"landfill act", QVariant(), nine, 0, false},
        {"landfill act again", QVariant(), nine, 0, false},
    };
    for (const Case& c : cases) {
        // A transaction per case, so a refused insert is never committed and the later cases see
        // only the accepted rows.
        Transaction tx(db, TransactionMode::ReadCommittedWriteNoWait);
        Query insert(
            db, tx, "insert into SCAN_DATA (DATAKEY, KEY_PART2, FDATETIME, OPTIONS) values (:K, :P, :T, :O)");
        insert.bind("K", QString("RFID1abc"));
        insert.bind("P", c.part2);
        insert.bind("T", c.when);
        insert.bind("O", c.options);
        try {
            insert.execute();
            tx.commit();
            EXPECT_FALSE(c.refused) << c.what;
        } catch (const DbError& e) {
            EXPECT_TRUE(c.refused) << c.what << ": " << e.message().toStdString();
            // The refusal must come from the unique index itself, named in the error.
            EXPECT_TRUE(e.message().contains("SCAN_DATA_IDX3")) << e.message().toStdString();
        }
    }
}

// A hand-entered or copied act takes its landfill's legal entity, through which the register names the
// landfill; moving an act to another landfill moves it along.
TEST(ActLandfillEntity, FilledFromTheLandfillWhenNotGiven) {
    ScratchDatabase s("urname");
    Database& db = *s.db;
    Transaction tx(db, TransactionMode::ReadCommittedWriteNoWait);
    db.executeImmediate("insert into POLIGONS (IND, FNAME) values (501, 'A')");
    db.executeImmediate("insert into POLIGONS (IND, FNAME) values (502, 'B')");
    // Entity 601 belongs to landfill 501 and 602 to 502.
    db.executeImmediate("insert into POLIGONS_REG (IND, FNAME, POLIGON) values (601, 'ООО А', 501)");
    db.executeImmediate("insert into POLIGONS_REG (IND, FNAME, POLIGON) values (602, 'ООО Б', 502)");
    Query insert(db, tx, "insert into SCAN_DATA (POLIGON, UR_NAME_ID) values (:P, :U) returning IND");
    // Reads through tx itself, so it sees the uncommitted inserts and updates of this test.
    const auto entityOf = [&](const QVariant& ind) {
        Query q(db, tx, "select UR_NAME_ID from SCAN_DATA where IND=:IND");
        q.bind("IND", ind);
        return q.scalar();
    };
    insert.bind("P", 501);
    insert.bind("U", QVariant());
    insert.execute();
    const QVariant hand = insert.value(0);
    // With UR_NAME_ID null, the insert takes 601 from landfill 501's POLIGONS_REG row.
    EXPECT_EQ(entityOf(hand).toInt(), 601);
    insert.bind("U", 999); // a landfill system names its own entity: kept
    insert.execute();
    const QVariant own = insert.value(0);
    EXPECT_EQ(entityOf(own).toInt(), 999);
    Query move(db, tx, "update SCAN_DATA set POLIGON=502 where IND=:IND");
    move.bind("IND", hand);
    move.execute();
    // Moving the hand-entered act from landfill 501 to 502 replaces its entity 601 with 602.
    EXPECT_EQ(entityOf(hand).toInt(), 602);
    tx.commit();
}
