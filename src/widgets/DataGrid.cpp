/*
 * Puts a table view over a DataGridModel, with its own title header (titles plus a filter row) and
 * a row header with tick boxes, a search panel above, a footer below and the record count next to
 * the horizontal scroll bar. Rows come from a GridSource. setDataSet wraps a data set in an
 * adapter the grid owns, and setSource takes any source. Model signals keep the count, the
 * footers, the sort marks and the current row up to date. The current row is kept in step both
 * ways between the view and the source, and the m_syncing counter marks the changes the grid makes
 * itself so they are not sent back. Column settings live in the model's GridColumn entries. The
 * header holds what is on screen: section sizes, hidden sections and screen order.
 */
#include "widgets/DataGrid.h"
#include "widgets/DataGridParts.h"

#include "widgets/BusyNotice.h"
#include "widgets/GridDelegate.h"
#include "widgets/GridFormat.h"
#include "widgets/GridHeader.h"
#include "widgets/GridLayout.h"
#include "widgets/GridSource.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace vorlan::widgets {

// A reference with no grid yields an invalid QVariant rather than reading a row.
QVariant CellRef::field(const QString& name) const {
    return grid ? grid->value(row, name) : QVariant();
}

// ---- DataGrid

DataGrid::DataGrid(QWidget* parent) : QWidget(parent), m_emptyText(QString::fromUtf8(kDefaultEmptyText)) {
    m_model = new DataGridModel(this);
    m_view = new View(*this);
    m_header = new GridHeader(m_view);
    m_view->setHorizontalHeader(m_header);
    m_rowHeader = new GridRowHeader(m_view);
    m_rowHeader->setGridModel(m_model);
    m_view->setVerticalHeader(m_rowHeader);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new GridDelegate(*this));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a double click, on the edit key or on any typed key. Selection is always
    // one whole row.
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The status label is added next to the horizontal scroll bar, so the bar stays shown;
    // otherwise the record count would vanish whenever all columns fit.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rows are one text line plus 6 pixels, e.g. a 16-pixel font gives 22-pixel rows. It is also
    // set as the minimum, so rows cannot be dragged smaller.
    const int rowHeight = fontMetrics().height() + 6;
    m_rowHeader->setMinimumSectionSize(rowHeight);
    m_rowHeader->setDefaultSectionSize(rowHeight);

    m_status = new QLabel(this);
    m_status->setContentsMargins(6, 0, 6, 0);
    m_view->addScrollBarWidget(m_status, Qt::AlignLeft);

    m_searchPanel = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(m_searchPanel);
    searchLayout->setContentsMargins(2, 2, 2, 2);
    searchLayout->addWidget(new QLabel(QStringLiteral("Поиск:"), m_searchPanel));
    m_searchEdit = new QLineEdit(m_searchPanel);
    m_searchEdit->setClearButtonEnabled(true);
    searchLayout->addWidget(m_searchEdit, 1);
    m_searchPanel->hide();
    // The grid watches this edit's keys for Escape, Down and Enter (see eventFilter).
    m_searchEdit->installEventFilter(this);

    m_footer = new Footer(*this);
    m_footer->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_searchPanel);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    // Giving the grid the focus gives it to the table view.
    setFocusProxy(m_view);

    m_busy = new BusyNotice(this);

    connect(m_model, &DataGridModel::orderChanged, this, &DataGrid::onOrderChanged);
    connect(m_model, &DataGridModel::sourceCurrentChanged, this, &DataGrid::onSourceCurrentChanged);
    connect(m_model, &DataGridModel::ticksChanged, this, &DataGrid::ticksChanged);
    connect(m_model, &DataGridModel::errorOccurred, this, &DataGrid::showError);
    // Inserted or removed rows change both the record count and the footer totals; changed values
    // (179) can only change the footers.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        updateStatus();
        updateFooter();
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        updateStatus();
        updateFooter();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { updateFooter(); });
    connect(m_header, &GridHeader::titleClicked, this, &DataGrid::onTitleClicked);
    connect(m_header, &GridHeader::filterEdited, this,
            [this](int column, const QString& text) { m_model->setColumnFilter(column, text); });
    connect(m_header, &GridHeader::titleContextMenu, this, &DataGrid::titleContextMenuRequested);
    connect(m_header, &QHeaderView::sectionMoved, this, [this](int logical, int from, int to) {
        m_footer->update();
        emit columnMoved(logical, from, to);
    });
    // A positive new width is kept in the column, so the column shows it again after being hidden
    // and shown. Zero sizes, such as the one a hidden section gets, are skipped.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (size > 0 && logical < columnCount()) column(logical).width = size;
        m_footer->update();
    });
    connect(m_rowHeader, &GridRowHeader::tickClicked, this, &DataGrid::toggleTick);
    // Typing in the search panel filters the model directly; setSearchText sets both the edit and
    // the model.
    connect(m_searchEdit, &QLineEdit::textChanged, m_model, &DataGridModel::setSearchText);
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit cellDoubleClicked(index.row(), index.column()); });
    updateStatus();
}

