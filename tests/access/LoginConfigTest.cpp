/*
 * Checks the login digest and the config.ini handling behind the login dialog: getHash_U's exact
 * output, LoadLoginConfig on missing, ordinary and broken files, SaveLoginConfig's writing of the
 * typed name, the remembered digest and the user list, RememberLogin's ordering of the list, and
 * ConfigFilePath's choice of folder. Each test works in its own QTemporaryDir, so no file is
 * shared between tests.
 */
#include "access/LoginConfig.h"
#include "access/Login.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorlan::access;

namespace {
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

// The expected digests are fixed strings, so any change in how getHash_U folds the name's case or
// encodes Cyrillic text shows up here.
TEST(LoginDigest, KnownDigests) {
    EXPECT_EQ(getHash_U("admin", "secret1"), "80F62D33334E6A97A5A03691633F2573");
    EXPECT_EQ(getHash_U("ADMIN", "secret1"),
              getHash_U("aDmIn", "secret1")); // the name's case does not matter
    EXPECT_EQ(getHash_U(QString::fromUtf8("оператор"), QString::fromUtf8("пароль")),
              "98618E05D28FBA241335FAD32E4828D8");
    EXPECT_EQ(getHash_U("admin", ""), "73ACD9A5972130B75066C82595A1FAE3");
    EXPECT_NE(getHash_U("admin", "Secret1"), getHash_U("admin", "secret1")); // the password's case does
}

TEST(LoginConfigFile, ReadEdgeCases) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    // A file that does not exist is not an error: every field keeps its default.
    const LoginConfig missing = LoadLoginConfig(ini);
    EXPECT_TRUE(missing.DefUser.isEmpty());
    EXPECT_FALSE(missing.NoForm);
    EXPECT_TRUE(missing.users.isEmpty());

    writeFile(ini, "[Database]\nDefUser= sysdba \nPass=ABC\nNoForm=0\nuser0=one\nuser1=two\nuser3=four\n");
    LoginConfig c = LoadLoginConfig(ini);
    EXPECT_EQ(c.DefUser, "sysdba");                  // the login dialog also ignores blanks around it
    EXPECT_TRUE(c.Pass.isEmpty());                   // only read with NoForm on
    EXPECT_EQ(c.users, QStringList({"one", "two"})); // the list stops at the first missing number

    writeFile(ini, "[Database]\nNoForm=1\nPass=0123456789ABCDEF0123456789ABCDEF\n");
    c = LoadLoginConfig(ini);
    EXPECT_TRUE(c.NoForm);
    EXPECT_EQ(c.Pass, "0123456789ABCDEF0123456789ABCDEF");

    // The length 40 stops the data inside the last line, so the file also ends without a line
    // break after its 0xFF 0xFE start.
    writeFile(ini, QByteArray("\xff\xfe garbage [[[ = \n=\n[Database\nNoForm=maybe\n", 40));
    c = LoadLoginConfig(ini); // a broken file gives defaults, no crash
    EXPECT_FALSE(c.NoForm);
}

TEST(LoginConfigFile, WriteKeepsTypedTextAndRemovesKeyPastTheEnd) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    writeFile(ini, "[Database]\nuser0=one\nuser1=two\nuser2=three\nuser3=four\n");
    // Four users are on file and two are saved: user2, the first number past the new list, is
    // removed, which is enough for the reader to stop there.
    const QString digest = "0123456789ABCDEF0123456789ABCDEF";
    SaveLoginConfig(ini, " Admin ", digest, false, {"one", "two"});
    {
        QSettings s(ini, QSettings::IniFormat);
        EXPECT_EQ(s.value("Database/DefUser").toString(), " Admin ");
        EXPECT_EQ(s.value("Database/NoForm").toInt(), 0);
        EXPECT_FALSE(s.contains("Database/Pass")); // not remembered: the digest is not kept
        EXPECT_FALSE(s.contains("Database/user2"));
        EXPECT_TRUE(s.contains("Database/user3")); // stays in the file, unread
    }
    EXPECT_EQ(LoadLoginConfig(ini).users, QStringList({"one", "two"}));

    // Saving with remember on writes NoForm=1 and the digest, which LoadLoginConfig then hands
    // back because NoForm is on.
    SaveLoginConfig(ini, QString::fromUtf8("Оператор"), digest, true, {"a"});
    const LoginConfig c = LoadLoginConfig(ini);
    EXPECT_EQ(c.DefUser, QString::fromUtf8("Оператор"));
    EXPECT_TRUE(c.NoForm);
    EXPECT_EQ(c.Pass, digest);
}

TEST(LoginConfigFile, RememberLogin) {
    struct Case {
        QStringList before;
        int selected;
        QString typed;
        QStringList after;
    };
    // selected is the index of the entry picked from the list, or -1 when the name was typed.
    const Case cases[] = {
        {{"a", "b", "c"}, 2, "c", {"c", "a", "b"}}, // a picked entry moves to the top
        {{"a", "b"}, -1, "B", {"a", "b"}},          // differs only in case: unchanged
        {{"a", "b"}, -1, "new", {"a", "b", "new"}}, // appended as typed
        {{}, -1, "x", {"x"}},
    };
    for (const auto& c : cases) {
        QStringList users = c.before;
        RememberLogin(users, c.selected, c.typed);
        EXPECT_EQ(users, c.after) << c.typed.toStdString();
    }
}

TEST(LoginConfigFile, ConfigPathFallsBackWhenProgramFolderIsReadOnly) {
    QTemporaryDir dir;
    EXPECT_EQ(ConfigFilePath(dir.path()), dir.path() + "/config.ini");
    // A folder that does not exist cannot take the file, so the path falls back to a vorlan folder
    // elsewhere.
    EXPECT_TRUE(ConfigFilePath("/nonexistent-folder").endsWith("/vorlan/config.ini"));
}
