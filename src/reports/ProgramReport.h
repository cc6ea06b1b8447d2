#pragma once

// The report engine on the program's database: template queries run on the
// data module's connection, GetKontragent reads the counterparty cache.

#include "reports/engine/DataSource.h"
#include "reports/engine/ExpressionEngine.h"

#include <memory>

namespace vorlan::db {
class Database;
class TFDB;
class Transaction;
} // namespace vorlan::db

namespace vorlan::reports {

class Report;

// Runs a template's query on `tx` (the program's read transaction) with the
// values bound by name; every row is read, then the transaction is committed
// (read committed: nothing needs to stay open). NUMERIC values come as
// doubles. Database errors are thrown as db::DbError with the server's text.
class FirebirdQueryRunner final : public IQueryRunner {
public:
    FirebirdQueryRunner(db::Database& database, db::Transaction& tx) : db_(database), tx_(tx) {}

    std::unique_ptr<IReportDataSource> run(const QString& sql, const QVariantMap& params) override;

private:
    db::Database& db_;
    db::Transaction& tx_;
};

// A runner on the data module's connection and read transaction.
std::shared_ptr<FirebirdQueryRunner> makeQueryRunner(db::TFDB& fdb);

// GetKontragent: the FNAME of the first carrier with that id in the data
// module's carrier cache as it is when the report runs; empty when absent.
CounterpartyLookup makeCounterpartyLookup(const db::TFDB& fdb);

// Gives `report` what every report of the program needs: its template queries
// run on the program's connection, GetKontragent reads the carrier cache.
void InstallReportServices(db::TFDB& fdb, Report& report);

} // namespace vorlan::reports
