// init-db and demo-db: create a database file with the schema, optionally filled with demo data.
#include "cli/Commands.h"

#include "access/DefaultRightsTree.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/DefaultTemplates.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "demo/DemoCodes.h"
#include "demo/DemoData.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <climits>
#include <cstdio>

namespace vorlan::cli {
namespace {

// Creates the file (refusing to overwrite one) and installs the schema and the default templates.
bool createDatabase(db::Database& database, const QString& path) {
    // The existence check comes before create(), so an existing file is refused with a message and
    // never touched; the false return makes demoDb give status 1.
    if (QFileInfo::exists(path)) {
        printErr(QStringLiteral("Файл %1 уже существует").arg(path));
        return false;
    }
    database.create();
    db::installSchema(database);
    return true;
}

// Only the path is set, made absolute against the working directory; every other connection field
// keeps its default, which demoDb then changes for bulk writing.
db::ConnectionParams localParams(const QString& path) {
    db::ConnectionParams p;
    p.path = QFileInfo(path).absoluteFilePath();
    return p;
}

// Checks for an existing file before create(), then initializes the new database and installs the
// default rights tree. Any DbError along the way is printed and gives status 1.
int initDb(const QString& path) {
    try {
        db::Database database(localParams(path));
        if (QFileInfo::exists(path)) {
            printErr(QStringLiteral("Файл %1 уже существует").arg(path));
            return 1;
        }
        database.create();
        db::initializeNewDatabase(database);
        access::installRightsTree(database, access::defaultRightsTree());
        std::printf("Создана база данных %s\n", qPrintable(path));
        return 0;
    } catch (const db::DbError& e) {
        printErr(e.message());
        return 1;
    }
}

// Prints the row count of three tables, one "TABLE: N" line each, all read in one read-committed
// transaction; a database error at any step is printed and gives status 1.
int checkDb(const QString& path) {
    try {
        db::Database database(localParams(path));
        database.open();
        db::Transaction tx(database, db::TransactionMode::ReadCommittedRead);
        // The table names are fixed constants, so pasting them into the statement text takes no
        // user input.
        for (const char* table : {"SCAN_DATA", "USERS", "REPORT_TEMPLATE"}) {
            db::Query q(database, tx, QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
            std::printf("%s: %d\n", table, q.scalar().toInt());
        }
        return 0;
    } catch (const db::DbError& e) {
        printErr(e.message());
        return 1;
    }
}

int demoDb(const QString& path, demo::DemoOptions options) {
    try {
        QElapsedTimer timer;
        timer.start();
        db::ConnectionParams params = localParams(path);
        params.forcedWrites = false; // bulk generation; the file is flushed when it is closed
        db::Database database(params);
        if (!createDatabase(database, path)) return 1;
        // The templates directory is filled in before installDemoCodes and createDemoData receive
        // the options.
        options.templatesDir = db::defaultTemplatesDir();
        demo::installDemoCodes(options);
        // The leading carriage return rewrites the same stderr line on each call, for example
        // "acts: 40 / 200". A newline is added only when done equals total, which ends that step's
        // line.
        options.progress = [](const QString& step, int done, int total) {
            std::fprintf(stderr, "\r%s: %d / %d   ", qPrintable(step), done, total);
            if (done == total) std::fprintf(stderr, "\n");
        };
        const demo::DemoSummary s = demo::createDemoData(database, options);
        // The elapsed milliseconds are shown as seconds with one decimal: 12345 ms prints as 12.3
        // s.
        std::printf("Демо-база %s: полигонов %d, контрагентов %d, пользователей %d, машин %d, актов %d, "
                    "записей журнала въезда %d, талонов %d, шаблонов %d (%.1f с)\n",
                    qPrintable(path), s.landfills, s.carriers, s.users, s.vehicles, s.acts, s.gateRows,
                    s.talons, s.templates, timer.elapsed() / 1000.0);
        return 0;
    } catch (const db::DbError& e) {
        printErr(e.message());
        return 1;
    }
}

// ParseCommandLine has already refused a command line without PATH, so exactly one positional
// argument is there. The path is captured by value for the work that runs later.
std::function<int()> readInitDb(const QCommandLineParser& parser) {
    return [path = parser.positionalArguments().constFirst()] { return initDb(path); };
}

std::function<int()> readCheckDb(const QCommandLineParser& parser) {
    return [path = parser.positionalArguments().constFirst()] { return checkDb(path); };
}

// The numbers are read here, at parse time, so a bad --acts or --months is a UsageError before any
// file is made. The fallbacks are DemoOptions' own defaults; --acts may be 0, while --months must
// be at least 1.
std::function<int()> readDemoDb(const QCommandLineParser& parser) {
    demo::DemoOptions options;
    options.acts = int(integerOption(parser, QStringLiteral("acts"), 0, INT_MAX, options.acts));
    options.months = int(integerOption(parser, QStringLiteral("months"), 1, INT_MAX, options.months));
    return [path = parser.positionalArguments().constFirst(), options] { return demoDb(path, options); };
}

} // namespace

// The braced fields follow CommandSpec's order: name, description, options, arguments, needsGui
// and read. init-db takes no options and is not marked needsGui.
CommandSpec initDbCommand() {
    return {QStringLiteral("init-db"),
            QStringLiteral("Create an empty database with the schema and the default report templates."),
            {},
            {{QStringLiteral("PATH"), QStringLiteral("The database file to create (it must not exist).")}},
            false,
            readInitDb};
}

// Unlike init-db and check-db, demo-db is marked needsGui.
CommandSpec demoDbCommand() {
    return {QStringLiteral("demo-db"),
            QStringLiteral("Create a database filled with demo data."),
            {{QStringLiteral("acts"), QStringLiteral("N"), QStringLiteral("How many acts to make.")},
             {QStringLiteral("months"), QStringLiteral("M"),
              QStringLiteral("Over how many months, up to today.")}},
            {{QStringLiteral("PATH"), QStringLiteral("The database file to create (it must not exist).")}},
            true,
            readDemoDb};
}

// check-db reuses init-db's single PATH argument but only opens the file.
CommandSpec checkDbCommand() {
    return {QStringLiteral("check-db"),
            QStringLiteral("Open a database file and count its acts, users and report templates."),
            {},
            {{QStringLiteral("PATH"), QStringLiteral("The database file.")}},
            false,
            readCheckDb};
}

} // namespace vorlan::cli
