/*
 * Tests DataSet, an editable row set over a select, against a scratch database: rows are loaded
 * once, edits are posted through separate insert, update, delete and refresh statements, and
 * readColumn hands out a column's cells in blocks. The fixture seeds three carriers, opens one
 * read and one write transaction and sets up the data set's statements. Tests then call open, move
 * the current row, set field values and post or cancel. Separate queries on the read transaction,
 * committed after each, show what really reached the table. Later tests build their own table of
 * many column types and a second connection that changes, holds or deletes rows.
 */
#include "support/TestDatabase.h"

#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <string>
#include <time.h>

using namespace vorlan::db;
using vorlan::testing::ScratchDatabase;

namespace {
// Each test gets a fresh scratch database named 'dataset' holding three carriers, two in region 27
// and one in 63, and a data set ready to open.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_s = std::make_unique<ScratchDatabase>("dataset");
        Database& db = *m_s->db;
        // The select and the checks use the read transaction, posts the no-wait write transaction,
        // so a row another session holds fails at once instead of blocking.
        m_read = std::make_unique<Transaction>(db, TransactionMode::ReadCommittedRead);
        m_write = std::make_unique<Transaction>(db, TransactionMode::ReadCommittedWriteNoWait);
        for (const auto& [name, region] :
             QList<QPair<QString, int>>{{"Бета", 27}, {"Альфа", 63}, {"Гамма", 27}})
            db.executeImmediate(
                QStringLiteral("insert into CARRIERS (FNAME, FTYPE, REGION) values ('%1', 0, %2)")
                    .arg(name)
                    .arg(region));
        m_ds = std::make_unique<DataSet>(db, *m_read, *m_write);
        // :MINREGION must be set before open; with 0 all three seeded rows pass the filter.
        m_ds->setSelect(
            {QString("select IND, FNAME, REGION, DEL from CARRIERS where DEL=0 and REGION >= :MINREGION"),
             {}});
        m_ds->setParam("MINREGION", 0);
        // The insert returns IND and DEL, which post writes back into the new row.
        m_ds->setInsertSql(
            "insert into CARRIERS (FNAME, FTYPE, REGION) values (:FNAME, 0, :REGION) returning IND, DEL");
        // OLD_IND binds the value IND had before the edit, keying the update on the row as it was
        // read.
        m_ds->setUpdateSql("update CARRIERS set FNAME=:FNAME where IND=:OLD_IND");
        // Deleting only sets DEL=1; the select's DEL=0 then hides the row.
        m_ds->setDeleteSql("update CARRIERS set DEL=1 where IND=:IND");
        // Refresh re-reads one row by IND with DEL=0, so a row marked deleted elsewhere no longer
        // matches and is dropped from the set.
        m_ds->setRefreshSql("select IND, FNAME, REGION, DEL from CARRIERS where IND=:IND and DEL=0");
    }
    // Reads FNAME through the shared read transaction and commits it so the next read sees newer
    // commits; a missing row gives an empty string.
    QString nameInDb(qint64 ind) {
        Query q(*m_s->db, *m_read, "select FNAME from CARRIERS where IND=:IND");
        q.bind("IND", ind);
        const QVariant v = q.scalar();
        m_read->commit();
        return v.toString();
    }
    std::unique_ptr<ScratchDatabase> m_s;
    std::unique_ptr<Transaction> m_read, m_write;
    std::unique_ptr<DataSet> m_ds;
};
} // namespace

TEST_F(DataSetTest, PostInsertWithReturningAndBeforePostHook) {
    m_ds->open();
    ASSERT_EQ(m_ds->recordCount(), 3);
    int hookCalls = 0;
    // beforePost runs once per post, before the insert, and can still change fields: REGION 63
    // reaches both the row and the table.
    m_ds->beforePost = [&](DataSet& d) {
        ++hookCalls;
        d.setFieldValue("REGION", 63);
    };
    m_ds->append();
    EXPECT_EQ(m_ds->state(), DataSet::State::Insert);
    m_ds->setFieldValue("FNAME", QString::fromUtf8("Дельта"));
    m_ds->post();
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(m_ds->state(), DataSet::State::Browse);
    const qint64 ind = m_ds->fieldValue("IND").toLongLong();
    EXPECT_GT(ind, 0); // written back from RETURNING
    EXPECT_EQ(m_ds->fieldValue("DEL").toInt(), 0);
    EXPECT_EQ(m_ds->fieldValue("REGION").toInt(), 63);
    EXPECT_EQ(nameInDb(ind), QString::fromUtf8("Дельта")); // committed at once
    // The new row is counted without a reopen: three seeded plus one.
    EXPECT_EQ(m_ds->recordCount(), 4);
}

