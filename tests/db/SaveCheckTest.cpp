// The shape of an update statement that the optimistic save check reads, and how it compares values.
#include "db/SaveCheck.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace vorlan::db;

// Each case pairs an update statement with the table, key column, key parameter and assignment
// count the check should read from it; an empty table marks a statement it must refuse.
TEST(SaveCheck, ReadsTheUpdateShape) {
    struct Case {
        const char* sql;
        const char* table; // empty: not a shape the check understands
        const char* key;
        const char* keyParam;
        // Counts only column-to-parameter assignments: DEL=0 and FTYPE=1/0 leave the statement
        // accepted but are not counted, giving 2 and 1.
        int assignments;
    };
    const Case cases[] = {
        {"Update SCAN_DATA SET P_USERID=:P_USERID,INFO=:INFO,DEL=0 where ind=:IND", "SCAN_DATA", "IND", "IND",
         2},
        {"update CARRIERS set FNAME=:FNAME where IND=:OLD_IND", "CARRIERS", "IND", "OLD_IND", 1},
        {"update T set A = :A ,\n B=:B\nwhere (ID = :ID);", "T", "ID", "ID", 2},
        {"update CARRIERS set FNAME=:FNAME, FTYPE=1/0 where IND=:IND", "CARRIERS", "IND", "IND", 1},
        {"update T set A=coalesce(:A, 0) where ID=:ID", "", "", "", 0},
        {"update T set A='x,y' where ID=:ID", "", "", "", 0},
        {"update T set A=:A where ID=:ID and B=1", "", "", "", 0},
        {"update T set A=:A", "", "", "", 0},
        {"select * from T", "", "", "", 0},
    };
    for (const Case& c : cases) {
        const std::optional<UpdateShape> shape = parseUpdateShape(QString::fromUtf8(c.sql));
        // Refused shapes here are a function around the parameter, a quoted comma, a where clause
        // with more than the key test, no where clause, and a select.
        if (!*c.table) {
            EXPECT_FALSE(shape.has_value()) << c.sql;
            continue;
        }
        ASSERT_TRUE(shape.has_value()) << c.sql;
        EXPECT_EQ(shape->table, c.table) << c.sql;
        EXPECT_EQ(shape->keyColumn, c.key) << c.sql;
        EXPECT_EQ(shape->keyParam, c.keyParam) << c.sql;
        EXPECT_EQ(shape->assignments.size(), c.assignments) << c.sql;
    }
    const auto shape = parseUpdateShape("update T set A=:X, B=:B where ID=:ID");
    ASSERT_TRUE(shape);
    // An assignment pairs the column with its own parameter name, so A comes with X, not A.
    EXPECT_EQ(shape->assignments.first(), qMakePair(QString("A"), QString("X")));
    // The locked read uses the shape's table and key test, lists the requested columns, and the
    // true argument appends "with lock".
    EXPECT_EQ(lockedRowSql(*shape, {"A", "B"}, true), "select A,B from T where ID=:ID with lock");
}

TEST(SaveCheck, ComparesStoredValues) {
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 0));
    struct Case {
        QVariant a, b;
        bool same;
    };
    // A null matches a null of any type and an empty string matches a null one, but 0 is not null;
    // numbers match across int, longlong, double and float widths.
    const Case cases[] = {
        {QVariant(), QVariant(), true},
        {QVariant(), QVariant(QMetaType(QMetaType::Int)), true},
        {QVariant(0), QVariant(), false},
        {QVariant(QString()), QVariant(QString("")), true}, // a null text column read either way
        {QVariant(5), QVariant(qlonglong(5)), true},
        {QVariant(5), QVariant(6), false},
        {QVariant(1.5), QVariant(1.5f), true},
        {QVariant(QString("a")), QVariant(QString("a")), true},
        {QVariant(QString("a")), QVariant(QString("b")), false},
        {QVariant(t), QVariant(t), true},
        {QVariant(t), QVariant(t.addSecs(60)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameStoredValue(c.a, c.b), c.same)
            << c.a.toString().toStdString() << " / " << c.b.toString().toStdString();
}
