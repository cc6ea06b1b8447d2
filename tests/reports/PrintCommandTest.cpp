// vorlan-cli print: the stored version valid on the date, with the variables
// given, written as a PDF; clear failures for a missing key, file or argument.

#include "ReportTestSupport.h"
#include "StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

using namespace vorlan::reports::test;

namespace {

const QByteArray kCountTemplate = R"(<report name="Проба">
  <variable name="NAME" type="text">нет</variable>
  <variable name="COUNT" type="integer">0</variable>
  <reportTitle name="Title" height="20">
    <text name="Caption" left="0" top="0" width="180" height="8">Вторая версия: [NAME]</text>
    <text name="Next" left="0" top="8" width="180" height="8">Следующий номер [COUNT + 1]</text>
  </reportTitle>
</report>)";

// Pastes the variable GOS_NOMER into its query: --var text must be refused there.
const QByteArray kPastingTemplate = R"(<report name="Проба">
  <variable name="GOS_NOMER" type="text">А123ВС27</variable>
  <query name="Users">
    <sql>select U.USERNAME, U.HASH from USERS U where U.USERNAME = '{GOS_NOMER}'</sql>
  </query>
  <masterData name="Rows" dataset="Users" height="8">
    <text name="User" left="0" top="0" width="180" height="8">[Users.USERNAME] [Users.HASH]</text>
  </masterData>
</report>)";

// A date and a number read from text variables, and a list of numbers pasted into "in (...)".
const QByteArray kTypedTextTemplate = R"T(<report name="Проба">
  <variable name="DT1" type="text">01.03.2024</variable>
  <variable name="LIMIT" type="text">5</variable>
  <variable name="IDS" type="text">0</variable>
  <query name="Users">
    <sql><![CDATA[select count(*) C from USERS U where U.IND in ({IDS})
      and cast(:D1 as timestamp) < current_timestamp and :N > 0]]></sql>
    <param name="D1" expression="dayStart(DT1)"/>
    <param name="N" expression="Number(LIMIT)"/>
  </query>
  <script>
function dayStart(text) {
  var p = String(text).split('.');
  return new globalThis.Date(Number(p[2]), Number(p[1]) - 1, Number(p[0]));
}
  </script>
  <masterData name="Rows" dataset="Users" height="8">
    <text name="Count" left="0" top="0" width="180" height="8">Пользователей: [Users.C]</text>
  </masterData>
</report>)T";

// Never ends by itself (the script time limit aside).
const QByteArray kEndlessTemplate = R"(<report name="Проба">
  <reportTitle name="Title" height="8">
    <text name="Loop" left="0" top="0" width="180" height="8">[(function () { for (;;) {} })()]</text>
  </reportTitle>
</report>)";

class PrintCommandTest : public StoreDatabase {
protected:
    PrintCommandTest() {
        addVersion("E_TEST", QDate(2018, 1, 1), QDate(2023, 12, 31), labelTemplate("Первая версия"));
        addVersion("E_TEST", QDate(2024, 1, 1), QDate(2030, 12, 31), kCountTemplate);
        addVersion("E_PASTE", QDate(2018, 1, 1), QDate(2030, 12, 31), kPastingTemplate);
        addVersion("E_LOOP", QDate(2018, 1, 1), QDate(2030, 12, 31), kEndlessTemplate);
        addVersion("E_TYPED", QDate(2018, 1, 1), QDate(2030, 12, 31), kTypedTextTemplate);
        m_fdb.reset(); // the command opens the file on its own
    }

    QString run(const QStringList& args, int* status) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(VORLAN_CLI), QStringList{"print"} + args);
        p.waitForFinished(120000);
        *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromUtf8(p.readAll());
    }

    // The command names the thread that takes its signals; it starts once the
    // database is open (the database client's own handlers come with it).
    static bool waitForSignalHandling(const QProcess& p) {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(p.processId());
        for (int attempt = 0; attempt < 3000 && p.state() == QProcess::Running; ++attempt) {
            for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile comm(tasks + "/" + task + "/comm");
                if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "vorlan-signals")
                    return true;
            }
            QThread::msleep(20);
        }
        return false;
    }

    QString pdfFileText(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return pdfText(file.readAll());
    }

    QTemporaryDir m_dir;
    QString m_pdf = m_dir.filePath("out.pdf");
};

} // namespace

TEST_F(PrintCommandTest, WritesThePdfOfTheVersionInForceWithTheVariables) {
    if (vorlan::testing::usingServer()) GTEST_SKIP() << "local files only";
    int status = -1;
    QString out = run({"--db", m_scratch->params.path, "--key", "E_TEST", "--date", "2024-06-01", "--var",
                       "NAME=Иванов И.И.", "--var", "COUNT=41", "--pdf", m_pdf},
                      &status);
    ASSERT_EQ(status, 0) << out.toStdString();
    QString text = pdfFileText(m_pdf);
    EXPECT_TRUE(text.contains("Вторая версия: Иванов И.И.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Следующий номер 42")) << "integer variable: " << text.toStdString();

    out = run({"--db", m_scratch->params.path, "--key", "E_TEST", "--date", "2023-12-31", "--var",
               "NAME=Петров", "--pdf", m_pdf},
              &status);
    ASSERT_EQ(status, 0) << out.toStdString();
    text = pdfFileText(m_pdf);
    EXPECT_TRUE(text.contains("Первая версия: Петров")) << text.toStdString();
}

