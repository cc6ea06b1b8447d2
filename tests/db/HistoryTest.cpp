#include "TestDatabase.h"

#include "db/Query.h"
#include "db/Transaction.h"

#include <gtest/gtest.h>

using namespace vorlan::db;
using vorlan::testing::ScratchDatabase;

namespace {
struct HistoryRow {
    int code;
    QString oldValue, newValue;
    int user;
};

QList<HistoryRow> historyOf(Database& db, qint64 act) {
    Transaction rd(db, TransactionMode::ReadCommittedRead);
    Query q(db, rd, "select FTYPE, OLD_VALUE, NEW_VALUE, USERID from SCAN_DATA_HISTORY where SCANIND=:A order by IND");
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
              "insert into SCAN_DATA (FDATETIME,FIO,GOS_NOMER,BRUTTO,TARA,AKT_NUM,CARRIER,POLIGON,TARIF,OPTIONS,USERID,"
              "VOLUME,COMPACTING,INFO,GARBAGE_SOURCE) values ('2024-03-05 14:07:09',:FIO,'А123ВС27',15000,5000,'000001',"
              "3,4,0,16,7,1.5,2.0,null,null) returning IND, EDITDATE");
    ins.bind("FIO", QString::fromUtf8("Иванов И.И."));
    ins.execute();
    ASSERT_TRUE(ins.next());
    const qint64 act = ins.value(0).toLongLong();
    EXPECT_FALSE(ins.value(1).isNull()); // EDITDATE kept by the database
    tx.commit();

    auto rows = historyOf(db, act);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].code, 15);
    EXPECT_EQ(rows[0].user, 7);

    Query upd(db, tx,
              "update SCAN_DATA set POLIGON=5, AKT_NUM='000002', FDATETIME='2024-03-06 08:09:00', CARRIER=6, "
              "FIO='Петров', GOS_NOMER='В777ОР63', TARIF=7, BRUTTO=16000, TARA=5100, VOLUME=2.5, COMPACTING=3, "
              "OPTIONS=12, INFO='комментарий', GARBAGE_SOURCE=9, USERID=8 where IND=:IND");
    upd.bind("IND", act);
    upd.execute();
    tx.commit();

    rows = historyOf(db, act);
    QMap<int, HistoryRow> byCode;
    for (const auto& r : rows.mid(1)) byCode.insert(r.code, r);
    const QList<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17};
    EXPECT_EQ(byCode.keys(), expected);
    for (const auto& r : rows.mid(1)) EXPECT_EQ(r.user, 8) << r.code;
    EXPECT_EQ(byCode[1].oldValue, "4");
    EXPECT_EQ(byCode[1].newValue, "5");
    EXPECT_EQ(byCode[3].oldValue.left(16), "2024-03-05 14:07");
    EXPECT_EQ(byCode[3].newValue.left(16), "2024-03-06 08:09");
    EXPECT_EQ(byCode[7].newValue, "7");
    EXPECT_EQ(byCode[12].oldValue, "0"); // bit 8 set by OPTIONS 12
    EXPECT_EQ(byCode[12].newValue, "1");
    EXPECT_EQ(byCode[13].newValue, "1");
    EXPECT_TRUE(byCode[14].oldValue.isEmpty());
    EXPECT_EQ(byCode[14].newValue, QString::fromUtf8("комментарий"));
    EXPECT_EQ(byCode[17].newValue, "9");

    // A change of the new-driver bit alone is not a tracked field.
    Query bit(db, tx, "update SCAN_DATA set OPTIONS=28 where IND=:IND");
    bit.bind("IND", act);
    bit.execute();
    tx.commit();
    EXPECT_EQ(historyOf(db, act).size(), rows.size());
}

TEST(ActKeyIndex, HandEnteredDuplicatesRefusedLandfillActsCoexist) {
    ScratchDatabase s("idx3");
    Database& db = *s.db;
    Transaction tx(db, TransactionMode::ReadCommittedWriteNoWait);
    Query hand(db, tx, "insert into SCAN_DATA (DATAKEY, KEY_PART2) values (:K, :P)");
    hand.bind("K", QString("RFID1abc"));
    hand.bind("P", QString(""));
    hand.execute();
    try {
        hand.execute();
        FAIL() << "second hand-entered act with the same key";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("SCAN_DATA_IDX3")) << e.message().toStdString();
    }
    Query landfill(db, tx, "insert into SCAN_DATA (DATAKEY) values ('RFID1abc')");
    landfill.execute();
    landfill.execute(); // KEY_PART2 null: landfill and imported acts of one card coexist
    hand.bind("P", QString("3000001..."));
    hand.execute(); // another scanned payload of the same card
    tx.commit();
}
