// vorlan-cli as a program: help and version on stdout with status 0, every usage error as one line
// "vorlan-cli: ..." on stderr with status 2, and a command that still does its work.
#include "cli/CliRun.h"
#include "talons/TestCodes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <zlib.h>

using namespace vorlan::talons::test;
using vorlan::testing::cli;
using vorlan::testing::CliRun;
using vorlan::testing::shown;

namespace {

// A failure is exactly one line on stderr, nothing on stdout.
void expectOneErrorLine(const CliRun& r, const QStringList& args) {
    // Each check streams the command line from shown() and the offending text, so a failed case
    // inside a loop names the arguments that caused it.
    EXPECT_TRUE(r.out.isEmpty()) << shown(args) << "\n" << r.out.toStdString();
    EXPECT_TRUE(r.err.startsWith("vorlan-cli: ")) << shown(args) << "\n" << r.err.toStdString();
    // Exactly one newline, and it must be the last character: a two-line message fails here, and
    // so does one without its line end.
    EXPECT_TRUE(r.err.endsWith('\n') && r.err.count('\n') == 1) << shown(args) << "\n" << r.err.toStdString();
}

// A port nobody listens on at the moment, for a stand-in server (0, with a test failure, when none).
quint16 freePort() {
    // The probe listens on the loopback address with no port given, so the system picks a free
    // one; the port is released when the probe is destroyed on return, and another process could
    // take it before the server binds it.
    QTcpServer probe;
    // When listening fails, serverPort() gives 0, which every caller asserts against before
    // starting a server.
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    return probe.serverPort();
}

// A configuration file `name` in `dir` whose section [Wialon] names the stand-in on `port`.
QString wialonConfig(const QTemporaryDir& dir, const QString& name, quint16 port, const QString& token) {
    // The file lives in the temporary directory and goes away with it; callers pass a different
    // name per token so two configurations can exist side by side.
    const QString ini = dir.filePath(name);
    QFile file(ini);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // BaseUrl is the loopback address with the given port, and Token is written as passed; QFile
    // closes and flushes the file when it is destroyed on return, before a child process reads the
    // path.
    file.write(
        QStringLiteral("[Wialon]\nBaseUrl=http://127.0.0.1:%1\nToken=%2\n").arg(port).arg(token).toUtf8());
    return ini;
}

} // namespace

TEST(CliCommandLine, HelpAndVersionGoToStdoutWithStatus0) {
    struct Case {
        QStringList args;
        QStringList shows;
    };
    // Every text in shows must appear somewhere in stdout: the general help must mention each
    // command, and each command's help must carry its own usage line ending in a newline.
    const Case cases[] = {
        {{"--help"},
         {"Usage: vorlan-cli COMMAND", "--version", "init-db", "demo-db", "check-db", "decode", "print",
          "print-act", "upgrade-db"}},
        {{"-h"}, {"Usage: vorlan-cli COMMAND"}},
        {{"--version"}, {"vorlan-cli " VORLAN_VERSION "\n"}},
        {{"init-db", "--help"}, {"Usage: vorlan-cli init-db PATH\n"}},
        {{"check-db", "-h"}, {"Usage: vorlan-cli check-db PATH\n"}},
        {{"demo-db", "--help"}, {"Usage: vorlan-cli demo-db [--acts N] [--months M] PATH\n", "--months <M>"}},
        {{"decode", "--help"}, {"Usage: vorlan-cli decode [--poligon N] TEXT\n", "--poligon <N>"}},
        {{"print", "--help"},
         {"Usage: vorlan-cli print --db PATH --key KEY [--date YYYY-MM-DD] [--var NAME=VALUE ...] --pdf "
          "OUT.pdf\n"}},
        {{"print-act", "--help"},
         {"Usage: vorlan-cli print-act --db PATH --ind N --out OUT.pdf [--form 0-3]\n"}},
        {{"upgrade-db", "--help"},
         {"Usage: vorlan-cli upgrade-db [--config INI] DATABASE\n", "host[/port]:path"}},
    };
    // Each form, the short -h included, must give status 0 and leave stderr empty.
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.status, 0) << shown(c.args) << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << shown(c.args) << "\n" << r.err.toStdString();
        for (const QString& text : c.shows)
            EXPECT_TRUE(r.out.contains(text)) << shown(c.args) << " lacks " << text.toStdString() << "\n"
                                              << r.out.toStdString();
    }
    // The substring checks above would accept extra text, so the version output is compared whole:
    // exactly one line.
    EXPECT_EQ(cli({"--version"}).out, "vorlan-cli " VORLAN_VERSION "\n");
}

