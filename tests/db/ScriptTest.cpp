/*
 * Checks that splitSqlScript cuts a script into statements at the terminator, leaving alone any
 * semicolon inside a quoted literal, a line or block comment, or a trigger body written under SET
 * TERM. It also checks that the schema scripts create every expected table.
 */
#include "db/Schema.h"

#include <gtest/gtest.h>

using namespace vorlan::db;

TEST(SqlScript, SplitsOnTerminatorOutsideLiteralsAndBodies) {
    const QString script = "create table A (X int);\n"
                           "-- a comment; with a semicolon\n"
                           "insert into A values (';');\n"
                           "SET TERM ^ ;\n"
                           "create trigger T for A before insert as begin new.X = 1; end^\n"
                           "SET TERM ; ^\n"
                           "/* block; comment */ drop table A;";
    const QStringList s = splitSqlScript(script);
    // The script has seven terminators but yields only four statements. The comment line and both
    // SET TERM lines produce nothing, and each statement comes back without its terminator and
    // trailing newline.
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[0], "create table A (X int)");
    EXPECT_EQ(s[1], "insert into A values (';')");
    EXPECT_EQ(s[2], "create trigger T for A before insert as begin new.X = 1; end");
    EXPECT_EQ(s[3], "drop table A");
}

TEST(SqlScript, SchemaHasEveryTable) {
    const QString schema = schemaScript();
    for (const char* table :
         {"USERS", "SCAN_DATA", "SCAN_DATA_HISTORY", "LOGS", "TALONS", "CARRIERS", "POLIGONS", "POLIGONS_REG",
          "GARBAGE_SOURCE", "REESTR_AVTO", "FKKO", "VESY", "VES_LIMIT", "CLOSEDPERIOD", "REPORT_TEMPLATE",
          "USER_REPORT", "AVTO_LOG", "UPDATE_PROGRAMM"})
        EXPECT_TRUE(schema.contains(QStringLiteral("CREATE TABLE %1 (").arg(table))) << table;
    // Besides the tables, the schema must hold the unique index on SCAN_DATA, and the station
    // script must hold its own DATA table.
    EXPECT_TRUE(schema.contains("CREATE UNIQUE INDEX SCAN_DATA_IDX3"));
    EXPECT_TRUE(stationDataScript().contains("CREATE TABLE DATA ("));
}
