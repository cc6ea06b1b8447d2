// vorlan-cli: headless commands that run on the same library code as the program.
#include "cli/Commands.h"
#include "cli/GpsCommands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace vorlan::cli;

namespace {

// Built once on first use; its order is the order of the help listing, and lookup takes the first
// matching name.
const QList<CommandSpec>& commands() {
    static const QList<CommandSpec> table = {initDbCommand(),   demoDbCommand(),        checkDbCommand(),
                                             decodeCommand(),   printCommand(),         printActCommand(),
                                             gpsCheckCommand(), fakeGpsServerCommand(), uploadModuleCommand(),
                                             upgradeDbCommand()};
    return table;
}

const QString kSynopsis = QStringLiteral("vorlan-cli COMMAND [OPTIONS] [ARGUMENTS]");

int usageError(const QString& message, const QString& synopsis) {
    printErr(QStringLiteral("%1 (usage: %2)").arg(message, synopsis));
    // Status 2 marks a command-line error, apart from the 1 that commands return on failure.
    return 2;
}

void printHelp(const QCommandLineParser& parser) {
    QString text = helpText(parser, kSynopsis);
    text += QStringLiteral("\nCommands:\n");
    qsizetype width = 0;
    for (const CommandSpec& c : commands())
        width = std::max(width, c.name.size());
    for (const CommandSpec& c : commands())
        text += QStringLiteral("  %1  %2\n").arg(c.name.leftJustified(width), c.description);
    text += QStringLiteral("\n\"vorlan-cli COMMAND --help\" describes a command.\n");
    std::fputs(qPrintable(text), stdout);
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    // Arguments are kept as QStrings decoded from the local 8-bit encoding, before any application
    // object exists.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // Up to the command's name; what follows it belongs to the command.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Headless commands of Vorlan on the program's own code."));
    // Everything after the command's name is taken as positional, so the command's own options
    // reach its parser untouched instead of being rejected here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("COMMAND"), QStringLiteral("One of the commands below."));
    if (!parser.parse(arguments)) return usageError(parserError(parser), kSynopsis);
    if (parser.isSet(help)) {
        printHelp(parser);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("vorlan-cli %s\n", VORLAN_VERSION);
        return 0;
    }
    if (parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("no command given"), kSynopsis);
    const QString name = parser.positionalArguments().constFirst();
    // A linear search by exact, case-sensitive name.
    const auto command = std::find_if(commands().begin(), commands().end(),
                                      [&](const CommandSpec& c) { return c.name == name; });
    if (command == commands().end())
        return usageError(QStringLiteral("unknown command '%1'").arg(name), kSynopsis);

    // The command line is read before the application exists: help and usage errors need no display.
    std::function<int()> work;
    try {
        QCommandLineParser commandLine;
        // A false result ends with status 0 without running the command.
        if (!ParseCommandLine(*command, parser.positionalArguments().mid(1), commandLine)) return 0;
        work = command->read(commandLine);
    } catch (const UsageError& e) {
        // A usage error inside the command shows that command's synopsis, not the program's.
        return usageError(e.message(), synopsis(*command));
    }
    // The platform must be chosen before QGuiApplication is built; a value the user set is kept.
    if (command->needsGui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object lives until work() returns, since the command's code runs inside it.
    std::unique_ptr<QCoreApplication> app;
    if (command->needsGui)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    return work();
}