TEST(CliCommandLine, UsageErrorsAreOneLineWithStatus2) {
    // The database path points into a fresh temporary directory and is never created, so the last
    // check can tell whether any refused command touched the file system.
    QTemporaryDir dir;
    const QString db = dir.filePath("never.fdb");
    struct Case {
        QStringList args;
        QString says;
    };
    // A command's usage errors end with that command's usage in parentheses; the decode cases
    // share this tail.
    const QString decodeUsage = "(usage: vorlan-cli decode [--poligon N] TEXT)";
    // '--poligon=' with an empty value reaches the number check as '', while a bare '--poligon' at
    // the end reports the missing value; after '--', 'a' and 'b' are both plain arguments, so 'b'
    // is the unexpected one.
    const Case cases[] = {
        {{}, "no command given (usage: vorlan-cli COMMAND"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"--frobnicate"}, "unknown option 'frobnicate'"},
        {{"decode"}, "TEXT is missing " + decodeUsage},
        {{"decode", "--poligon"}, "missing value after '--poligon' " + decodeUsage},
        {{"decode", "--poligon", "x", "TEXT"}, "--poligon: 'x' is not a whole number " + decodeUsage},
        {{"decode", "--poligon=", "TEXT"}, "--poligon: '' is not a whole number " + decodeUsage},
        {{"decode", "a", "b"}, "unexpected argument 'b' " + decodeUsage},
        {{"decode", "--other", "TEXT"}, "unknown option 'other' " + decodeUsage},
        {{"decode", "--", "a", "b"}, "unexpected argument 'b' " + decodeUsage},
        {{"init-db"}, "PATH is missing (usage: vorlan-cli init-db PATH)"},
        {{"init-db", db, db}, "unexpected argument"},
        {{"check-db"}, "PATH is missing (usage: vorlan-cli check-db PATH)"},
        {{"demo-db", db, "--acts", "-1"}, "--acts: -1 is less than 0 (usage: vorlan-cli demo-db"},
        {{"demo-db", db, "--months", "x"}, "--months: 'x' is not a whole number"},
        {{"print", "--db", db, "--key", "K"}, "--pdf OUT.pdf is missing (usage: vorlan-cli print"},
        {{"print", "--db", db, "--key", "K", "--date", "01.06.2024", "--pdf", "x.pdf"},
         "--date: '01.06.2024' is not a date YYYY-MM-DD"},
        {{"print-act", "--db", db, "--ind", "1", "--out", "x.pdf", "--form", "4"},
         "--form: 4 is more than 3 (usage: vorlan-cli print-act"},
        {{"upgrade-db"}, "DATABASE is missing (usage: vorlan-cli upgrade-db [--config INI] DATABASE)"},
        {{"upgrade-db", "server/70000:/srv/base.fdb"}, "DATABASE: not a port from 1 to 65535: '70000'"},
    };
    // Each case needs status 2, one error line and the expected text inside it; contains() rather
    // than equality lets the usage tail after the message differ between commands.
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.status, 2) << shown(c.args) << "\n" << r.err.toStdString();
        expectOneErrorLine(r, c.args);
        EXPECT_TRUE(r.err.contains(c.says)) << shown(c.args) << "\n" << r.err.toStdString();
    }
    // init-db, demo-db, print and print-act cases all name db as a path, and none of them may
    // create the file.
    EXPECT_FALSE(QFile::exists(db)) << "a refused command line creates nothing";
}

