#pragma once
// The column titles of a DataGrid: one or two title levels ("Group|Title" puts "Group" over every
// neighbouring column of the same group), sort markers with their order when several columns sort,
// and an optional filter row of editors under the titles.

#include "widgets/DataGridModel.h"

#include <QHeaderView>

#include <vector>

class QLineEdit;

namespace vorlan::widgets {

class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);

    // Tells the table its header's size changed (a title row or the filter row came or went).
    void announceGeometry() { emit geometriesChanged(); }

    void setSortKeys(const QList<GridSortKey>& keys);
    void setFilterRowVisible(bool on);
    bool isFilterRowVisible() const { return m_filterRow; }
    // Columns without a field get no filter editor.
    void setFilterable(int logical, bool on);
    QLineEdit* filterEditor(int logical) const;
    void setFilterText(int logical, const QString& text);

    int lineHeight() const;
    int titleLevels() const;
    int titlesHeight() const { return titleLevels() * lineHeight(); }
    // The section width that shows the lower part of `title` whole, with room for a sort marker.
    int titleFitWidth(const QString& title) const;
    // Places the filter editors over their sections (after scrolling, resizing or moving).
    void layoutEditors();

    QSize sizeHint() const override;

signals:
    void filterEdited(int logical, const QString& text);
    void titleClicked(int logical, Qt::KeyboardModifiers modifiers);
    void titleContextMenu(int logical, const QPoint& globalPos);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString titleOf(int logical) const;
    void paintTitle(QPainter* painter, const QRect& rect, const QString& text, int logical, bool leaf) const;
    void paintGroups(QPainter* painter) const;
    void ensureEditors();
    bool inFilterBand(const QPoint& pos) const { return pos.y() >= titlesHeight(); }

    QList<GridSortKey> m_sort;
    bool m_filterRow = false;
    std::vector<QLineEdit*> m_editors; // owned by the viewport
    std::vector<bool> m_filterable;
    bool m_pressedInTitles = false;
};

// Row numbers, the current-row marker and the tick boxes of multiple choice.
class GridRowHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridRowHeader(QWidget* parent = nullptr);

    void setGridModel(DataGridModel* model) { m_model = model; }
    void setTicksVisible(bool on);
    bool ticksVisible() const { return m_ticks; }
    void setCurrentRow(int row);

    QSize sizeHint() const override;

signals:
    void tickClicked(int row);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect tickRect(const QRect& section) const;

    DataGridModel* m_model = nullptr;
    bool m_ticks = false;
    int m_current = -1;
};

} // namespace vorlan::widgets
