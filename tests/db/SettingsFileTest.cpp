// Malformed settings files: each is reported, none is taken silently.
#include "db/ConnectionSettings.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorlan::db;

namespace {
// ASSERT_TRUE inside a void helper returns from the helper only. The calling test keeps running
// and then fails on what it reads.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
QString joined(const ConnectionSettings& s) {
    return s.problems.join(" | ");
}
} // namespace

TEST(SettingsFile, RandomBytesAreReportedAndDefaultsKept) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    // The fixed seed gives the same 4096 noise bytes on every run. A readable section and Host
    // line are put in front to show that no key is taken once the file as a whole is not text.
    QByteArray noise(4096, '\0');
    QRandomGenerator rng(42);
    for (char& c : noise)
        c = char(rng.bounded(256));
    noise.prepend("[Connection]\nHost=evil.example\n");
    writeFile(ini, noise);
    const ConnectionSettings s = ConnectionSettings::load(ini);
    ASSERT_FALSE(s.problems.isEmpty());
    EXPECT_TRUE(joined(s).contains("не является текстом")) << joined(s).toStdString();
    EXPECT_TRUE(s.host.isEmpty()); // nothing of the file is taken
    EXPECT_EQ(s.localPath, ConnectionSettings::defaultLocalPath());
}

TEST(SettingsFile, HugeFileIsReported) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    // The single value is about 10 MiB. The size check must reject the whole file, giving exactly
    // one problem rather than an extra long-value problem.
    writeFile(ini, "[Connection]\nLocalPath=" + QByteArray(10 * 1024 * 1024, 'a') + "\n");
    const ConnectionSettings s = ConnectionSettings::load(ini);
    ASSERT_EQ(s.problems.size(), 1) << joined(s).toStdString();
    EXPECT_TRUE(joined(s).contains("слишком велик"));
    EXPECT_EQ(s.localPath, ConnectionSettings::defaultLocalPath());
}

TEST(SettingsFile, LongValueIsReported) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    // The file lists LocalPath, Host, Port in that order, but the problems are expected as Host
    // first and LocalPath third. The order therefore comes from load, not from the file.
    // problems[1] is not checked.
    writeFile(ini, "[Connection]\nLocalPath=/" + QByteArray(100000, 'a') + "\nHost=" + QByteArray(300, 'h') +
                       "\nPort=" + QByteArray(5000, '9') + "\n");
    const ConnectionSettings s = ConnectionSettings::load(ini);
    ASSERT_EQ(s.problems.size(), 3) << joined(s).toStdString();
    EXPECT_TRUE(s.problems[0].startsWith("Host: слишком длинное значение")) << joined(s).toStdString();
    EXPECT_TRUE(s.problems[2].startsWith("LocalPath: слишком длинное значение")) << joined(s).toStdString();
    EXPECT_LT(joined(s).size(), 1000); // the bad value is not echoed whole
    EXPECT_TRUE(s.host.isEmpty());
    // Port's 5000-digit value is dropped and port stays 0.
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.localPath, ConnectionSettings::defaultLocalPath());
}

TEST(SettingsFile, ControlCharacterInValueIsReported) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    // QSettings turns the escape \0 into a NUL character inside the value.
    writeFile(ini, "[Connection]\nLocalPath=\"/tmp/a\\0b.fdb\"\nUser=\"SYS\\tDBA\"\n");
    // The LocalPath value carries a NUL and the User value a tab. Each is reported and dropped, so
    // both fields keep their defaults.
    const ConnectionSettings s = ConnectionSettings::load(ini);
    ASSERT_EQ(s.problems.size(), 2) << joined(s).toStdString();
    EXPECT_TRUE(s.problems[0].startsWith("LocalPath: недопустимый символ в значении (код 0)"))
        << joined(s).toStdString();
    EXPECT_TRUE(s.problems[1].startsWith("User: недопустимый символ")) << joined(s).toStdString();
    EXPECT_EQ(s.localPath, ConnectionSettings::defaultLocalPath());
    // The default user remains in place after its bad value is refused.
    EXPECT_EQ(s.user, "SYSDBA");
}

TEST(SettingsFile, NotUtf8IsReportedButRead) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    // The DefUser value is a non-UTF-8 byte sequence. The file is reported exactly once but still
    // read, so Host keeps its value.
    writeFile(
        ini,
        "[Connection]\nHost=db.example\n[Database]\nDefUser=\xce\xef\xe5\xf0\xe0\xf2\xee\xf0\n"); // Windows-1251
    const ConnectionSettings s = ConnectionSettings::load(ini);
    ASSERT_EQ(s.problems.size(), 1) << joined(s).toStdString();
    EXPECT_TRUE(joined(s).contains("UTF-8"));
    EXPECT_EQ(s.host, "db.example");
}

TEST(SettingsFile, CommaInPathIsKept) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    // An unquoted comma would make QSettings read the value as a list. load must keep the whole
    // path as written, with no problem reported.
    writeFile(ini, "[Connection]\nLocalPath=/data/a,b.fdb\n");
    const ConnectionSettings s = ConnectionSettings::load(ini);
    EXPECT_TRUE(s.problems.isEmpty()) << joined(s).toStdString();
    EXPECT_EQ(s.localPath, "/data/a,b.fdb");
}

TEST(SettingsFile, RestrictCreatesAndNarrows) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    // Under umask 022 a new file would be 0644, so getting 0600 shows that restrictSettingsFile
    // sets the mode itself. The chmod to 0644 then checks that an existing file is narrowed too.
    const mode_t old = ::umask(022);
    ASSERT_TRUE(restrictSettingsFile(ini));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::chmod(QFile::encodeName(ini).constData(), 0644);
    ASSERT_TRUE(restrictSettingsFile(ini));
    ::stat(QFile::encodeName(ini).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::umask(old);
}