TEST(CliCommandLine, DecodePrintsTheJsonOfTheText) {
    // sampleCard comes from the talon test codes; its encoded text is the TEXT argument for
    // decode.
    const QString card = sampleCard({5, 7, 48, 48}).EncodeToString();
    // The decoded fields come back as one JSON object on stdout, read through CliRun::json, with
    // the --poligon value as Poligon.
    CliRun r = cli({"decode", "--poligon", "7", card});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(r.json()["recognised"], true);
    EXPECT_EQ(r.json()["Poligon"], 7);
    EXPECT_EQ(r.json()["GosNomer"], "А123ВС63");

    // The --name=value form sets the number too, and without the option Poligon is 0.
    EXPECT_EQ(cli({"decode", "--poligon=5", card}).json()["Poligon"], 5);
    EXPECT_EQ(cli({"decode", card}).json()["Poligon"], 0);
    // After '--' a text starting with dashes is taken as TEXT, not as an option, and the test
    // expects it to be recognised.
    EXPECT_EQ(cli({"decode", "--", "--not-an-option-but-long-text"}).json()["recognised"], true);
    // The text 'short' is no error: status 0 with recognised false, unlike the undecodable text in
    // the next test.
    r = cli({"decode", "short"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.json()["recognised"], false);
}

TEST(CliCommandLine, FailuresAreOneLineWithTheirStatus) {
    // The text starts like a card, with TALON1, but carries a '!' in its payload; the expected
    // message names that character by its code point and its position in the payload.
    const QStringList undecodable = {"decode", QStringLiteral("TALON1AAAA!") + QString(19, u'A')};
    CliRun r = cli(undecodable);
    // A text that cannot be decoded is a wrong value, so it gets status 2 like a usage error, and
    // the message is compared whole.
    EXPECT_EQ(r.status, 2) << "a text that cannot be decoded is a wrong value";
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err,
              "vorlan-cli: invalid Base64URL payload: character U+0021 at position 5 of the payload\n");

    QTemporaryDir dir;
    const QString existing = dir.filePath("existing.fdb");
    QFile file(existing);
    // An empty file already at the path is enough for init-db to refuse.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QStringList args = {"init-db", existing};
    r = cli(args);
    // Refusing at work rather than on the command line gives status 1, and the message names the
    // path.
    EXPECT_EQ(r.status, 1);
    expectOneErrorLine(r, args);
    EXPECT_EQ(r.err, QStringLiteral("vorlan-cli: Файл %1 уже существует\n").arg(existing));
}

// The headless GPS check against the stand-in tracking server run as its own program: every act of
// the period gets a code, the counts per code add up to the acts checked; a token the server refuses
// ends the command with one error line before anything is checked.
TEST(CliCommandLine, GpsCheckCountsEachCodeAgainstTheStandInServer) {
    QTemporaryDir dir;
    const QString db = dir.filePath("gps.fdb");
    // demo-db builds a database with 120 acts over one month; the server started below reads the
    // same file.
    ASSERT_EQ(cli({"demo-db", db, "--acts", "120", "--months", "1"}).status, 0);
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    QProcess server;
    // The server is the same program run in another mode; only the token 'right' is accepted.
    server.start(QStringLiteral(VORLAN_CLI),
                 {"fake-gps-server", "--port", QString::number(port), "--db", db, "--token", "right"});
    // Its first output line shows that it listens; waiting for it keeps the check from connecting
    // too early.
    ASSERT_TRUE(server.waitForReadyRead(30000)) << server.readAllStandardError().toStdString();
    ASSERT_TRUE(server.readAllStandardOutput().startsWith("Tracking server stand-in on"));
    // Each token gets its own file named after it, both pointing at the same port.
    const auto config = [&](const char* token) {
        return wialonConfig(dir, QString::fromLatin1(token) + ".ini", port, QString::fromLatin1(token));
    };
    // The period's bounds take in every act of the demo; --config comes last so each call can
    // append its own INI path.
    const QStringList period = {"gps-check",  "--db", db,           "--from",
                                "2000-01-01", "--to", "2100-01-01", "--config"};

    const CliRun checked = cli(period + QStringList{config("right")});
    EXPECT_EQ(checked.status, 0) << checked.err.toStdString();
    // The output is a header line with two counts followed by one tab-separated line per code.
    const QStringList lines = checked.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The register's acts of the period: the demo's deleted acts are not listed.
    const QRegularExpression head(QStringLiteral("^Проверено актов: (\\d+) из (\\d+)$"));
    const QRegularExpressionMatch checkedActs = head.match(lines[0]);
    ASSERT_TRUE(checkedActs.hasMatch()) << lines[0].toStdString();
    // The two counts must be equal, every listed act checked; the bound of 100 leaves room below
    // 120 for the demo's deleted acts, which are not listed.
    EXPECT_EQ(checkedActs.captured(1), checkedActs.captured(2));
    EXPECT_GT(checkedActs.captured(1).toInt(), 100);
    int total = 0;
    // Each code line has three fields: the first must be one of the codes 0, 1, 2, 3, 33 or 99,
    // the second is its count, summed to compare with the header.
    for (const QString& line : lines.mid(1)) {
        const QStringList parts = line.split(u'\t');
        ASSERT_EQ(parts.size(), 3) << line.toStdString();
        EXPECT_TRUE(QList<QString>({"0", "1", "2", "3", "33", "99"}).contains(parts[0]))
            << line.toStdString();
        total += parts[1].toInt();
    }
    EXPECT_EQ(total, checkedActs.captured(1).toInt());

    const QStringList refusedArgs = period + QStringList{config("wrong")};
    // The token 'wrong' is refused by the server, so the command stops with status 1 and one
    // stderr line.
    const CliRun refused = cli(refusedArgs);
    EXPECT_EQ(refused.status, 1);
    expectOneErrorLine(refused, refusedArgs);
    // The server runs until killed; waitForFinished reaps it before the temporary directory is
    // removed.
    server.kill();
    server.waitForFinished();
}

