/*
 * Maps a GridSource's rows and fields onto a Qt table of grid columns, and lays a local filter
 * row, search text, sort and pinned rows over the source order through m_rows, which translates
 * shown rows to source rows and back. setSource connects the source's signals. A reset re-resolves
 * column fields and recomputes the order, while single-row changes, inserts and removes drop the
 * per-column caches and patch the order in place. Sorting and filtering read whole columns lazily
 * into m_keys, m_texts and m_types, which stay until dropCaches, so each change of sort, filter or
 * search only calls rebuild. Edits pass canEdit and toFieldValue before reaching the source's
 * setValue.
 */
#include "widgets/DataGridModel.h"

#include "db/DbError.h"
#include "db/Numeric.h"
#include "db/ValueTypes.h"
#include "widgets/GridColumnCache.h"
#include "widgets/GridFormat.h"
#include "widgets/GridSource.h"

#include <QDateTime>

#include <algorithm>

namespace vorlan::widgets {

DataGridModel::DataGridModel(QObject* parent) : QAbstractTableModel(parent) {}

DataGridModel::~DataGridModel() = default;

void DataGridModel::setSource(GridSource* source) {
    // Removes every connection from the previous source to this model, the current-row lambda
    // included, so a replaced source no longer drives resets or row updates here.
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &GridSource::reset, this, &DataGridModel::onSourceReset);
        connect(m_source, &GridSource::rowChanged, this, &DataGridModel::onRowChanged);
        connect(m_source, &GridSource::rowInserted, this, &DataGridModel::onRowInserted);
        connect(m_source, &GridSource::rowRemoved, this, &DataGridModel::onRowRemoved);
        // The source reports its current row as a source index; it is mapped to the shown row, -1
        // when not shown, before being re-emitted.
        connect(m_source, &GridSource::currentChanged, this,
                [this](int sourceRow) { emit sourceCurrentChanged(rowOfSource(sourceRow)); });
    }
    // Runs even for a null source, so the fields resolve to -1 and the order is rebuilt for zero
    // rows inside a model reset.
    onSourceReset();
}

// ---- columns

int DataGridModel::addColumn(GridColumn column) {
    const int index = int(m_columns.size());
    beginInsertColumns(QModelIndex(), index, index);
    // Every per-column vector grows by one entry in step with m_columns, because the rest of the
    // model indexes them all by the same column number; m_fields and m_types start at -1, meaning
    // unresolved and unread.
    m_columns.push_back(std::move(column));
    m_fields.push_back(-1);
    // A new column joins the search only if it is visible.
    m_searchable.push_back(m_columns.back().visible);
    m_filterText.emplace_back();
    m_filters.emplace_back();
    m_keys.emplace_back();
    m_texts.emplace_back();
    m_types.push_back(-1);
    m_footers.addColumn();
    // Re-resolves every column, not only the new one, inside the insert bracket so views see the
    // column already bound.
    resolveFields();
    endInsertColumns();
    return index;
}

int DataGridModel::fieldOf(int column) const {
    // Out-of-range columns give -1 like unbound ones, so callers need only one check.
    return column >= 0 && column < gridColumnCount() ? m_fields[size_t(column)] : -1;
}

