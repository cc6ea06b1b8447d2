// The start of the program: bad settings and a failed connection are shown in a box (intercepted here,
// offscreen) that names what failed, and the program ends.
#include "support/OperatorDatabase.h"
#include "support/TestDatabase.h"

#include "app/CommandLine.h"
#include "app/SchemaVersionCheck.h"
#include "app/Startup.h"
#include "db/ConnectionSettings.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/SchemaUpgrade.h"
#include "db/Transaction.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vorlan;

namespace {

void writeConfig(const QString& dir, const QByteArray& connection) {
    QFile f(dir + "/config.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Connection]\n" + connection);
}

// A connection that succeeded against expectation would open the login box and wait: it is rejected at
// once and counted instead.
class LoginBoxCloser {
public:
    LoginBoxCloser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++closed;
                dialog->reject();
            }
        });
        m_timer.start(100);
    }
    int closed = 0;

private:
    QTimer m_timer;
};

// The main window, once it shows, is closed: the program's message loop then ends.
class MainWindowCloser {
public:
    MainWindowCloser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QMainWindow*>(w) && w->isVisible()) {
                    ++closed;
                    w->close();
                }
        });
        m_timer.start(100);
    }
    int closed = 0;

private:
    QTimer m_timer;
};

std::string all(const widgets::MessageInterceptor& m) {
    QStringList texts;
    for (const auto& r : m.requests())
        texts << r.text;
    return texts.join("\n----\n").toStdString();
}

} // namespace

TEST(Startup, RefusedServerConnectionIsShownAndTheProgramEnds) {
    QTemporaryDir dir;
    writeConfig(dir.path(), "Host=127.0.0.1\nPort=1\nServerPath=/srv/base.fdb\nReconnectWaitMs=soon\n");
    widgets::MessageInterceptor messages;
    LoginBoxCloser login;
    EXPECT_EQ(app::StartProgram({}, dir.path() + "/"), 1);
    EXPECT_EQ(login.closed, 0);
    ASSERT_EQ(messages.requests().size(), 2) << all(messages);
    // First the bad value, then the connection.
    const widgets::MessageRequest& settings = messages.requests()[0];
    EXPECT_EQ(settings.icon, QMessageBox::Warning);
    EXPECT_TRUE(settings.text.contains("ReconnectWaitMs: неверное значение \"soon\"")) << all(messages);
    const widgets::MessageRequest& failure = messages.requests()[1];
    EXPECT_EQ(failure.icon, QMessageBox::Critical);
    EXPECT_TRUE(failure.text.contains("Сервер: 127.0.0.1, порт 1")) << all(messages);
    EXPECT_TRUE(failure.text.contains("База данных: /srv/base.fdb")) << all(messages);
    // The client library's own reason follows.
    EXPECT_TRUE(failure.text.contains("network request")) << all(messages);
}

TEST(Startup, WrongPasswordShowsTheServersReason) {
    if (!vorlan::testing::usingServer()) GTEST_SKIP() << "needs the test server";
    QTemporaryDir dir;
    const vorlan::testing::ScratchDatabase base("startup",
                                                false); // the server checks the password of a file it has
    const QByteArray host = base.params.host.toUtf8();
    writeConfig(dir.path(), "Host=" + host + "\nServerPath=" + base.params.path.toUtf8() +
                                "\nPasswordEncoded=" + db::encodeStoredPassword("wrong-pass", 7).toLatin1() +
                                "\n");
    widgets::MessageInterceptor messages;
    LoginBoxCloser login;
    EXPECT_EQ(app::StartProgram({}, dir.path() + "/"), 1);
    EXPECT_EQ(login.closed, 0);
    ASSERT_EQ(messages.requests().size(), 1) << all(messages);
    const widgets::MessageRequest& failure = messages.requests()[0];
    EXPECT_EQ(failure.icon, QMessageBox::Critical);
    EXPECT_TRUE(failure.text.contains("Сервер: " + QString::fromLatin1(host))) << all(messages);
    EXPECT_TRUE(failure.text.contains("password")) << all(messages);
}

