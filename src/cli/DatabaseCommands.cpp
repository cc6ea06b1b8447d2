// init-db and demo-db: create a database file with the schema, optionally filled with demo data.
#include "cli/Commands.h"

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
#include <cstdio>

namespace vorlan::cli {
namespace {

// Creates the file (refusing to overwrite one) and installs the schema and the default templates.
bool createDatabase(db::Database& database, const QString& path) {
    if (QFileInfo::exists(path)) {
        printErr(QStringLiteral("Файл %1 уже существует").arg(path));
        return false;
    }
    database.create();
    db::installSchema(database);
    return true;
}

db::ConnectionParams localParams(const QString& path) {
    db::ConnectionParams p;
    p.path = QFileInfo(path).absoluteFilePath();
    return p;
}

} // namespace

int runInitDb(const QStringList& args) {
    if (args.size() != 1) {
        printErr(QStringLiteral("usage: vorlan-cli init-db PATH"));
        return 2;
    }
    try {
        db::Database database(localParams(args[0]));
        if (QFileInfo::exists(args[0])) {
            printErr(QStringLiteral("Файл %1 уже существует").arg(args[0]));
            return 1;
        }
        database.create();
        db::initializeNewDatabase(database);
        std::printf("Создана база данных %s\n", qPrintable(args[0]));
        return 0;
    } catch (const db::DbError& e) {
        printErr(e.message());
        return 1;
    }
}

int runCheckDb(const QStringList& args) {
    if (args.size() != 1) {
        printErr(QStringLiteral("usage: vorlan-cli check-db PATH"));
        return 2;
    }
    try {
        db::Database database(localParams(args[0]));
        database.open();
        db::Transaction tx(database, db::TransactionMode::ReadCommittedRead);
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

int runDemoDb(const QStringList& args) {
    QString path;
    demo::DemoOptions options;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--acts") && i + 1 < args.size()) {
            bool ok = false;
            options.acts = args[++i].toInt(&ok);
            if (!ok || options.acts < 0) {
                printErr(QStringLiteral("--acts: нужно неотрицательное целое число"));
                return 2;
            }
        } else if (args[i] == QLatin1String("--months") && i + 1 < args.size()) {
            options.months = std::max(1, args[++i].toInt());
        } else if (path.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            path = args[i];
        } else {
            printErr(QStringLiteral("usage: vorlan-cli demo-db PATH [--acts N] [--months M]"));
            return 2;
        }
    }
    if (path.isEmpty()) {
        printErr(QStringLiteral("usage: vorlan-cli demo-db PATH [--acts N] [--months M]"));
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        db::ConnectionParams params = localParams(path);
        params.forcedWrites = false; // bulk generation; the file is flushed when it is closed
        db::Database database(params);
        if (!createDatabase(database, path)) return 1;
        options.templatesDir = db::defaultTemplatesDir();
        demo::installDemoCodes(options);
        options.progress = [](const QString& step, int done, int total) {
            std::fprintf(stderr, "\r%s: %d / %d   ", qPrintable(step), done, total);
            if (done == total) std::fprintf(stderr, "\n");
        };
        const demo::DemoSummary s = demo::createDemoData(database, options);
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

} // namespace vorlan::cli
