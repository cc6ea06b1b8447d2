/*
 * Checks parseNamedParams, which turns :NAME parameters into ? placeholders and records their
 * names in order, and blockInputType, which picks the SQL type an execute block declares for a
 * bound value.
 */
#include "db/NamedParams.h"
#include "db/Numeric.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace vorlan::db;

TEST(NamedParams, PlainStatements) {
    struct Case {
        const char* sql;
        const char* text;
        QStringList order;
    };
    // Names are upper-cased and listed once per use, so :a and :A both become A, which appears
    // twice; a colon inside quotes, double-quoted names or comments, or right after a name as in
    // b:c, is left as it is.
    const Case cases[] = {
        {"select * from T where IND=:IND", "select * from T where IND=?", {"IND"}},
        {"update T set A=:a, B=:B where ind=:IND and A=:A",
         "update T set A=?, B=? where ind=? and A=?",
         {"A", "B", "IND", "A"}},
        {"select ':NOT' from T where X=:X", "select ':NOT' from T where X=?", {"X"}},
        {"select 'it''s :NOT' from T", "select 'it''s :NOT' from T", {}},
        {"select \"odd:NAME\" from T", "select \"odd:NAME\" from T", {}},
        {"select 1 -- comment :NOT\nfrom T where Y=:Y", "select 1 -- comment :NOT\nfrom T where Y=?", {"Y"}},
        {"select /* :NOT */ 1 from T where Z = :Z_1", "select /* :NOT */ 1 from T where Z = ?", {"Z_1"}},
        {"select '12:30' from T", "select '12:30' from T", {}},
        {"select 1 from T where a=b:c", "select 1 from T where a=b:c", {}},
        {"insert into T (A) values (:A) RETURNING IND", "insert into T (A) values (?) RETURNING IND", {"A"}},
    };
    for (const auto& c : cases) {
        const ParsedSql p = parseNamedParams(QString::fromUtf8(c.sql));
        EXPECT_FALSE(p.executeBlock) << c.sql;
        EXPECT_EQ(p.text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(p.order, c.order) << c.sql;
    }
}

TEST(NamedParams, ExecuteBlockDeclaresOnlyOutsideNames) {
    const QString sql = "execute block returns (R integer) as declare variable V integer; declare W integer; "
                        "begin V = :A; W = :v + :B; "
                        "insert into T (X, Y) values (:A, ':C'); -- :D\n"
                        "R = :W; suspend; end";
    // Only A and B are inputs: V and W are declared in the block, so :v matches V whatever its
    // case, R is a return variable, and :C and :D sit in a string and a comment.
    const ParsedSql p = parseNamedParams(sql);
    ASSERT_TRUE(p.executeBlock);
    EXPECT_EQ(p.order, (QStringList{"A", "B"}));
    const QString withInputs = p.withBlockInputs({QVariant(5), QVariant(QString("Привет"))});
    // 5 becomes BIGINT and the six-character "Привет" VARCHAR(6); the input list goes in right
    // after "execute block".
    EXPECT_TRUE(
        withInputs.startsWith("execute block (A BIGINT = ?, B VARCHAR(6) CHARACTER SET UTF8 = ?) returns"))
        << withInputs.toStdString();
    // Everything from blockHeaderPos onward is kept unchanged.
    EXPECT_TRUE(withInputs.endsWith(p.text.mid(p.blockHeaderPos)));
}

TEST(NamedParams, BlockInputTypes) {
    // A null value still gets a declared type, a one-character text one.
    EXPECT_EQ(blockInputType(QVariant()), "VARCHAR(1) CHARACTER SET UTF8");
    EXPECT_EQ(blockInputType(QVariant(qint64(1) << 40)), "BIGINT");
    EXPECT_EQ(blockInputType(QVariant(1.5)), "DOUBLE PRECISION");
    EXPECT_EQ(blockInputType(QVariant(QDate(2024, 1, 1))), "DATE");
    EXPECT_EQ(blockInputType(QVariant(QDateTime(QDate(2024, 1, 1), QTime(1, 2)))), "TIMESTAMP");
    EXPECT_EQ(blockInputType(QVariant(QByteArray("x"))), "BLOB SUB_TYPE BINARY");
    // Numeric{125, -3} maps to scale 3, with precision 18.
    EXPECT_EQ(blockInputType(QVariant::fromValue(Numeric{125, -3})), "NUMERIC(18,3)");
    // A 9000-character string is declared as a text blob instead of a VARCHAR.
    EXPECT_EQ(blockInputType(QVariant(QString(9000, u'x'))), "BLOB SUB_TYPE TEXT CHARACTER SET UTF8");
}