int DataGridModel::columnOf(const QString& fieldOrName) const {
    // All field names are tried before any layout name, so a field match in a later column wins
    // over a layout-name match in an earlier one; both comparisons ignore case.
    for (int i = 0; i < gridColumnCount(); ++i)
        if (m_columns[size_t(i)].field.compare(fieldOrName, Qt::CaseInsensitive) == 0) return i;
    for (int i = 0; i < gridColumnCount(); ++i)
        if (m_columns[size_t(i)].layoutName().compare(fieldOrName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void DataGridModel::setColumnTitle(int column, const QString& title) {
    if (column < 0 || column >= gridColumnCount()) return;
    m_columns[size_t(column)].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DataGridModel::setColumnSearchable(int column, bool on) {
    if (column < 0 || column >= gridColumnCount() || m_searchable[size_t(column)] == on) return;
    m_searchable[size_t(column)] = on;
    // Searchability only affects the order while a search text is set, so without one no rebuild
    // is needed.
    if (!m_search.isEmpty()) rebuild();
}

void DataGridModel::resolveFields() {
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_fields[i] =
            m_source && !m_columns[i].field.isEmpty() ? m_source->fieldIndex(m_columns[i].field) : -1;
    m_ticks.resolve(m_source);
}

// ---- rows

int DataGridModel::sourceRow(int row) const {
    return m_rows.sourceRow(row);
}

int DataGridModel::rowOfSource(int sourceRow) const {
    return m_rows.rowOfSource(sourceRow);
}

QVariant DataGridModel::value(int row, int column) const {
    return fieldValue(row, fieldOf(column));
}

QVariant DataGridModel::fieldValue(int row, int field) const {
    const int s = sourceRow(row);
    // A shown row with no source row, an unbound field or a missing source all yield a null
    // QVariant.
    if (s < 0 || field < 0 || !m_source) return {};
    return m_source->value(s, field);
}

QVariant DataGridModel::fieldValue(int row, const QString& field) const {
    return m_source ? fieldValue(row, m_source->fieldIndex(field)) : QVariant();
}

QString DataGridModel::sourceCellText(int sourceRow, int column) const {
    const int f = fieldOf(column);
    if (f < 0 || !m_source) return {};
    const GridColumn& c = m_columns[size_t(column)];
    const QVariant v = m_source->value(sourceRow, f);
    // Lookup columns show the caption for the stored value and nothing for null; other columns
    // format the raw value with the column's display format.
    if (c.hasLookup()) return v.isNull() ? QString() : c.lookupCaption(v);
    return formatCellValue(v, c.displayFormat);
}

QString DataGridModel::cellText(int row, int column) const {
    // Checkbox columns have no text; their state comes from isChecked through CheckStateRole.
    if (column < 0 || column >= gridColumnCount() || m_columns[size_t(column)].checkBox) return {};
    const int s = sourceRow(row);
    return s < 0 ? QString() : sourceCellText(s, column);
}

bool DataGridModel::isChecked(int row, int column) const {
    if (column < 0 || column >= gridColumnCount()) return false;
    const QVariant v = value(row, column);
    const QVariant& on = m_columns[size_t(column)].checkedValue;
    // Values are compared as strings, so an integer 1 matches a checkedValue of "1"; a null value
    // is never checked.
    return !v.isNull() && v.toString() == on.toString();
}

// ---- source signals

void DataGridModel::onSourceReset() {
    beginResetModel();
    resolveFields();
    // Pins and caches are both kept by source row of the old data, so they are dropped before
    // computeOrder builds the order for the new row count.
    m_rows.clearPins();
    dropCaches();
    computeOrder();
    endResetModel();
    emit orderChanged();
}

void DataGridModel::onRowChanged(int sourceRow) {
    dropCaches(); // a changed value never reorders the rows: the row order and its inverse stay
    const int row = rowOfSource(sourceRow);
    // A row that is not shown (-1) emits nothing.
    if (row >= 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataGridModel::onRowInserted(int sourceRow) {
    dropCaches();
    // The shown position is asked for before insertSource changes the order, because
    // beginInsertRows must get the row while the model still has its old layout.
    const int row = m_rows.shownRowOfInserted(sourceRow);
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insertSource(sourceRow);
    endInsertRows();
}

void DataGridModel::onRowRemoved(int sourceRow) {
    dropCaches();
    const int row = rowOfSource(sourceRow);
    if (row < 0) {
        // A row that is not shown still leaves the order's bookkeeping, but views are not told
        // since no shown row goes away.
        m_rows.removeSource(sourceRow, row);
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeSource(sourceRow, row);
    endRemoveRows();
}

// ---- sort and filter

void DataGridModel::setSortKeys(const QList<GridSortKey>& keys) {
    m_sort.clear();
    for (const GridSortKey& k : keys)
        if (k.column >= 0 && k.column < gridColumnCount()) m_sort.append(k);
    // Any new sort, even an unchanged one, unpins the rows moved by moveRowToTop.
    m_rows.clearPins();
    rebuild();
}

void DataGridModel::setColumnFilter(int column, const QString& text) {
    // Unchanged text returns early, so the filter is neither re-parsed nor the rows rebuilt.
    if (column < 0 || column >= gridColumnCount() || m_filterText[size_t(column)] == text) return;
    m_filterText[size_t(column)] = text;
    m_filters[size_t(column)] = FilterExpr::parse(text);
    rebuild();
}

QString DataGridModel::columnFilter(int column) const {
    return column >= 0 && column < gridColumnCount() ? m_filterText[size_t(column)] : QString();
}

void DataGridModel::setSearchText(const QString& text) {
    if (text == m_search) return;
    m_search = text;
    // Matching uses the trimmed, case-folded text, while m_search keeps the raw text so identical
    // input returns early above.
    m_searchFolded = foldCase(text.trimmed());
    rebuild();
}

void DataGridModel::clearFilters() {
    m_search.clear();
    m_searchFolded.clear();
    for (auto& t : m_filterText)
        t.clear();
    for (auto& f : m_filters)
        f = FilterExpr();
    rebuild();
}

bool DataGridModel::isFiltered() const {
    // A search that trims to nothing does not count as filtering.
    if (!m_searchFolded.isEmpty()) return true;
    return std::any_of(m_filters.begin(), m_filters.end(), [](const FilterExpr& f) { return f.isActive(); });
}

void DataGridModel::moveRowToTop(int row) {
    const int s = sourceRow(row);
    if (s < 0) return;
    // The source row, not the shown row, is pinned, so the pin holds across later filtering and
    // sorting until clearPins.
    m_rows.pin(s);
    rebuild();
}

void DataGridModel::rebuild() {
    beginResetModel();
    computeOrder();
    // Footers cover the shown rows, which just changed; the column caches stay because the data
    // did not change.
    m_footers.reset();
    endResetModel();
    emit orderChanged();
}

void DataGridModel::computeOrder() {
    const int n = m_source ? m_source->rowCount() : 0;
    // With no filter, sort or pin, only the row count goes to m_rows and no column is read.
    if (!isFiltered() && m_sort.isEmpty() && m_rows.pinned().empty()) {
        m_rows.setIdentity(n);
        return;
    }
    std::vector<int> rows = m_rows.takeSpare(n);
    // Filtering runs before sorting so the sort only handles kept rows; pins are applied after the
    // sort so it cannot move them.
    if (isFiltered()) filterRows(rows);
    if (!m_sort.isEmpty()) sortRows(rows);
    m_rows.applyPins(rows, n);
    m_rows.setOrder(std::move(rows));
}

namespace {

// Compacts rows in place, keeping their order: each row is written at the next free slot, which is
// claimed only when keep accepts it. E.g. {4, 7, 9} with 7 rejected: 4 stays (kept 1), 7 goes to
// slot 1 unclaimed, 9 overwrites slot 1 (kept 2), giving {4, 9}.
template <typename Keep> void keepRows(std::vector<int>& rows, Keep keep) {
    size_t kept = 0;
    for (const int s : rows) {
        rows[kept] = s;
        kept += keep(s) ? 1 : 0;
    }
    rows.resize(kept);
}

} // namespace

// Each condition of the filter row in turn, each over one column's keys or texts; then the search.
void DataGridModel::filterRows(std::vector<int>& rows) const {
    // The loop stops once no row is left.
    for (int c = 0; c < gridColumnCount() && !rows.empty(); ++c) {
        const FilterExpr& e = m_filters[size_t(c)];
        if (!e.isActive() || fieldOf(c) < 0) continue;
        // Number and date conditions use the column's keys when the column's key kind is one the
        // expression uses; otherwise, e.g. a date condition on a text column, the condition falls
        // through to the text test below.
        if (e.usesKey(KeyKind::Number) || e.usesKey(KeyKind::DateTime)) {
            const ColumnKeys& k = keysOf(c);
            if (e.usesKey(k.kind)) {
                e.keepMatchingKeys(k.kind, k.keys, kNullKey, rows);
                continue;
            }
        }
        const FoldedTexts& texts = foldedTexts(c);
        const std::vector<char> match =
            texts.testEach([&](QStringView t) { return e.matches(t, KeyKind::Text, std::nullopt); });
        // Each text is tested once into match, and each row then looks up its own text's result
        // through textOf.
        keepRows(rows, [&](int s) { return match[texts.textOf[size_t(s)]] != 0; });
    }
    const QString& needle = m_searchFolded;
    if (needle.isEmpty() || rows.empty()) return;
    // Each distinct text of each searched column is looked at once.
    std::vector<std::pair<const FoldedTexts*, std::vector<char>>> searched;
    for (int c = 0; c < gridColumnCount(); ++c) {
        // Columns hidden from search, unbound, or unable to show the needle per mayShow are
        // skipped before any text is read.
        if (!m_searchable[size_t(c)] || fieldOf(c) < 0 || !mayShow(c, needle)) continue;
        const FoldedTexts& texts = foldedTexts(c);
        searched.emplace_back(&texts, texts.testEach([&](QStringView t) { return t.contains(needle); }));
    }
    // A row stays when any searched column's text contains the needle; with no searched column at
    // all, every row is dropped.
    keepRows(rows, [&](int s) {
        return std::any_of(searched.cbegin(), searched.cend(), [&](const auto& column) {
            return column.second[column.first->textOf[size_t(s)]] != 0;
        });
    });
}

// A column of numbers or dates shown without letters cannot show a text holding anything else.
bool DataGridModel::mayShow(int column, const QString& foldedNeedle) const {
    const GridColumn& c = m_columns[size_t(column)];
    // Lookup columns, and formats with any letter other than y, d, h, n, s or z, are always
    // searched.
    if (c.hasLookup() || std::any_of(c.displayFormat.cbegin(), c.displayFormat.cend(), [](QChar ch) {
            return ch.isLetter() && ch.toLower() != u'y' && ch.toLower() != u'd' && ch.toLower() != u'h' &&
                   ch.toLower() != u'n' && ch.toLower() != u's' && ch.toLower() != u'z';
        }))
        return true;
    const int type = valueType(column);
    if (c.displayFormat.contains(QLatin1String("mmm"), Qt::CaseInsensitive)) return true;
    QString allowed;
    // Number columns admit only digits, comma, minus and space, and date or time columns only
    // digits, dot, colon and space; a needle with any other character skips the column, e.g.
    // "12.5" in a Double column. Columns of any other type are searched.
    if (db::isIntegerType(type) || type == QMetaType::Double || type == QMetaType::Float ||
        type == qMetaTypeId<db::Numeric>())
        allowed = QStringLiteral("0123456789,- ");
    else if (type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime)
        allowed = QStringLiteral("0123456789.: ");
    else
        return true;
    return std::all_of(foldedNeedle.cbegin(), foldedNeedle.cend(),
                       [&](QChar ch) { return allowed.contains(ch); });
}

// The type of the column's first value that is not null (UnknownType when there is none).
int DataGridModel::valueType(int column) const {
    // The type is cached through this reference, so the scan runs once per column until dropCaches
    // resets it to -1.
    int& type = m_types[size_t(column)];
    if (type >= 0) return type;
    // UnknownType is stored before scanning so a column holding only nulls is not scanned again.
    type = QMetaType::UnknownType;
    const int f = fieldOf(column);
    if (f >= 0 && m_source)
        m_source->readColumn(f, [&](int, const db::CellValue* cells, int count) {
            for (int i = 0; i < count && type == QMetaType::UnknownType; ++i)
                type = metaTypeOf(cells[i]);
            return type == QMetaType::UnknownType;
        });
    return type;
}

void DataGridModel::sortRows(std::vector<int>& rows) const {
    std::vector<const ColumnKeys*> keys;
    std::vector<bool> ascending;
    for (const GridSortKey& k : m_sort) {
        // Keys on unbound columns are skipped; with none left, the rows keep their filtered order.
        if (fieldOf(k.column) < 0) continue;
        keys.push_back(&keysOf(k.column));
        ascending.push_back(k.ascending);
    }
    if (keys.empty()) return;
    if (keys.size() == 1) {
        // One key: sort (key, row) pairs, which keeps the comparisons in cache.
        const std::vector<double>& k = keys[0]->keys;
        std::vector<std::pair<double, int>> pairs;
        pairs.reserve(rows.size());
        for (const int s : rows)
            pairs.emplace_back(k[size_t(s)], s);
        // stable_sort keeps rows with equal keys in the order they came in.
        if (ascending[0])
            std::stable_sort(pairs.begin(), pairs.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        else
            std::stable_sort(pairs.begin(), pairs.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = pairs[i].second;
        return;
    }
    // Each later key only decides rows the earlier ones tie on: two rows with first keys 1 and 1
    // and second keys 5 and 3, both ascending, end with the 3 row first; rows equal on every key
    // keep their order.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        for (size_t i = 0; i < keys.size(); ++i) {
            const double x = keys[i]->keys[size_t(a)], y = keys[i]->keys[size_t(b)];
            if (x == y) continue;
            return ascending[i] ? x < y : x > y;
        }
        return false;
    });
}

void DataGridModel::dropCaches() {
    // Which column changed is not tracked, so every column's caches are cleared and read again on
    // next use.
    for (auto& k : m_keys)
        k.reset();
    for (auto& t : m_texts)
        t.reset();
    std::fill(m_types.begin(), m_types.end(), -1);
    m_footers.reset();
}

const ColumnKeys& DataGridModel::keysOf(int column) const {
    auto& slot = m_keys[size_t(column)];
    // Built on first use and kept until dropCaches; the slot is mutable so the const filter and
    // sort can fill it.
    if (!slot)
        slot = std::make_unique<ColumnKeys>(
            readColumnKeys(m_columns[size_t(column)], m_source, fieldOf(column)));
    return *slot;
}

const FoldedTexts& DataGridModel::foldedTexts(int column) const {
    auto& slot = m_texts[size_t(column)];
    // Built on first use and kept until dropCaches, like the keys.
    if (!slot)
        slot = std::make_unique<FoldedTexts>(
            readFoldedTexts(m_columns[size_t(column)], m_source, fieldOf(column)));
    return *slot;
}

// ---- ticks

void DataGridModel::setKeyField(const QString& field) {
    m_ticks.setKeyField(field);
    m_ticks.resolve(m_source);
    emit ticksChanged();
}

bool DataGridModel::isTicked(int row) const {
    const int s = sourceRow(row);
    // isEmpty is checked first so no key is read from the source while nothing is ticked.
    return s >= 0 && !m_ticks.isEmpty() && m_ticks.contains(m_ticks.keyOf(m_source, s));
}

void DataGridModel::setTicked(int row, bool on) {
    const int s = sourceRow(row);
    // Returns early when the row already has the requested state, so no signal fires.
    if (s < 0 || isTicked(row) == on) return;
    m_ticks.set(m_ticks.keyOf(m_source, s), on);
    emit headerDataChanged(Qt::Vertical, row, row);
    emit ticksChanged();
}

void DataGridModel::clearTicks() {
    if (!m_ticks.clear()) return;
    // The whole vertical header is announced, clamped to row 0 for an empty model.
    emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
    emit ticksChanged();
}

QList<int> DataGridModel::tickedRows() const {
    QList<int> rows;
    if (m_ticks.isEmpty()) return rows;
    // Walks every shown row, reading one key per row; ticked rows that are filtered out are never
    // returned.
    for (int r = 0; r < rowCount(); ++r)
        if (isTicked(r)) rows.append(r);
    return rows;
}

// ---- footers

QVariant DataGridModel::footerValue(int column) const {
    if (column < 0 || column >= gridColumnCount()) return {};
    const int f = fieldOf(column);
    // The reader reads shown rows and is left empty for an unbound column; it captures locals by
    // reference, so it must not be kept past this call.
    return m_footers.value(
        column, m_columns[size_t(column)], rowCount(),
        f < 0 ? std::function<QVariant(int)>() : [&](int row) { return fieldValue(row, f); });
}

// ---- editing

void DataGridModel::setEditPolicy(bool readOnly, Operations operations) {
    if (readOnly == m_readOnly && operations == m_operations) return;
    beginResetModel(); // flags change everywhere
    m_readOnly = readOnly;
    m_operations = operations;
    endResetModel();
}

bool DataGridModel::canEdit(int row, int column) const {
    // A read-only model, a missing source, an unbound or read-only column, or a row with no source
    // row each refuse editing.
    if (m_readOnly || !m_source || fieldOf(column) < 0 || m_columns[size_t(column)].readOnly) return false;
    const int s = sourceRow(row);
    if (s < 0) return false;
    // The source's current row in insert mode needs the Insert operation, every other row needs
    // Update; cellEditable, when set, decides last.
    const bool inserting = m_source->isInserting() && m_source->currentRow() == s;
    if (!m_operations.testFlag(inserting ? Operation::Insert : Operation::Update)) return false;
    return !cellEditable || cellEditable(row, column);
}

QVariant DataGridModel::toFieldValue(const QVariant& input, const QVariant& old, bool* ok) const {
    *ok = true;
    // Non-string input passes through unchanged; strings are converted by the type of the cell's
    // old value.
    if (input.metaType().id() != QMetaType::QString) return input;
    const QString text = input.toString();
    const QString trimmed = text.trimmed();
    // Without an old value the untrimmed text is stored, or null when empty.
    if (old.isNull() || !old.isValid()) return text.isEmpty() ? QVariant() : QVariant(text);
    const int type = old.metaType().id();
    const bool numeric = db::isIntegerType(type) || type == QMetaType::Double || type == QMetaType::Float ||
                         old.metaType() == QMetaType::fromType<db::Numeric>();
    // Blank input clears a numeric cell rather than failing.
    if (numeric && trimmed.isEmpty()) return QVariant();
    QString number = trimmed;
    // Spaces are removed and a comma becomes the decimal point, so "1 234,5" becomes 1234.5 for a
    // Double but fails for an integer column with *ok false.
    number.remove(u' ').replace(u',', u'.');
    if (db::isIntegerType(type)) {
        const qlonglong v = number.toLongLong(ok);
        return *ok ? QVariant(v) : QVariant();
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double v = number.toDouble(ok);
        return *ok ? QVariant(v) : QVariant();
    }
    if (old.metaType() == QMetaType::fromType<db::Numeric>()) {
        // The new Numeric keeps the scale of the old value.
        const db::Numeric v = db::Numeric::fromString(number, old.value<db::Numeric>().scale, ok);
        return *ok ? QVariant::fromValue(v) : QVariant();
    }
    // Any other type gets the untrimmed text.
    return text;
}

// ---- QAbstractTableModel

int DataGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows.count();
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : gridColumnCount();
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row(), column = index.column();
    const GridColumn& c = m_columns[size_t(column)];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column);
    case Qt::EditRole:
        return value(row, column);
    case Qt::CheckStateRole:
        if (!c.checkBox) return {};
        return isChecked(row, column) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& input, int role) {
    if (!index.isValid() || !canEdit(index.row(), index.column())) return false;
    const int column = index.column(), s = sourceRow(index.row());
    const GridColumn& c = m_columns[size_t(column)];
    QVariant v;
    if (role == Qt::CheckStateRole) {
        // A checkbox write stores the column's checkedValue or uncheckedValue, never the raw check
        // state.
        v = input.toInt() == Qt::Checked ? c.checkedValue : c.uncheckedValue;
    } else if (role == Qt::EditRole) {
        bool ok = true;
        // The cell's current value picks the conversion; a failed number parse emits the error and
        // stores nothing.
        v = toFieldValue(input, value(index.row(), column), &ok);
        if (!ok) {
            emit errorOccurred(QStringLiteral("'%1' не является числом").arg(input.toString()));
            return false;
        }
    } else {
        return false;
    }
    // Exceptions from the source become errorOccurred with db::operatorMessage's text and a false
    // return, so none leaves setData.
    try {
        m_source->setValue(s, fieldOf(column), v);
    } catch (const std::exception& e) {
        emit errorOccurred(db::operatorMessage(e));
        return false;
    }
    return true;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers number shown rows from 1, e.g. section 0 shows 1, whatever the source row.
    if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= gridColumnCount()) return {};
    const GridColumn& c = m_columns[size_t(section)];
    if (role == Qt::DisplayRole) return c.title;
    if (role == Qt::ToolTipRole && !c.titleHint.isEmpty()) return c.titleHint;
    return {};
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!canEdit(index.row(), index.column())) return f;
    // Checkbox columns become user-checkable rather than editable, so their edits arrive in
    // setData through CheckStateRole.
    return f | (m_columns[size_t(index.column())].checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

} // namespace vorlan::widgets
