// Lists longer than one IN list takes are split into several joined by "or", and the statement runs.
#include "support/TestDatabase.h"

#include "db/InList.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::db;
using vorlan::testing::ScratchDatabase;

namespace {

QStringList numbers(int count, int from = 1) {
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QString::number(from + i);
    return items;
}

} // namespace

TEST(InList, ListsAreSplitAtTheLimitOfOneInList) {
    struct Case {
        int values;
        int lists; // IN lists in the condition
    };
    const Case cases[] = {{1, 1}, {kMaxInListValues, 1}, {kMaxInListValues + 1, 2}, {3100, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        const QStringList items = numbers(c.values);
        const Statement bound = boundInList(QStringLiteral("D.GOS_NOMER"), QStringLiteral("GOS"),
                                            QVariantList(items.cbegin(), items.cend()));
        const QString written = inListSql(QStringLiteral("IND"), items);
        EXPECT_EQ(bound.sql.count(QStringLiteral("D.GOS_NOMER in (")), c.lists);
        EXPECT_EQ(written.count(QStringLiteral("IND in (")), c.lists);
        EXPECT_EQ(bound.sql.count(QStringLiteral(" or ")), c.lists - 1);
        // One list stands alone; several are grouped, so that a condition around them stays whole.
        EXPECT_EQ(bound.sql.startsWith(u'('), c.lists > 1) << bound.sql.left(40).toStdString();
        EXPECT_EQ(written.startsWith(u'('), c.lists > 1);
        ASSERT_EQ(bound.params.size(), c.values);
        QSet<QString> names;
        for (qsizetype i = 0; i < bound.params.size(); ++i) {
            names.insert(bound.params[i].first);
            EXPECT_EQ(bound.params[i].second.toString(), items[i]);
        }
        EXPECT_EQ(names.size(), c.values) << "every value is bound under a name of its own";
    }
    EXPECT_EQ(boundInList(QStringLiteral("X"), QStringLiteral("P"), {}).sql, QString());
    EXPECT_EQ(inListSql(QStringLiteral("X"), {}), QString());
    EXPECT_EQ(inIdListSql(QStringLiteral("X"), QString()), QString());
    EXPECT_EQ(inIdListSql(QStringLiteral("D.POLIGON"), QStringLiteral("3,4")),
              QStringLiteral("D.POLIGON in (3,4)"));
}

// 1600 and 3100 values (two and three IN lists) run on a real database and find exactly the rows
// whose values are listed, the first and the last list alike.
TEST(InList, LongListsRunOnADatabase) {
    ScratchDatabase scratch(QStringLiteral("inlist"), false);
    Database& db = *scratch.db;
    db.executeImmediate("create table T (ID integer not null primary key, PLATE varchar(20))");
    db.executeImmediate("execute block as declare I integer = 1; begin while (I <= 4000) do begin "
                        "insert into T (ID,PLATE) values (:I, 'П' || :I); I = I + 1; end end");
    for (const int size : {1600, 3100}) {
        SCOPED_TRACE(size);
        // Every other number from 2 on: half of them are rows, the rest match nothing.
        QStringList ids, plates;
        for (int i = 0; i < size; ++i) {
            ids << QString::number(2 + 2 * i);
            plates << QStringLiteral("П%1").arg(2 + 2 * i);
        }
        int expected = 0;
        for (const QString& id : ids)
            expected += id.toInt() <= 4000 ? 1 : 0;
        Transaction tx(db, TransactionMode::ReadCommittedRead);
        Query byId(db, tx, "select count(*) from T where " + inListSql(QStringLiteral("ID"), ids));
        EXPECT_EQ(byId.scalar().toInt(), expected);
        const Statement bound = boundInList(QStringLiteral("PLATE"), QStringLiteral("P"),
                                            QVariantList(plates.cbegin(), plates.cend()));
        Query byPlate(db, tx, "select count(*), min(ID), max(ID) from T where (" + bound.sql + ")and(ID>0)");
        for (const auto& [name, value] : bound.params)
            byPlate.bind(name, value);
        byPlate.execute();
        ASSERT_TRUE(byPlate.next());
        EXPECT_EQ(byPlate.value(0).toInt(), expected);
        EXPECT_EQ(byPlate.value(1).toInt(), 2);
        EXPECT_EQ(byPlate.value(2).toInt(), std::min(2 * size, 4000));
        byPlate.close();
        tx.commit();
    }
}