// A signal ends a check whose server answers a byte every 10 s at once, and a second signal right
// after it does not cut the run short: the run still stores what it did, says so and logs out.
TEST(CliCommandLine, GpsCheckStopsADrippingRequestOnASignal) {
    QTemporaryDir dir;
    const QString db = dir.filePath("gpsdrip.fdb");
    ASSERT_EQ(cli({"demo-db", db, "--acts", "60", "--months", "1"}).status, 0);
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    QProcess server;
    // In the drip mode the server answers the message request slowly, so the check is caught in
    // the middle of reading an answer.
    server.start(QStringLiteral(VORLAN_CLI),
                 {"fake-gps-server", "--port", QString::number(port), "--db", db, "--misbehave", "drip"});
    ASSERT_TRUE(server.waitForReadyRead(30000)) << server.readAllStandardError().toStdString();
    QString log = QString::fromUtf8(server.readAllStandardOutput());
    const QString ini = wialonConfig(dir, "gps.ini", port, "any");
    QProcess check;
    check.start(QStringLiteral(VORLAN_CLI),
                {"gps-check", "--db", db, "--from", "2000-01-01", "--to", "2100-01-01", "--config", ini});
    // The server logs each request on stdout; the loop polls up to 300 times 100 ms, about 30
    // seconds, until the check has asked for messages/load_interval.
    for (int waited = 0; !log.contains(QStringLiteral("messages/load_interval")) && waited < 300; ++waited) {
        server.waitForReadyRead(100);
        log += QString::fromUtf8(server.readAllStandardOutput());
    }
    ASSERT_TRUE(log.contains(QStringLiteral("messages/load_interval"))) << log.toStdString();
    QThread::msleep(300); // the answer's first bytes are on their way
    // terminate() sends SIGTERM on Unix; the first starts the stop and the second, sent right
    // after, must not end the run before it stores its results and logs out.
    check.terminate();
    check.terminate();
    // Five seconds is well under the 10 seconds between dripped bytes, so finishing in time shows
    // the request was dropped rather than waited out.
    ASSERT_TRUE(check.waitForFinished(5000)) << "the dripping request held the run";
    const QString out = QString::fromUtf8(check.readAllStandardOutput());
    const QString err = QString::fromUtf8(check.readAllStandardError());
    // 143 is 128 plus signal 15, the shell's convention for a run ended by SIGTERM.
    EXPECT_EQ(check.exitCode(), 128 + 15) << err.toStdString();
    // Even an interrupted run prints the header of counts on stdout, and stderr names signal 15.
    EXPECT_TRUE(out.startsWith(QStringLiteral("Проверено актов: "))) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Проверка треков прервана сигналом 15"))) << err.toStdString();
    // Logging out is the check's last request; only the server's log can show it arrived.
    server.waitForReadyRead(1000);
    log += QString::fromUtf8(server.readAllStandardOutput());
    EXPECT_TRUE(log.contains(QStringLiteral("core/logout"))) << log.toStdString();
    server.kill();
    server.waitForFinished();
}