DataGrid::~DataGrid() {
    // The model must not call back into a half-destroyed grid.
    disconnect(m_model, nullptr, this, nullptr);
}

// ---- data

void DataGrid::setDataSet(db::DataSet* data) {
    // The new adapter is handed to setSource before it replaces the one the grid owns. The old
    // adapter is therefore still alive while setSource disconnects from it, and is freed only
    // afterwards. A null data set clears the source and frees the adapter.
    std::unique_ptr<GridSource> adapter = data ? std::make_unique<DataSetSource>(*data) : nullptr;
    setSource(adapter.get());
    m_ownSource = std::move(adapter);
}

void DataGrid::setSource(GridSource* source) {
    // Drops every connection from the previous source to this grid, including its reset handler.
    if (GridSource* old = m_model->source()) disconnect(old, nullptr, this, nullptr);
    m_model->setSource(source);
    if (!source) return;
    // Fills the grid with one column per source field, titled by the field name, but only while
    // the grid has no columns. It runs now and on each reset, so a source that learns its fields
    // only when reset still gets columns, and a grid with columns of its own is left alone.
    const auto addFieldColumns = [this] {
        if (columnCount() > 0 || !m_model->source()) return;
        for (const QString& field : m_model->source()->fieldNames())
            addColumn(field, field);
    };
    connect(source, &GridSource::reset, this, addFieldColumns);
    addFieldColumns();
    // Picks the current row and the sort marks for the new source.
    onOrderChanged();
}

GridSource* DataGrid::source() const {
    return m_model->source();
}

// ---- columns

GridColumn& DataGrid::addColumn(const QString& field, const QString& title, int width) {
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    return addColumn(std::move(c));
}

GridColumn& DataGrid::addColumn(GridColumn c) {
    // A column starts wide enough for its title; the user may narrow it for the session.
    if (c.resizable) c.width = std::max(c.width, m_header->titleFitWidth(c.title));
    const int index = m_model->addColumn(std::move(c));
    applyColumn(index);
    return m_model->column(index);
}

