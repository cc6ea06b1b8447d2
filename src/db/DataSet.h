#pragma once
#include "db/Query.h"
#include "db/RowCodec.h"
#include "db/SaveCheck.h"
#include "db/TextNumbers.h"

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
// ":OLD_X" takes field X as it was before the edit. Sorting and filtering are local and never re-query.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Row = QList<QVariant>;
    // Read access to one stored row (values are decoded as they are read).
    class RowRef {
    public:
        RowRef(const DataSet& set, size_t index) : m_set(set), m_index(index) {}
        QVariant operator[](int column) const { return m_set.storedValue(m_index, column); }

    private:
        const DataSet& m_set;
        size_t m_index;
    };
    struct SortKey {
        int column;
        bool ascending = true;
    };

    DataSet(Database& db, Transaction& read, Transaction& write, QObject* parent = nullptr);
    ~DataSet() override;

    void setSelectSql(const QString& sql);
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
    // Re-reads the rows; keeps sort and filter and, where the row still exists, the current record
    // (matched by the first column).
    void reopen();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Fields
    int fieldCount() const { return int(m_fieldNames.size()); }
    const QStringList& fieldNames() const { return m_fieldNames; }
    int fieldIndex(const QString& name) const; // case-insensitive; -1 when missing

    // Rows as the grid sees them (after the local filter and sort).
    int recordCount() const { return int(m_view.size()); }
    int totalCount() const { return int(m_rows.size()); }
    Row row(int viewRow) const { return materialize(size_t(m_view[size_t(viewRow)])); }
    QVariant value(int viewRow, int column) const;
    QVariant value(int viewRow, const QString& field) const;
    // Every row's value of one column as the grid sees them, in order, in stored form (no QVariant per
    // value where the row is still packed), a block of rows at a time: `visit` gets the cells of rows
    // firstRow, firstRow + 1, ... and returns false to stop. A column out of range reads as nulls. The
    // cells are valid only during the call.
    using CellVisitor = std::function<bool(int firstRow, const CellValue* cells, int count)>;
    void readColumn(int column, const CellVisitor& visit) const;

    // Current record
    int currentRow() const { return m_current; }
    void setCurrentRow(int viewRow);
    bool isEmpty() const { return m_view.empty(); }
    // Field of the current record; in edit or insert state the edited value.
    QVariant fieldValue(const QString& field) const;
    void setFieldValue(const QString& field, const QVariant& value); // starts editing when browsing

    void edit();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    void refreshRecord();

    // Local sort and filter
    void setSort(const QList<SortKey>& keys);
    const QList<SortKey>& sort() const { return m_sort; }
    void setFilter(std::function<bool(const RowRef&)> accept);
    void clearFilter() { setFilter({}); }
    bool isFiltered() const { return bool(m_filter); }

signals:
    void reset();                 // rows, fields or order changed as a whole
    void rowChanged(int viewRow); // one row's values changed
    void rowInserted(int viewRow);
    void rowRemoved(int viewRow);
    void currentChanged(int viewRow);
    void stateChanged(State state);

private:
    // Rows straight from the server stay packed; a row that was posted, inserted or refreshed
    // holds its values decoded.
    struct StoredRow {
        QByteArray packed;
        Row values;
        bool decoded = false;
    };
    // Values of a fixed-width column (RowCodec::isFixed) side by side, by stored row; read whole
    // columns from here, not from the rows spread over memory.
    struct FixedColumn {
        bool used = false;
        std::vector<quint64> raw;
        std::vector<quint8> isNull;
    };
    // The texts of a character column that repeats few of them (names from other tables): each
    // distinct text once, and each stored row's text by number. Built while the rows are read; a
    // column of mostly distinct texts is not kept.
    struct RepeatedTexts {
        static constexpr quint32 kNull = 0xFFFFFFFF;
        bool used = false;
        std::vector<quint32> textOf; // per stored row
        QByteArray bytes;            // the distinct texts one after another
        std::vector<std::pair<quint32, quint32>> slices;
        TextNumbers numbers; // while reading: views into packed rows
    };
    void appendStored(const QByteArray& packed);
    static constexpr int kCellBlock = 256; // cells handed to a column reader at a time
    void readRepeated(int column, const CellVisitor& visit) const;
    void fixedBlock(int column, int first, int n, CellValue* cells, QVariant* holders) const;
    void packedBlock(int column, int first, int n, CellValue* cells, QVariant* holders) const;
    void appendText(RepeatedTexts& texts, const QByteArray& packed, int column, QVariant& holder);
    static CellValue decodedCell(const StoredRow& r, int column);
    QVariant storedValue(size_t rowIndex, int column) const;
    Row materialize(size_t rowIndex) const;
    void store(size_t rowIndex, Row values);
    void removeStored(size_t rowIndex);
    void rebuildView();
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
    int viewIndexOf(size_t rowIndex) const;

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
    std::vector<StoredRow> m_rows;
    std::shared_ptr<const RowCodec> m_codec;
    std::vector<FixedColumn> m_fixed;             // per field
    std::vector<int> m_fixedFields, m_textFields; // fields with a FixedColumn or RepeatedTexts in use
    std::vector<RepeatedTexts> m_repeated;        // per field
    size_t m_decodedRows = 0;                     // rows that hold their values decoded
    std::vector<int> m_view;
    QList<SortKey> m_sort;
    std::function<bool(const RowRef&)> m_filter;
    int m_current = -1;
    State m_state = State::Inactive;
    Row m_buffer; // the record being edited or inserted
};

} // namespace vorlan::db
