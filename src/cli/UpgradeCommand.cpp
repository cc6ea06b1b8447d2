// upgrade-db: brings a database (an operator's database made before this program, or one of an older
// version) up to the schema version of this program, step by step.
#include "access/DefaultRightsTree.h"
#include "cli/Commands.h"
#include "cli/SignalStop.h"

#include "db/SchemaUpgrade.h"
#include "session/TFDB.h"

#include <QTextStream>

#include <atomic>

namespace vorlan::cli {
namespace {

int upgrade(session::TFDB& fdb) {
    QTextStream out(stdout);
    const int known = db::currentSchemaVersion();
    const int stored = db::readSchemaVersion(fdb.database());
    // A database newer than this program is left alone and counts as success.
    if (stored > known) {
        out << QStringLiteral("Схема базы данных версии %1 новее версии %2, которую знает эта программа: "
                              "обновление не требуется")
                   .arg(stored)
                   .arg(known)
            << '\n';
        return 0;
    }
    // A signal stops the run before the next step; the steps done stay.
    SignalStop stopOnSignal(SignalStop::SecondSignal::StopsAgain);
    // Atomic because the signal thread writes it while this thread reads it in the step callback.
    std::atomic<bool> stop = false;
    stopOnSignal.onSignal([&stop] { stop = true; });
    try {
        const db::UpgradeOutcome outcome =
            db::upgradeSchema(fdb.database(), [&](const db::UpgradeStep& step, int, int) {
                // Returning false before a step begins ends the run with outcome.stopped set;
                // steps already done stay committed.
                if (stop) return false;
                out << QStringLiteral("%1. %2").arg(step.version).arg(step.title) << '\n';
                out.flush();
                return true;
            });
        // The rights tree is written only after a run that reached the end.
        if (!outcome.stopped && access::installMissingRightsTree(fdb.database()))
            out << QStringLiteral("Записано дерево правил редактора прав") << '\n';
        out << db::upgradeSummary(outcome) << '\n';
        out.flush();
        if (outcome.stopped) {
            printErr(QStringLiteral("Обновление прервано сигналом %1 на версии %2")
                         .arg(stopOnSignal.signal())
                         .arg(outcome.to));
            // 128 plus the signal number, e.g. 143 for SIGTERM.
            return stopOnSignal.exitStatus();
        }
        return 0;
    } catch (const db::UpgradeConflict& e) {
        // Every conflicting row found, one a line, then the error line.
        out.flush();
        QTextStream err(stderr);
        err << e.columns().join(u'\t') << '\n';
        for (const QStringList& row : e.rows())
            err << row.join(u'\t') << '\n';
        err.flush();
        printErr(QStringLiteral("Индекс %1 не создан: у строк выше одинаковые значения; база данных остаётся "
                                "на версии %2, строки не изменены")
                     .arg(e.index())
                     .arg(db::readSchemaVersion(fdb.database())));
        return 1;
    } catch (const db::DbError& e) {
        out.flush();
        printErr(QStringLiteral("%1 (база данных остаётся на версии %2)")
                     .arg(db::operatorMessage(e))
                     .arg(db::readSchemaVersion(fdb.database())));
        return 1;
    }
}

std::function<int()> readUpgradeDb(const QCommandLineParser& parser) {
    return
        [target = databaseArgument(parser.positionalArguments().constFirst()),
         config = parser.value(QStringLiteral("config"))] { return runOnDatabase(target, config, upgrade); };
}

} // namespace

CommandSpec upgradeDbCommand() {
    return {QStringLiteral("upgrade-db"),
            QStringLiteral("Upgrade a database to the schema version of this program."),
            {{QStringLiteral("config"), QStringLiteral("INI"),
              QStringLiteral("The configuration file whose [Connection] user and password open a database on "
                             "a server (default: the program's config.ini).")}},
            {{QStringLiteral("DATABASE"),
              QStringLiteral("The database file, or host[/port]:path of a database on a server.")}},
            false,
            readUpgradeDb};
}

} // namespace vorlan::cli