// Pushes a column's width, resize mode and visibility into the header. A filter editor appears
// only for a column bound to a field, and hidden columns are left out of the search.
void DataGrid::applyColumn(int index) {
    const GridColumn& c = m_model->column(index);
    m_header->resizeSection(index, c.width);
    m_header->setSectionResizeMode(index, c.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    m_header->setSectionHidden(index, !c.visible);
    m_header->setFilterable(index, !c.field.isEmpty());
    m_model->setColumnSearchable(index, c.visible);
    updateFooter();
}

int DataGrid::columnCount() const {
    return m_model->gridColumnCount();
}

GridColumn& DataGrid::column(int index) {
    return m_model->column(index);
}

const GridColumn& DataGrid::column(int index) const {
    return m_model->column(index);
}

int DataGrid::columnIndex(const QString& fieldOrName) const {
    return m_model->columnOf(fieldOrName);
}

GridColumn* DataGrid::findColumn(const QString& fieldOrName) {
    const int i = columnIndex(fieldOrName);
    return i < 0 ? nullptr : &column(i);
}

void DataGrid::setColumnTitle(int c, const QString& title) {
    m_model->setColumnTitle(c, title);
    // A new title that the column cannot show whole widens it.
    if (c >= 0 && c < columnCount() && column(c).resizable &&
        column(c).width < m_header->titleFitWidth(title))
        setColumnWidth(c, m_header->titleFitWidth(title));
    // The header and the view recompute their geometry and the header repaints, because a
    // different title can change the space the header needs.
    m_header->updateGeometry();
    m_view->updateGeometry();
    m_header->announceGeometry();
    m_header->viewport()->update();
}

QString DataGrid::columnTitle(int c) const {
    return c >= 0 && c < columnCount() ? column(c).title : QString();
}

void DataGrid::setColumnVisible(int c, bool visible) {
    if (c < 0 || c >= columnCount()) return;
    // Before a shown column is hidden, its width on screen is saved in the column; showing it
    // again (304) restores that width.
    if (!visible && !m_header->isSectionHidden(c)) column(c).width = m_header->sectionSize(c);
    column(c).visible = visible;
    m_header->setSectionHidden(c, !visible);
    // The cursor leaves a column that goes hidden: the arrow keys move nowhere from a hidden cell.
    if (const QModelIndex current = m_view->currentIndex();
        !visible && current.isValid() && current.column() == c)
        selectRow(current.row());
    if (visible) m_header->resizeSection(c, column(c).width);
    // The search panel matches only shown columns.
    m_model->setColumnSearchable(c, visible);
    // Hiding or showing shifts the columns to the right, so the filter editors are placed again.
    m_header->layoutEditors();
    m_header->announceGeometry();
    m_footer->update();
}

bool DataGrid::isColumnVisible(int c) const {
    return c >= 0 && c < columnCount() && !m_header->isSectionHidden(c);
}

void DataGrid::setColumnWidth(int c, int width) {
    if (c < 0 || c >= columnCount()) return;
    column(c).width = width;
    // A hidden column only records the width; it reaches the header when the column is shown.
    if (!m_header->isSectionHidden(c)) m_header->resizeSection(c, width);
}

int DataGrid::columnWidth(int c) const {
    if (c < 0 || c >= columnCount()) return 0;
    // A hidden column reports its remembered width. A shown one reports the size on screen, which
    // may differ after the user drags it or while it stretches.
    return m_header->isSectionHidden(c) ? column(c).width : m_header->sectionSize(c);
}

void DataGrid::setColumnStretch(int c, bool on) {
    if (c < 0 || c >= columnCount()) return;
    m_header->setSectionResizeMode(
        c, on ? QHeaderView::Stretch : (column(c).resizable ? QHeaderView::Interactive : QHeaderView::Fixed));
}

int DataGrid::visualIndex(int c) const {
    return m_header->visualIndex(c);
}

// Takes a column index and a target screen position. A target outside the columns, or the column's
// current position, changes nothing. Example: column 3 shown second, moveColumn(3, 0) puts it
// first.
void DataGrid::moveColumn(int c, int toVisual) {
    const int from = m_header->visualIndex(c);
    if (from < 0 || toVisual < 0 || toVisual >= columnCount() || from == toVisual) return;
    m_header->moveSection(from, toVisual);
}

void DataGrid::refreshView() {
    updateFooter();
    m_header->viewport()->update();
    m_view->viewport()->update();
}

// ---- rows

int DataGrid::rowCount() const {
    return m_model->rowCount();
}

int DataGrid::currentRow() const {
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    // Keeps the current column; with no shown column it falls back to column 0.
    const int column = std::max(0, currentColumn());
    m_view->setCurrentIndex(m_model->index(row, column));
}

// Returns the current cell's column if it is shown, else the first shown column in screen order.
// With every column hidden it returns the current cell's column, or -1 with no current cell.
int DataGrid::currentColumn() const {
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid() && !m_header->isSectionHidden(current.column())) return current.column();
    for (int visual = 0; visual < columnCount(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical)) return logical;
    }
    return current.isValid() ? current.column() : -1;
}

int DataGrid::sourceRow(int row) const {
    return m_model->sourceRow(row);
}

QVariant DataGrid::value(int row, int c) const {
    return m_model->value(row, c);
}

