#pragma once
// The data grid of every list window: columns bound to fields (two-level titles, widths, display
// formats, key and pick lists, check boxes, read-only columns), local sort by clicking titles (Ctrl
// adds a column), a filter row, a search panel, row numbers, the record count, footers, per-cell
// colours and painting through handlers, tick boxes for multiple choice, the allowed operations that
// rights take away, a busy notice, the empty text and the column layout as bytes.

#include "widgets/AllowedOperations.h"
#include "widgets/DataGridModel.h"
#include "widgets/GridColumn.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTableView;

namespace vorlan::db {
class DataSet;
}

namespace vorlan::widgets {

class BusyNotice;
class GridHeader;
class GridRowHeader;
class GridSource;

inline constexpr char kDefaultEmptyText[] = "Нет данных для отображения";

class DataGrid : public QWidget, public IAllowedOperations {
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QString emptyText READ emptyText WRITE setEmptyText)

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // ---- data
    // Shows a data set (the grid keeps an adapter of its own).
    void setDataSet(db::DataSet* data);
    // Shows any source; the grid does not own it.
    void setSource(GridSource* source);
    GridSource* source() const;
    DataGridModel* model() const { return m_model; }

    // ---- columns (indexes are the order of adding; the user may move them on screen)
    // The width, visibility and resizing given when a column is added take effect at once; later
    // they change through setColumnWidth and setColumnVisible. The other fields of the returned
    // column may be changed at any time (refreshView repaints).
    GridColumn& addColumn(const QString& field, const QString& title, int width = 80);
    GridColumn& addColumn(GridColumn column);
    int columnCount() const;
    GridColumn& column(int index);
    const GridColumn& column(int index) const;
    // First column bound to the field (or with that layout name), -1 when none.
    int columnIndex(const QString& fieldOrName) const;
    GridColumn* findColumn(const QString& fieldOrName);
    void setColumnTitle(int column, const QString& title);
    QString columnTitle(int column) const;
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    // The column takes the width the others leave (the user no longer resizes it).
    void setColumnStretch(int column, bool on = true);
    // Position on screen; moving keeps the column's index.
    int visualIndex(int column) const;
    void moveColumn(int column, int toVisual);
    // Repaints after handlers or lists of columns were changed.
    void refreshView();

    // ---- rows as shown
    int rowCount() const;
    int currentRow() const;
    void setCurrentRow(int row);
    // The column of the current cell, or the first shown column.
    int currentColumn() const;
    int sourceRow(int row) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& field) const;
    QString displayText(int row, int column) const;
    // What a cell shows after the grid's and the column's handlers (the export reads this too).
    CellParams cellParams(int row, int column) const;
    CellParams cellParams(const CellRef& cell) const;
    // Runs the grid's handler and then the column's on parameters the caller prepared (the export
    // starts from its own "not set" text and colours).
    CellParams applyHandlers(const CellRef& cell, CellParams params) const;
    bool hasCellHandlers(int column) const;
    // Handler asked for every cell before the column's own.
    CellParamsHandler onCellParams;
    // Decides per cell whether it may be edited (besides read-only and the allowed operations).
    void setCellEditable(std::function<bool(int row, int column)> editable);

    // ---- local sort, filter row, search panel
    void setSort(const QList<GridSortKey>& keys);
    QList<GridSortKey> sort() const;
    void setFilterRowVisible(bool on);
    bool isFilterRowVisible() const;
    void setColumnFilter(int column, const QString& text);
    QString columnFilter(int column) const;
    void setSearchPanelVisible(bool on);
    bool isSearchPanelVisible() const;
    // Shows the search panel and gives it the focus.
    void activateSearchPanel();
    void setSearchText(const QString& text);
    QString searchText() const;
    // Clears the filter row and the search text.
    void clearFilters();
    bool isFiltered() const;
    void moveRowToTop(int row);

    // ---- tick boxes for multiple choice
    void setTicksVisible(bool on);
    bool ticksVisible() const;
    // Ticks follow their row through sorting and filtering by this field's value (default: the first).
    void setKeyField(const QString& field);
    bool isTicked(int row) const;
    void setTicked(int row, bool on);
    void clearTicks();
    int tickedCount() const;
    QList<int> tickedRows() const;

    // ---- footers and status
    QString footerText(int column) const;
    QString statusText() const;

    // ---- allowed operations and read-only
    Operations allowedOperations() const override { return m_operations; }
    void setAllowedOperations(Operations operations) override;
    const QMetaObject& gridMetaObject() const override { return DataGrid::staticMetaObject; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    // Enter moves to the next shown column; in the last one it posts the row and starts a new row
    // (where the grid may insert), in its first column. Off: Enter does what the view does.
    void setEnterMovesToNextColumn(bool on) { m_enterToNextColumn = on; }
    bool enterMovesToNextColumn() const { return m_enterToNextColumn; }
    // Insert (new row) and post as the keys do them.
    void insertRow();
    void editCurrentCell();
    void postEdits();
    // Writes what an open cell editor holds into the row (which is then being edited), without posting.
    void commitOpenEditor();

    // ---- busy notice and empty text
    BusyNotice& busyNotice() const { return *m_busy; }
    QString emptyText() const { return m_emptyText; }
    void setEmptyText(const QString& text);

    // ---- column layout
    QByteArray saveColumnLayout() const;
    // False (and nothing changed) when the bytes are not a layout.
    bool restoreColumnLayout(const QByteArray& bytes);

    // ---- parts
    QTableView* view() const;
    QLineEdit* searchEdit() const { return m_searchEdit; }
    GridHeader* header() const { return m_header; }
    GridRowHeader* rowHeader() const { return m_rowHeader; }
    void setAlternatingRowColors(bool on);

signals:
    void currentRowChanged(int row);
    void cellDoubleClicked(int row, int column);
    // Enter in the search panel while the search leaves exactly one row: that row is current (the
    // choosers take it).
    void searchRowEntered(int row);
    void ticksChanged();
    void sortChanged();
    void columnMoved(int column, int fromVisual, int toVisual);
    void titleContextMenuRequested(int column, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class View;
    class Footer;
    // A click on a title: sorts by that column alone, or adds it to the sort (addToSort);
    // a column already sorted turns round.
    void sortByColumn(int column, bool addToSort);
    void toggleTick(int row);
    // Delete as the keys do it (asks first).
    void deleteCurrentRow();
    bool canDeleteRows() const;
    // Enter with setEnterMovesToNextColumn on.
    void moveToNextColumn();
    void onOrderChanged();
    void onViewCurrentChanged(int row, int previous);
    void onSourceCurrentChanged(int row);
    void onTitleClicked(int column, Qt::KeyboardModifiers modifiers);
    void selectRow(int row);
    void updateStatus();
    void updateFooter();
    void applyEditPolicy();
    void showError(const QString& message);
    void applyColumn(int column);
    void afterHorizontalScroll();

    DataGridModel* m_model = nullptr;
    std::unique_ptr<GridSource> m_ownSource;
    View* m_view = nullptr;
    GridHeader* m_header = nullptr;
    GridRowHeader* m_rowHeader = nullptr;
    QWidget* m_searchPanel = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    Footer* m_footer = nullptr;
    QLabel* m_status = nullptr;
    BusyNotice* m_busy = nullptr;
    QString m_emptyText;
    Operations m_operations = kAllOperations;
    bool m_readOnly = false;
    bool m_enterToNextColumn = false;
    int m_syncing = 0;
};

} // namespace vorlan::widgets
