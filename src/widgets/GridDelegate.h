#pragma once
// Draws the cells of a DataGrid from their CellParams (so the handlers decide colours, text and
// pictures) and gives each column its editor: a list for key and pick lists, a date editor for
// dates, a line editor otherwise. A column may wrap its text (its rows then ask for the height). Check-box
// columns toggle on a click or the space bar.

#include <QStyledItemDelegate>

namespace vorlan::widgets {

class DataGrid;

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(DataGrid& grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The height a wrapped column's text needs at the column's width.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    DataGrid& m_grid;
};

} // namespace vorlan::widgets
