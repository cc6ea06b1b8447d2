#pragma once

// Data sets a report reads: rows of named fields, read forward from the start.

#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace vorlan::reports {

class IReportDataSource {
public:
    virtual ~IReportDataSource() = default;

    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    // Back before the first row; the next call of next() gives the first row.
    virtual void rewind() = 0;
    // Moves to the next row; false when there is none.
    virtual bool next() = 0;
    // Value of a field of the current row, by its index in fieldNames().
    virtual QVariant value(int field) const = 0;
};

// Rows held in memory; what callers hand in when they have the rows already.
class MemoryDataSource final : public IReportDataSource {
public:
    MemoryDataSource() = default;
    explicit MemoryDataSource(QStringList fields, QList<QVariantList> rows = {});

    void addRow(QVariantList row);

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    void rewind() override { m_current = -1; }
    bool next() override;
    QVariant value(int field) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    qsizetype m_current = -1;
};

// What a query runner gets besides the statement.
struct QueryContext {
    // Rows to read at most: a runner stops after maxRows + 1, so the caller sees
    // that the query returns more than it may.
    qint64 maxRows = 0;
    // Called on the calling thread, often, by a runner that waits for its query
    // elsewhere: it keeps the "Стоп" window of a preparation answering. Empty
    // when nothing needs it; the runner may then simply block.
    std::function<void()> idle;
};

// Declared by the program's database layer: runs a template's query on the
// program's connection (read transaction) with bound parameters.
class IQueryRunner {
public:
    virtual ~IQueryRunner() = default;
    // `params` holds the parameters that have a value, by name without the colon;
    // a parameter of the statement that is missing here stays unset (NULL).
    // Throws std::exception (any kind) with the server's text on failure.
    virtual std::unique_ptr<IReportDataSource> run(const QString& sql, const QVariantMap& params,
                                                   const QueryContext& context) = 0;
    // Asks the query that run() is running to stop; called from another thread
    // (the watchdog of a preparation). run() then throws. Nothing when idle.
    virtual void cancel() {}
};

} // namespace vorlan::reports