TEST_F(DataSetTest, EditCancelPostAndOldValues) {
    m_ds->open();
    // Setting a field in Browse state enters Edit by itself; cancel restores the values read and
    // writes nothing.
    m_ds->setCurrentRow(0);
    const qint64 ind = m_ds->fieldValue("IND").toLongLong();
    const QString before = m_ds->fieldValue("FNAME").toString();
    m_ds->setFieldValue("FNAME", QString("changed"));
    EXPECT_EQ(m_ds->state(), DataSet::State::Edit);
    m_ds->cancel();
    EXPECT_EQ(m_ds->fieldValue("FNAME").toString(), before);
    EXPECT_EQ(nameInDb(ind), before);

    m_ds->edit();
    // The apostrophe goes through as a bound parameter, not as part of the SQL text.
    m_ds->setFieldValue("FNAME", QString("it's new"));
    m_ds->post();
    EXPECT_EQ(nameInDb(ind), "it's new");

    m_ds->append();
    m_ds->cancel(); // a cancelled insert leaves no row behind
    EXPECT_EQ(m_ds->recordCount(), 3);
}

TEST_F(DataSetTest, FailedPostKeepsEditStateAndNothingCommitted) {
    // FTYPE=1/0 makes every update fail on the server with a division by zero, which post raises
    // as DbError.
    m_ds->setUpdateSql("update CARRIERS set FNAME=:FNAME, FTYPE=1/0 where IND=:IND");
    m_ds->open();
    const qint64 ind = m_ds->fieldValue("IND").toLongLong();
    const QString before = m_ds->fieldValue("FNAME").toString();
    m_ds->setFieldValue("FNAME", QString("x"));
    EXPECT_THROW(m_ds->post(), DbError);
    // A failed post leaves the data set in Edit so the entry is kept; cancel then shows nothing
    // reached the table.
    EXPECT_EQ(m_ds->state(), DataSet::State::Edit);
    m_ds->cancel();
    EXPECT_EQ(nameInDb(ind), before);
}

TEST_F(DataSetTest, DeleteAndRefreshRecord) {
    m_ds->open();
    // Row 1 of three; the select has no ORDER BY, so the test reads its IND rather than assuming
    // which carrier it is.
    m_ds->setCurrentRow(1);
    const qint64 gone = m_ds->fieldValue("IND").toLongLong();
    // deleteRecord runs the delete statement, here DEL=1, and drops the row from the set at once:
    // three become two.
    m_ds->deleteRecord();
    EXPECT_EQ(m_ds->recordCount(), 2);
    {
        Query q(*m_s->db, *m_read, "select DEL from CARRIERS where IND=:IND");
        q.bind("IND", gone);
        EXPECT_EQ(q.scalar().toInt(), 1);
        m_read->commit();
    }
    m_ds->setCurrentRow(0);
    const qint64 ind = m_ds->fieldValue("IND").toLongLong();
    // executeImmediate changes the row outside the data set's transactions; only refreshRecord
    // brings it in.
    m_s->db->executeImmediate(
        QStringLiteral("update CARRIERS set FNAME='renamed elsewhere' where IND=%1").arg(ind));
    m_ds->refreshRecord();
    EXPECT_EQ(m_ds->fieldValue("FNAME").toString(), "renamed elsewhere");
    m_s->db->executeImmediate(QStringLiteral("update CARRIERS set DEL=1 where IND=%1").arg(ind));
    m_ds->refreshRecord(); // no longer matches: dropped
    EXPECT_EQ(m_ds->recordCount(), 1);
}

