/*
 * Gives DataGrid a table view and a footer row as nested classes, each holding a reference to the
 * owning grid and handing its work back to it. View catches Insert, Ctrl+Delete, Enter, Ctrl+F,
 * Escape and Space before QTableView, paints the grid's empty text over an empty model, and
 * reports horizontal scrolls and current-row changes to the grid. Footer paints one cell per
 * visible header section, lined up with and clipped to the view's viewport, with text and colors
 * from the grid's columns.
 */
#pragma once
// The grid's own table view (keys, painting of the empty text, an open editor committed on demand) and
// its footer row: parts of widgets::DataGrid, included by its sources only.

#include "widgets/DataGrid.h"
#include "widgets/GridSource.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace vorlan::widgets {

// ---- the table view

class DataGrid::View : public QTableView {
public:
    explicit View(DataGrid& grid) : QTableView(&grid), m_grid(grid) {}

    // Writes an open cell editor into the model and closes it.
    void commitOpenEditor() {
        const QModelIndex current = currentIndex();
        if (!current.isValid()) return;
        // Only an editor at the current index is committed; any other open editor is left alone.
        if (QWidget* editor = indexWidget(current)) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    bool isEditingCell() const { return state() == QAbstractItemView::EditingState; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The keypad bit is masked out so keypad keys, Enter among them, pass the same modifier
        // tests as the main keys.
        const auto mods = event->modifiers() & ~Qt::KeypadModifier;
        if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
            m_grid.insertRow();
            return;
        }
        // Ctrl+Delete acts only when the grid allows deleting; otherwise the key reaches
        // QTableView.
        if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier && m_grid.canDeleteRows()) {
            m_grid.deleteCurrentRow();
            return;
        }
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Enter moves to the next column only in that mode; otherwise default handling runs.
        if (enter && mods == Qt::NoModifier && m_grid.enterMovesToNextColumn()) {
            m_grid.moveToNextColumn();
            return;
        }
        if (event->key() == Qt::Key_F && mods == Qt::ControlModifier) {
            m_grid.activateSearchPanel();
            return;
        }
        // Escape cancels a pending source edit whatever modifiers are held.
        if (event->key() == Qt::Key_Escape && m_grid.source() && m_grid.source()->isEditing()) {
            m_grid.source()->cancel();
            return;
        }
        if (event->key() == Qt::Key_Space && mods == Qt::NoModifier && m_grid.ticksVisible()) {
            const QModelIndex current = currentIndex();
            // Space toggles the current row's tick unless the cell is itself checkable, so
            // checkbox cells keep Space for their own check.
            if (current.isValid() && !(model()->flags(current) & Qt::ItemIsUserCheckable)) {
                m_grid.toggleTick(current.row());
                return;
            }
        }
        QTableView::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent* event) override {
        QTableView::paintEvent(event);
        // Drawn after the table so the text lies over the empty viewport, in the disabled text
        // color, 10 pixels below the top.
        if (model() && model()->rowCount() == 0 && !m_grid.emptyText().isEmpty()) {
            QPainter p(viewport());
            p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
            p.drawText(viewport()->rect().adjusted(4, 10, -4, 0), Qt::AlignHCenter | Qt::AlignTop,
                       m_grid.emptyText());
        }
    }

    void scrollContentsBy(int dx, int dy) override {
        QTableView::scrollContentsBy(dx, dy);
        // Only horizontal scrolling is reported to the grid.
        if (dx != 0) m_grid.afterHorizontalScroll();
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QTableView::currentChanged(current, previous);
        // Moves within one row are not reported; a first current index, with previous invalid,
        // always is, and an invalid index is passed as -1.
        if (current.row() != previous.row() || !previous.isValid())
            m_grid.onViewCurrentChanged(current.isValid() ? current.row() : -1,
                                        previous.isValid() ? previous.row() : -1);
    }

private:
    DataGrid& m_grid;
};

// ---- the footer row

class DataGrid::Footer : public QWidget {
public:
    explicit Footer(DataGrid& grid) : QWidget(&grid), m_grid(grid) {
        // One line of the font plus 8 pixels of padding.
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        const QTableView* view = m_grid.view();
        // origin is the viewport's left edge in footer coordinates, found by mapping both widgets
        // into the grid, so footer cells line up with the columns above.
        const int origin =
            view->viewport()->mapTo(&m_grid, QPoint(0, 0)).x() - mapTo(&m_grid, QPoint(0, 0)).x();
        const QHeaderView* header = view->horizontalHeader();
        // Clipped to the viewport so sections scrolled out of view are cut at its edges.
        p.setClipRect(QRect(origin, 0, view->viewport()->width(), height()));
        const QFont plain = font();
        QFont bold = plain;
        bold.setBold(true);
        p.setFont(bold);
        // Sections are walked by logical index and placed at their viewport positions, so moved
        // columns follow the view and hidden ones are skipped.
        for (int logical = 0; logical < header->count(); ++logical) {
            if (header->isSectionHidden(logical)) continue;
            const QRect cell(origin + header->sectionViewportPosition(logical), 0,
                             header->sectionSize(logical), height());
            const GridColumn& c = m_grid.column(logical);
            if (c.footerColor.isValid()) p.fillRect(cell, c.footerColor);
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = m_grid.footerText(logical);
            if (text.isEmpty()) continue;
            p.setPen(palette().color(QPalette::ButtonText));
            // Sum and Count footers align right, other kinds left; the text is elided to the cell
            // width less 6 pixels of padding.
            const bool number = c.footer == FooterKind::Sum || c.footer == FooterKind::Count;
            p.drawText(cell.adjusted(3, 0, -3, 0),
                       Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft),
                       p.fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - 6));
        }
        // Clipping is turned off so the top border spans the whole footer.
        p.setClipping(false);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(rect().topLeft(), rect().topRight());
    }

private:
    DataGrid& m_grid;
};

} // namespace vorlan::widgets
