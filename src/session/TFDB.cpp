/*
 * Owns the single connection and its three transactions: two read-committed read transactions and
 * a no-wait write transaction. Scratch queries and the counterparty data set are built on them.
 * Writes go through execEdit on m_edit and reads through readRows on m_select2. Each commits on
 * success and rolls back and rethrows on any exception, so a failed call leaves no pending work on
 * the shared transaction.
 */
#include "session/TFDB.h"

#include "db/DbError.h"
#include "db/Schema.h"

namespace vorlan::session {

using namespace db;

// Members are initialized in declaration order, so m_db exists before the transactions, queries
// and data set that take it.
TFDB::TFDB(ConnectionParams params)
    : m_db(std::move(params)), m_select(m_db, TransactionMode::ReadCommittedRead),
      m_select2(m_db, TransactionMode::ReadCommittedRead),
      m_edit(m_db, TransactionMode::ReadCommittedWriteNoWait),
      m_tmpQuery(std::make_unique<Query>(m_db, m_select2)), m_tmpEdit(std::make_unique<Query>(m_db, m_edit)),
      m_proprietor(std::make_unique<DataSet>(m_db, m_select, m_edit)) {
    // Parameter parsing is off, so text written into these queries reaches the server unchanged.
    // Auto-commit ends their transaction after each execution.
    m_tmpQuery->setParamParsing(false);
    m_tmpQuery->setAutoCommit(true);
    m_tmpEdit->setParamParsing(false);
    m_tmpEdit->setAutoCommit(true);
}

TFDB::~TFDB() = default;

bool TFDB::ConnectDatabase() {
    try {
        // The callback gives a newly created database its schema. A DbError becomes a false
        // return, with the message kept for lastError().
        m_db.open(true, [](Database& db) { initializeNewDatabase(db); });
        return true;
    } catch (const DbError& e) {
        m_lastError = e.message();
        return false;
    }
}

void TFDB::Disconnect() {
    m_proprietor->close();
    m_tmpQuery->close();
    m_tmpEdit->close();
    // Rollback errors are swallowed so that m_db.close() still runs after a broken connection.
    try {
        m_select.rollback();
        m_select2.rollback();
        m_edit.rollback();
    } catch (const DbError&) {
    }
    m_db.close();
}

void TFDB::execEdit(const Statement& statement) {
    Query q(m_db, m_edit);
    q.setStatement(statement);
    try {
        q.execute();
        m_edit.commit();
    } catch (...) {
        m_edit.rollback();
        throw;
    }
}

void TFDB::execEdit(const QList<Statement>& statements) {
    try {
        // If any statement fails, the rollback also undoes the ones that already ran, so none of
        // the run is committed.
        Query q(m_db, m_edit); // prepared once for a run of statements of the same text
        for (const Statement& statement : statements) {
            q.setStatement(statement);
            q.execute();
        }
        m_edit.commit();
    } catch (...) {
        m_edit.rollback();
        throw;
    }
}

void TFDB::read(const Statement& statement, const std::function<void(const Query&)>& row) {
    readRows(statement, [&](Query& q) {
        while (q.next())
            row(q);
    });
}

QVariant TFDB::readValue(const Statement& statement) {
    QVariant value;
    readRows(statement, [&](Query& q) {
        if (q.next()) value = q.value(0);
    });
    return value;
}

void TFDB::readRows(const Statement& statement, const std::function<void(Query&)>& work) {
    try {
        Query q(m_db, m_select2);
        q.setStatement(statement);
        q.execute();
        work(q);
        // The cursor is closed before the commit ends its transaction.
        q.close();
        m_select2.commit();
    } catch (...) {
        m_select2.rollback();
        throw;
    }
}

} // namespace vorlan::session
