/*
 * Keeps the rows of one select statement in a RowStore, with a cursor (m_current) and a state that
 * is Inactive, Browse, Edit or Insert. open reads every row through the read transaction and
 * commits it at once. edit and append copy the current row into m_buffer, and value() shows that
 * buffer for the current row until it is posted or cancelled. post, deleteRecord and refreshRecord
 * run their own statements; writes go through runWrite on the write transaction, which commits on
 * success and rolls back on any failure. Each change is announced by signals, so models such as
 * DataSetModel stay in step with the rows.
 */
#include "db/DataSet.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/SaveCheck.h"
#include "db/Transaction.h"

#include <algorithm>

namespace vorlan::db {

DataSet::DataSet(Database& db, Transaction& read, Transaction& write, QObject* parent)
    : QObject(parent), m_db(db), m_read(read), m_write(write) {}

DataSet::~DataSet() = default;

void DataSet::setStatements(const TableStatements& statements) {
    // The select and the update go through their setters, so the old parameters are dropped and
    // the update's shape is parsed; the other statements are stored as they are.
    setSelect(statements.select);
    m_refreshSql = statements.refresh;
    m_insertSql = statements.insert;
    setUpdateSql(statements.update);
    m_deleteSql = statements.remove;
    m_refreshAfterPost = statements.refreshAfterPost;
}

void DataSet::setSelect(const Statement& statement) {
    m_selectSql = statement.sql;
    // Parameters of an earlier select are cleared so they are not bound to the new one.
    m_params.clear();
    for (const auto& [name, value] : statement.params)
        setParam(name, value);
}

void DataSet::setUpdateSql(const QString& sql) {
    m_updateSql = sql;
    // When no shape is parsed, checkedColumns comes back empty, so updates run without the
    // row-unchanged check.
    m_updateShape = parseUpdateShape(sql);
}

void DataSet::setParam(const QString& name, const QVariant& value) {
    // Names match without regard to case: setting "id" and then "ID" replaces the value and keeps
    // the first spelling.
    for (auto& p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    m_params.append({name, value});
}

int DataSet::fieldIndex(const QString& name) const {
    // Keys are stored upper-cased by open, so "name" and "NAME" find the same column.
    return m_fieldIndex.value(name.toUpper(), -1);
}

void DataSet::open() {
    // A set that is already active is left as it is; reopen marks it Inactive first so that this
    // call reads the rows again.
    if (isActive()) return;
    Query q(m_db, m_read, m_selectSql);
    for (const auto& [name, value] : m_params)
        if (q.hasParam(name)) q.bind(name, value);
    q.execute();
    m_fieldNames.clear();
    m_fieldIndex.clear();
    m_fieldOrigins.clear();
    for (const FieldInfo& f : q.fields()) {
        // QHash::insert overwrites an existing key, so with two fields named ID at columns 0 and
        // 3, fieldIndex("id") gives 3.
        m_fieldIndex.insert(f.name.toUpper(), int(m_fieldNames.size()));
        m_fieldNames.append(f.name);
        // A computed field has no relation or origin, so it gets "." and never matches a table
        // column in checkedColumns.
        m_fieldOrigins.append(f.relation.trimmed().toUpper() + u'.' + f.origin.trimmed().toUpper());
    }
    m_rows.reset(q.codec(), fieldCount());
    QByteArray packed;
    while (q.nextPacked(packed))
        m_rows.appendPacked(std::move(packed));
    m_read.commit(); // read committed: nothing to keep open once every row is here
    m_state = State::Browse;
    // The cursor starts on the first row, or at -1 when the select returned nothing.
    m_current = isEmpty() ? -1 : 0;
    // reset goes out first so views rebuild before they hear of the new state and cursor.
    emit reset();
    emit stateChanged(m_state);
    emit currentChanged(m_current);
}

void DataSet::close() {
    if (!isActive()) return;
    m_rows.clear();
    // An unposted edit or insert is discarded without being written.
    m_buffer.clear();
    m_current = -1;
    setState(State::Inactive);
    emit reset();
}

void DataSet::reopen() {
    QVariant key;
    // The key is the current row's first column, and while an edit is open it is the edited value.
    if (m_current >= 0 && fieldCount() > 0) key = value(m_current, 0);
    const bool wasActive = isActive();
    if (wasActive) {
        m_rows.clear();
        // The state is set directly, with no stateChanged signal, only so that open does not
        // return early; open then announces Browse.
        m_state = State::Inactive;
    }
    open();
    // A linear search by the first column; with a null key, or with no row that matches, the
    // cursor stays where open put it.
    if (key.isValid() && !key.isNull())
        for (int i = 0; i < recordCount(); ++i)
            if (value(i, 0) == key) {
                setCurrentRow(i);
                break;
            }
}

QVariant DataSet::value(int row, int column) const {
    // Out-of-range coordinates give an invalid QVariant instead of failing.
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount()) return {};
    // While an edit is open, the current row is read from the buffer, not from the stored row.
    if (row == m_current && isEditing()) return m_buffer[column];
    return m_rows.value(row, column);
}

void DataSet::readColumn(int column, const CellVisitor& visit) const {
    RowStore::Overlay overlay;
    // The overlay makes the visitor see the buffer's cells for the row being edited.
    if (isEditing()) overlay = {m_current, &m_buffer};
    m_rows.readColumn(column, visit, overlay);
}

QVariant DataSet::value(int row, const QString& field) const {
    return value(row, fieldIndex(field));
}

void DataSet::setCurrentRow(int row) {
    // For example, with 10 rows a request for row 15 gives 9 and a request for -3 gives 0; an
    // empty set always gives -1.
    const int target = isEmpty() ? -1 : std::clamp(row, 0, recordCount() - 1);
    if (target == m_current) return; // staying on the row keeps an edit open
    // If this post throws, the cursor does not move and the edit stays open.
    if (isEditing()) post();
    m_current = target;
    emit currentChanged(m_current);
}

QVariant DataSet::fieldValue(const QString& field) const {
    const int c = fieldIndex(field);
    if (c < 0) throw DbError(QStringLiteral("Поле %1 не найдено").arg(field));
    return value(m_current, c);
}

void DataSet::setFieldValue(const QString& field, const QVariant& v) {
    const int c = fieldIndex(field);
    if (c < 0) throw DbError(QStringLiteral("Поле %1 не найдено").arg(field));
    // Setting a field while browsing opens an edit; an inactive set fails on the next check.
    if (m_state == State::Browse) edit();
    if (!isEditing()) throw DbError(QStringLiteral("Набор данных не в режиме редактирования"));
    m_buffer[c] = v;
    emit rowChanged(m_current);
}

void DataSet::setState(State s) {
    if (s == m_state) return;
    m_state = s;
    emit stateChanged(s);
}

void DataSet::edit() {
    if (isEditing()) return;
    if (m_state != State::Browse || m_current < 0) throw DbError(QStringLiteral("Нет текущей записи"));
    // The stored row stays as it was read; it supplies the OLD_ values and the comparison for the
    // conflict check.
    m_buffer = row(m_current);
    setState(State::Edit);
}

void DataSet::append() {
    if (!isActive()) throw DbError(QStringLiteral("Набор данных закрыт"));
    // A pending edit is posted first; if that fails, no row is appended.
    if (isEditing()) post();
    // The empty row goes into the store at once, so recordCount includes it; cancel removes it
    // again through dropCurrent.
    m_rows.appendDecoded(Row(fieldCount()));
    m_buffer = Row(fieldCount());
    m_current = recordCount() - 1;
    m_state = State::Insert;
    emit rowInserted(m_current);
    emit currentChanged(m_current);
    emit stateChanged(m_state);
}

// Each parameter is resolved in this order: a field of the same name takes the buffer value; OLD_X
// takes field X from original, or from buffer when original is empty (an insert); any other name
// takes a select parameter. For example, ":OLD_ID" with no field called OLD_ID binds the original
// ID, and a name that matches nothing is left unbound.
void DataSet::bindFromBuffer(Query& q, const Row& buffer, const Row& original) const {
    for (const QString& p : q.paramNames()) {
        const bool old = p.startsWith(QLatin1String("OLD_"));
        int c = fieldIndex(p);
        if (c >= 0) {
            q.bind(p, buffer[c]);
            continue;
        }
        c = old ? fieldIndex(p.mid(4)) : -1;
        if (c >= 0) {
            q.bind(p, original.isEmpty() ? buffer[c] : original[c]);
            continue;
        }
        for (const auto& [name, value] : m_params)
            if (name.compare(p, Qt::CaseInsensitive) == 0) q.bind(p, value);
    }
}

// The conflict check, the write and the read-back share one transaction, so the re-read row, the
// write and the commit happen together, and a failure at any step leaves nothing committed.
void DataSet::runWrite(const QString& sql, const Row& buffer, const Row& original, Row* returned,
                       WriteCheck check) {
    Query q(m_db, m_write, sql);
    bindFromBuffer(q, buffer, original);
    try {
        if (check == WriteCheck::RowUnchanged) checkRowUnchanged(original);
        try {
            q.execute();
        } catch (const DbError& e) {
            // Lock conflicts are reported as a Locked SaveConflict that keeps the engine's code;
            // other errors pass through unchanged.
            if (isLockConflictCode(e.gdsCode())) throw SaveConflict(SaveConflict::Kind::Locked, e.gdsCode());
            throw;
        }
        // Only the first returned row is used, and its columns are matched to fields by name;
        // columns with no matching field are ignored.
        if (returned && q.fieldCount() > 0 && q.next()) {
            for (int i = 0; i < q.fieldCount(); ++i) {
                const int c = fieldIndex(q.fields()[i].name);
                if (c >= 0) (*returned)[c] = q.value(i);
            }
        }
        // The statement is closed before readStoredColumns runs another one on the same
        // transaction.
        q.close();
        if (returned && check != WriteCheck::None) readStoredColumns(*returned);
        m_write.commit();
    } catch (...) {
        try {
            // A failed rollback is ignored so that the original error is the one rethrown.
            m_write.rollback();
        } catch (const DbError&) {
        }
        throw;
    }
}

QList<QPair<QString, int>> DataSet::checkedColumns() const {
    QList<QPair<QString, int>> columns;
    if (!m_updateShape) return columns;
    // Only fields that hold the column itself: a field of the same name computed from it (a name shown
    // with its parent's, say) never equals the stored value.
    for (const auto& [column, param] : m_updateShape->assignments) {
        // A column is checked only when the field named after its parameter reads that same table
        // and column. For example, with table CLIENTS, NAME=:NAME is checked when field NAME comes
        // from CLIENTS.NAME, and skipped when it comes from GROUPS.NAME.
        const int field = fieldIndex(param);
        if (field >= 0 && m_fieldOrigins.value(field) == m_updateShape->table + u'.' + column)
            columns.append({column, field});
    }
    return columns;
}

void DataSet::checkRowUnchanged(const Row& original) {
    const QList<QPair<QString, int>> columns = checkedColumns();
    // With no comparable columns, nothing is checked and the update runs as it is.
    if (columns.isEmpty()) return;
    QStringList names;
    for (const auto& c : columns)
        names << c.first;
    Query q(m_db, m_write, lockedRowSql(*m_updateShape, names, true));
    // Both rows are the row as read, so plain parameters and OLD_ parameters alike take the values
    // the edit started from.
    bindFromBuffer(q, original, original);
    bool found = false;
    try {
        q.execute();
        found = q.next();
    } catch (const DbError& e) {
        if (isLockConflictCode(e.gdsCode())) throw SaveConflict(SaveConflict::Kind::Locked, e.gdsCode());
        throw;
    }
    // A missing row means another session deleted it; a column that differs means another session
    // changed it. Either way the write is abandoned and the edit stays open.
    if (!found) throw SaveConflict(SaveConflict::Kind::Deleted);
    for (int i = 0; i < columns.size(); ++i)
        if (!sameStoredValue(q.value(i), original[columns[i].second]))
            throw SaveConflict(SaveConflict::Kind::Changed);
    q.close();
}

void DataSet::readStoredColumns(Row& row) {
    const QList<QPair<QString, int>> columns = checkedColumns();
    const int key = fieldIndex(m_updateShape ? m_updateShape->keyParam : QString());
    // Nothing is read back without comparable columns, or without a key field, or while the key is
    // null (for example, an insert whose key was not returned).
    if (columns.isEmpty() || key < 0 || row[key].isNull()) return;
    QStringList names;
    for (const auto& c : columns)
        names << c.first;
    Query q(m_db, m_write, lockedRowSql(*m_updateShape, names, false));
    // The key is taken from the written row, so an insert is found by the key it got.
    bindFromBuffer(q, row, row);
    q.execute();
    // When the row is not found, it keeps the values that were written.
    if (q.next())
        for (int i = 0; i < columns.size(); ++i)
            row[columns[i].second] = q.value(i);
    q.close();
}

void DataSet::post() {
    // The statement is chosen by state; when no edit is open, postWith does nothing.
    postWith(m_state == State::Insert ? m_insertSql : m_updateSql);
}

void DataSet::postInsert(const QString& insertSql) {
    if (m_state != State::Insert) throw DbError(QStringLiteral("Нет вставляемой строки"));
    postWith(insertSql);
}

void DataSet::postWith(const QString& sql) {
    if (!isEditing()) return;
    // The hook runs first, so it can still set fields in the buffer; if it throws, the edit stays
    // open.
    if (beforePost) beforePost(*this);
    const bool inserting = m_state == State::Insert;
    if (sql.isEmpty())
        throw DbError(inserting ? QStringLiteral("Не задан запрос вставки")
                                : QStringLiteral("Не задан запрос изменения"));
    // The write fills a copy, so when it fails m_buffer and the stored row are unchanged and the
    // user's edit survives.
    Row buffer = m_buffer;
    // An update is refused when the row changed since it was read; either way the row then holds
    // what the database stored.
    runWrite(sql, buffer, inserting ? Row() : m_rows.row(m_current), &buffer,
             inserting ? WriteCheck::ReadBack : WriteCheck::RowUnchanged);
    // The row in the store changes only after a successful commit.
    m_rows.store(m_current, buffer);
    m_buffer.clear();
    setState(State::Browse);
    // refreshRecord re-reads the row, and it removes the row when the refresh statement no longer
    // finds it.
    if (m_refreshAfterPost && !m_refreshSql.isEmpty())
        refreshRecord();
    else
        emit rowChanged(m_current);
}

void DataSet::cancel() {
    // Cancelling an insert removes the empty row added by append; the state is Browse before the
    // removal is announced.
    if (m_state == State::Insert) {
        m_buffer.clear();
        setState(State::Browse);
        dropCurrent();
        return;
    }
    // In Browse or Inactive state, cancel does nothing.
    if (m_state == State::Edit) {
        m_buffer.clear();
        setState(State::Browse);
        emit rowChanged(m_current);
    }
}

void DataSet::deleteRecord() {
    // A row that was never posted is only discarded, and no delete statement runs.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit) cancel();
    if (m_current < 0) throw DbError(QStringLiteral("Нет текущей записи"));
    if (m_deleteSql.isEmpty()) throw DbError(QStringLiteral("Не задан запрос удаления"));
    const Row values = m_rows.row(m_current);
    // The stored values serve as both the buffer and the original, so ":ID" and ":OLD_ID" bind the
    // same value; deletes are not checked for conflicts.
    runWrite(m_deleteSql, values, values, nullptr, WriteCheck::None);
    dropCurrent();
}

void DataSet::dropCurrent() {
    const int removed = m_current;
    m_rows.remove(removed);
    // The cursor keeps its index, which now points to the next row, or moves back at the end:
    // removing row 4 of 5 leaves the cursor on 3, and removing the only row leaves it at -1.
    m_current = std::min(m_current, recordCount() - 1);
    emit rowRemoved(removed);
    emit currentChanged(m_current);
}

void DataSet::refreshRecord() {
    if (m_current < 0 || m_refreshSql.isEmpty()) return;
    if (m_state != State::Browse) throw DbError(QStringLiteral("Запись редактируется"));
    // The refresh runs on the read transaction, which is committed right after, as in open.
    Query q(m_db, m_read, m_refreshSql);
    const Row values = m_rows.row(m_current);
    bindFromBuffer(q, values, values);
    q.execute();
    const bool found = q.next();
    if (found) {
        // Fields that the refresh statement does not return become null.
        Row fresh(fieldCount());
        for (int i = 0; i < q.fieldCount(); ++i) {
            const int c = fieldIndex(q.fields()[i].name);
            if (c >= 0) fresh[c] = q.value(i);
        }
        m_rows.store(m_current, fresh);
    }
    q.close();
    m_read.commit();
    if (found) {
        emit rowChanged(m_current);
        return;
    }
    dropCurrent(); // the row is gone or no longer matches
}

} // namespace vorlan::db
