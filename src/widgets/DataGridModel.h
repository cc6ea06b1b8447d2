#pragma once
// The table model of a DataGrid: the grid's columns over a GridSource, with the grid's own local
// sort, filter row, search text, pinned rows and ticks laid over the source's order. Values are read
// from the source when they are shown; sorting and filtering read each column they need once
// (GridColumnCache.h) and keep it until the data change.

#include "widgets/AllowedOperations.h"
#include "widgets/GridColumn.h"
#include "widgets/GridFilter.h"
#include "widgets/GridMarks.h"
#include "widgets/GridRowOrder.h"
#include "widgets/GridSource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlan::widgets {

struct ColumnKeys;
struct FoldedTexts;

struct GridSortKey {
    int column = -1;
    bool ascending = true;
    bool operator==(const GridSortKey&) const = default;
};

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridModel(QObject* parent = nullptr);
    ~DataGridModel() override;

    void setSource(GridSource* source);
    GridSource* source() const { return m_source; }

    // Columns
    int addColumn(GridColumn column);
    int gridColumnCount() const { return int(m_columns.size()); }
    GridColumn& column(int index) { return m_columns[size_t(index)]; }
    const GridColumn& column(int index) const { return m_columns[size_t(index)]; }
    // The source field a column shows, or -1.
    int fieldOf(int column) const;
    // First column bound to the field (or named so), -1 when none.
    int columnOf(const QString& fieldOrName) const;
    void setColumnTitle(int column, const QString& title);
    // Hidden columns take no part in the search.
    void setColumnSearchable(int column, bool on);

    // Rows as shown
    int sourceRow(int row) const;
    int rowOfSource(int sourceRow) const; // -1 when the row is filtered out
    QVariant value(int row, int column) const;
    QVariant fieldValue(int row, const QString& field) const;
    QVariant fieldValue(int row, int field) const;
    // The shown text of a cell before any handler runs.
    QString cellText(int row, int column) const;
    bool isChecked(int row, int column) const;

    // Local sort, filter row and search; none of them queries the source again.
    void setSortKeys(const QList<GridSortKey>& keys);
    const QList<GridSortKey>& sortKeys() const { return m_sort; }
    void setColumnFilter(int column, const QString& text);
    QString columnFilter(int column) const;
    void setSearchText(const QString& text);
    const QString& searchText() const { return m_search; }
    void clearFilters();
    bool isFiltered() const;
    // The row goes first (before rows pinned earlier) until the next sort or reset of the data.
    void moveRowToTop(int row);

    // Ticks, kept by the value of the key field (the first field unless set)
    void setKeyField(const QString& field);
    bool isTicked(int row) const;
    void setTicked(int row, bool on);
    void clearTicks();
    int tickedCount() const { return m_ticks.count(); }
    QList<int> tickedRows() const;

    // Footers over the shown rows
    QVariant footerValue(int column) const;

    // Editing
    void setEditPolicy(bool readOnly, Operations operations);
    std::function<bool(int row, int column)> cellEditable;
    bool canEdit(int row, int column) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The source moved its current row; row is the shown row (-1 when not shown).
    void sourceCurrentChanged(int row);
    void ticksChanged();
    void orderChanged();
    // A value the grid could not store: the operator's text (a database error as
    // db::operatorMessage tells it).
    void errorOccurred(const QString& message);

private:
    void onSourceReset();
    void onRowChanged(int sourceRow);
    void onRowInserted(int sourceRow);
    void onRowRemoved(int sourceRow);
    void resolveFields();
    void rebuild();
    void computeOrder();
    // Keeps the rows the filter row and the search text accept.
    void filterRows(std::vector<int>& rows) const;
    bool mayShow(int column, const QString& foldedNeedle) const;
    int valueType(int column) const;
    void sortRows(std::vector<int>& rows) const;
    void dropCaches(); // the per-column caches and footers (not the row order)
    const ColumnKeys& keysOf(int column) const;
    const FoldedTexts& foldedTexts(int column) const;
    QString sourceCellText(int sourceRow, int column) const;
    QVariant toFieldValue(const QVariant& input, const QVariant& old, bool* ok) const;

    QPointer<GridSource> m_source;
    std::deque<GridColumn> m_columns;
    std::vector<int> m_fields;      // source field of each column
    std::vector<bool> m_searchable; // per column
    std::vector<QString> m_filterText;
    std::vector<FilterExpr> m_filters;
    QString m_search, m_searchFolded;
    QList<GridSortKey> m_sort;
    GridRowOrder m_rows;

    mutable std::vector<std::unique_ptr<ColumnKeys>> m_keys;
    mutable std::vector<std::unique_ptr<FoldedTexts>> m_texts;
    mutable std::vector<int> m_types; // metatype of each column's first value; -1 until read
    mutable GridFooters m_footers;
    GridTicks m_ticks;

    bool m_readOnly = false;
    Operations m_operations = kAllOperations;
};

} // namespace vorlan::widgets
