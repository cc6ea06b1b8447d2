#pragma once

// The report engine on the program's database: template queries run on the
// data module's connection, GetKontragent reads the counterparty cache.

#include "reports/engine/DataSource.h"
#include "reports/engine/ExpressionEngine.h"

#include <QThreadPool>

#include <memory>

namespace vorlan::db {
class Database;
class Transaction;
} // namespace vorlan::db
namespace vorlan::session {
class TFDB;
}

namespace vorlan::reports {

class Report;

// Runs a template's query on `tx` (the program's read transaction) with the
// values bound by name; the rows are read (up to the limit and one more), then
// the transaction is committed (read committed: nothing needs to stay open).
// NUMERIC values come as doubles. A database error is thrown as a plain
// exception with the operator's text (db::operatorMessage: a Russian sentence,
// then the server's text), which the report names in its error. When the caller gives an idle call (a
// preparation with a "Стоп" window), the statement runs on a worker thread while the calling thread keeps
// calling it; the calling thread does no database work meanwhile, so the connection is used by one thread at
// a time. cancel() stops the running statement from any thread.
class FirebirdQueryRunner final : public IQueryRunner {
public:
    FirebirdQueryRunner(db::Database& database, db::Transaction& tx);
    ~FirebirdQueryRunner() override;

    std::unique_ptr<IReportDataSource> run(const QString& sql, const QVariantMap& params,
                                           const QueryContext& context) override;
    void cancel() override;

private:
    std::unique_ptr<IReportDataSource> runQuery(const QString& sql, const QVariantMap& params,
                                                const QueryContext& context);
    std::unique_ptr<MemoryDataSource> fetch(const QString& sql, const QVariantMap& params, qint64 maxRows);

    db::Database& m_db;
    db::Transaction& m_tx;
    std::unique_ptr<QThreadPool> m_worker;
};

// A runner on the data module's connection and read transaction.
std::shared_ptr<FirebirdQueryRunner> makeQueryRunner(session::TFDB& fdb);

// GetKontragent: the FNAME of the first carrier with that id in the data
// module's carrier cache as it is when the report runs; empty when absent.
CounterpartyLookup makeCounterpartyLookup(const session::TFDB& fdb);

// Gives `report` what every report of the program needs: its template queries
// run on the program's connection, GetKontragent reads the carrier cache.
void installReportServices(session::TFDB& fdb, Report& report);

} // namespace vorlan::reports
