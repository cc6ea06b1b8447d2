#include "session/TFDB.h"

#include "db/DbError.h"
#include "db/Schema.h"

namespace vorlan::session {

using namespace db;

TFDB::TFDB(ConnectionParams params)
    : m_db(std::move(params)), m_select(m_db, TransactionMode::ReadCommittedRead),
      m_select2(m_db, TransactionMode::ReadCommittedRead), m_edit(m_db, TransactionMode::ReadCommittedWriteNoWait),
      m_tmpQuery(std::make_unique<Query>(m_db, m_select2)), m_tmpEdit(std::make_unique<Query>(m_db, m_edit)),
      m_proprietor(std::make_unique<DataSet>(m_db, m_select, m_edit)) {
    m_tmpQuery->setParamParsing(false);
    m_tmpQuery->setAutoCommit(true);
    m_tmpEdit->setParamParsing(false);
    m_tmpEdit->setAutoCommit(true);
}

TFDB::~TFDB() = default;

bool TFDB::ConnectDatabase() {
    try {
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
    try {
        m_select.rollback();
        m_select2.rollback();
        m_edit.rollback();
    } catch (const DbError&) {
    }
    m_db.close();
}

void TFDB::execEdit(const QString& sql, const QList<QPair<QString, QVariant>>& params) {
    Query q(m_db, m_edit, sql);
    for (const auto& [name, value] : params) q.bind(name, value);
    try {
        q.execute();
        m_edit.commit();
    } catch (...) {
        m_edit.rollback();
        throw;
    }
}

} // namespace vorlan::session