TEST(Startup, LocalPathInALoopOfLinksIsShown) {
    QTemporaryDir dir;
    const QString loop = dir.path() + "/loop.fdb";
    ASSERT_TRUE(QFile::link(loop, loop));
    writeConfig(dir.path(), "LocalPath=" + QFile::encodeName(loop) + "\n");
    widgets::MessageInterceptor messages;
    LoginBoxCloser login;
    EXPECT_EQ(app::StartProgram({}, dir.path() + "/"), 1);
    EXPECT_EQ(login.closed, 0);
    ASSERT_EQ(messages.requests().size(), 1) << all(messages);
    EXPECT_EQ(messages.requests()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(messages.requests()[0].text.contains("Файл: " + loop)) << all(messages);
    EXPECT_TRUE(messages.requests()[0].text.contains("петля символических ссылок")) << all(messages);
    EXPECT_FALSE(QFileInfo::exists(loop + ".vorlan-lock"));
}

TEST(Startup, ControlCharacterInLocalPathIsShownWhole) {
    QTemporaryDir dir;
    // The escape \0 is a NUL character in the value; the server settings keep the run off the default file.
    writeConfig(dir.path(), "LocalPath=\"/tmp/a\\0b.fdb\"\nHost=127.0.0.1\nPort=1\n");
    widgets::MessageInterceptor messages;
    LoginBoxCloser login;
    EXPECT_EQ(app::StartProgram({}, dir.path() + "/"), 1);
    EXPECT_EQ(login.closed, 0);
    ASSERT_EQ(messages.requests().size(), 2) << all(messages);
    EXPECT_TRUE(messages.requests()[0].text.contains("LocalPath: недопустимый символ в значении (код 0)"))
        << all(messages);
    EXPECT_TRUE(messages.requests()[1].text.contains("Программа будет закрыта.")) << all(messages);
}

TEST(Startup, FailureTextNamesWhatFailed) {
    db::ConnectionParams local;
    local.path = QStringLiteral("/data/a") + QChar(0) + QStringLiteral("b.fdb");
    const QString text = app::ConnectionFailureText(local, "причина");
    EXPECT_TRUE(text.contains("Файл: /data/a\\x00b.fdb")) << text.toStdString(); // shown, not cut off
    EXPECT_TRUE(text.contains("Причина: причина"));
    EXPECT_FALSE(text.contains(QChar(0)));
}

// The program on an operator's database made before it (schema version 0), with the connection of a
// configuration file: an administrator is asked and the upgrade runs with its progress; an operator is
// told that an administrator must upgrade it and the program ends; a newer database is named and the
// program goes on. The server suite runs the same against a database on the server.
namespace {

QByteArray connectionOf(const db::ConnectionParams& params) {
    if (params.isLocal()) return "LocalPath=" + QFile::encodeName(params.path) + "\n";
    return "Host=" + params.host.toUtf8() + "\nServerPath=" + params.path.toUtf8() +
           "\nUser=" + params.user.toUtf8() +
           "\nPasswordEncoded=" + db::encodeStoredPassword(params.password, 5).toLatin1() + "\n";
}

} // namespace

TEST(StartupSchemaVersion, AdministratorUpgradesTheOperatorsDatabaseWithProgress) {
    QTemporaryDir dir;
    vorlan::testing::ScratchDatabase base("startup-upgrade", false);
    vorlan::testing::makeOperatorDatabase(*base.db);
    writeConfig(dir.path(), connectionOf(base.params));

    widgets::MessageInterceptor messages({QMessageBox::Yes});
    int progressShown = 0;
    messages.onRequest = [&](const widgets::MessageRequest&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "SchemaUpgradeProgress" && w->isVisible()) ++progressShown;
    };
    // The progress box is on screen while the steps run.
    QTimer watch;
    bool progressSeen = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "SchemaUpgradeProgress" && w->isVisible()) progressSeen = true;
    });
    watch.start(0);
    MainWindowCloser mainWindow;
    app::CommandLine line;
    line.AutoLoginHash = vorlan::testing::kOperatorAdminHash;
    EXPECT_EQ(app::StartProgram(line, dir.path() + "/"), 0) << all(messages);
    EXPECT_EQ(mainWindow.closed, 1);
    EXPECT_TRUE(progressSeen);
    EXPECT_EQ(progressShown, 0) << "the progress box is gone before the summary";
    ASSERT_EQ(messages.requests().size(), 2) << all(messages);
    const widgets::MessageRequest& question = messages.requests()[0];
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_EQ(question.text, app::schemaUpgradeQuestion(0, db::currentSchemaVersion()));
    EXPECT_TRUE(question.text.endsWith("Обновить базу данных сейчас?"));
    EXPECT_EQ(messages.requests()[1].text,
              QStringLiteral("Схема базы данных обновлена до версии %1").arg(db::currentSchemaVersion()));
    EXPECT_EQ(db::readSchemaVersion(*base.db), db::currentSchemaVersion());
    // The rights editor of the upgraded database starts from the default rule tree.
    db::Transaction tx(*base.db, db::TransactionMode::ReadCommittedRead);
    db::Query tree(*base.db, tx, QStringLiteral("select count(*) from REPORT_TEMPLATE where ID=-1"));
    EXPECT_EQ(tree.scalar().toInt(), 1);
}

