#pragma once
#include "db/ConnectionSettings.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "refdata/Spravochnik.h"
#include "session/CurrentUser.h"

#include <QString>
#include <functional>
#include <memory>

namespace vorlan::session {

// The data module: the program's one connection, its shared transactions and scratch queries.
// Windows read through SelectTransaction and write through EditTransaction, committing each change.
class TFDB {
public:
    explicit TFDB(db::ConnectionParams params);
    ~TFDB();

    // Opens the connection (a missing local file is created with the schema). False on failure,
    // with the reason in lastError().
    bool ConnectDatabase();
    void Disconnect();
    const QString& lastError() const { return m_lastError; }

    db::Database& database() { return m_db; }
    db::Transaction& SelectTransaction() { return m_select; }
    db::Transaction& SelectTransaction2() { return m_select2; }
    db::Transaction& EditTransaction() { return m_edit; }
    // Scratch read query: text sent unchanged, commits after each execution (a select when its cursor
    // closes).
    db::Query& TMPFIBQuery() { return *m_tmpQuery; }
    // Scratch write query: text sent unchanged, commits after each execution.
    db::Query& TMPFIBEdit() { return *m_tmpEdit; }

    // Runs one statement on the write transaction and commits it; on an error it rolls back and
    // throws the error on.
    void execEdit(const db::Statement& statement);
    void execEdit(const QString& sql, const db::Params& params = {}) { execEdit(db::Statement{sql, params}); }
    // Runs the statements in order on the write transaction and commits them together: on an error it
    // rolls all of them back and throws the error on.
    void execEdit(const QList<db::Statement>& statements);
    // Runs a select on the second read transaction, calls `row` for each row and commits; on an error
    // it rolls back and throws the error on.
    void read(const db::Statement& statement, const std::function<void(const db::Query&)>& row);
    // The first column of the first row, or an invalid value when there is no row.
    QVariant readValue(const db::Statement& statement);

    QString MainDir; // folder of the executable, with a trailing slash

    // The user logged in for this run (IND -1 before the login).
    session::TCurrentUser CurrentUser;
    // Sub-contractors appear as entries of their own ("sub_contractor.6" in the rights).
    bool SubContractorVisible = false;
    // Lookup caches, loaded once per run after the login.
    refdata::arraySpravochnik PoligonCach;
    refdata::CarrierCachArray CarrierCach;
    refdata::arraySpravochnik RegionCach;
    refdata::arraySpravochnik GarbageSourceCach;
    refdata::FKKOCachArray FKKOCach;
    // The shared counterparty data set of the counterparty window and its choice dialog.
    db::DataSet& Proprietor() { return *m_proprietor; }

private:
    // Runs the select on the second read transaction and hands the open cursor to `work`.
    void readRows(const db::Statement& statement, const std::function<void(db::Query&)>& work);

    db::Database m_db;
    db::Transaction m_select;
    db::Transaction m_select2;
    db::Transaction m_edit;
    std::unique_ptr<db::Query> m_tmpQuery;
    std::unique_ptr<db::Query> m_tmpEdit;
    std::unique_ptr<db::DataSet> m_proprietor;
    QString m_lastError;
};

} // namespace vorlan::session