QVariant DataGrid::value(int row, const QString& field) const {
    return m_model->fieldValue(row, field);
}

QString DataGrid::displayText(int row, int c) const {
    return cellParams(row, c).text;
}

CellParams DataGrid::cellParams(int row, int c) const {
    return cellParams(CellRef{this, row, c, value(row, c)});
}

CellParams DataGrid::cellParams(const CellRef& cell) const {
    CellParams p;
    // Starts from the model's text. The grid's handler runs first and the column's handler second,
    // so the column has the last word.
    p.text = m_model->cellText(cell.row, cell.column);
    return applyHandlers(cell, std::move(p));
}

CellParams DataGrid::applyHandlers(const CellRef& cell, CellParams p) const {
    if (onCellParams) onCellParams(cell, p);
    if (cell.column >= 0 && cell.column < columnCount()) {
        const GridColumn& c = column(cell.column);
        if (c.onCellParams) c.onCellParams(cell, p);
    }
    return p;
}

bool DataGrid::hasCellHandlers(int c) const {
    return bool(onCellParams) || (c >= 0 && c < columnCount() && bool(column(c).onCellParams));
}

void DataGrid::setCellEditable(std::function<bool(int, int)> editable) {
    m_model->cellEditable = std::move(editable);
}

// ---- current row

void DataGrid::selectRow(int row) {
    // While the counter is raised, the view's current-row change caused here is not pushed to the
    // source. A row outside 0..rowCount-1 clears the selection, and the row header is still told
    // the row, -1 included.
    ++m_syncing;
    if (row < 0 || row >= rowCount()) {
        m_view->selectionModel()->clear();
    } else {
        const int c = std::max(0, currentColumn());
        m_view->setCurrentIndex(m_model->index(row, c));
    }
    m_rowHeader->setCurrentRow(row);
    --m_syncing;
}

// A row the user picks moves the source to the matching source row, unless the grid itself is
// moving the cursor. If the source refuses, the error is shown, the previous row is selected again
// by a queued call once the current event is done, and currentRowChanged is not emitted.
void DataGrid::onViewCurrentChanged(int row, int previous) {
    m_rowHeader->setCurrentRow(row);
    if (m_syncing == 0 && row >= 0 && source()) {
        const int s = sourceRow(row);
        if (source()->currentRow() != s) {
            ++m_syncing;
            try {
                source()->setCurrentRow(s);
            } catch (const std::exception& e) {
                // The counter is lowered before the error dialog, so it is back to its level on
                // every path out.
                --m_syncing;
                ShowDatabaseError(e, this);
                if (previous >= 0)
                    QMetaObject::invokeMethod(
                        this, [this, previous] { selectRow(previous); }, Qt::QueuedConnection);
                return;
            }
            --m_syncing;
        }
    }
    emit currentRowChanged(row);
}

void DataGrid::onSourceCurrentChanged(int row) {
    // Ignores source moves the grid itself started, and moves to the row that is already current.
    if (m_syncing > 0 || row == currentRow()) return;
    selectRow(row);
    emit currentRowChanged(row);
}

// Runs after the source, sort or filters change. The header shows the new sort keys, and the
// source's current record stays selected at its new shown row. If that record is no longer shown
// and rows remain, the first shown row becomes current and the source is moved to it.
void DataGrid::onOrderChanged() {
    m_header->setSortKeys(m_model->sortKeys());
    int row = source() ? m_model->rowOfSource(source()->currentRow()) : -1;
    if (row < 0 && rowCount() > 0) {
        row = 0;
        if (source()->currentRow() != sourceRow(0)) {
            ++m_syncing;
            try {
                source()->setCurrentRow(sourceRow(0));
            } catch (const std::exception& e) {
                // Even when the source cannot move, row 0 is still selected on screen.
                ShowDatabaseError(e, this);
            }
            --m_syncing;
        }
    }
    selectRow(row);
    updateStatus();
    updateFooter();
    m_view->viewport()->update();
    emit currentRowChanged(row);
}

// ---- sort and filter

void DataGrid::setSort(const QList<GridSortKey>& keys) {
    m_model->setSortKeys(keys);
    emit sortChanged();
}

