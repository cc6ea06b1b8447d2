// vorlan-cli upgrade-db as a program: an operator's database is brought to the current version with
// each step printed, a second run says nothing was needed, rows that stop a step are printed whole and
// the command fails; a database on the server is opened with the [Connection] user of a configuration
// file (cli_upgrade_server_test).
#include "cli/CliRun.h"
#include "support/OperatorDatabase.h"
#include "support/TestDatabase.h"

#include "db/ConnectionSettings.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/SchemaUpgrade.h"
#include "db/Transaction.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorlan;
namespace vt = vorlan::testing;
using vt::cli;
using vt::CliRun;

namespace {

// The command's argument for a scratch database: its file, or host:path on the server.
QString target(const vt::ScratchDatabase& base) {
    return base.params.isLocal() ? base.params.path : base.params.host + u':' + base.params.path;
}

// A configuration file whose [Connection] user and password open the test server's databases.
QString serverConfig(const QTemporaryDir& dir, const db::ConnectionParams& params) {
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    QFile file(ini);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Connection]\nUser=%1\nPasswordEncoded=%2\n")
                   .arg(params.user, db::encodeStoredPassword(params.password, 11))
                   .toUtf8());
    return ini;
}

CliRun upgrade(const vt::ScratchDatabase& base, const QTemporaryDir& dir) {
    QStringList args{QStringLiteral("upgrade-db")};
    if (!base.params.isLocal()) args << QStringLiteral("--config") << serverConfig(dir, base.params);
    return cli(args << target(base));
}

} // namespace

TEST(CliUpgradeDb, OperatorDatabaseIsUpgradedOnceStepByStep) {
    QTemporaryDir dir;
    vt::ScratchDatabase base(QStringLiteral("cli-upgrade"), false);
    vt::makeOperatorDatabase(*base.db);
    base.db->close(); // the command opens the file itself

    CliRun r = upgrade(base, dir);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QStringList expected;
    for (const db::UpgradeStep& s : db::upgradeSteps())
        expected << QStringLiteral("%1. %2").arg(s.version).arg(s.title);
    expected << QStringLiteral("Записано дерево правил редактора прав")
             << QStringLiteral("Схема базы данных обновлена до версии %1").arg(db::currentSchemaVersion());
    EXPECT_EQ(r.out, expected.join(u'\n') + u'\n');

    r = upgrade(base, dir);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Схема базы данных версии %1: обновление не требуется\n")
                         .arg(db::currentSchemaVersion()));
}

// The rights editor's tree an administrator stored before the upgrade is kept as it is.
TEST(CliUpgradeDb, StoredRuleTreeIsKept) {
    QTemporaryDir dir;
    vt::ScratchDatabase base(QStringLiteral("cli-tree"), false);
    vt::makeOperatorDatabase(*base.db);
    db::runScript(*base.db, "update REPORT_TEMPLATE set REPORT='own tree' where ID=-1");
    base.db->close();

    const CliRun r = upgrade(base, dir);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("дерево правил"))) << r.out.toStdString();
    base.db->open();
    db::Transaction tx(*base.db, db::TransactionMode::ReadCommittedRead);
    db::Query q(*base.db, tx, QStringLiteral("select REPORT from REPORT_TEMPLATE where ID=-1"));
    EXPECT_EQ(q.scalar().toByteArray(), QByteArray("own tree"));
}

TEST(CliUpgradeDb, ConflictingRowsArePrintedAndTheCommandFails) {
    QTemporaryDir dir;
    vt::ScratchDatabase base(QStringLiteral("cli-conflict"), false);
    vt::makeOperatorDatabase(*base.db);
    db::runScript(*base.db, "insert into TALONS (IND, FDATE, CARRIER, POLIGON, NOMER, REGION, TALON) values "
                            "(22, '2021-03-01', 5, 3, 2, 27, 'X2')");
    base.db->close();

    const CliRun r = upgrade(base, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.contains("6. Индекс TALONS_IDENTITY")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("7. ")) << r.out.toStdString();
    const QStringList err = r.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(err.size(), 4) << r.err.toStdString();
    EXPECT_EQ(err[0], "IND\tFDATE\tCARRIER\tPOLIGON\tNOMER\tREGION\tTALON");
    EXPECT_TRUE(err[1].startsWith("21\t01.03.2021\t5\t3\t2\t27\t")) << err[1].toStdString();
    EXPECT_TRUE(err[2].startsWith("22\t")) << err[2].toStdString();
    EXPECT_TRUE(err[3].startsWith("vorlan-cli: Индекс TALONS_IDENTITY не создан")) << err[3].toStdString();
    EXPECT_TRUE(err[3].contains("остаётся на версии 5")) << err[3].toStdString();
}

TEST(CliUpgradeDb, NewerDatabaseNeedsNothing) {
    QTemporaryDir dir;
    vt::ScratchDatabase base(QStringLiteral("cli-newer"));
    db::writeSchemaVersion(*base.db, db::currentSchemaVersion() + 3);
    base.db->close();
    const CliRun r = upgrade(base, dir);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              QStringLiteral("Схема базы данных версии %1 новее версии %2, которую знает эта программа: "
                             "обновление не требуется\n")
                  .arg(db::currentSchemaVersion() + 3)
                  .arg(db::currentSchemaVersion()));
}