TEST_F(DataSetTest, RowsStayAsReadUntilReopenWhichKeepsTheCurrentRecord) {
    m_ds->open();
    // The rows stay as read: the new carrier is counted only after reopen, which keeps the current
    // record by its IND.
    m_s->db->executeImmediate(
        "insert into CARRIERS (FNAME, REGION) values ('Новый', 27)"); // not seen until reopen
    EXPECT_EQ(m_ds->recordCount(), 3);
    m_ds->setCurrentRow(2);
    const QVariant current = m_ds->fieldValue("IND");
    m_ds->reopen();
    EXPECT_EQ(m_ds->recordCount(), 4);
    EXPECT_EQ(m_ds->fieldValue("IND"), current);
}

namespace {

// Every cell readColumn gives is the value value() gives, for every column (and one either side of
// them) and row; a number, date or time cell holds exactly what the value shows.
void expectColumnsReadAsValues(const DataSet& ds, const std::string& when) {
    // Columns -1 and fieldCount lie outside the data set; the test still expects readColumn to
    // cover every row there, each cell null where value() is null.
    for (int c = -1; c <= ds.fieldCount(); ++c) {
        int next = 0;
        // Blocks must be consecutive: first equals where the previous block ended, and returning
        // true asks for more.
        ds.readColumn(c, [&](int first, const CellValue* cells, int count) {
            EXPECT_EQ(first, next) << when << ", column " << c;
            for (int i = 0; i < count; ++i) {
                const std::string where =
                    when + ", column " + std::to_string(c) + ", row " + std::to_string(first + i);
                const QVariant expected = ds.value(first + i, c);
                const CellValue& cell = cells[i];
                if (expected.isNull()) {
                    EXPECT_TRUE(cell.isNull()) << where;
                    continue;
                }
                const QVariant got = cell.toVariant();
                // Both type and value must match, so an integer cell read as a double or a date
                // read as a timestamp fails.
                EXPECT_EQ(got.metaType(), expected.metaType()) << where;
                EXPECT_EQ(got, expected) << where << ": " << qPrintable(got.toString()) << " against "
                                         << qPrintable(expected.toString());
                // The raw fields are checked too: DateTime keeps the Julian day in integer and
                // milliseconds since midnight in msecs, so 08:15:30.250 is 29730250; Date and Time
                // use one field each.
                if (cell.kind == CellValue::Kind::DateTime) {
                    EXPECT_EQ(cell.integer, expected.toDateTime().date().toJulianDay()) << where;
                    EXPECT_EQ(cell.msecs, expected.toDateTime().time().msecsSinceStartOfDay()) << where;
                } else if (cell.kind == CellValue::Kind::Date) {
                    EXPECT_EQ(cell.integer, expected.toDate().toJulianDay()) << where;
                } else if (cell.kind == CellValue::Kind::Time) {
                    EXPECT_EQ(cell.msecs, expected.toTime().msecsSinceStartOfDay()) << where;
                }
            }
            next = first + count;
            return true;
        });
        // After the last block every row must have been delivered exactly once.
        EXPECT_EQ(next, ds.recordCount()) << when << ", column " << c;
    }
}

// Sets TZ for the life of the object.
class TimeZone {
public:
    // Remembers whether TZ was set and its value, so the destructor can unset a TZ that was absent
    // rather than leave an empty one; tzset makes the C library reread it.
    explicit TimeZone(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        // tzset again so later local-time conversions use the restored zone.
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// One column for each kind of cell the reader tells apart: three integer widths, scaled numerics,
// two floats, date, time, timestamp, texts, an octets varchar, text and binary blobs and a
// boolean.
constexpr const char* kCellTable =
    "create table CELLS (ID integer not null primary key, SM smallint, I4 integer, BI bigint, N2 "
    "numeric(9,2), "
    "N18 numeric(18,4), DB double precision, FL float, DT date, TM time, TS timestamp, VC varchar(40), "
    "CH char(6), OC varchar(8) character set octets, BT blob sub_type text, BB blob sub_type binary, BO "
    "boolean)";

// Row 1 fills every column, row 2 only the key so the rest are null, row 3 zeros, empty values and
// 1858-11-17; rows 4 and 5 hold non-Latin and four-byte text, the smallest integer, and local
// times at clock changes of the zone used below.
constexpr const char* kCellRows[] = {
    "insert into CELLS values (1, -5, 123456, 9000000000, 12.34, -1.2345, 2.5, 0.5, '2024-12-01', "
    "'08:15:30.250', "
    "'2024-12-01 08:15:30.250', 'Борисов', 'ab', x'0102', 'строка 1' || ascii_char(10) || 'строка 2', "
    "x'00FF', true)",
    "insert into CELLS (ID) values (2)",
    "insert into CELLS values (3, 0, 0, 0, 0, 0, 0, 0, '1858-11-17', '00:00', '1858-11-17 00:00', '', '', "
    "x'', '', "
    "x'', false)",
    "insert into CELLS (ID, VC, CH, TS, DT) values (4, 'Ärger € 😀', 'Ёж', '2010-03-28 02:30:00', "
    "'2010-03-28')",
    "insert into CELLS (ID, I4, VC, TS) values (5, -2147483648, 'x', '2010-10-31 02:30:00')",
};

} // namespace

// Reading a whole column gives what value() gives, through edits, posts, inserts, deletes, row refreshes,
// a local sort and filter, and a reopen with other rows.
TEST_F(DataSetTest, ColumnsReadAsTheirValuesThroughEveryChange) {
    Database& db = *m_s->db;
    // The table is made in the fixture's scratch database and read by a second data set sharing
    // the fixture's transactions.
    db.executeImmediate(QString::fromLatin1(kCellTable));
    for (const char* row : kCellRows)
        db.executeImmediate(QString::fromUtf8(row));
    DataSet cells(db, *m_read, *m_write);
    cells.setSelect({QString("select * from CELLS order by ID"), {}});
    // The update writes a text, an integer and a timestamp, so edits touch cells of three kinds.
    cells.setUpdateSql("update CELLS set VC=:VC, I4=:I4, TS=:TS where ID=:OLD_ID");
    cells.setInsertSql("insert into CELLS (ID, VC, I4) values (:ID, :VC, :I4)");
    cells.setDeleteSql("delete from CELLS where ID=:ID");
    cells.setRefreshSql("select * from CELLS where ID=:ID");
    cells.open();
    ASSERT_EQ(cells.recordCount(), 5);
    // Checked right after open, again under a zone with clock changes, then after each kind of
    // change.
    expectColumnsReadAsValues(cells, "opened");
    {
        // Local times the clock skips or repeats: a cell gives what value() gives for them too.
        const TimeZone moscow("Europe/Moscow");
        // The TimeZone object restores TZ at the closing brace, before the edits below.
        expectColumnsReadAsValues(cells, "in a zone with clock changes");
    }
    const int i4 = cells.fieldIndex("I4"), ts = cells.fieldIndex("TS");

    cells.setCurrentRow(0);
    // Edits show through readColumn before the post as well as after it.
    cells.setFieldValue("I4", 7);
    cells.setFieldValue("VC", QStringLiteral("правка"));
    expectColumnsReadAsValues(cells, "editing");
    cells.post();
    EXPECT_EQ(cells.value(0, i4).toInt(), 7);
    expectColumnsReadAsValues(cells, "posted");

    cells.append();
    cells.setFieldValue("ID", 9);
    cells.setFieldValue("VC", QStringLiteral("новая"));
    expectColumnsReadAsValues(cells, "inserting");
    cells.post();
    expectColumnsReadAsValues(cells, "inserted");

    cells.setCurrentRow(2); // ID 3, between rows read from the server: those after it move up
    cells.deleteRecord();
    // Five rows read plus the inserted ID 9, less the deleted ID 3, leaves five.
    ASSERT_EQ(cells.recordCount(), 5);
    expectColumnsReadAsValues(cells, "deleted");

    db.executeImmediate("update CELLS set I4=42, TS='2025-01-02 03:04:05' where ID=5");
    cells.setCurrentRow(3); // ID 5
    // refreshRecord picks up I4=42 and the new timestamp committed by executeImmediate.
    cells.refreshRecord();
    EXPECT_EQ(cells.value(3, i4).toInt(), 42);
    expectColumnsReadAsValues(cells, "refreshed");

    db.executeImmediate("delete from CELLS where ID=4");
    db.executeImmediate("insert into CELLS (ID, I4, TS) values (10, 1000, '2026-12-13 12:00')");
    // With ID 4 deleted and ID 10 added, the reopened select holds IDs 1, 2, 5, 9 and 10: five
    // rows, the last one ID 10 at 12:00.
    cells.reopen();
    ASSERT_EQ(cells.recordCount(), 5);
    EXPECT_EQ(cells.value(4, ts).toDateTime(), QDateTime(QDate(2026, 12, 13), QTime(12, 0)));
    expectColumnsReadAsValues(cells, "reopened");
}

// Many rows come a block at a time, in order; the reader stops when asked to. Numbers, texts that
// repeat, texts that hardly repeat (too many to keep apart) and blobs each read as their values.
TEST_F(DataSetTest, ColumnsReadInBlocksAndStopWhenAsked) {
    DataSet numbers(*m_s->db, *m_read, *m_write);
    // The recursive CTE numbers 0 to 159 and crosses it with itself, giving 160 × 160 = 25600 rows
    // with N from 0 to 25599 in order; T differs on every row, K has 7 values and BL is a text
    // blob.
    numbers.setSelect(
        {QString(
             "with recursive R (N) as (select 0 from RDB$DATABASE union all select N + 1 from R where N < "
             "159) "
             "select A.N * 160 + B.N as N, 'row ' || (A.N * 160 + B.N) as T, 'kind ' || mod(B.N, 7) as K, "
             "cast('blob ' || B.N as blob sub_type text) as BL from R A cross join R B order by 1"),
         {}});
    numbers.open();
    ASSERT_EQ(numbers.recordCount(), 160 * 160);
    for (int column = 0; column < numbers.fieldCount(); ++column) {
        int next = 0, calls = 0;
        numbers.readColumn(column, [&](int first, const CellValue* cells, int count) {
            ++calls;
            EXPECT_EQ(first, next);
            for (int i = 0; i < count; ++i)
                if (cells[i].toVariant() != numbers.value(first + i, column)) {
                    ADD_FAILURE() << "column " << column << ", row " << first + i;
                    return false;
                }
            next = first + count;
            return true;
        });
        EXPECT_EQ(next, numbers.recordCount()) << column;
        // More than one call shows the rows came in several blocks.
        EXPECT_GT(calls, 1);
        calls = 0;
        // Returning false from the second call must stop the reader: exactly two calls.
        numbers.readColumn(column, [&](int, const CellValue*, int) { return ++calls < 2; });
        EXPECT_EQ(calls, 2);
    }
    // A closed data set has no rows, so the callback is never called.
    numbers.close(); // no rows: nothing to read
    int calls = 0;
    numbers.readColumn(0, [&](int, const CellValue*, int) { return ++calls > 0; });
    EXPECT_EQ(calls, 0);
}

// A save over a row that another session changed and committed since it was read is refused: nothing
// of it is written and the edit stays in the row. After a reload the same entry saves. A row held by
// another session's open change is refused at once; a row deleted meanwhile is reported as such.
TEST_F(DataSetTest, SaveOverAnotherSessionsChangeIsRefusedAndTheEditKept) {
    // REGION is now one of the columns the update writes.
    m_ds->setUpdateSql("update CARRIERS set FNAME=:FNAME, REGION=:REGION where IND=:IND");
    m_ds->open();
    m_ds->setCurrentRow(0);
    const qint64 ind = m_ds->fieldValue("IND").toLongLong();
    // A second connection with the same parameters is another session; its transactions commit or
    // hold rows on their own.
    Database other(m_s->params);
    other.open();
    // Runs one statement with :IND bound in its own write transaction and commits it at once.
    const auto otherSession = [&](const QString& sql) {
        Transaction t(other, TransactionMode::ReadCommittedWriteNoWait);
        Query q(other, t, sql);
        q.bind("IND", ind);
        q.execute();
        t.commit();
    };
    const auto regionInDb = [&] {
        Query q(*m_s->db, *m_read, "select REGION from CARRIERS where IND=:IND");
        q.bind("IND", ind);
        const int region = q.scalar().toInt();
        m_read->commit();
        return region;
    };

    // The other session commits REGION=99 after the row was read, while the data set's row still
    // holds the old region.
    otherSession("update CARRIERS set REGION=99 where IND=:IND");
    m_ds->setFieldValue("FNAME", QString::fromUtf8("Новое имя"));
    // post must throw SaveConflict of kind Changed with its operator message; if it returns, FAIL
    // marks the test failed.
    try {
        m_ds->post();
        FAIL() << "a save over another session's committed change";
    } catch (const SaveConflict& e) {
        EXPECT_EQ(e.kind(), SaveConflict::Kind::Changed);
        EXPECT_TRUE(operatorMessage(e).startsWith(QString::fromUtf8("Запись изменена другим пользователем")));
    }
    // Nothing of the edit is written, the other session's region stays, and the entered name is
    // still in the row.
    EXPECT_EQ(m_ds->state(), DataSet::State::Edit);
    EXPECT_EQ(m_ds->fieldValue("FNAME").toString(), QString::fromUtf8("Новое имя"));
    EXPECT_EQ(regionInDb(), 99);
    EXPECT_NE(nameInDb(ind), QString::fromUtf8("Новое имя"));

    // Cancel then refresh brings the row up to what is committed; the same name then saves and
    // REGION 99 is kept.
    m_ds->cancel();
    m_ds->refreshRecord();
    m_ds->setFieldValue("FNAME", QString::fromUtf8("Новое имя"));
    m_ds->post();
    EXPECT_EQ(nameInDb(ind), QString::fromUtf8("Новое имя"));
    EXPECT_EQ(regionInDb(), 99);
    // Consecutive saves of one session never conflict with themselves.
    m_ds->setFieldValue("FNAME", QString::fromUtf8("Второе"));
    m_ds->post();
    EXPECT_EQ(nameInDb(ind), QString::fromUtf8("Второе"));

    {
        // This transaction updates the row and holds it uncommitted; post through the no-wait
        // write transaction is refused at once as Locked.
        Transaction hold(other, TransactionMode::ReadCommittedWriteNoWait);
        Query q(other, hold, "update CARRIERS set FNAME='held' where IND=:IND");
        q.bind("IND", ind);
        q.execute();
        m_ds->setFieldValue("FNAME", QString::fromUtf8("Третье"));
        try {
            m_ds->post();
            FAIL() << "a save of a row another session holds";
        } catch (const SaveConflict& e) {
            EXPECT_EQ(e.kind(), SaveConflict::Kind::Locked);
        }
        EXPECT_EQ(m_ds->state(), DataSet::State::Edit);
        // Rolling back frees the row unchanged, so the kept edit posts as entered.
        hold.rollback();
    }
    m_ds->post(); // the same edit, once the other session let go
    EXPECT_EQ(nameInDb(ind), QString::fromUtf8("Третье"));

    // Once the other session has deleted the row, the save reports SaveConflict of kind Deleted.
    otherSession("delete from CARRIERS where IND=:IND");
    m_ds->setFieldValue("FNAME", QString::fromUtf8("Четвертое"));
    try {
        m_ds->post();
        FAIL() << "a save of a deleted row";
    } catch (const SaveConflict& e) {
        EXPECT_EQ(e.kind(), SaveConflict::Kind::Deleted);
    }
}

// A listed field computed under the name of an updated column (a name shown with its parent's) is not
// the stored value: it never makes a save look like another session's change.
TEST_F(DataSetTest, ComputedFieldOfAnUpdatedColumnIsNoConflict) {
    // FNAME in the select has ' (main)' appended, so the row's FNAME never equals the stored one,
    // yet saves must not count that as another session's change.
    m_ds->setSelect(
        {QString("select IND, FNAME || ' (main)' as FNAME, REGION from CARRIERS where DEL=0"), {}});
    m_ds->setUpdateSql("update CARRIERS set FNAME=:FNAME, REGION=:REGION where IND=:IND");
    m_ds->open();
    const qint64 ind = m_ds->fieldValue("IND").toLongLong();
    // Two posts in a row, the second changing FNAME, which the update stores as entered.
    m_ds->setFieldValue("REGION", 27);
    m_ds->post();
    m_ds->setFieldValue("FNAME", QString::fromUtf8("Новое"));
    m_ds->post();
    EXPECT_EQ(nameInDb(ind), QString::fromUtf8("Новое"));
}