QList<GridSortKey> DataGrid::sort() const {
    return m_model->sortKeys();
}

void DataGrid::sortByColumn(int c, bool addToSort) {
    // Only columns bound to a field can be sorted. Example with keys [(2, up)]: a plain click on
    // column 2 gives [(2, down)]; a plain click on column 5 gives [(5, up)]; Ctrl+click on 5 gives
    // [(2, up), (5, up)]; Ctrl+click on 2 again turns only that key round.
    if (c < 0 || c >= columnCount() || m_model->fieldOf(c) < 0) return;
    QList<GridSortKey> keys = m_model->sortKeys();
    qsizetype at = -1;
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (keys[i].column == c) at = i;
    if (addToSort) {
        if (at >= 0)
            keys[at].ascending = !keys[at].ascending;
        else
            keys.append({c, true});
    } else if (keys.size() == 1 && at == 0) {
        keys[0].ascending = !keys[0].ascending;
    } else {
        keys = {{c, true}};
    }
    setSort(keys);
}

void DataGrid::onTitleClicked(int c, Qt::KeyboardModifiers modifiers) {
    // An open editor and an edited row are posted first, so the sort works on stored values.
    postEdits();
    sortByColumn(c, modifiers.testFlag(Qt::ControlModifier));
}

void DataGrid::setFilterRowVisible(bool on) {
    m_header->setFilterRowVisible(on);
    // The editors are filled from the model, since filters may have been set while the row was
    // hidden.
    for (int c = 0; c < columnCount(); ++c)
        m_header->setFilterText(c, m_model->columnFilter(c));
}

bool DataGrid::isFilterRowVisible() const {
    return m_header->isFilterRowVisible();
}

void DataGrid::setColumnFilter(int c, const QString& text) {
    m_header->setFilterText(c, text);
    m_model->setColumnFilter(c, text);
}

QString DataGrid::columnFilter(int c) const {
    return m_model->columnFilter(c);
}

void DataGrid::setSearchPanelVisible(bool on) {
    m_searchPanel->setVisible(on);
}

bool DataGrid::isSearchPanelVisible() const {
    return !m_searchPanel->isHidden();
}

void DataGrid::activateSearchPanel() {
    m_searchPanel->show();
    m_searchEdit->setFocus(Qt::OtherFocusReason);
    m_searchEdit->selectAll();
}

void DataGrid::setSearchText(const QString& text) {
    m_searchEdit->setText(text);
    m_model->setSearchText(text);
}

QString DataGrid::searchText() const {
    return m_model->searchText();
}

void DataGrid::clearFilters() {
    // The edits are cleared with their signals blocked, so no filter is applied per edit; the
    // model clears all filters once at the end.
    const QSignalBlocker blockSearch(m_searchEdit);
    m_searchEdit->clear();
    for (int c = 0; c < columnCount(); ++c) {
        if (QLineEdit* e = m_header->filterEditor(c)) {
            const QSignalBlocker block(e);
            e->clear();
        }
    }
    m_model->clearFilters();
}

bool DataGrid::isFiltered() const {
    return m_model->isFiltered();
}

