/*
 * Checks the schema version stored in the database against the one this build needs, right after
 * login. A matching version lets an administrator install any missing default rights tree. A newer
 * version only draws a warning. An older version ends the program for other users, but an
 * administrator who agrees runs the upgrade steps on a worker thread with its own connection. That
 * worker reports to a progress box on the GUI thread through queued calls, and an atomic stop flag
 * is polled between steps.
 */
#include "app/SchemaVersionCheck.h"

#include "access/DefaultRightsTree.h"
#include "db/Database.h"
#include "db/SchemaUpgrade.h"
#include "refdata/Domain.h"
#include "session/TFDB.h"
#include "widgets/MessageBox.h"

#include <QEventLoop>
#include <QProgressDialog>

#include <atomic>
#include <exception>
#include <optional>
#include <thread>

namespace vorlan::app {

namespace {

QString caption() {
    return QString::fromUtf8(kSchemaUpgradeCaption);
}

QString olderText(int stored, int needed) {
    return QStringLiteral("Схема базы данных устарела: версия %1, а этой версии программы нужна версия %2.")
        .arg(stored)
        .arg(needed);
}

// This is called only after a failed upgrade, to read the version again over the session's own
// connection. If that read fails too, the result is empty, so the box still shows the main
// message.
QString versionNowText(session::TFDB& fdb) {
    try {
        return QStringLiteral("\n\nБаза данных остаётся на версии %1.")
            .arg(db::readSchemaVersion(fdb.database()));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

QString schemaUpgradeQuestion(int stored, int needed) {
    return olderText(stored, needed) + QStringLiteral("\nОбновить базу данных сейчас?");
}

QString schemaUpgradeByAdministratorText(int stored, int needed) {
    return olderText(stored, needed) +
           QStringLiteral("\nБазу данных должен обновить администратор: в программе при входе или командой "
                          "\"vorlan-cli upgrade-db\".\n\nПрограмма будет закрыта.");
}

QString schemaNewerText(int stored, int known) {
    return QStringLiteral(
               "Схема базы данных новее этой версии программы: версия %1, а программа знает версию %2.\n"
               "Работа продолжится (новые версии схемы только добавляют объекты), но программу стоит "
               "обновить.")
        .arg(stored)
        .arg(known);
}

// The result is false in two cases only: the version cannot be read, or a non-administrator meets
// an older schema. A newer schema, or an administrator's yes or no to upgrading, returns true.
bool checkSchemaVersion(session::TFDB& fdb) {
    int stored = 0;
    try {
        stored = db::readSchemaVersion(fdb.database());
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e);
        return false;
    }
    const int needed = db::currentSchemaVersion();
    const bool administrator = fdb.CurrentUser.INTERFASEID == refdata::InterfaceAdministrator;
    if (stored == needed) {
        // A database the program made by itself (a new local file) has no rule tree yet.
        if (administrator) {
            // A failure here is shown but does not end the program; the function still returns
            // true.
            try {
                access::installMissingRightsTree(fdb.database());
            } catch (const std::exception& e) {
                widgets::ShowDatabaseError(e);
            }
        }
        return true;
    }
    if (stored > needed) {
        widgets::ShowWarning(caption(), schemaNewerText(stored, needed));
        return true;
    }
    if (!administrator) {
        widgets::ShowError(caption(), schemaUpgradeByAdministratorText(stored, needed));
        return false;
    }
    // An administrator who declines goes on: a command that needs a missing object names it.
    if (widgets::AskYesNo(caption(), schemaUpgradeQuestion(stored, needed), QMessageBox::Yes))
        upgradeSchemaWithProgress(fdb);
    return true;
}

void upgradeSchemaWithProgress(session::TFDB& fdb) {
    // The range 0..1 lasts only until the first step callback sets the maximum to the step count.
    QProgressDialog progress(QStringLiteral("Подготовка"), QStringLiteral("Стоп"), 0, 1);
    progress.setObjectName(QStringLiteral("SchemaUpgradeProgress"));
    progress.setWindowTitle(caption());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // With auto-close and auto-reset off, the box neither hides nor resets when its value reaches
    // the maximum. It is closed explicitly once the worker has ended.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // The flag is atomic because the GUI thread writes it (on Стоп) while the worker reads it in
    // the step callback.
    std::atomic<bool> stop = false;
    // After Стоп the label keeps this text, because the queued updates skip the label while stop
    // is set.
    QObject::connect(&progress, &QProgressDialog::canceled, [&] {
        stop = true;
        progress.setLabelText(QStringLiteral("Остановка после текущего шага..."));
    });

    // The steps run on a connection of their own on another thread, so that the window stays responsive
    // while the server builds an index; "Стоп" takes effect between steps, where nothing is lost.
    std::optional<db::UpgradeOutcome> outcome;
    std::exception_ptr failure;
    QEventLoop loop;
    // The parameters are copied on this thread so that the worker never touches the session's
    // connection.
    const db::ConnectionParams params = fdb.database().params();
    // The lambda captures locals by reference. They stay valid because join() runs before the
    // function leaves, and outcome and failure are read only after that join.
    std::thread worker([&] {
        try {
            db::Database db(params);
            db.open();
            // The index is zero-based: index 0 of 3 shows "Шаг 1 из 3" with the bar at 0. The
            // callback returns !stop, so once Стоп is pressed it answers false for the step about
            // to run.
            outcome = db::upgradeSchema(db, [&](const db::UpgradeStep& step, int index, int count) {
                const QString text =
                    QStringLiteral("Шаг %1 из %2: %3").arg(index + 1).arg(count).arg(step.title);
                QMetaObject::invokeMethod(
                    &progress,
                    [&progress, &stop, text, index, count] {
                        progress.setMaximum(count);
                        progress.setValue(index);
                        if (!stop) progress.setLabelText(text);
                    },
                    Qt::QueuedConnection);
                return !stop;
            });
            // An operator's database has no rule tree yet: the rights editor starts from the default one.
            if (!outcome->stopped) access::installMissingRightsTree(db);
            db.close();
        } catch (...) {
            failure = std::current_exception();
        }
        // The quit call is queued to the loop's thread. If it arrives before exec() starts, the
        // event waits in the queue, and the loop still ends.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The loop keeps the GUI running queued progress updates and Стоп clicks until the worker asks
    // it to quit.
    loop.exec();
    worker.join();
    progress.close();

    // A db::UpgradeConflict becomes a warning with its own message. Any other exception becomes an
    // error through db::operatorMessage. Both add the version the database now has.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const db::UpgradeConflict& e) {
            widgets::ShowWarning(caption(), e.message() + versionNowText(fdb));
        } catch (const std::exception& e) {
            widgets::ShowError(caption(), db::operatorMessage(e) + versionNowText(fdb));
        }
        return;
    }
    // Reaching here with no failure means the assignment to outcome completed. Its to field is the
    // version the stopped run got to.
    if (outcome->stopped) {
        widgets::ShowWarning(caption(),
                             QStringLiteral("Обновление остановлено: база данных на версии %1, программе "
                                            "нужна версия %2.")
                                 .arg(outcome->to)
                                 .arg(db::currentSchemaVersion()));
        return;
    }
    widgets::ShowInformation(caption(), db::upgradeSummary(*outcome));
}

} // namespace vorlan::app