// A check killed mid-run (kill -9) and run again sends no act to the tracking server twice.
TEST(CliCommandLine, GpsCheckKilledMidRunSendsNoActTwice) {
    QTemporaryDir dir;
    const QString db = dir.filePath("gpskill.fdb");
    ASSERT_EQ(cli({"demo-db", db, "--acts", "400", "--months", "1"}).status, 0);
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    QProcess server;
    server.start(QStringLiteral(VORLAN_CLI), {"fake-gps-server", "--port", QString::number(port), "--db", db,
                                              "--token", "right", "--delay", "5"});
    ASSERT_TRUE(server.waitForReadyRead(30000)) << server.readAllStandardError().toStdString();
    QString log = QString::fromUtf8(server.readAllStandardOutput());
    const QString ini = wialonConfig(dir, "gps.ini", port, "right");
    const QStringList args = {"gps-check", "--db",       db,         "--from", "2000-01-01",
                              "--to",      "2100-01-01", "--config", ini};
    // Each import request the server logs is one act sent; the count so far decides when to kill
    // the first run.
    const auto imports = [&] { return int(log.count(QStringLiteral("exchange/import_messages"))); };
    QProcess first;
    first.start(QStringLiteral(VORLAN_CLI), args);
    // Killed once some acts were sent, in the middle of a group of results not yet committed.
    for (int waited = 0; imports() < 25 && waited < 600; ++waited) {
        // Up to 600 rounds of 100 ms, about a minute, reading the log until 25 imports have
        // appeared.
        server.waitForReadyRead(100);
        log += QString::fromUtf8(server.readAllStandardOutput());
    }
    ASSERT_GE(imports(), 25) << "the run sent too few acts to be killed in the middle";
    // SIGKILL gives the run no chance to finish or commit, leaving acts already sent whose results
    // were not stored.
    first.kill();
    first.waitForFinished();
    // Run again to the end, reading the stand-in's log meanwhile (a full pipe would stop it).
    QProcess second;
    second.start(QStringLiteral(VORLAN_CLI), args);
    // Up to 1200 rounds of a 50 ms read and a 50 ms wait; the log is drained every round because
    // the server would stop on a full stdout pipe.
    for (int waited = 0; waited < 1200; ++waited) {
        server.waitForReadyRead(50);
        log += QString::fromUtf8(server.readAllStandardOutput());
        if (second.waitForFinished(50)) break;
    }
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    server.waitForReadyRead(500);
    log += QString::fromUtf8(server.readAllStandardOutput());
    // Each distinct import line is counted over both runs; a line seen twice means an act was sent
    // again.
    QMap<QString, int> perAct;
    for (const QString& line : log.split(u'\n'))
        if (line.contains(QStringLiteral("exchange/import_messages"))) ++perAct[line];
    // At least one import must have been logged, or the per-line check below would pass on
    // nothing.
    ASSERT_FALSE(perAct.isEmpty());
    for (auto it = perAct.cbegin(); it != perAct.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    server.kill();
    server.waitForFinished();
}

// upload-module on a demo database: a file named like a module in another letter case replaces it and
// the command prints that row with the file's size and zlib's CRC-32; a file of no module's name is one
// error line with status 1.
TEST(CliCommandLine, UploadModulePrintsWhatItReplaced) {
    QTemporaryDir dir;
    const QString db = dir.filePath("modules.fdb");
    ASSERT_EQ(cli({"demo-db", db, "--acts", "10", "--months", "1"}).status, 0);
    const QByteArray bytes = "#!/bin/sh\necho new build\n";
    // Writes the same bytes under the given name in the temporary directory and returns the full
    // path.
    const auto write = [&](const QString& name) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // zlib's CRC-32 starts from crc32(0, Z_NULL, 0), its initial value, and runs over the bytes
    // written; the command must print this number in decimal.
    const quint32 crc = quint32(::crc32(
        ::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
    // The file name 'VORLAN' matches the module 'vorlan' in another letter case; the printed line
    // starts with the lower-case name, followed by the file's size and CRC.
    CliRun r = cli({"upload-module", "--db", db, write("VORLAN")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("vorlan: %1 bytes, CRC-32 %2\n").arg(bytes.size()).arg(crc));

    // other.exe names no module, so the command fails at work: status 1 and one error line.
    const QStringList args = {"upload-module", "--db", db, write("other.exe")};
    r = cli(args);
    EXPECT_EQ(r.status, 1);
    expectOneErrorLine(r, args);
}
