#include "TestDatabase.h"

#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vorlan::db;
using vorlan::testing::ScratchDatabase;

namespace {
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        s = std::make_unique<ScratchDatabase>("dataset");
        Database& db = *s->db;
        read = std::make_unique<Transaction>(db, TransactionMode::ReadCommittedRead);
        write = std::make_unique<Transaction>(db, TransactionMode::ReadCommittedWriteNoWait);
        for (const auto& [name, region] : QList<QPair<QString, int>>{{"Бета", 27}, {"Альфа", 63}, {"Гамма", 27}})
            db.executeImmediate(QStringLiteral("insert into CARRIERS (FNAME, FTYPE, REGION) values ('%1', 0, %2)")
                                    .arg(name)
                                    .arg(region));
        ds = std::make_unique<DataSet>(db, *read, *write);
        ds->setSelectSql("select IND, FNAME, REGION, DEL from CARRIERS where DEL=0 and REGION >= :MINREGION");
        ds->setParam("MINREGION", 0);
        ds->setInsertSql("insert into CARRIERS (FNAME, FTYPE, REGION) values (:FNAME, 0, :REGION) returning IND, DEL");
        ds->setUpdateSql("update CARRIERS set FNAME=:FNAME where IND=:OLD_IND");
        ds->setDeleteSql("update CARRIERS set DEL=1 where IND=:IND");
        ds->setRefreshSql("select IND, FNAME, REGION, DEL from CARRIERS where IND=:IND and DEL=0");
    }
    QString nameInDb(qint64 ind) {
        Query q(*s->db, *read, "select FNAME from CARRIERS where IND=:IND");
        q.bind("IND", ind);
        const QVariant v = q.scalar();
        read->commit();
        return v.toString();
    }
    std::unique_ptr<ScratchDatabase> s;
    std::unique_ptr<Transaction> read, write;
    std::unique_ptr<DataSet> ds;
};
} // namespace

TEST_F(DataSetTest, PostInsertWithReturningAndBeforePostHook) {
    ds->open();
    ASSERT_EQ(ds->recordCount(), 3);
    int hookCalls = 0;
    ds->beforePost = [&](DataSet& d) {
        ++hookCalls;
        d.setFieldValue("REGION", 63);
    };
    ds->append();
    EXPECT_EQ(ds->state(), DataSet::State::Insert);
    ds->setFieldValue("FNAME", QString::fromUtf8("Дельта"));
    ds->post();
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(ds->state(), DataSet::State::Browse);
    const qint64 ind = ds->fieldValue("IND").toLongLong();
    EXPECT_GT(ind, 0); // written back from RETURNING
    EXPECT_EQ(ds->fieldValue("DEL").toInt(), 0);
    EXPECT_EQ(ds->fieldValue("REGION").toInt(), 63);
    EXPECT_EQ(nameInDb(ind), QString::fromUtf8("Дельта")); // committed at once
    EXPECT_EQ(ds->recordCount(), 4);
}

TEST_F(DataSetTest, EditCancelPostAndOldValues) {
    ds->open();
    ds->setCurrentRow(0);
    const qint64 ind = ds->fieldValue("IND").toLongLong();
    const QString before = ds->fieldValue("FNAME").toString();
    ds->setFieldValue("FNAME", QString("changed"));
    EXPECT_EQ(ds->state(), DataSet::State::Edit);
    ds->cancel();
    EXPECT_EQ(ds->fieldValue("FNAME").toString(), before);
    EXPECT_EQ(nameInDb(ind), before);

    ds->edit();
    ds->setFieldValue("FNAME", QString("it's new"));
    ds->post();
    EXPECT_EQ(nameInDb(ind), "it's new");

    ds->append();
    ds->cancel(); // a cancelled insert leaves no row behind
    EXPECT_EQ(ds->recordCount(), 3);
}

TEST_F(DataSetTest, FailedPostKeepsEditStateAndNothingCommitted) {
    ds->setUpdateSql("update CARRIERS set FNAME=:FNAME, FTYPE=1/0 where IND=:IND");
    ds->open();
    const qint64 ind = ds->fieldValue("IND").toLongLong();
    const QString before = ds->fieldValue("FNAME").toString();
    ds->setFieldValue("FNAME", QString("x"));
    EXPECT_THROW(ds->post(), DbError);
    EXPECT_EQ(ds->state(), DataSet::State::Edit);
    ds->cancel();
    EXPECT_EQ(nameInDb(ind), before);
}

TEST_F(DataSetTest, DeleteAndRefreshRecord) {
    ds->open();
    ds->setCurrentRow(1);
    const qint64 gone = ds->fieldValue("IND").toLongLong();
    ds->deleteRecord();
    EXPECT_EQ(ds->recordCount(), 2);
    {
        Query q(*s->db, *read, "select DEL from CARRIERS where IND=:IND");
        q.bind("IND", gone);
        EXPECT_EQ(q.scalar().toInt(), 1);
        read->commit();
    }
    ds->setCurrentRow(0);
    const qint64 ind = ds->fieldValue("IND").toLongLong();
    s->db->executeImmediate(QStringLiteral("update CARRIERS set FNAME='renamed elsewhere' where IND=%1").arg(ind));
    ds->refreshRecord();
    EXPECT_EQ(ds->fieldValue("FNAME").toString(), "renamed elsewhere");
    s->db->executeImmediate(QStringLiteral("update CARRIERS set DEL=1 where IND=%1").arg(ind));
    ds->refreshRecord(); // no longer matches: dropped
    EXPECT_EQ(ds->recordCount(), 1);
}

TEST_F(DataSetTest, LocalSortAndFilterNeverRequery) {
    ds->open();
    s->db->executeImmediate("insert into CARRIERS (FNAME, REGION) values ('Новый', 27)"); // not seen until reopen
    const int fname = ds->fieldIndex("fname");
    const int region = ds->fieldIndex("REGION");
    ds->setSort({{fname, true}});
    QStringList names;
    for (int i = 0; i < ds->recordCount(); ++i) names << ds->value(i, fname).toString();
    EXPECT_EQ(names, QStringList({"Альфа", "Бета", "Гамма"}));

    ds->setSort({{region, true}, {fname, false}});
    names.clear();
    for (int i = 0; i < ds->recordCount(); ++i) names << ds->value(i, fname).toString();
    EXPECT_EQ(names, QStringList({"Гамма", "Бета", "Альфа"}));

    ds->setFilter([region](const DataSet::RowRef& r) { return r[region].toInt() == 27; });
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_EQ(ds->totalCount(), 3);
    ds->clearFilter();
    EXPECT_EQ(ds->recordCount(), 3);

    ds->reopen(); // sort kept, new row appears
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(ds->value(0, fname).toString(), "Новый");
}

TEST_F(DataSetTest, ModelFollowsDataSet) {
    DataSetModel model(*ds);
    ds->open();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "FNAME");
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    ds->append();
    ds->setFieldValue("FNAME", QString("M"));
    ds->setFieldValue("REGION", 27);
    ds->post();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "M");
    ASSERT_TRUE(model.setData(model.index(3, 1), QString("N")));
    ds->post();
    EXPECT_EQ(nameInDb(ds->fieldValue("IND").toLongLong()), "N");
}
