// config.ini holds the remembered digest, a password equivalent: only its owner may read it.
#include "access/LoginConfig.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorlan::access;

namespace {
// Thirty-two hex characters, a value LoadLoginConfig takes as a digest, unlike the "not-a-digest"
// text further down.
const QString kDigest = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// Gives only the permission bits; when stat fails it returns 07777, which equals neither 0600 nor
// 0644, so a missing file fails the mode checks instead of passing them.
mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 07777;
    return st.st_mode & 0777;
}

// ASSERT_TRUE in a void helper only leaves the helper; the calling test goes on even if the file
// could not be opened.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Sets the usual umask for the test's duration.
struct Umask {
    // With umask 022 a file that the code creates without setting a mode comes out 0644, so a 0600
    // in the checks below can only come from the code narrowing it.
    mode_t old = ::umask(022);
    ~Umask() { ::umask(old); }
};
} // namespace

TEST(ConfigFileMode, NewFileWithDigestIsOwnerOnly) {
    Umask usual;
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    SaveLoginConfig(ini, "admin", kDigest, true, {"admin"});
    EXPECT_EQ(modeOf(ini), 0600u);
    EXPECT_EQ(LoadLoginConfig(ini).Pass, kDigest);
}

TEST(ConfigFileMode, OpenFileIsClosedBeforeTheDigestGoesIn) {
    Umask usual;
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    writeFile(ini, "[Connection]\nHost=db.example\n[Database]\nDefUser=admin\n");
    ::chmod(QFile::encodeName(ini).constData(), 0644);
    // The file is readable by others before the save, so the save has to narrow an existing file
    // and not only a new one.
    SaveLoginConfig(ini, "admin", kDigest, true, {"admin"});
    EXPECT_EQ(modeOf(ini), 0600u);
    QSettings s(ini, QSettings::IniFormat);
    EXPECT_EQ(s.value("Connection/Host").toString(), "db.example"); // the other sections stay
    EXPECT_EQ(s.value("Database/Pass").toString(), kDigest);
}

TEST(ConfigFileMode, OlderFileWithDigestIsClosedWhenRead) {
    Umask usual;
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    writeFile(ini, "[Database]\nNoForm=1\nPass=" + kDigest.toLatin1() + "\n");
    ::chmod(QFile::encodeName(ini).constData(), 0644);
    // Reading alone narrows the mode here: no save happens in this test.
    EXPECT_EQ(LoadLoginConfig(ini).Pass, kDigest);
    EXPECT_EQ(modeOf(ini), 0600u);
}

TEST(ConfigFileMode, WithoutDigestTheModeIsLeftAlone) {
    Umask usual;
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    SaveLoginConfig(ini, "admin", kDigest, false, {"admin"});
    EXPECT_EQ(modeOf(ini), 0644u); // may be shared by the users of an installation
    EXPECT_FALSE(QSettings(ini, QSettings::IniFormat).contains("Database/Pass"));
}

TEST(ConfigFileContents, MalformedFilesAndValuesAreReported) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    QByteArray noise(2048, '\0');
    // A fixed seed gives the same 2048 bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (char& c : noise)
        c = char(rng.bounded(256));
    writeFile(ini, "[Database]\nNoForm=1\nPass=" + kDigest.toLatin1() + "\n" + noise);
    LoginConfig c = LoadLoginConfig(ini);
    EXPECT_FALSE(c.problems.isEmpty());
    EXPECT_TRUE(c.Pass.isEmpty()); // nothing of such a file is taken

    // DefUser and user1 go past the length limit and Pass is not a digest; each bad key gives one
    // problem in file order, and user2 is still read after the rejected user1.
    writeFile(ini, "[Database]\nDefUser=" + QByteArray(100000, 'x') +
                       "\nNoForm=1\nPass=not-a-digest\nuser0=one\n"
                       "user1=" +
                       QByteArray(1000, 'y') + "\nuser2=three\n");
    c = LoadLoginConfig(ini);
    ASSERT_EQ(c.problems.size(), 3) << c.problems.join(" | ").toStdString();
    EXPECT_TRUE(c.problems[0].startsWith("DefUser: слишком длинное значение"));
    EXPECT_TRUE(c.problems[1].startsWith("Pass: неверное значение"));
    EXPECT_TRUE(c.problems[2].startsWith("user1: слишком длинное значение"));
    EXPECT_TRUE(c.DefUser.isEmpty());
    EXPECT_TRUE(c.Pass.isEmpty());
    EXPECT_EQ(c.users, QStringList({"one", "three"}));
}
