/*
 * Support code shared by the vorlan-cli commands. It builds a QCommandLineParser from a
 * CommandSpec and checks required options and the count of positional arguments, throwing
 * UsageError on misuse. Whole-number options are checked against a range. A DATABASE argument is
 * split into host, port and path, and a command's work runs on an open session that is
 * disconnected afterwards. Errors are printed on one line after a "vorlan-cli: " prefix.
 */
#include "cli/Commands.h"

#include "access/LoginConfig.h"
#include "db/ConnectionSettings.h"
#include "db/DbError.h"
#include "session/TFDB.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace vorlan::cli {

// For example, required "in FILE", optional "limit N", repeatable "tag T" and argument OUT give
// "vorlan-cli cmd --in FILE [--limit N] [--tag T ...] OUT".
QString synopsis(const CommandSpec& command) {
    QStringList parts{QStringLiteral("vorlan-cli"), command.name};
    for (const OptionSpec& o : command.options) {
        const QString option = QStringLiteral("--%1 %2").arg(o.name, o.valueName);
        switch (o.presence) {
        case OptionSpec::Required:
            parts << option;
            break;
        case OptionSpec::Optional:
            parts << QStringLiteral("[%1]").arg(option);
            break;
        case OptionSpec::Repeatable:
            parts << QStringLiteral("[%1 ...]").arg(option);
            break;
        }
    }
    for (const ArgumentSpec& a : command.arguments)
        parts << a.name;
    return parts.join(u' ');
}

QString helpText(const QCommandLineParser& parser, const QString& synopsis) {
    // Qt's help opens with "Usage: <how the program was called> [options] ...": the synopsis instead.
    const QString text = parser.helpText();
    return QStringLiteral("Usage: ") + synopsis + text.mid(text.indexOf(u'\n'));
}

// For example, "Unknown option 'x'." becomes "unknown option 'x'", so it reads well after the
// "vorlan-cli: " prefix.
QString parserError(const QCommandLineParser& parser) {
    QString error = parser.errorText(); // "Unknown option 'x'." and the like
    if (error.endsWith(u'.')) error.chop(1);
    if (!error.isEmpty()) error[0] = error[0].toLower();
    return error;
}

// The result is false only when help was asked for and printed; any misuse throws UsageError. The
// command name is put first because parse() takes the first item as the program name.
bool ParseCommandLine(const CommandSpec& command, const QStringList& arguments, QCommandLineParser& parser) {
    parser.setApplicationDescription(command.description);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    for (const OptionSpec& o : command.options)
        parser.addOption(QCommandLineOption(o.name, o.description, o.valueName));
    for (const ArgumentSpec& a : command.arguments)
        parser.addPositionalArgument(a.name, a.description);

    if (!parser.parse(QStringList{command.name} + arguments)) throw UsageError(parserError(parser));
    if (parser.isSet(help)) {
        std::fputs(qPrintable(helpText(parser, synopsis(command))), stdout);
        return false;
    }
    // A required option given with an empty value counts as missing.
    for (const OptionSpec& o : command.options)
        if (o.presence == OptionSpec::Required && parser.value(o.name).isEmpty())
            throw UsageError(QStringLiteral("--%1 %2 is missing").arg(o.name, o.valueName));
    const QStringList given = parser.positionalArguments();
    // With two arguments declared, giving one names the second as missing, and giving three names
    // the third as unexpected.
    if (given.size() < command.arguments.size())
        throw UsageError(QStringLiteral("%1 is missing").arg(command.arguments[given.size()].name));
    if (given.size() > command.arguments.size())
        throw UsageError(QStringLiteral("unexpected argument '%1'").arg(given[command.arguments.size()]));
    return true;
}

