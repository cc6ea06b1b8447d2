/*
 * Tests the stored-password scheme: the decoding rules on hand-made and malformed inputs,
 * encode-then-decode round trips for several seeds, and the shipped default encoding. It also
 * covers how ConnectionSettings::load fills defaults and reports bad values, how settings become
 * ConnectionParams with their database name, and where the client library is looked for.
 */
#include "db/ConnectionSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorlan::db;

TEST(StoredPassword, DecodeRules) {
    // Hand-made: "AB" is 41 42; fillers '2' at position 1 and 'F' at position 4; mask bits 1 and 4 = 0x12.
    // The lowest marked position gives the count, so the 'F' at position 4 does not.
    EXPECT_EQ(decodeStoredPassword("241F42"
                                   "00000012"),
              "AB");
    EXPECT_EQ(decodeStoredPassword("1234567"), QString()); // shorter than 8
    EXPECT_EQ(decodeStoredPassword(""), QString());
    EXPECT_EQ(decodeStoredPassword("0000000Z"), QString()); // mask not hexadecimal
    EXPECT_EQ(decodeStoredPassword("00000000"), QString()); // no marked position: no characters
}

TEST(StoredPassword, EncodeRoundTrips) {
    const QStringList passwords = {
        "", "a", "masterkey", "Pa$$w0rd", "123456789012345", QString::fromUtf8("ÿé")};
    for (const QString& p : passwords) {
        // Seed 0 is included among the seeds. Every seed must give a string that
        // isValidStoredPassword accepts and that decodes back, and passwords of up to 12
        // characters must always encode to 33 characters.
        for (quint32 seed : {1u, 7u, 12345u, 0u}) {
            const QString e = encodeStoredPassword(p, seed);
            ASSERT_FALSE(e.isEmpty()) << p.toStdString();
            EXPECT_TRUE(isValidStoredPassword(e)) << e.toStdString();
            EXPECT_EQ(decodeStoredPassword(e), p) << e.toStdString();
            if (p.size() <= 12) {
                EXPECT_EQ(e.size(), 33) << e.toStdString();
            }
        }
    }
    EXPECT_TRUE(encodeStoredPassword("1234567890123456").isEmpty()); // 16 characters do not fit one digit
    // Cyrillic letters are refused and give an empty string, while the accented Latin ÿé
    // round-trips above.
    EXPECT_TRUE(encodeStoredPassword(QString::fromUtf8("пароль")).isEmpty());
}

TEST(StoredPassword, DefaultDecodesToServerPassword) {
    EXPECT_EQ(ConnectionSettings::kDefaultPasswordEncoded.size(), 33);
    EXPECT_EQ(decodeStoredPassword(ConnectionSettings::kDefaultPasswordEncoded), "masterkey");
}

TEST(ConnectionSettingsFile, DefaultsAndBadValues) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/config.ini";
    // A missing file is not a problem: every field takes its default, and host is left empty.
    ConnectionSettings missing = ConnectionSettings::load(ini);
    EXPECT_TRUE(missing.problems.isEmpty());
    EXPECT_TRUE(missing.host.isEmpty());
    EXPECT_EQ(missing.serverPath, "E:\\BASE_garbage.FDB");
    EXPECT_EQ(missing.user, "SYSDBA");

    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Port, User, PasswordEncoded and ReconnectWaitMs carry values that fall back to defaults
        // (0, the default user, the default encoding, 5000). Four problems are expected in all,
        // and only the Port and PasswordEncoded ones are checked by name.
        f.write("[Connection]\nHost=db.example\nPort=70000\nUser=\nPasswordEncoded=XYZ\nReconnectWaitMs=abc\n"
                "ServerPath=/data/base.fdb\n[Database]\nDefUser=x\n");
    }
    const ConnectionSettings s = ConnectionSettings::load(ini);
    EXPECT_EQ(s.host, "db.example");
    EXPECT_EQ(s.serverPath, "/data/base.fdb");
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.user, "SYSDBA");
    EXPECT_EQ(s.passwordEncoded, ConnectionSettings::kDefaultPasswordEncoded);
    EXPECT_EQ(s.reconnectWaitMs, 5000);
    ASSERT_EQ(s.problems.size(), 4) << s.problems.join("; ").toStdString();
    EXPECT_TRUE(s.problems.join(";").contains("Port"));
    EXPECT_TRUE(s.problems.join(";").contains("PasswordEncoded"));

    // The program folder given does not exist, so the client library stays at its bare name, just
    // as findClientLibrary returns it below for a folder without the library.
    const ConnectionParams p = s.toParams("/nonexistent/");
    EXPECT_EQ(p.databaseName(), "db.example:/data/base.fdb");
    EXPECT_EQ(p.password, "masterkey");
    EXPECT_EQ(p.clientLibrary, "libfbclient.so.2");
}

// A host is prefixed with a colon, and a port joins the host with a slash, as in
// srv/3051:/var/db/x.fdb.
TEST(ConnectionSettingsFile, DatabaseName) {
    ConnectionParams p;
    p.path = "/var/db/x.fdb";
    EXPECT_EQ(p.databaseName(), "/var/db/x.fdb");
    p.host = "srv";
    EXPECT_EQ(p.databaseName(), "srv:/var/db/x.fdb");
    p.port = 3051;
    EXPECT_EQ(p.databaseName(), "srv/3051:/var/db/x.fdb");
}

TEST(ConnectionSettingsFile, ClientLibraryInProgramFolderFirst) {
    QTemporaryDir dir;
    EXPECT_EQ(findClientLibrary(dir.path() + "/"), "libfbclient.so.2");
    QDir(dir.path()).mkpath("firebird/lib");
    // Only the file's presence matters: even an empty libfbclient.so under firebird/lib in the
    // program folder is chosen over the bare name.
    QFile(dir.path() + "/firebird/lib/libfbclient.so").open(QIODevice::WriteOnly);
    EXPECT_EQ(findClientLibrary(dir.path() + "/"), dir.path() + "/firebird/lib/libfbclient.so");
}
