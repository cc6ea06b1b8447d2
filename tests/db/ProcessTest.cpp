#include "support/TestDatabase.h"

#include "db/Query.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorlan::db;

namespace {
QString runCli(const QStringList& args, int* status, const QStringList& prefix = {},
               const QString& program = QStringLiteral(VORLAN_CLI)) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (prefix.isEmpty())
        p.start(program, args);
    else
        p.start(prefix.first(), prefix.mid(1) + QStringList{program} + args);
    p.waitForFinished(60000);
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// A folder every user may write, like a shared temporary folder.
void openToEverybody(const QString& dir, bool sticky = false) {
    ::chmod(QFile::encodeName(dir).constData(), sticky ? 01777 : 0777);
}

// The prefix that runs a program as the user "nobody" with a clean Firebird environment, its home and
// temporary folder in `dir`. Empty when this system cannot do that.
QStringList asNobody(const QString& dir) {
    if (geteuid() != 0) return {};
    const QStringList prefix = {"setpriv",
                                "--reuid=nobody",
                                "--regid=nogroup",
                                "--clear-groups",
                                "env",
                                "-u",
                                "FIREBIRD",
                                "-u",
                                "FIREBIRD_LOCK",
                                "-u",
                                "XDG_RUNTIME_DIR",
                                "HOME=" + dir,
                                "TMPDIR=" + dir};
    if (QProcess::execute(prefix.first(), prefix.mid(1) + QStringList{"true"}) != 0) return {};
    return prefix;
}

// A copy of a program that another user may run (the build folder may be closed to others).
QString copyForOthers(const QString& program, const QString& dir) {
    const QString copy = dir + u'/' + QFileInfo(program).fileName();
    QFile::remove(copy);
    return QFile::copy(program, copy) ? copy : QString();
}

QString thisTestProgram() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

bool refusedForAnotherLockTable(const QString& out) {
    return out.contains(QString::fromUtf8("уже открыта другой программой")) &&
           out.contains(QString::fromUtf8("через сервер Firebird"));
}
} // namespace

// Not a test of its own: started by AnotherUsersProcessHoldingTheFileRefusesThisOne (as another user), it
// keeps the file named by VORLAN_TEST_HOLD open until its standard input closes.
TEST(LocalFile, HoldOpenHelper) {
    const QString path = qEnvironmentVariable("VORLAN_TEST_HOLD");
    if (path.isEmpty()) GTEST_SKIP() << "helper of another test";
    ConnectionParams p;
    p.path = path;
    Database db(p);
    try {
        db.open();
    } catch (const vorlan::db::DbError& e) {
        std::printf("HOLD FAILED: %s\n", qPrintable(e.message()));
        std::fflush(stdout);
        FAIL();
    }
    std::printf("HOLDING\n");
    std::fflush(stdout);
    char buf[64];
    while (std::fread(buf, 1, sizeof buf, stdin) > 0) {
    }
}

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
    if (geteuid() != 0 || vorlan::testing::usingServer())
        GTEST_SKIP() << "needs root to switch to another user";
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString path = dir.path() + "/user.fdb";
    const QStringList asNobody = {
        "setpriv", "--reuid=nobody", "--regid=nogroup",    "--clear-groups",      "env", "-u", "FIREBIRD",
        "-u",      "FIREBIRD_LOCK",  "HOME=" + dir.path(), "TMPDIR=" + dir.path()};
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

TEST(LocalFile, LoopOfSymbolicLinksIsReportedNotCrashed) {
    QTemporaryDir dir;
    const QString loop = dir.path() + "/loop.fdb";
    ASSERT_TRUE(QFile::link(loop, loop));
    ASSERT_TRUE(QFile::link(dir.path() + "/d", dir.path() + "/d"));
    int status = -1;
    for (const QString& path : {loop, dir.path() + "/d/base.fdb"}) {
        for (const char* command : {"check-db", "init-db"}) {
            const QString out = runCli({command, path}, &status);
            EXPECT_EQ(status, 1) << command << " " << out.toStdString();
            EXPECT_TRUE(out.contains(QString::fromUtf8("петля символических ссылок")))
                << command << " " << out.toStdString();
            EXPECT_TRUE(out.contains(path)) << out.toStdString();
        }
    }
}

TEST(LocalFile, FailedInitLeavesNoFolderBehind) {
    QTemporaryDir dir;
    int status = -1;
    QString out = runCli({"init-db", dir.path() + "/new/"}, &status);
    EXPECT_EQ(status, 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8("указывает на папку"))) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/new"));
    // A file name the file system refuses: the folders made for it go again, and so does the lock file.
    out = runCli({"init-db", dir.path() + "/a/b/" + QString(300, u'x') + ".fdb"}, &status);
    EXPECT_EQ(status, 1) << out.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty())
        << QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(" ").toStdString();
}

// A folder that this user and another one (nobody) may both use, a copy of vorlan-cli the other user
// can run, and a database file there that the other user created.
class TwoUsersOnOneFile : public ::testing::Test {
protected:
    void SetUp() override {
        if (vorlan::testing::usingServer()) GTEST_SKIP() << "local files only";
        openToEverybody(m_dir.path());
        m_nobody = asNobody(m_dir.path());
        if (m_nobody.isEmpty()) GTEST_SKIP() << "needs root and a user to switch to";
        m_cli = copyForOthers(QStringLiteral(VORLAN_CLI), m_dir.path());
        ASSERT_FALSE(m_cli.isEmpty());
        m_path = m_dir.path() + "/two-users.fdb";
        int status = -1;
        const QString out = runCli({"init-db", m_path}, &status, m_nobody, m_cli);
        ASSERT_EQ(status, 0) << out.toStdString();
    }
    QTemporaryDir m_dir;
    QStringList m_nobody;
    QString m_cli, m_path;
};