void DataGrid::moveRowToTop(int row) {
    m_model->moveRowToTop(row);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    // Escape clears a non-empty search and is consumed; with an empty search it passes on. Down or
    // Enter moves the focus to the rows. Enter with exactly one row left also makes that row
    // current and reports it.
    if (watched == m_searchEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !m_searchEdit->text().isEmpty()) {
            m_searchEdit->clear();
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Down || enter) {
            m_view->setFocus(Qt::OtherFocusReason);
            if (enter && rowCount() == 1) {
                setCurrentRow(0);
                emit searchRowEntered(0);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- ticks

void DataGrid::setTicksVisible(bool on) {
    m_rowHeader->setTicksVisible(on);
    // Hiding the tick boxes also drops every tick.
    if (!on) clearTicks();
}

bool DataGrid::ticksVisible() const {
    return m_rowHeader->ticksVisible();
}

void DataGrid::setKeyField(const QString& field) {
    m_model->setKeyField(field);
}

bool DataGrid::isTicked(int row) const {
    return m_model->isTicked(row);
}

void DataGrid::setTicked(int row, bool on) {
    m_model->setTicked(row, on);
}

void DataGrid::toggleTick(int row) {
    m_model->setTicked(row, !m_model->isTicked(row));
}

void DataGrid::clearTicks() {
    m_model->clearTicks();
}

int DataGrid::tickedCount() const {
    return m_model->tickedCount();
}

QList<int> DataGrid::tickedRows() const {
    return m_model->tickedRows();
}

// ---- footers and status

QString DataGrid::footerText(int c) const {
    if (c < 0 || c >= columnCount()) return {};
    const GridColumn& col = column(c);
    const QVariant v = m_model->footerValue(c);
    // Count shows the footer value as an integer. Sum uses the column's footer format when it has
    // one, else the usual cell format.
    switch (col.footer) {
    case FooterKind::None:
        return {};
    case FooterKind::Text:
        return v.toString();
    case FooterKind::Count:
        return QString::number(v.toInt());
    case FooterKind::Sum:
        return col.footerFormat.isEmpty() ? formatCellValue(v)
                                          : formatNumberPattern(v.toDouble(), col.footerFormat);
    }
    return {};
}

QString DataGrid::statusText() const {
    return m_status->text();
}

void DataGrid::updateStatus() {
    m_status->setText(QStringLiteral("Записей: %1").arg(rowCount()));
}

void DataGrid::updateFooter() {
    bool any = false;
    // Stops at the first column with a footer; the footer is shown only if one exists.
    for (int c = 0; c < columnCount() && !any; ++c)
        any = column(c).footer != FooterKind::None;
    m_footer->setVisible(any);
    if (any) m_footer->update();
}

// The filter editors and the footer follow the columns when they scroll sideways.
void DataGrid::afterHorizontalScroll() {
    m_header->layoutEditors();
    m_footer->update();
}

// ---- operations

void DataGrid::setAllowedOperations(Operations operations) {
    m_operations = operations;
    applyEditPolicy();
}

void DataGrid::setReadOnly(bool on) {
    m_readOnly = on;
    applyEditPolicy();
}

void DataGrid::applyEditPolicy() {
    // The row current before is selected again after the model takes the new policy.
    const int row = currentRow();
    m_model->setEditPolicy(m_readOnly, m_operations);
    selectRow(row);
}

bool DataGrid::canDeleteRows() const {
    return !m_readOnly && m_operations.testFlag(Operation::Delete);
}

void DataGrid::insertRow() {
    if (m_readOnly || !m_operations.testFlag(Operation::Insert) || !source()) return;
    // An open editor is written first, so its value stays in the row being left. If appending
    // fails, the error is shown and no editing starts.
    m_view->commitOpenEditor();
    try {
        source()->append();
    } catch (const std::exception& e) {
        ShowDatabaseError(e, this);
        return;
    }
    editCurrentCell();
}

void DataGrid::deleteCurrentRow() {
    const int row = currentRow();
    if (!canDeleteRows() || row < 0 || !source()) return;
    if (!ConfirmDelete(this, QStringLiteral("Удалить запись?"))) return;
    try {
        // The shown row is mapped to the source row, because sorting and filtering reorder the
        // rows.
        source()->deleteRow(sourceRow(row));
    } catch (const std::exception& e) {
        ShowDatabaseError(e, this);
    }
}

void DataGrid::moveToNextColumn() {
    m_view->commitOpenEditor();
    const int row = currentRow();
    if (row < 0) return;
    // Finds the next shown column after a screen position, in screen order. Example with A, B
    // (hidden), C: from A it goes to C; from C the row is posted, a new row is appended and the
    // cursor goes to A, the first shown column, found by starting before position 0.
    const auto shownAfter = [this](int visual) {
        for (int v = visual + 1; v < columnCount(); ++v)
            if (!m_header->isSectionHidden(m_header->logicalIndex(v))) return m_header->logicalIndex(v);
        return -1;
    };
    const int next = shownAfter(m_header->visualIndex(currentColumn()));
    if (next >= 0) {
        m_view->setCurrentIndex(m_model->index(row, next));
        return;
    }
    if (m_readOnly || !m_operations.testFlag(Operation::Insert) || !source()) return;
    try {
        source()->post();
        source()->append();
    } catch (const std::exception& e) {
        ShowDatabaseError(e, this);
        return;
    }
    const int first = shownAfter(-1);
    if (first >= 0) m_view->setCurrentIndex(m_model->index(currentRow(), first));
}

void DataGrid::editCurrentCell() {
    const int row = currentRow();
    if (row < 0) return;
    QModelIndex target = m_view->currentIndex();
    // If the current cell cannot be edited, the first shown editable cell of the row in screen
    // order is used; if there is none, nothing happens.
    if (!(m_model->flags(target) & Qt::ItemIsEditable)) {
        target = QModelIndex();
        for (int visual = 0; visual < columnCount() && !target.isValid(); ++visual) {
            const int logical = m_header->logicalIndex(visual);
            const QModelIndex candidate = m_model->index(row, logical);
            if (!m_header->isSectionHidden(logical) && (m_model->flags(candidate) & Qt::ItemIsEditable))
                target = candidate;
        }
    }
    if (!target.isValid()) return;
    m_view->setFocus(Qt::OtherFocusReason);
    // The cursor moves within the same row, so the source is not positioned again.
    ++m_syncing;
    m_view->setCurrentIndex(target);
    --m_syncing;
    m_view->edit(target);
}

void DataGrid::commitOpenEditor() {
    m_view->commitOpenEditor();
}

void DataGrid::postEdits() {
    m_view->commitOpenEditor();
    // Posts only while the source holds an edited row; a failed post is shown as an error.
    if (!source() || !source()->isEditing()) return;
    try {
        source()->post();
    } catch (const std::exception& e) {
        ShowDatabaseError(e, this);
    }
}

void DataGrid::showError(const QString& message) {
    ShowError(ProgramCaption(), message, this);
}

// ---- busy notice, empty text

void DataGrid::setEmptyText(const QString& text) {
    m_emptyText = text;
    m_view->viewport()->update();
}

// ---- layout

QByteArray DataGrid::saveColumnLayout() const {
    QList<ColumnLayoutEntry> entries;
    // Entries follow screen order. A column without a layout name is stored as "#" plus its index,
    // and its width comes from columnWidth, so a hidden column keeps its remembered width.
    for (int visual = 0; visual < columnCount(); ++visual) {
        const int c = m_header->logicalIndex(visual);
        const QString name = column(c).layoutName();
        entries.append({name.isEmpty() ? QStringLiteral("#%1").arg(c) : name, column(c).title, columnWidth(c),
                        isColumnVisible(c)});
    }
    return encodeColumnLayout(entries);
}

bool DataGrid::restoreColumnLayout(const QByteArray& bytes) {
    const auto entries = decodeColumnLayout(bytes);
    if (!entries) return false;
    int position = 0;
    // Stored entries are matched to columns by name, ignoring case, and entries with no column are
    // skipped. Positions count only matched entries, so matched columns go to the front in stored
    // order. Example: stored B, X, A with X gone puts B first and A second, and the other columns
    // follow.
    for (const ColumnLayoutEntry& e : *entries) {
        int c = -1;
        for (int i = 0; i < columnCount() && c < 0; ++i) {
            const QString name = column(i).layoutName();
            if ((name.isEmpty() ? QStringLiteral("#%1").arg(i) : name).compare(e.name, Qt::CaseInsensitive) ==
                0)
                c = i;
        }
        if (c < 0) continue;
        if (e.title != column(c).title) setColumnTitle(c, e.title);
        // A stored width never cuts the column's title.
        const int width =
            column(c).resizable ? std::max(e.width, m_header->titleFitWidth(column(c).title)) : e.width;
        column(c).width = width;
        setColumnVisible(c, e.visible);
        if (e.visible) m_header->resizeSection(c, width);
        moveColumn(c, position++);
    }
    m_header->announceGeometry();
    return true;
}

// ---- parts

QTableView* DataGrid::view() const {
    return m_view;
}

void DataGrid::setAlternatingRowColors(bool on) {
    m_view->setAlternatingRowColors(on);
}

} // namespace vorlan::widgets
