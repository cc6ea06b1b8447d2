#pragma once
#include "db/Query.h"
#include "db/RowStore.h"
#include "db/SaveCheck.h"
#include "db/TableStatements.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace vorlan::db {

class Database;
class Transaction;

// The editable row set behind every list window. Reads every row of its select statement through the
// read transaction; posts, deletes and row refreshes run their own statements through the write
// transaction and are committed at once. Statement parameters take the current row's fields by name;
// ":OLD_X" takes field X as it was before the edit. Rows keep the order the server gave them; sorting,
// filtering and searching are the grid's (widgets::DataGridModel).
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Row = QList<QVariant>;

    DataSet(Database& db, Transaction& read, Transaction& write, QObject* parent = nullptr);
    ~DataSet() override;

    // The list's select and row statements in one call (see TableStatements).
    void setStatements(const TableStatements& statements);
    // A built statement: its text and, in place of any earlier ones, its parameter values.
    void setSelect(const Statement& statement);
    // The select as set, with the parameter values it binds now.
    Statement select() const { return {m_selectSql, m_params}; }
    const QString& selectSql() const { return m_selectSql; }
    void setRefreshSql(const QString& sql) { m_refreshSql = sql; }
    void setInsertSql(const QString& sql) { m_insertSql = sql; }
    const QString& insertSql() const { return m_insertSql; }
    // An update of the form "update T set C=:P,... where K=:KP" is checked before it runs: a row that
    // another session changed since it was read is not overwritten (SaveConflict); the edit stays.
    void setUpdateSql(const QString& sql);
    void setDeleteSql(const QString& sql) { m_deleteSql = sql; }
    const QString& refreshSql() const { return m_refreshSql; }
    // Values of the select statement's own parameters.
    void setParam(const QString& name, const QVariant& value);
    void setRefreshAfterPost(bool on) { m_refreshAfterPost = on; }
    // Runs before each post, in edit or insert state (e.g. to set the author column).
    std::function<void(DataSet&)> beforePost;

    void open();
    void close();
    // Re-reads the rows; keeps, where the row still exists, the current record (matched by the first
    // column).
    void reopen();
    bool isActive() const { return m_state != State::Inactive; }
    // A row is being edited or inserted and not posted yet.
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    State state() const { return m_state; }

    // Fields
    int fieldCount() const { return int(m_fieldNames.size()); }
    const QStringList& fieldNames() const { return m_fieldNames; }
    int fieldIndex(const QString& name) const; // case-insensitive; -1 when missing

    // Rows in the order the server gave them; a row that is being edited gives its edited values.
    int recordCount() const { return m_rows.size(); }
    Row row(int row) const { return m_rows.row(row); }
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& field) const;
    // Every row's value of one column, in order, in stored form (no QVariant per value where the row
    // is still packed), a block of rows at a time: `visit` gets the cells of rows firstRow,
    // firstRow + 1, ... and returns false to stop. A column out of range reads as nulls. The cells are
    // valid only during the call; the bytes of a text cell stay in place until the rows change.
    using CellVisitor = RowStore::CellVisitor;
    void readColumn(int column, const CellVisitor& visit) const;

    // Current record
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    bool isEmpty() const { return m_rows.size() == 0; }
    // Field of the current record; in edit or insert state the edited value.
    QVariant fieldValue(const QString& field) const;
    void setFieldValue(const QString& field, const QVariant& value); // starts editing when browsing

    void edit();
    void append();
    void post();
    // Posts a row being inserted with `insertSql` in place of the list's insert statement, for this row
    // only (an insertion that updates a stored row with the same key, say).
    void postInsert(const QString& insertSql);
    void cancel();
    void deleteRecord();
    void refreshRecord();

signals:
    void reset();             // rows or fields changed as a whole
    void rowChanged(int row); // one row's values changed
    void rowInserted(int row);
    void rowRemoved(int row);
    void currentChanged(int row);
    void stateChanged(State state);

private:
    void postWith(const QString& sql);
    // Drops the current row from the set after it was deleted or no longer matches.
    void dropCurrent();
    void bindFromBuffer(Query& q, const Row& buffer, const Row& original) const;
    enum class WriteCheck {
        None,         // deletion: nothing to compare or read back
        ReadBack,     // insertion: the written columns are read back as stored
        RowUnchanged, // update: refused when the row changed since it was read; then read back
    };
    void runWrite(const QString& sql, const Row& buffer, const Row& original, Row* returned,
                  WriteCheck check);
    // The update's columns that the data set holds, with their fields.
    QList<QPair<QString, int>> checkedColumns() const;
    void checkRowUnchanged(const Row& original);
    void readStoredColumns(Row& row);
    void setState(State s);

    Database& m_db;
    Transaction& m_read;
    Transaction& m_write;
    QString m_selectSql, m_refreshSql, m_insertSql, m_updateSql, m_deleteSql;
    std::optional<UpdateShape> m_updateShape; // of m_updateSql, when it is a plain update by key
    QList<QPair<QString, QVariant>> m_params;
    bool m_refreshAfterPost = false;

    QStringList m_fieldNames;
    QHash<QString, int> m_fieldIndex;
    QStringList m_fieldOrigins; // per field "TABLE.COLUMN" it is read from; "." when computed
    RowStore m_rows;
    int m_current = -1;
    State m_state = State::Inactive;
    Row m_buffer; // the record being edited or inserted
};

} // namespace vorlan::db
