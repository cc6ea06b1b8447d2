#pragma once
// The commands of vorlan-cli. Each is described once (CommandSpec: its name, what it does, its options
// and arguments); main() parses the command line against that description, the command reads its
// values from the result, and the work it returns calls the library once the application exists.
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

namespace vorlan::session {
class TFDB;
}

namespace vorlan::cli {

// An option "--name VALUE" (every option of the tool takes a value).
struct OptionSpec {
    enum Presence { Optional, Required, Repeatable };
    QString name;
    QString valueName;
    QString description;
    Presence presence = Optional;
};

// A positional argument; each one must be given.
struct ArgumentSpec {
    QString name;
    QString description;
};

struct CommandSpec {
    QString name;
    QString description; // one line
    QList<OptionSpec> options;
    QList<ArgumentSpec> arguments;
    bool needsGui = false; // painting (photos, PDF) needs a QGuiApplication
    // Reads the values of the parsed command line (UsageError for a wrong one) into the work to run,
    // which returns the exit status.
    std::function<std::function<int()>(const QCommandLineParser&)> read;
};

CommandSpec initDbCommand();
CommandSpec demoDbCommand();
CommandSpec checkDbCommand();
CommandSpec decodeCommand();
CommandSpec printCommand();
CommandSpec printActCommand();
CommandSpec uploadModuleCommand();
CommandSpec upgradeDbCommand();

// A command line the command does not take: main() prints it with the command's synopsis and exits
// with status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// "vorlan-cli print --db PATH --key KEY [--date YYYY-MM-DD] ..." from the description.
QString synopsis(const CommandSpec& command);

// The parser's help under "Usage: " and the synopsis.
QString helpText(const QCommandLineParser& parser, const QString& synopsis);

// Why the parser refused the command line, to be part of a line: "unknown option 'x'".
QString parserError(const QCommandLineParser& parser);

// Parses the arguments after the command's name into `parser`. Returns false when the command's help
// was asked for (it is printed); throws UsageError for an unknown option, a missing value, a missing
// required option or a wrong number of arguments.
bool ParseCommandLine(const CommandSpec& command, const QStringList& arguments, QCommandLineParser& parser);

// The whole number given to option `name`, `fallback` when the option is not given; UsageError when
// the text is not a whole number from `min` to `max`.
qint64 integerOption(const QCommandLineParser& parser, const QString& name, qint64 min, qint64 max,
                     qint64 fallback);

// One line on standard error: "vorlan-cli: " and the message, its line breaks turned into spaces.
void printErr(const QString& message);

// Opens an existing database file (a mistyped path must not create one) and runs `work` on it; database
// errors are printed. Returns work's status, or 1 when the file or the connection fails.
int runOnExistingDatabase(const QString& path, const std::function<int(session::TFDB&)>& work);

// The database a command names: a local file, or "host[/port]:path" of a database on a server (a host
// of two characters or more, so that a drive letter is none). UsageError for a port out of range.
struct DatabaseArgument {
    QString host; // empty: a local file
    int port = 0;
    QString path;
};
DatabaseArgument databaseArgument(const QString& text);
// Opens it and runs `work` on it, as runOnExistingDatabase: a local file must exist; a database on a
// server is opened with the user and password of section [Connection] of `config` (empty: the
// program's config.ini).
int runOnDatabase(const DatabaseArgument& database, const QString& config,
                  const std::function<int(session::TFDB&)>& work);

} // namespace vorlan::cli
