/*
 * Connects the report engine to the program's database. FirebirdQueryRunner runs a template's
 * statement, copies its rows into a MemoryDataSource and commits the read transaction. It runs
 * either on the calling thread or on a one-thread pool while the caller keeps its idle callback
 * running. The factory functions build a runner on the session's read transaction and a
 * counterparty lookup on its carrier cache, and installReportServices gives both to a report.
 */
#include "reports/ProgramReport.h"

#include "db/CancelOperation.h"
#include "db/DbError.h"
#include "db/Numeric.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "refdata/Spravochnik.h"
#include "reports/engine/Report.h"
#include "session/TFDB.h"

#include <condition_variable>
#include <mutex>

namespace vorlan::reports {
namespace {

// Exact NUMERIC values reach the script as numbers.
QVariant scriptValue(const QVariant& value) {
    // Other values pass unchanged.
    if (value.metaType() == QMetaType::fromType<db::Numeric>()) return value.value<db::Numeric>().toDouble();
    return value;
}

QStringList fieldNames(const db::Query& query) {
    QStringList names;
    for (const db::FieldInfo& field : query.fields())
        names << field.name;
    return names;
}

} // namespace

FirebirdQueryRunner::FirebirdQueryRunner(db::Database& database, db::Transaction& tx)
    : m_db(database), m_tx(tx) {}

FirebirdQueryRunner::~FirebirdQueryRunner() = default;

std::unique_ptr<MemoryDataSource> FirebirdQueryRunner::fetch(const QString& sql, const QVariantMap& params,
                                                             qint64 maxRows) {
    db::Query query(m_db, m_tx, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (query.hasParam(it.key())) query.bind(it.key(), it.value());
    query.execute();
    auto rows = std::make_unique<MemoryDataSource>(fieldNames(query));
    // The check runs before each row, so at most maxRows + 1 rows are read: a limit of 100 stops
    // after 101; zero or below reads every row.
    while ((maxRows <= 0 || rows->rowCount() <= maxRows) && query.next()) {
        QVariantList row = query.takeRow();
        for (QVariant& value : row)
            value = scriptValue(value);
        rows->addRow(std::move(row));
    }
    query.close();
    // The commit is reached only when reading succeeded; an exception from execute or next skips
    // it.
    m_tx.commit();
    return rows;
}

std::unique_ptr<IReportDataSource> FirebirdQueryRunner::run(const QString& sql, const QVariantMap& params,
                                                            const QueryContext& context) {
    try {
        return runQuery(sql, params, context);
    } catch (const db::DbError& e) {
        // Only database errors are translated; other exceptions pass unchanged.
        throw std::runtime_error(db::operatorMessage(e).toStdString());
    }
}

std::unique_ptr<IReportDataSource>
FirebirdQueryRunner::runQuery(const QString& sql, const QVariantMap& params, const QueryContext& context) {
    // Without an idle callback the statement runs on the calling thread.
    if (!context.idle) return fetch(sql, params, context.maxRows);
    if (!m_worker) {
        m_worker = std::make_unique<QThreadPool>();
        // Created on first use and reused; one thread keeps statements from running side by side.
        m_worker->setMaxThreadCount(1);
    }
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::unique_ptr<MemoryDataSource> rows;
    std::exception_ptr failure;
    // The task captures the locals by reference; this holds only because the function does not
    // return before the task has finished.
    m_worker->start([&] {
        std::unique_ptr<MemoryDataSource> result;
        std::exception_ptr error;
        try {
            result = fetch(sql, params, context.maxRows);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(mutex);
        rows = std::move(result);
        failure = error;
        done = true;
        finished.notify_all();
    });
    for (;;) {
        {
            std::unique_lock lock(mutex);
            // Waits in 20 ms slices and calls idle between them; a statement done within the first
            // slice never calls idle.
            if (finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; })) break;
        }
        context.idle();
    }
    // Waits for the task itself to end, not only for its signal, before its captured locals leave
    // scope.
    m_worker->waitForDone();
    // The worker's exception is rethrown on the calling thread, so run still translates a database
    // error.
    if (failure) std::rethrow_exception(failure);
    return rows;
}

void FirebirdQueryRunner::cancel() {
    db::cancelOperation(m_db);
}

std::shared_ptr<FirebirdQueryRunner> makeQueryRunner(session::TFDB& fdb) {
    return std::make_shared<FirebirdQueryRunner>(fdb.database(), fdb.SelectTransaction());
}

CounterpartyLookup makeCounterpartyLookup(const session::TFDB& fdb) {
    // Captures fdb by reference, so the lookup must not be called after fdb is gone; it reads
    // CarrierCach at the moment of each call.
    return [&fdb](int id) { return refdata::CarrierNameByID(fdb.CarrierCach, id, false); };
}

void installReportServices(session::TFDB& fdb, Report& report) {
    report.setQueryRunner(makeQueryRunner(fdb));
    report.setCounterpartyLookup(makeCounterpartyLookup(fdb));
}

} // namespace vorlan::reports
