#include "db/DataSet.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/SaveCheck.h"
#include "db/Transaction.h"

#include <QDateTime>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace vorlan::db {

namespace {
// Nulls first; numbers, texts and dates by their natural order.
int compareValues(const QVariant& a, const QVariant& b) {
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    if (a.metaType() == QMetaType::fromType<Numeric>() || b.metaType() == QMetaType::fromType<Numeric>()) {
        const double x = *toDouble(a), y = *toDouble(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
        return a.toString().localeAwareCompare(b.toString());
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less) return -1;
    if (o == QPartialOrdering::Greater) return 1;
    return 0;
}

// Tells the days on which a stored local date and time is shown as it is stored. On a day the clock
// moves (and the two days around it) a time may not exist, and QDateTime moves it: such values are
// read through QDateTime as value() reads them.
class PlainDays {
public:
    bool isPlain(qint64 julianDay) {
        if (julianDay == m_lastDay) return m_lastPlain;
        const auto it = m_days.find(julianDay);
        const bool plain =
            it != m_days.end() ? it->second : m_days.emplace(julianDay, check(julianDay)).first->second;
        m_lastDay = julianDay;
        m_lastPlain = plain;
        return plain;
    }

private:
    static bool check(qint64 julianDay) {
        const QTime noon(12, 0);
        int offsets[3] = {};
        for (int i = 0; i < 3; ++i) {
            const QDate date = QDate::fromJulianDay(julianDay - 1 + i);
            const QDateTime moment(date, noon);
            if (!date.isValid() || !moment.isValid() || moment.date() != date || moment.time() != noon)
                return false;
            offsets[i] = moment.offsetFromUtc();
        }
        return offsets[0] == offsets[1] && offsets[1] == offsets[2];
    }

    std::unordered_map<qint64, bool> m_days;
    qint64 m_lastDay = std::numeric_limits<qint64>::min();
    bool m_lastPlain = false;
};

} // namespace

DataSet::DataSet(Database& db, Transaction& read, Transaction& write, QObject* parent)
    : QObject(parent), m_db(db), m_read(read), m_write(write) {}

DataSet::~DataSet() = default;

void DataSet::setSelectSql(const QString& sql) {
    m_selectSql = sql;
}

void DataSet::setUpdateSql(const QString& sql) {
    m_updateSql = sql;
    m_updateShape = ParseUpdateShape(sql);
}

void DataSet::setParam(const QString& name, const QVariant& value) {
    for (auto& p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    m_params.append({name, value});
}

int DataSet::fieldIndex(const QString& name) const {
    return m_fieldIndex.value(name.toUpper(), -1);
}

void DataSet::open() {
    if (isActive()) return;
    Query q(m_db, m_read, m_selectSql);
    for (const auto& [name, value] : m_params)
        if (q.hasParam(name)) q.bind(name, value);
    q.execute();
    m_fieldNames.clear();
    m_fieldIndex.clear();
    m_fieldOrigins.clear();
    for (const FieldInfo& f : q.fields()) {
        m_fieldIndex.insert(f.name.toUpper(), int(m_fieldNames.size()));
        m_fieldNames.append(f.name);
        m_fieldOrigins.append(f.relation.trimmed().toUpper() + u'.' + f.origin.trimmed().toUpper());
    }
    m_rows.clear();
    m_codec = q.codec();
    m_decodedRows = 0;
    m_fixed.assign(size_t(fieldCount()), {});
    m_repeated.assign(size_t(fieldCount()), {});
    m_fixedFields.clear();
    m_textFields.clear();
    for (int c = 0; c < fieldCount(); ++c) {
        m_fixed[size_t(c)].used = m_codec && m_codec->isFixed(c);
        m_repeated[size_t(c)].used = m_codec && m_codec->isText(c);
        if (m_fixed[size_t(c)].used) m_fixedFields.push_back(c);
        if (m_repeated[size_t(c)].used) m_textFields.push_back(c);
    }
    QByteArray packed;
    while (q.nextPacked(packed)) {
        appendStored(packed); // while the row is at hand
        m_rows.push_back({std::move(packed), {}, false});
    }
    for (RepeatedTexts& t : m_repeated)
        t.numbers.clear(); // the rows' own bytes are not looked up any more
    m_read.commit();       // read committed: nothing to keep open once every row is here
    m_state = State::Browse;
    rebuildView();
    m_current = m_view.empty() ? -1 : 0;
    emit reset();
    emit stateChanged(m_state);
    emit currentChanged(m_current);
}

void DataSet::close() {
    if (!isActive()) return;
    m_rows.clear();
    m_fixed.clear();
    m_repeated.clear();
    m_fixedFields.clear();
    m_textFields.clear();
    m_decodedRows = 0;
    m_view.clear();
    m_buffer.clear();
    m_current = -1;
    setState(State::Inactive);
    emit reset();
}

void DataSet::reopen() {
    QVariant key;
    if (m_current >= 0 && fieldCount() > 0) key = value(m_current, 0);
    const bool wasActive = isActive();
    if (wasActive) {
        m_rows.clear();
        m_view.clear();
        m_state = State::Inactive;
    }
    open();
    if (key.isValid() && !key.isNull())
        for (int i = 0; i < recordCount(); ++i)
            if (compareValues(value(i, 0), key) == 0) {
                setCurrentRow(i);
                break;
            }
}

QVariant DataSet::value(int viewRow, int column) const {
    if (viewRow < 0 || viewRow >= recordCount() || column < 0 || column >= fieldCount()) return {};
    if (viewRow == m_current && (m_state == State::Edit || m_state == State::Insert)) return m_buffer[column];
    return storedValue(size_t(m_view[size_t(viewRow)]), column);
}

QVariant DataSet::storedValue(size_t rowIndex, int column) const {
    const StoredRow& r = m_rows[rowIndex];
    if (r.decoded) return column < r.values.size() ? r.values[column] : QVariant();
    return m_codec ? m_codec->value(r.packed, column) : QVariant();
}

void DataSet::appendText(RepeatedTexts& t, const QByteArray& packed, int column, QVariant& holder) {
    const CellValue cell = packed.isEmpty() ? CellValue() : m_codec->cell(packed, column, holder);
    if (cell.kind != CellValue::Kind::Text) {
        t.textOf.push_back(RepeatedTexts::kNull);
        return;
    }
    const auto next = quint32(t.slices.size());
    const quint32 number =
        t.numbers.numberOf(std::string_view(cell.utf8.data(), size_t(cell.utf8.size())), next);
    if (number == next) {
        t.slices.emplace_back(quint32(t.bytes.size()), quint32(cell.utf8.size()));
        t.bytes.append(cell.utf8);
    }
    t.textOf.push_back(number);
    // Mostly distinct texts are read from the rows themselves.
    const size_t rows = t.textOf.size();
    if (rows % 4096 == 0 && rows >= 16384 && t.slices.size() > rows / 2) t = RepeatedTexts();
}

void DataSet::appendStored(const QByteArray& packed) {
    QVariant holder;
    for (const int c : m_textFields)
        if (m_repeated[size_t(c)].used) appendText(m_repeated[size_t(c)], packed, c, holder);
    for (const int c : m_fixedFields) {
        FixedColumn& f = m_fixed[size_t(c)];
        quint64 raw = 0;
        const bool has = !packed.isEmpty() && m_codec && m_codec->rawValue(packed, c, &raw);
        f.raw.push_back(raw);
        f.isNull.push_back(has ? 0 : 1);
    }
}

void DataSet::readColumn(int column, const CellVisitor& visit) const {
    const int count = recordCount();
    if (column < 0 || size_t(column) >= m_fixed.size() || size_t(column) >= m_repeated.size() || !m_codec) {
        const std::vector<CellValue> nulls(size_t(std::min(count, kCellBlock)));
        for (int first = 0; first < count; first += kCellBlock)
            if (!visit(first, nulls.data(), std::min(kCellBlock, count - first))) return;
        return;
    }
    if (m_repeated[size_t(column)].used) return readRepeated(column, visit);
    const bool editing = m_state == State::Edit || m_state == State::Insert;
    std::vector<CellValue> cells(kCellBlock);
    std::vector<QVariant> holders(kCellBlock);
    PlainDays days;
    for (int first = 0; first < count; first += kCellBlock) {
        const int n = std::min(kCellBlock, count - first);
        if (m_fixed[size_t(column)].used)
            fixedBlock(column, first, n, cells.data(), holders.data());
        else
            packedBlock(column, first, n, cells.data(), holders.data());
        for (int i = 0; i < n; ++i) {
            CellValue& cell = cells[size_t(i)];
            if (cell.kind != CellValue::Kind::DateTime || days.isPlain(cell.integer)) continue;
            holders[size_t(i)] = m_codec->value(m_rows[size_t(m_view[size_t(first + i)])].packed, column);
            cell = CellValue::of(holders[size_t(i)]);
        }
        if (editing && m_current >= first && m_current < first + n)
            cells[size_t(m_current - first)] = CellValue::of(m_buffer[column]);
        if (!visit(first, cells.data(), n)) return;
    }
}

CellValue DataSet::decodedCell(const StoredRow& r, int column) {
    return column < r.values.size() ? CellValue::of(r.values[column]) : CellValue();
}

void DataSet::fixedBlock(int column, int first, int n, CellValue* cells, QVariant* holders) const {
    const FixedColumn& fixed = m_fixed[size_t(column)];
    m_codec->fixedCells(column, fixed.raw.data(), fixed.isNull.data(), m_view.data() + first, n, cells,
                        holders);
    if (m_decodedRows == 0) return;
    for (int i = 0; i < n; ++i) {
        const StoredRow& r = m_rows[size_t(m_view[size_t(first + i)])];
        if (r.decoded) cells[i] = decodedCell(r, column);
    }
}

void DataSet::packedBlock(int column, int first, int n, CellValue* cells, QVariant* holders) const {
    // Packed rows lie apart in memory: their headers are fetched well ahead, their values a little ahead.
    constexpr int kHeaderAhead = 32, kValueAhead = 12;
    const auto packedAt = [&](int v) -> const StoredRow* {
        if (v >= recordCount()) return nullptr;
        const StoredRow& r = m_rows[size_t(m_view[size_t(v)])];
        return r.decoded ? nullptr : &r;
    };
    for (int i = 0; i < n; ++i) {
        const int v = first + i;
        if (const StoredRow* ahead = packedAt(v + kHeaderAhead))
            m_codec->prefetchHeader(ahead->packed, column);
        if (const StoredRow* ahead = packedAt(v + kValueAhead)) m_codec->prefetchValue(ahead->packed, column);
        const StoredRow& r = m_rows[size_t(m_view[size_t(v)])];
        cells[i] = r.decoded ? decodedCell(r, column) : m_codec->cell(r.packed, column, holders[i]);
    }
}

void DataSet::readRepeated(int column, const CellVisitor& visit) const {
    const RepeatedTexts& t = m_repeated[size_t(column)];
    const int count = recordCount();
    const bool editing = m_state == State::Edit || m_state == State::Insert;
    std::vector<CellValue> cells(kCellBlock);
    for (int first = 0; first < count; first += kCellBlock) {
        const int n = std::min(kCellBlock, count - first);
        for (int i = 0; i < n; ++i) {
            const size_t rowIndex = size_t(m_view[size_t(first + i)]);
            CellValue& cell = cells[size_t(i)];
            cell = CellValue();
            if (m_decodedRows > 0 && m_rows[rowIndex].decoded) {
                cell = decodedCell(m_rows[rowIndex], column);
                continue;
            }
            const quint32 number = t.textOf[rowIndex];
            if (number == RepeatedTexts::kNull) continue;
            cell.kind = CellValue::Kind::Text;
            cell.utf8 = QByteArrayView(t.bytes.constData() + t.slices[number].first, t.slices[number].second);
            cell.textNumber = qint32(number);
        }
        if (editing && m_current >= first && m_current < first + n)
            cells[size_t(m_current - first)] = CellValue::of(m_buffer[column]);
        if (!visit(first, cells.data(), n)) return;
    }
}

DataSet::Row DataSet::materialize(size_t rowIndex) const {
    const StoredRow& r = m_rows[rowIndex];
    if (r.decoded) return r.values;
    return m_codec ? m_codec->unpack(r.packed) : Row(fieldCount());
}

void DataSet::store(size_t rowIndex, Row values) {
    StoredRow& r = m_rows[rowIndex];
    if (!r.decoded) ++m_decodedRows;
    r.values = std::move(values);
    r.packed.clear();
    r.decoded = true;
}

void DataSet::removeStored(size_t rowIndex) {
    if (m_rows[rowIndex].decoded) --m_decodedRows;
    m_rows.erase(m_rows.begin() + long(rowIndex));
    for (RepeatedTexts& t : m_repeated)
        if (t.used) t.textOf.erase(t.textOf.begin() + long(rowIndex));
    for (FixedColumn& f : m_fixed) {
        if (!f.used) continue;
        f.raw.erase(f.raw.begin() + long(rowIndex));
        f.isNull.erase(f.isNull.begin() + long(rowIndex));
    }
    for (int& v : m_view)
        if (v > int(rowIndex)) --v;
}

QVariant DataSet::value(int viewRow, const QString& field) const {
    return value(viewRow, fieldIndex(field));
}

void DataSet::setCurrentRow(int viewRow) {
    const int target = m_view.empty() ? -1 : std::clamp(viewRow, 0, recordCount() - 1);
    if (target == m_current) return; // staying on the row keeps an edit open
    if (m_state == State::Edit || m_state == State::Insert) post();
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
    if (m_state == State::Browse) edit();
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("Набор данных не в режиме редактирования"));
    m_buffer[c] = v;
    emit rowChanged(m_current);
}

void DataSet::setState(State s) {
    if (s == m_state) return;
    m_state = s;
    emit stateChanged(s);
}

void DataSet::edit() {
    if (m_state == State::Edit || m_state == State::Insert) return;
    if (m_state != State::Browse || m_current < 0) throw DbError(QStringLiteral("Нет текущей записи"));
    m_buffer = row(m_current);
    setState(State::Edit);
}

void DataSet::append() {
    if (!isActive()) throw DbError(QStringLiteral("Набор данных закрыт"));
    if (m_state == State::Edit || m_state == State::Insert) post();
    m_rows.push_back({QByteArray(), Row(fieldCount()), true});
    ++m_decodedRows;
    appendStored(QByteArray());
    m_view.push_back(int(m_rows.size() - 1));
    m_buffer = m_rows.back().values;
    m_current = recordCount() - 1;
    m_state = State::Insert;
    emit rowInserted(m_current);
    emit currentChanged(m_current);
    emit stateChanged(m_state);
}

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

void DataSet::runWrite(const QString& sql, const Row& buffer, const Row& original, Row* returned,
                       WriteCheck check) {
    Query q(m_db, m_write, sql);
    bindFromBuffer(q, buffer, original);
    try {
        if (check == WriteCheck::RowUnchanged) checkRowUnchanged(original);
        try {
            q.execute();
        } catch (const DbError& e) {
            if (isLockConflictCode(e.gdsCode())) throw SaveConflict(SaveConflict::Kind::Locked, e.gdsCode());
            throw;
        }
        if (returned && q.fieldCount() > 0 && q.next()) {
            for (int i = 0; i < q.fieldCount(); ++i) {
                const int c = fieldIndex(q.fields()[i].name);
                if (c >= 0) (*returned)[c] = q.value(i);
            }
        }
        q.close();
        if (returned && check != WriteCheck::None) readStoredColumns(*returned);
        m_write.commit();
    } catch (...) {
        try {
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
        const int field = fieldIndex(param);
        if (field >= 0 && m_fieldOrigins.value(field) == m_updateShape->table + u'.' + column)
            columns.append({column, field});
    }
    return columns;
}

void DataSet::checkRowUnchanged(const Row& original) {
    const QList<QPair<QString, int>> columns = checkedColumns();
    if (columns.isEmpty()) return;
    QStringList names;
    for (const auto& c : columns)
        names << c.first;
    Query q(m_db, m_write, LockedRowSql(*m_updateShape, names, true));
    bindFromBuffer(q, original, original);
    bool found = false;
    try {
        q.execute();
        found = q.next();
    } catch (const DbError& e) {
        if (isLockConflictCode(e.gdsCode())) throw SaveConflict(SaveConflict::Kind::Locked, e.gdsCode());
        throw;
    }
    if (!found) throw SaveConflict(SaveConflict::Kind::Deleted);
    for (int i = 0; i < columns.size(); ++i)
        if (!SameStoredValue(q.value(i), original[columns[i].second]))
            throw SaveConflict(SaveConflict::Kind::Changed);
    q.close();
}

void DataSet::readStoredColumns(Row& row) {
    const QList<QPair<QString, int>> columns = checkedColumns();
    const int key = fieldIndex(m_updateShape ? m_updateShape->keyParam : QString());
    if (columns.isEmpty() || key < 0 || row[key].isNull()) return;
    QStringList names;
    for (const auto& c : columns)
        names << c.first;
    Query q(m_db, m_write, LockedRowSql(*m_updateShape, names, false));
    bindFromBuffer(q, row, row);
    q.execute();
    if (q.next())
        for (int i = 0; i < columns.size(); ++i)
            row[columns[i].second] = q.value(i);
    q.close();
}

void DataSet::post() {
    if (m_state != State::Edit && m_state != State::Insert) return;
    if (beforePost) beforePost(*this);
    const bool inserting = m_state == State::Insert;
    const QString& sql = inserting ? m_insertSql : m_updateSql;
    if (sql.isEmpty())
        throw DbError(inserting ? QStringLiteral("Не задан запрос вставки")
                                : QStringLiteral("Не задан запрос изменения"));
    const size_t rowIndex = size_t(m_view[size_t(m_current)]);
    Row buffer = m_buffer;
    // An update is refused when the row changed since it was read; either way the row then holds
    // what the database stored.
    runWrite(sql, buffer, inserting ? Row() : materialize(rowIndex), &buffer,
             inserting ? WriteCheck::ReadBack : WriteCheck::RowUnchanged);
    store(rowIndex, buffer);
    m_buffer.clear();
    setState(State::Browse);
    if (m_refreshAfterPost && !m_refreshSql.isEmpty())
        refreshRecord();
    else
        emit rowChanged(m_current);
}

void DataSet::cancel() {
    if (m_state == State::Insert) {
        const size_t rowIndex = size_t(m_view[size_t(m_current)]);
        const int removed = m_current;
        m_view.erase(m_view.begin() + m_current);
        removeStored(rowIndex);
        m_buffer.clear();
        m_current = std::min(m_current, recordCount() - 1);
        setState(State::Browse);
        emit rowRemoved(removed);
        emit currentChanged(m_current);
        return;
    }
    if (m_state == State::Edit) {
        m_buffer.clear();
        setState(State::Browse);
        emit rowChanged(m_current);
    }
}

void DataSet::deleteRecord() {
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit) cancel();
    if (m_current < 0) throw DbError(QStringLiteral("Нет текущей записи"));
    if (m_deleteSql.isEmpty()) throw DbError(QStringLiteral("Не задан запрос удаления"));
    const size_t rowIndex = size_t(m_view[size_t(m_current)]);
    const Row values = materialize(rowIndex);
    runWrite(m_deleteSql, values, values, nullptr, WriteCheck::None);
    const int removed = m_current;
    m_view.erase(m_view.begin() + m_current);
    removeStored(rowIndex);
    m_current = std::min(m_current, recordCount() - 1);
    emit rowRemoved(removed);
    emit currentChanged(m_current);
}

void DataSet::refreshRecord() {
    if (m_current < 0 || m_refreshSql.isEmpty()) return;
    if (m_state != State::Browse) throw DbError(QStringLiteral("Запись редактируется"));
    const size_t rowIndex = size_t(m_view[size_t(m_current)]);
    Query q(m_db, m_read, m_refreshSql);
    const Row values = materialize(rowIndex);
    bindFromBuffer(q, values, values);
    q.execute();
    const bool found = q.next();
    if (found) {
        Row fresh(fieldCount());
        for (int i = 0; i < q.fieldCount(); ++i) {
            const int c = fieldIndex(q.fields()[i].name);
            if (c >= 0) fresh[c] = q.value(i);
        }
        store(rowIndex, fresh);
    }
    q.close();
    m_read.commit();
    if (found) {
        emit rowChanged(m_current);
        return;
    }
    // The row is gone (or no longer matches): drop it from the set.
    const int removed = m_current;
    m_view.erase(m_view.begin() + m_current);
    removeStored(rowIndex);
    m_current = std::min(m_current, recordCount() - 1);
    emit rowRemoved(removed);
    emit currentChanged(m_current);
}

void DataSet::setSort(const QList<SortKey>& keys) {
    if (m_state == State::Edit || m_state == State::Insert) post();
    const int keep = m_current >= 0 ? m_view[size_t(m_current)] : -1;
    m_sort = keys;
    rebuildView();
    m_current = keep >= 0 ? viewIndexOf(size_t(keep)) : (m_view.empty() ? -1 : 0);
    emit reset();
    emit currentChanged(m_current);
}

void DataSet::setFilter(std::function<bool(const RowRef&)> accept) {
    if (m_state == State::Edit || m_state == State::Insert) post();
    const int keep = m_current >= 0 ? m_view[size_t(m_current)] : -1;
    m_filter = std::move(accept);
    rebuildView();
    m_current = keep >= 0 ? viewIndexOf(size_t(keep)) : -1;
    if (m_current < 0 && !m_view.empty()) m_current = 0;
    emit reset();
    emit currentChanged(m_current);
}

int DataSet::viewIndexOf(size_t rowIndex) const {
    const auto it = std::find(m_view.begin(), m_view.end(), int(rowIndex));
    return it == m_view.end() ? (m_view.empty() ? -1 : 0) : int(it - m_view.begin());
}

void DataSet::rebuildView() {
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!m_filter || m_filter(RowRef(*this, i))) m_view.push_back(int(i));
    if (m_sort.isEmpty()) return;
    // Decode the sort columns once, then order the view by them.
    std::vector<std::vector<QVariant>> keys;
    for (const SortKey& k : m_sort) {
        std::vector<QVariant> column(m_rows.size());
        if (k.column >= 0 && k.column < fieldCount())
            for (int i : m_view)
                column[size_t(i)] = storedValue(size_t(i), k.column);
        keys.push_back(std::move(column));
    }
    std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
        for (qsizetype k = 0; k < m_sort.size(); ++k) {
            const int c = compareValues(keys[size_t(k)][size_t(a)], keys[size_t(k)][size_t(b)]);
            if (c != 0) return m_sort[k].ascending ? c < 0 : c > 0;
        }
        return false;
    });
}

} // namespace vorlan::db
