#pragma once
#include "db/NamedParams.h"
#include "db/Numeric.h"
#include "db/Statement.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace vorlan::db {

class Database;
class Transaction;
class RowCodec;

// Description of one result column.
struct FieldInfo {
    QString name;     // alias as the statement names it (case kept)
    QString relation; // table it comes from, when known
    QString origin;   // column of that table, when known
    int sqlType = 0;
    int scale = 0;
    int subType = 0;
    int length = 0;
};

// One SQL statement with named parameters (":NAME"). Values are bound by name (case-insensitive,
// every occurrence), read as QVariant, or as typed optionals through the helpers below.
class Query {
public:
    Query(Database& db, Transaction& tx, const QString& sql = QString());
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setSql(const QString& sql);
    // The statement's text with its values bound.
    void setStatement(const Statement& statement);
    const QString& sql() const { return m_sql; }
    // Off: the text is sent unchanged (a colon is not a parameter).
    void setParamParsing(bool on);
    // On: the transaction is committed after each execution (a select: when its cursor closes).
    void setAutoCommit(bool on) { m_autoCommit = on; }
    Transaction& transaction() const { return m_tx; }

    QStringList paramNames() const; // distinct, upper case, in first-use order
    bool hasParam(const QString& name) const;
    void bind(const QString& name, const QVariant& value); // throws when the statement has no such parameter
    void clearBindings();

    // Runs the statement. A select opens its cursor (read rows with next()); a statement with
    // RETURNING (or an EXECUTE BLOCK without SUSPEND that returns values) has its one row ready.
    void execute();
    bool next();
    void close();
    bool isOpen() const { return m_cursorOpen; }
    bool isSelect() const;

    int fieldCount() const { return m_fields.size(); }
    const QList<FieldInfo>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const; // -1 when missing; case-insensitive
    QVariant value(int index) const;
    QVariant value(const QString& name) const; // throws when the field is missing
    const QList<QVariant>& row() const { return m_row; }
    QList<QVariant> takeRow(); // moves the current row out
    // Fetches the next row without decoding it: a compact copy that codec() decodes value by value.
    bool nextPacked(QByteArray& packed);
    std::shared_ptr<const RowCodec> codec() const;
    // Number of rows changed by the last insert/update/delete.
    int rowsAffected() const { return m_rowsAffected; }

    // Convenience: executes and returns the first column of the first row (null when none).
    QVariant scalar();

private:
    struct Impl;
    void prepare();
    void decodeRow();
    bool fetch();
    std::function<QByteArray(const unsigned char*)> blobReader();
    void finishAutoCommit();

    Database& m_db;
    Transaction& m_tx;
    QString m_sql;
    bool m_parseParams = true;
    bool m_autoCommit = false;
    ParsedSql m_parsed;
    QHash<QString, QVariant> m_values;
    QList<FieldInfo> m_fields;
    QHash<QString, int> m_fieldIndex;
    QList<QVariant> m_row;
    bool m_cursorOpen = false;
    bool m_pendingRow = false; // RETURNING row waiting to be read by next()
    int m_rowsAffected = 0;
    std::unique_ptr<Impl> m_d;
};

// Typed reads of a value as it comes from a Query or a DataSet; nullopt for NULL.
std::optional<qint32> toInt32(const QVariant& v);
std::optional<qint64> toInt64(const QVariant& v);
std::optional<double> toDouble(const QVariant& v);
std::optional<Numeric> toNumeric(const QVariant& v, int scale);
std::optional<QString> toText(const QVariant& v);
std::optional<QDate> toDate(const QVariant& v);
std::optional<QTime> toTime(const QVariant& v);
std::optional<QDateTime> toTimestamp(const QVariant& v);
std::optional<QByteArray> toBytes(const QVariant& v);

// Typed null values to bind (a plain QVariant() binds NULL too).
QVariant nullValue();

} // namespace vorlan::db
