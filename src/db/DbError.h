#pragma once
#include <QList>
#include <QString>
#include <stdexcept>

namespace vorlan::db {

// The one exception type of the data layer: the server's message and its GDS code.
class DbError : public std::runtime_error {
public:
    // `statusCodes`: every GDS code of the server's status vector in order (the first is `gdsCode`);
    // empty means `gdsCode` alone.
    DbError(const QString& message, long gdsCode = 0, bool connectionLost = false,
            QList<long> statusCodes = {});

    const QString& message() const { return m_message; }
    long gdsCode() const { return m_gdsCode; }
    // Whether the server named `code` anywhere in its status vector: the first code is often a general
    // one ("arithmetic exception ...", "Dynamic SQL Error") and the cause comes after it.
    bool hasCode(long code) const;
    // True when the error means the attachment is gone (network, shutdown).
    bool connectionLost() const { return m_connectionLost; }

private:
    QString m_message;
    long m_gdsCode;
    bool m_connectionLost;
    QList<long> m_statusCodes;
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
constexpr long arith_except = 335544321L; // "arithmetic exception, numeric overflow, or string truncation"
constexpr long string_truncation = 335544914L;    // "string right truncation"
constexpr long numeric_out_of_range = 335544916L; // "numeric value is out of range"
constexpr long not_valid = 335544347L;            // "validation error for column ..." (a null in NOT NULL)
constexpr long foreign_key = 335544466L;          // "violation of FOREIGN KEY constraint"
constexpr long check_constraint = 335544558L;     // "Operation violates CHECK constraint"
constexpr long dsql_too_many_values = 336397211L; // "Too many values (more than 1500) in member list"
} // namespace gds

// Connection-loss codes: after one of these the attachment must be reopened.
bool isConnectionLossCode(long code);
// Codes of a row or key another transaction holds or wrote first (a lock conflict or time-out, an
// update conflict, a deadlock, a unique key it committed first): a numbering step that meets one may
// be tried again.
bool isHeldByAnotherCode(long code);

// What an operator is told of a failed database operation: a Russian sentence saying what happened and
// what to do (a row held or changed by another user, a lock waited for too long, a duplicate, a text
// too long for its column, a number out of range, an empty required field, a failed check or link, a
// list too long for one statement, a lost connection, else a general one), followed by the server's
// own text; messages of the program's own (no server code) as they are.
QString operatorMessage(const std::exception& error);

} // namespace vorlan::db