TEST(StartupSchemaVersion, OperatorIsToldAnAdministratorMustUpgradeAndTheProgramEnds) {
    QTemporaryDir dir;
    vorlan::testing::ScratchDatabase base("startup-operator", false);
    vorlan::testing::makeOperatorDatabase(*base.db);
    writeConfig(dir.path(), connectionOf(base.params));
    widgets::MessageInterceptor messages;
    MainWindowCloser mainWindow;
    app::CommandLine line;
    line.AutoLoginHash = vorlan::testing::kOperatorUserHash;
    EXPECT_EQ(app::StartProgram(line, dir.path() + "/"), 1);
    EXPECT_EQ(mainWindow.closed, 0);
    ASSERT_EQ(messages.requests().size(), 1) << all(messages);
    EXPECT_EQ(messages.requests()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages.requests()[0].text,
              app::schemaUpgradeByAdministratorText(0, db::currentSchemaVersion()));
    EXPECT_TRUE(messages.requests()[0].text.contains("должен обновить администратор"));
    EXPECT_EQ(db::readSchemaVersion(*base.db), 0);
}

TEST(StartupSchemaVersion, AdministratorWhoDeclinesGoesOnAndANewerDatabaseIsNamed) {
    struct Case {
        const char* name;
        int version; // -1: the operator's database as it is
        QStringList texts;
        int versionAfter;
        int treesAfter; // the rule tree stored in its reserved row (the operator's row has none)
    };
    const int known = db::currentSchemaVersion();
    const Case cases[] = {
        {"declined", -1, {app::schemaUpgradeQuestion(0, known)}, 0, 0},
        {"newer", known + 2, {app::schemaNewerText(known + 2, known)}, known + 2, 0},
        {"current", known, {}, known, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        vorlan::testing::ScratchDatabase base("startup-version", false);
        vorlan::testing::makeOperatorDatabase(*base.db);
        if (c.version >= 0) db::writeSchemaVersion(*base.db, c.version);
        writeConfig(dir.path(), connectionOf(base.params));
        widgets::MessageInterceptor messages({QMessageBox::No});
        MainWindowCloser mainWindow;
        app::CommandLine line;
        line.AutoLoginHash = vorlan::testing::kOperatorAdminHash;
        EXPECT_EQ(app::StartProgram(line, dir.path() + "/"), 0) << all(messages);
        EXPECT_EQ(mainWindow.closed, 1);
        QStringList texts;
        for (const auto& r : messages.requests())
            texts << r.text;
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(db::readSchemaVersion(*base.db), c.versionAfter);
        db::Transaction tx(*base.db, db::TransactionMode::ReadCommittedRead);
        db::Query trees(
            *base.db, tx,
            QStringLiteral("select count(*) from REPORT_TEMPLATE where ID=-1 and REPORT is not null"));
        EXPECT_EQ(trees.scalar().toInt(), c.treesAfter);
    }
}
