#pragma once
#include "db/ConnectionSettings.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include <QString>
#include <memory>

namespace vorlan::db {

// The data module: the program's one connection, its shared transactions and scratch queries.
// Windows read through SelectTransaction and write through EditTransaction, committing each change.
class TFDB {
public:
    explicit TFDB(ConnectionParams params);
    ~TFDB();

    // Opens the connection (a missing local file is created with the schema). False on failure,
    // with the reason in lastError().
    bool ConnectDatabase();
    void Disconnect();
    const QString& lastError() const { return m_lastError; }

    Database& database() { return m_db; }
    Transaction& SelectTransaction() { return m_select; }
    Transaction& SelectTransaction2() { return m_select2; }
    Transaction& EditTransaction() { return m_edit; }
    // Scratch read query: text sent unchanged, commits after each execution (a select when its cursor closes).
    Query& TMPFIBQuery() { return *m_tmpQuery; }
    // Scratch write query: text sent unchanged, commits after each execution.
    Query& TMPFIBEdit() { return *m_tmpEdit; }

    // Runs one statement with named parameters on the write transaction and commits it.
    void execEdit(const QString& sql, const QList<QPair<QString, QVariant>>& params = {});

    QString MainDir; // folder of the executable, with a trailing slash

private:
    Database m_db;
    Transaction m_select;
    Transaction m_select2;
    Transaction m_edit;
    std::unique_ptr<Query> m_tmpQuery;
    std::unique_ptr<Query> m_tmpEdit;
    QString m_lastError;
};

} // namespace vorlan::db
