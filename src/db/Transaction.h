#pragma once
#include <QtGlobal>

namespace Firebird {
class ITransaction;
}

namespace vorlan::db {

class Database;

enum class TransactionMode {
    ReadCommittedRead,        // "read", "rec_version", "read_committed": lists and scratch reads
    ReadCommittedWriteNoWait, // "write", "read_committed", "nowait", "rec_version": every change
    // The same, but a row another transaction holds is waited for up to kLockTimeoutSeconds: a holder
    // that died is then cleared by the engine instead of refusing everyone after it (numbering rows).
    ReadCommittedWriteWait,
};

inline constexpr int kLockTimeoutSeconds = 10;

// A transaction on a Database. Starts on first use; rolls back in the destructor unless committed.
// After the connection was restored it starts again on the new attachment.
class Transaction {
public:
    Transaction(Database& db, TransactionMode mode);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Database& database() const { return m_db; }
    TransactionMode mode() const { return m_mode; }

    void start();
    bool isActive() const;
    void commit();
    void rollback();

    // The handle, starting the transaction when needed.
    Firebird::ITransaction* handle();

private:
    void release();
    Database& m_db;
    TransactionMode m_mode;
    Firebird::ITransaction* m_handle = nullptr;
    quint64 m_generation = 0;
};

} // namespace vorlan::db