TEST_F(TwoUsersOnOneFile, AnotherUserIsRefusedWhileThisProcessHoldsTheFile) {
    int status = -1;
    QString out;
    {
        // This process (root, a lock table of its own) keeps the file open.
        ConnectionParams p;
        p.path = m_path;
        Database db(p);
        db.open();
        out = runCli({"check-db", m_path}, &status, m_nobody, m_cli);
        EXPECT_EQ(status, 1) << out.toStdString();
        EXPECT_TRUE(refusedForAnotherLockTable(out)) << out.toStdString();
        EXPECT_TRUE(out.contains(m_path)) << out.toStdString();
        // The same user with another lock folder would keep another lock table as well.
        out = runCli({"check-db", m_path}, &status, {"env", "FIREBIRD_LOCK=" + m_dir.path() + "/other-lock"});
        EXPECT_EQ(status, 1) << out.toStdString();
        EXPECT_TRUE(refusedForAnotherLockTable(out)) << out.toStdString();
        // A process of this user with this lock folder shares the file.
        out = runCli({"check-db", m_path}, &status);
        EXPECT_EQ(status, 0) << out.toStdString();
    }
    // Closed here: the other user may open it now.
    out = runCli({"check-db", m_path}, &status, m_nobody, m_cli);
    EXPECT_EQ(status, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("USERS: 1")) << out.toStdString();
}

TEST_F(TwoUsersOnOneFile, AnotherUsersProcessHoldingTheFileRefusesThisOne) {
    const QString helper = copyForOthers(thisTestProgram(), m_dir.path());
    ASSERT_FALSE(helper.isEmpty());
    int status = -1;
    QString out;

    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(m_nobody.first(), m_nobody.mid(1) + QStringList{"VORLAN_TEST_HOLD=" + m_path, helper,
                                                                 "--gtest_filter=LocalFile.HoldOpenHelper"});
    QByteArray said;
    while (!said.contains("HOLDING") && !said.contains("HOLD FAILED") && holder.waitForReadyRead(30000))
        said += holder.readAll();
    ASSERT_TRUE(said.contains("HOLDING")) << said.toStdString();

    // Root, in this process and in a child, is refused while the other user's process has it open.
    ConnectionParams p;
    p.path = m_path;
    Database db(p);
    try {
        db.open();
        ADD_FAILURE() << "opened while another user's process holds the file";
    } catch (const vorlan::db::DbError& e) {
        EXPECT_TRUE(refusedForAnotherLockTable(e.message())) << e.message().toStdString();
    }
    out = runCli({"check-db", m_path}, &status);
    EXPECT_EQ(status, 1) << out.toStdString();
    EXPECT_TRUE(refusedForAnotherLockTable(out)) << out.toStdString();

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    out = runCli({"check-db", m_path}, &status);
    EXPECT_EQ(status, 0) << out.toStdString();
}

TEST(LocalFile, PlantedRootInTheTemporaryFolderIsNotUsed) {
    if (vorlan::testing::usingServer()) GTEST_SKIP() << "local files only";
    QTemporaryDir dir;
    openToEverybody(dir.path(), true);
    // Another user prepares the folder this user's root would have had, with links to files of his choice.
    const QString planted = dir.path() + QStringLiteral("/vorlan-firebird-%1").arg(geteuid());
    ASSERT_TRUE(QDir().mkpath(planted));
    const QString victim = dir.path() + "/victim.conf";
    const QString evil = dir.path() + "/evil.conf";
    {
        QFile v(victim), e(evil);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly) && e.open(QIODevice::WriteOnly));
        v.write("the victim's text\n");
        e.write("[Plugin = Evil]\n");
    }
    ASSERT_TRUE(QFile::link(victim, planted + "/firebird.conf"));
    ASSERT_TRUE(QFile::link(evil, planted + "/plugins.conf"));
    if (geteuid() == 0) {
        const passwd* other = getpwnam("nobody");
        ASSERT_NE(other, nullptr);
        for (const QString& f : {planted, planted + "/firebird.conf", planted + "/plugins.conf"})
            ASSERT_EQ(lchown(QFile::encodeName(f).constData(), other->pw_uid, other->pw_gid), 0);
    }
    openToEverybody(planted);

    const QStringList clean = {"env",           "-u", "FIREBIRD",        "-u",
                               "FIREBIRD_LOCK", "-u", "XDG_RUNTIME_DIR", "TMPDIR=" + dir.path()};
    int status = -1;
    QString out = runCli({"init-db", dir.path() + "/base.fdb"}, &status, clean);
    ASSERT_EQ(status, 0) << out.toStdString();
    out = runCli({"check-db", dir.path() + "/base.fdb"}, &status, clean);
    EXPECT_EQ(status, 0) << out.toStdString();
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "the victim's text\n");
    EXPECT_EQ(QFileInfo(planted + "/plugins.conf").symLinkTarget(), evil); // never used, never changed
    // The roots actually used (a fresh one for each process) are this user's own.
    const QStringList roots =
        QDir(dir.path()).entryList({"vorlan-firebird-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_GE(roots.size(), 2) << roots.join(" ").toStdString();
    for (const QString& name : roots) {
        if (dir.path() + u'/' + name == planted) continue;
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(dir.path() + u'/' + name).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}
