// The schema upgrade of an operator's database: from the tables the system this program replaces left
// (tests/fixtures/db/operator_schema.sql) with acts, talons, users and a template of its own to the
// schema of a new database, every stored row unchanged; a second run changes nothing; a failing step
// keeps the ones before it; rows that a unique index would refuse stop its step and are listed.
// Embedded here; the same binary runs against the server (db_upgrade_server_test).
#include "support/OperatorDatabase.h"
#include "support/TestDatabase.h"

#include "db/DefaultTemplates.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/SchemaUpgrade.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <thread>

using namespace vorlan::db;
using vorlan::testing::makeOperatorDatabase;
using vorlan::testing::ScratchDatabase;

namespace {

QString text(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QByteArray) return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

QList<QStringList> rowsOf(Database& db, const QString& sql) {
    Transaction tx(db, TransactionMode::ReadCommittedRead);
    Query q(db, tx, sql);
    q.execute();
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << text(q.value(i));
        rows << row;
    }
    return rows;
}

QStringList lines(Database& db, const QString& sql) {
    QStringList out;
    for (const QStringList& row : rowsOf(db, sql))
        out << row.join(u'|');
    return out;
}

// What a database is made of, as the system tables tell it: relations with their fields and types,
// indices with their expressions or segments, constraints, triggers with their sources, sequences.
// Names the engine makes up (RDB$PRIMARY12, INTEG_40) depend on the order of creation and are replaced
// by what the object is.
QStringList metadataOf(Database& db) {
    QStringList out;
    for (const QString& l :
         lines(db, QStringLiteral(
                       "select trim(r.RDB$RELATION_NAME), trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                       "f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_LENGTH, f.RDB$CHARACTER_LENGTH, "
                       "f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION, f.RDB$CHARACTER_SET_ID, "
                       "coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), "
                       "cast(coalesce(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE) as varchar(200)), "
                       "cast(f.RDB$COMPUTED_SOURCE as varchar(2000)) "
                       "from RDB$RELATIONS r join RDB$RELATION_FIELDS rf on rf.RDB$RELATION_NAME = "
                       "r.RDB$RELATION_NAME join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                       "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0")))
        out << QStringLiteral("field ") + l;

    QMap<QString, QString> indexNames; // engine-made name -> what it is
    for (const QStringList& row :
         rowsOf(db, QStringLiteral(
                        "select trim(i.RDB$INDEX_NAME), trim(i.RDB$RELATION_NAME), "
                        "coalesce(i.RDB$UNIQUE_FLAG, 0), coalesce(i.RDB$INDEX_INACTIVE, 0), "
                        "coalesce(i.RDB$INDEX_TYPE, 0), cast(i.RDB$EXPRESSION_SOURCE as varchar(2000)), "
                        "trim(rc.RDB$CONSTRAINT_TYPE) from RDB$INDICES i left join "
                        "RDB$RELATION_CONSTRAINTS rc on rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                        "where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0"))) {
        const QStringList segments =
            lines(db, QStringLiteral(
                          "select trim(RDB$FIELD_NAME) from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = '%1' "
                          "order by RDB$FIELD_POSITION")
                          .arg(row[0]));
        QString name = row[0];
        if (name.startsWith(QLatin1String("RDB$")))
            name = QStringLiteral("(%1 of %2 on %3)").arg(row[6], row[1], segments.join(u','));
        indexNames[row[0]] = name;
        out << QStringLiteral("index %1|%2|%3|%4|%5|%6|%7")
                   .arg(name, row[1], row[2], row[3], row[4], row[5].simplified(), segments.join(u','));
    }
    for (const QStringList& row :
         rowsOf(db, QStringLiteral("select trim(RDB$CONSTRAINT_NAME), trim(RDB$CONSTRAINT_TYPE), "
                                   "trim(RDB$RELATION_NAME), trim(RDB$INDEX_NAME) "
                                   "from RDB$RELATION_CONSTRAINTS"))) {
        const QString name =
            row[0].startsWith(QLatin1String("INTEG_")) ? QStringLiteral("(unnamed)") : row[0];
        out << QStringLiteral("constraint %1|%2|%3|%4")
                   .arg(name, row[1], row[2], indexNames.value(row[3], row[3]));
    }
    for (const QString& l :
         lines(db, QStringLiteral("select trim(RDB$TRIGGER_NAME), trim(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
                                  "RDB$TRIGGER_SEQUENCE, coalesce(RDB$TRIGGER_INACTIVE, 0), "
                                  "cast(RDB$TRIGGER_SOURCE as varchar(8000)) from RDB$TRIGGERS "
                                  "where coalesce(RDB$SYSTEM_FLAG, 0) = 0")))
        out << QStringLiteral("trigger ") + l;
    for (const QString& l : lines(db, QStringLiteral("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS "
                                                     "where coalesce(RDB$SYSTEM_FLAG, 0) = 0")))
        out << QStringLiteral("sequence ") + l;
    out.sort();
    return out;
}

// Every row of every table of the operator's database, by table.
QMap<QString, QList<QStringList>> rowsByTable(Database& db) {
    QMap<QString, QList<QStringList>> tables;
    for (const QString& table : lines(db, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                                         "where coalesce(RDB$SYSTEM_FLAG, 0) = 0")))
        tables[table] = rowsOf(db, QStringLiteral("select * from %1 order by 1").arg(table));
    return tables;
}

QStringList allStepTitles() {
    QStringList titles;
    for (const UpgradeStep& s : upgradeSteps())
        titles << QStringLiteral("%1. %2").arg(s.version).arg(s.title);
    return titles;
}

int count(Database& db, const QString& sql) {
    return rowsOf(db, sql).value(0).value(0).toInt();
}

bool hasRelation(Database& db, const char* name) {
    return count(db, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '%1'")
                         .arg(QLatin1String(name))) > 0;
}

} // namespace

TEST(SchemaUpgrade, StepsAreNumberedWithoutGaps) {
    int expected = 1;
    for (const UpgradeStep& s : upgradeSteps())
        EXPECT_EQ(s.version, expected++) << s.title.toStdString();
    EXPECT_EQ(currentSchemaVersion(), upgradeSteps().size());
}

TEST(SchemaUpgrade, OperatorDatabaseBecomesANewDatabaseWithItsRowsUnchanged) {
    ScratchDatabase fresh(QStringLiteral("upgrade-new"));
    ScratchDatabase old(QStringLiteral("upgrade-old"), false);
    makeOperatorDatabase(*old.db);
    EXPECT_EQ(readSchemaVersion(*old.db), 0);
    EXPECT_EQ(readSchemaVersion(*fresh.db), currentSchemaVersion());
    const auto before = rowsByTable(*old.db);

    QStringList announced;
    const UpgradeOutcome outcome = upgradeSchema(*old.db, [&](const UpgradeStep& s, int index, int steps) {
        EXPECT_EQ(index, announced.size());
        EXPECT_EQ(steps, upgradeSteps().size());
        announced << s.title;
        return true;
    });
    EXPECT_EQ(outcome.from, 0);
    EXPECT_EQ(outcome.to, currentSchemaVersion());
    EXPECT_EQ(outcome.applied, allStepTitles());
    EXPECT_EQ(upgradeSummary(outcome),
              QStringLiteral("Схема базы данных обновлена до версии %1").arg(currentSchemaVersion()));
    EXPECT_EQ(readSchemaVersion(*old.db), currentSchemaVersion());

    const QStringList upgraded = metadataOf(*old.db);
    const QStringList wanted = metadataOf(*fresh.db);
    for (const QString& l : wanted)
        EXPECT_TRUE(upgraded.contains(l)) << "missing after the upgrade: " << l.toStdString();
    for (const QString& l : upgraded)
        EXPECT_TRUE(wanted.contains(l)) << "not in a new database: " << l.toStdString();

    // Every row stays as it was; the templates only gain the keys the database lacked.
    const auto after = rowsByTable(*old.db);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() == QLatin1String("REPORT_TEMPLATE")) continue;
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    }
    const auto& templatesBefore = before.value(QStringLiteral("REPORT_TEMPLATE"));
    const auto& templatesAfter = after.value(QStringLiteral("REPORT_TEMPLATE"));
    ASSERT_GE(templatesAfter.size(), templatesBefore.size());
    EXPECT_EQ(templatesAfter.mid(0, templatesBefore.size()), templatesBefore);
    const QStringList defaults =
        QDir(defaultTemplatesDir()).entryList({QStringLiteral("*.vrt")}, QDir::Files, QDir::Name);
    EXPECT_EQ(count(*old.db, "select count(*) from REPORT_TEMPLATE where KNAME = 'E_AKT'"), 1);
    EXPECT_EQ(count(*old.db, "select count(distinct KNAME) from REPORT_TEMPLATE where ID > 0"),
              defaults.size());

    // The act identity index now tells a hand-entered act by its time: a second one of the same key
    // and another time is stored, the same time refused.
    runScript(*old.db, "insert into SCAN_DATA (IND, DATAKEY, KEY_PART2, FDATETIME, POLIGON) values "
                       "(13, 'K3', '', '2021-03-04 12:00:00', 3)");
    EXPECT_THROW(runScript(*old.db,
                           "insert into SCAN_DATA (IND, DATAKEY, KEY_PART2, FDATETIME, POLIGON) values "
                           "(14, 'K3', '', '2021-03-04 12:00:00', 3)"),
                 DbError);
    // and the landfill's legal entity comes with a new act
    EXPECT_EQ(count(*old.db, "select UR_NAME_ID from SCAN_DATA where IND = 13"), 4);

    // A second run finds nothing to do.
    const auto rowsNow = rowsByTable(*old.db);
    bool asked = false;
    const UpgradeOutcome again = upgradeSchema(*old.db, [&](const UpgradeStep&, int, int) {
        asked = true;
        return true;
    });
    EXPECT_FALSE(asked);
    EXPECT_TRUE(again.applied.isEmpty());
    EXPECT_EQ(again.from, currentSchemaVersion());
    EXPECT_EQ(again.to, currentSchemaVersion());
    EXPECT_EQ(
        upgradeSummary(again),
        QStringLiteral("Схема базы данных версии %1: обновление не требуется").arg(currentSchemaVersion()));
    EXPECT_EQ(metadataOf(*old.db), upgraded);
    EXPECT_EQ(rowsByTable(*old.db), rowsNow);
}

TEST(SchemaUpgrade, StepsRunAgainOnAnUpgradedDatabaseChangeNothing) {
    // Idempotent: every step applied once more (as after a version lost between a step and its number)
    // leaves the database as it was.
    ScratchDatabase fresh(QStringLiteral("upgrade-again"), false);
    initializeNewDatabase(*fresh.db);
    const QStringList before = metadataOf(*fresh.db);
    const int templates = count(*fresh.db, "select count(*) from REPORT_TEMPLATE");
    writeSchemaVersion(*fresh.db, 0);
    const UpgradeOutcome outcome = upgradeSchema(*fresh.db);
    EXPECT_EQ(outcome.applied, allStepTitles());
    EXPECT_EQ(metadataOf(*fresh.db), before);
    EXPECT_EQ(count(*fresh.db, "select count(*) from REPORT_TEMPLATE"), templates);
}

TEST(SchemaUpgrade, FailingStepKeepsTheStepsBeforeIt) {
    ScratchDatabase old(QStringLiteral("upgrade-fail"), false);
    makeOperatorDatabase(*old.db);
    QList<UpgradeStep> steps = upgradeSteps();
    const int failing = 4;
    steps[failing - 1].apply = [](Database& db, Transaction& tx) {
        Query(db, tx, "create table HALF_DONE (X integer)").execute();
        Query(db, tx, "create index BROKEN on NO_SUCH_TABLE (X)").execute();
    };
    EXPECT_THROW(upgradeSchema(*old.db, {}, steps), DbError);
    EXPECT_EQ(readSchemaVersion(*old.db), failing - 1);
    EXPECT_TRUE(hasRelation(*old.db, "TALON_NUMBERING")); // step 3
    EXPECT_FALSE(hasRelation(*old.db, "HALF_DONE"));      // the failed step, rolled back whole
    EXPECT_FALSE(hasRelation(*old.db, "ACT_NUMBERING"));  // step 5, never reached

    // Stopped before a step: the steps done stay, the rest wait for the next run.
    int asked = 0;
    const UpgradeOutcome stopped =
        upgradeSchema(*old.db, [&](const UpgradeStep&, int, int) { return asked++ < 2; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.to, failing + 1);
    EXPECT_EQ(readSchemaVersion(*old.db), failing + 1);

    const UpgradeOutcome rest = upgradeSchema(*old.db);
    EXPECT_EQ(rest.from, failing + 1);
    EXPECT_EQ(rest.to, currentSchemaVersion());
}

TEST(SchemaUpgrade, RowsThatAUniqueIndexWouldRefuseStopItsStepAndAreListed) {
    struct Case {
        const char* name;
        const char* rows;      // added to the operator's database
        const char* index;     // the index whose step stops
        int version;           // where the database stays
        QStringList listedInd; // the rows listed (IND), in order
    };
    const Case cases[] = {
        {"talons of the same numbers", // the talon index of the old database is not unique
         "insert into TALONS (IND, FDATE, CARRIER, POLIGON, NOMER, REGION, TALON) values "
         "(22, '2021-03-01', 5, 3, 2, 27, 'X2');"
         "insert into TALONS (IND, FDATE, CARRIER, POLIGON, NOMER, REGION, TALON) values "
         "(23, '2021-03-01', 5, 3, 2, 27, 'Y2');",
         "TALONS_IDENTITY",
         5,
         {"21", "22", "23"}},
        {"talons alike but for a null number (the engine counts them as one)",
         "insert into TALONS (IND, FDATE, CARRIER, POLIGON, NOMER, REGION) values (30, '2021-04-01', 5, 3, "
         "null, 27);"
         "insert into TALONS (IND, FDATE, CARRIER, POLIGON, NOMER, REGION) values (31, '2021-04-01', 5, 3, "
         "null, 27);",
         "TALONS_IDENTITY",
         5,
         {"30", "31"}},
        {"hand-entered acts of one key and time, in a database without the act index",
         "drop index SCAN_DATA_IDX3;"
         "insert into SCAN_DATA (IND, DATAKEY, KEY_PART2, FDATETIME) values (40, 'K9', '', '2021-05-01 "
         "08:00:00');"
         "insert into SCAN_DATA (IND, DATAKEY, KEY_PART2, FDATETIME) values (41, 'K9', '', '2021-05-01 "
         "08:00:00');"
         // copies and landfill acts are not indexed: never a conflict
         "insert into SCAN_DATA (IND, DATAKEY, KEY_PART2, FDATETIME, OPTIONS) values "
         "(42, 'K9', '', '2021-05-01 08:00:00', 32);"
         "insert into SCAN_DATA (IND, DATAKEY, KEY_PART2, FDATETIME) values (43, 'K9', null, '2021-05-01 "
         "08:00:00');",
         "SCAN_DATA_IDX3",
         1,
         {"40", "41"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDatabase old(QStringLiteral("upgrade-conflict"), false);
        makeOperatorDatabase(*old.db);
        runScript(*old.db, QString::fromUtf8(c.rows));
        const auto before = rowsByTable(*old.db);
        try {
            upgradeSchema(*old.db);
            ADD_FAILURE() << "no conflict";
        } catch (const UpgradeConflict& e) {
            EXPECT_EQ(e.index(), QLatin1String(c.index));
            QStringList listed;
            for (const QStringList& row : e.rows())
                listed << row.value(0);
            EXPECT_EQ(listed, c.listedInd);
            EXPECT_EQ(e.columns().value(0), QStringLiteral("IND"));
            EXPECT_TRUE(e.message().contains(QLatin1String(c.index))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.listedInd.constLast())) << e.message().toStdString();
        }
        EXPECT_EQ(readSchemaVersion(*old.db), c.version);
        // Nothing of the stopped step: the index keeps its earlier state, every row is there.
        const auto after = rowsByTable(*old.db);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(
            count(*old.db, QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME = '%1' and "
                                          "RDB$UNIQUE_FLAG = 1")
                               .arg(QLatin1String(c.index))),
            0);
    }
}

TEST(SchemaUpgrade, TalonsWithEveryIdentityFieldEmptyDoNotConflict) {
    ScratchDatabase old(QStringLiteral("upgrade-nulls"), false);
    makeOperatorDatabase(*old.db);
    runScript(*old.db, "insert into TALONS (IND, REGION) values (50, null);"
                       "insert into TALONS (IND, REGION) values (51, null);");
    EXPECT_EQ(upgradeSchema(*old.db).to, currentSchemaVersion());
}

TEST(SchemaUpgrade, AnObjectTheDatabaseHasInItsOwnFormIsKept) {
    // The landfill-name trigger written by the operator himself stays as he wrote it (made active); an
    // index of the program's own in an earlier form is replaced.
    ScratchDatabase old(QStringLiteral("upgrade-own"), false);
    makeOperatorDatabase(*old.db);
    runScript(*old.db,
              "SET TERM ^ ;\n"
              "CREATE TRIGGER SCAN_DATA_BIU_UR_NAME FOR SCAN_DATA INACTIVE BEFORE INSERT POSITION 5 AS\n"
              "BEGIN\n  NEW.UR_NAME_ID = 4;\nEND^\nSET TERM ; ^\n"
              "CREATE INDEX SCAN_DATA_AKT_NUM_VALUE ON SCAN_DATA (AKT_NUM);");
    upgradeSchema(*old.db);
    EXPECT_EQ(lines(*old.db,
                    "select RDB$TRIGGER_SEQUENCE, coalesce(RDB$TRIGGER_INACTIVE, 0) from RDB$TRIGGERS "
                    "where RDB$TRIGGER_NAME = 'SCAN_DATA_BIU_UR_NAME'"),
              QStringList{"5|0"});
    EXPECT_EQ(count(*old.db,
                    "select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'SCAN_DATA_AKT_NUM_VALUE' "
                    "and RDB$EXPRESSION_SOURCE is not null"),
              1);
}

TEST(SchemaUpgrade, TwoUpgradesAtOnceBothEndOnTheCurrentVersion) {
    ScratchDatabase old(QStringLiteral("upgrade-race"), false);
    makeOperatorDatabase(*old.db);
    Database second(old.params);
    second.open();
    QString errors[2];
    UpgradeOutcome outcomes[2];
    auto run = [&](Database& db, int i) {
        try {
            outcomes[i] = upgradeSchema(db);
        } catch (const std::exception& e) {
            errors[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(run, std::ref(*old.db), 0);
    std::thread b(run, std::ref(second), 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], QString());
    EXPECT_EQ(errors[1], QString());
    // Each step applied once, by one of the two.
    EXPECT_EQ(outcomes[0].applied.size() + outcomes[1].applied.size(), upgradeSteps().size());
    EXPECT_EQ(readSchemaVersion(*old.db), currentSchemaVersion());
    EXPECT_EQ(count(*old.db, "select count(*) from SCHEMA_VERSION"), 1);
    second.close();
}
