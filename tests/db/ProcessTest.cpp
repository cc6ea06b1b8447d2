#include "TestDatabase.h"

#include "db/Query.h"
#include "db/Transaction.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vorlan::db;

namespace {
QString runCli(const QStringList& args, int* status, const QStringList& prefix = {},
               const QString& program = QStringLiteral(VORLAN_CLI)) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (prefix.isEmpty()) p.start(program, args);
    else p.start(prefix.first(), prefix.mid(1) + QStringList{program} + args);
    p.waitForFinished(60000);
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}
} // namespace

TEST(LocalFile, SecondProcessOpensFileWhileThisOneHoldsIt) {
    if (vorlan::testing::usingServer()) GTEST_SKIP() << "local files only";
    QTemporaryDir dir;
    const QString path = dir.path() + "/shared.fdb";
    int status = -1;
    runCli({"init-db", path}, &status);
    ASSERT_EQ(status, 0);

    ConnectionParams p;
    p.path = path;
    Database db(p);
    db.open();
    Transaction tx(db, TransactionMode::ReadCommittedWriteNoWait);
    Query ins(db, tx, "insert into SCAN_DATA (DATAKEY, FIO) values ('k', 'one')");
    ins.execute();
    tx.commit();

    // This process keeps its attachment; another process reads the committed act.
    const QString out = runCli({"check-db", path}, &status);
    EXPECT_EQ(status, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("SCAN_DATA: 1")) << out.toStdString();
}

TEST(LocalFile, MissingFileIsReportedByName) {
    int status = -1;
    const QString out = runCli({"check-db", "/nonexistent/dir/base.fdb"}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.contains("/nonexistent/dir/base.fdb")) << out.toStdString();
}

TEST(LocalFile, WorksForNonRootUser) {
    if (geteuid() != 0 || vorlan::testing::usingServer()) GTEST_SKIP() << "needs root to switch to another user";
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString path = dir.path() + "/user.fdb";
    const QStringList asNobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                  "env", "-u", "FIREBIRD", "-u", "FIREBIRD_LOCK", "HOME=" + dir.path(),
                                  "TMPDIR=" + dir.path()};
    if (QProcess::execute(asNobody.first(), asNobody.mid(1) + QStringList{"true"}) != 0)
        GTEST_SKIP() << "this system cannot run programs as another user";
    // The build folder may be closed to other users (a checkout under /root): run a copy.
    const QString cli = dir.path() + "/vorlan-cli";
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORLAN_CLI), cli));
    int status = -1;
    QString out = runCli({"init-db", path}, &status, asNobody, cli);
    ASSERT_EQ(status, 0) << out.toStdString();
    out = runCli({"check-db", path}, &status, asNobody, cli);
    EXPECT_EQ(status, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("USERS: 1")) << out.toStdString(); // the administrator of a new database
}