// An absent option returns the fallback without a range check. With min 1 and max 100, "0" gives
// "is less than 1" and "abc" gives "is not a whole number".
qint64 integerOption(const QCommandLineParser& parser, const QString& name, qint64 min, qint64 max,
                     qint64 fallback) {
    if (!parser.isSet(name)) return fallback;
    const QString text = parser.value(name);
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok) throw UsageError(QStringLiteral("--%1: '%2' is not a whole number").arg(name, text));
    if (n < min) throw UsageError(QStringLiteral("--%1: %2 is less than %3").arg(name, text).arg(min));
    if (n > max) throw UsageError(QStringLiteral("--%1: %2 is more than %3").arg(name, text).arg(max));
    return n;
}

void printErr(const QString& message) {
    // simplified() folds newlines and runs of spaces, so each message stays on one line.
    std::fprintf(stderr, "vorlan-cli: %s\n", qPrintable(message.simplified()));
}

namespace {

// The parameters are taken by value because a local path is rewritten to its absolute form. A
// missing file is reported before any connection is tried. A db::DbError from the work is printed
// and gives status 1; otherwise the work's own status is returned.
int runOn(db::ConnectionParams params, const std::function<int(session::TFDB&)>& work) {
    if (params.isLocal()) {
        try {
            db::checkLocalDatabasePath(params.path); // a loop of links or a folder: said so, not "not found"
        } catch (const db::DbError& e) {
            printErr(e.message());
            return 1;
        }
        if (!QFileInfo::exists(params.path)) {
            printErr(QStringLiteral("Файл %1 не найден").arg(params.path));
            return 1;
        }
        params.path = QFileInfo(params.path).absoluteFilePath();
    }
    session::TFDB fdb(params);
    if (!fdb.ConnectDatabase()) {
        printErr(fdb.lastError());
        return 1;
    }
    try {
        const int status = work(fdb);
        fdb.Disconnect();
        return status;
    } catch (const db::DbError& e) {
        printErr(e.message());
        return 1;
    }
}

} // namespace

int runOnExistingDatabase(const QString& path, const std::function<int(session::TFDB&)>& work) {
    db::ConnectionParams params;
    params.path = path;
    return runOn(params, work);
}

DatabaseArgument databaseArgument(const QString& text) {
    // The host needs at least two characters before the optional "/port" and the colon. That is
    // why "C:\data\x.db" does not match and stays a local path, while "dbhost/5000:/data/main.db"
    // gives host dbhost, port 5000 and path /data/main.db.
    static const QRegularExpression server(QStringLiteral(R"(^([A-Za-z0-9._-]{2,})(?:/(\d+))?:(.+)$)"));
    const auto m = server.match(text);
    if (!m.hasMatch()) return {QString(), 0, text};
    DatabaseArgument database{m.captured(1), 0, m.captured(3)};
    if (!m.captured(2).isEmpty()) {
        bool ok = false;
        database.port = m.captured(2).toInt(&ok);
        // "0", "70000" or a run of digits too long for toInt all throw the same UsageError.
        if (!ok || database.port < 1 || database.port > 65535)
            throw UsageError(QStringLiteral("DATABASE: not a port from 1 to 65535: '%1'").arg(m.captured(2)));
    }
    return database;
}

int runOnDatabase(const DatabaseArgument& database, const QString& config,
                  const std::function<int(session::TFDB&)>& work) {
    // With no host, the argument is treated as a local file path.
    if (database.host.isEmpty()) return runOnExistingDatabase(database.path, work);
    const QString mainDir = QCoreApplication::applicationDirPath() + u'/';
    const QString ini = config.isEmpty() ? access::ConfigFilePath(mainDir) : config;
    const db::ConnectionSettings settings = db::ConnectionSettings::load(ini);
    // Problems in the settings are printed but do not stop the command.
    for (const QString& problem : settings.problems)
        printErr(QStringLiteral("%1: %2").arg(ini, problem));
    db::ConnectionParams params = settings.toParams(mainDir);
    // The settings file supplies the rest of the parameters. The argument overrides host, port and
    // path, and the port is 0 when none was given.
    params.host = database.host;
    params.port = database.port;
    params.path = database.path;
    return runOn(params, work);
}

} // namespace vorlan::cli