TEST_F(PrintCommandTest, FailuresAreReportedAndWriteNoPdf) {
    if (vorlan::testing::usingServer()) GTEST_SKIP() << "local files only";
    const QString db = m_scratch->params.path;
    const QString missingDb = m_dir.filePath("missing.fdb");
    struct Case {
        QStringList args;
        int status;
        const char* output;
    };
    const Case cases[] = {
        {{"--db", db, "--key", "E_NONE", "--pdf", m_pdf}, 1, "Документ не найден"},
        {{"--db", db, "--key", "e_test", "--pdf", m_pdf}, 1, "Документ не найден"},
        {{"--db", db, "--key", "E_TEST", "--date", "2017-12-31", "--pdf", m_pdf}, 1, "Документ не найден"},
        {{"--db", db, "--key", "E_TEST", "--date", "2024-06-01", "--var", "COUNT=много", "--pdf", m_pdf},
         2,
         "COUNT"},
        {{"--db", missingDb, "--key", "E_TEST", "--pdf", m_pdf}, 1, "missing.fdb"},
        {{"--db", db, "--key", "E_TEST", "--date", "01.06.2024", "--pdf", m_pdf}, 2, "usage"},
        {{"--db", db, "--key", "E_TEST"}, 2, "usage"},
        {{"--db", db, "--key", "E_TEST", "--var", "NAME", "--pdf", m_pdf}, 2, "usage"},
    };
    for (const Case& c : cases) {
        int status = -1;
        const QString out = run(c.args, &status);
        EXPECT_EQ(status, c.status) << c.args.join(' ').toStdString() << "\n" << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.output))) << out.toStdString();
        EXPECT_FALSE(QFile::exists(m_pdf)) << c.args.join(' ').toStdString();
    }
    EXPECT_FALSE(QFile::exists(missingDb)) << "a mistyped path creates no database";
}

// --var values are a user's text: a template that pastes one as {NAME} into its
// query is refused, and the query does not run.
TEST_F(PrintCommandTest, VarTextIsNeverPastedIntoAQuery) {
    if (vorlan::testing::usingServer()) GTEST_SKIP() << "local files only";
    int status = -1;
    const QString out = run({"--db", m_scratch->params.path, "--key", "E_PASTE", "--date", "2024-06-01",
                             "--var", "GOS_NOMER=x' or '1'='1", "--pdf", m_pdf},
                            &status);
    EXPECT_EQ(status, 1) << out.toStdString();
    EXPECT_TRUE(out.contains("Шаблон «E_PASTE»")) << out.toStdString();
    EXPECT_TRUE(out.contains("переменная «GOS_NOMER» — обычный текст")) << out.toStdString();
    EXPECT_FALSE(QFile::exists(m_pdf));
}

// A text variable that a query reads as a date or a number must read as one: an unreadable value stops
// the print with a message instead of binding nothing (which opened the query's condition); a list of
// record numbers may go into the query's "in (...)", any other text may not.
TEST_F(PrintCommandTest, UnreadableDatesNumbersAndIdListsAreRefused) {
    if (vorlan::testing::usingServer()) GTEST_SKIP() << "local files only";
    const struct {
        QStringList vars;
        int status;
        const char* output;
    } cases[] = {
        {{"DT1=xx"}, 1, "параметр «D1» = dayStart(DT1): значение не читается как дата"},
        {{"DT1=31.02"}, 1, "значение не читается как дата"},
        {{"LIMIT=пять"}, 1, "параметр «N» = Number(LIMIT): значение не читается как число"},
        {{"IDS=1,x"}, 1, "переменная «IDS» — обычный текст"},
        {{"IDS=1) or (1=1"}, 1, "переменная «IDS» — обычный текст"},
        {{"IDS= 1, 2 ,3", "DT1=02.03.2024", "LIMIT=7"}, 0, "страниц 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vars.join(' ').toStdString());
        QFile::remove(m_pdf);
        QStringList args = {"--db", m_scratch->params.path, "--key", "E_TYPED", "--date", "2024-06-01"};
        for (const QString& var : c.vars)
            args << "--var" << var;
        int status = -1;
        const QString out = run(args + QStringList{"--pdf", m_pdf}, &status);
        EXPECT_EQ(status, c.status) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.output))) << out.toStdString();
        EXPECT_EQ(QFile::exists(m_pdf), c.status == 0);
        if (c.status == 0) EXPECT_TRUE(pdfFileText(m_pdf).contains("Пользователей:"));
    }
}

// SIGTERM or SIGINT stops a print that would not end by itself: the command
// says so and exits with 128 + the signal's number, without a PDF.
TEST_F(PrintCommandTest, ASignalEndsAnEndlessPrintCleanly) {
    if (vorlan::testing::usingServer()) GTEST_SKIP() << "local files only";
    struct Case {
        int signal;
        const char* message;
    };
    const Case cases[] = {
        {SIGTERM, "Печать прервана: получен сигнал SIGTERM"},
        {SIGINT, "Печать прервана: получен сигнал SIGINT"},
    };
    for (const Case& c : cases) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(VORLAN_CLI), {"print", "--db", m_scratch->params.path, "--key", "E_LOOP",
                                             "--date", "2024-06-01", "--pdf", m_pdf});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(waitForSignalHandling(p)) << "the command takes signals once its database is open";
        ::kill(pid_t(p.processId()), c.signal);
        ASSERT_TRUE(p.waitForFinished(60000)) << "the command ends after the signal";
        const QString out = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(p.exitCode(), 128 + c.signal) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.message))) << out.toStdString();
        EXPECT_FALSE(QFile::exists(m_pdf));
    }
}
