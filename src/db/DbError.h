#pragma once
#include <QString>
#include <stdexcept>

namespace vorlan::db {

// The one exception type of the data layer: the server's message and its GDS code.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, long gdsCode = 0, bool connectionLost = false);

    const QString& message() const { return m_message; }
    long gdsCode() const { return m_gdsCode; }
    // True when the error means the attachment is gone (network, shutdown).
    bool connectionLost() const { return m_connectionLost; }

private:
    QString m_message;
    long m_gdsCode;
    bool m_connectionLost;
};

namespace gds {
constexpr long update_conflict = 335544451L; // "update conflicts with concurrent update"
constexpr long deadlock = 335544336L;        // "deadlock"
constexpr long lock_conflict = 335544345L;   // "lock conflict on no wait transaction"
constexpr long lock_timeout = 335544510L;    // "lock time-out on wait transaction"
constexpr long unique_key_violation = 335544665L;
constexpr long no_dup = 335544349L;
constexpr long io_error = 335544344L;
constexpr long login = 335544472L;
} // namespace gds

// Connection-loss codes: after one of these the attachment must be reopened.
bool isConnectionLossCode(long code);
// Codes of a row or key another transaction holds or wrote first (a lock conflict or time-out, an
// update conflict, a deadlock, a unique key it committed first): a numbering step that meets one may
// be tried again.
bool isHeldByAnotherCode(long code);

// What an operator is told of a failed database operation: a Russian sentence for the errors an
// operator meets (a row held or changed by another user, a duplicate, a lost connection), followed by
// the server's own text; messages of the program's own (no server code) as they are.
QString operatorMessage(const std::exception& error);

} // namespace vorlan::db
