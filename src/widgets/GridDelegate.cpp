/*
 * Paints each grid cell from the CellParams the DataGrid works out for it: background first, then
 * the column's onPaint hook, the check box, the icon, the text and the focus frame, each drawn
 * over the one before. An editor is chosen per column: a combo box for pick lists, a date or
 * date-time editor for date values (or for empty cells of a date-formatted column), and a line
 * edit otherwise. setEditorData and setModelData convert between the cell value and that editor in
 * matching pairs. sizeHint uses the same text rectangle as paint, so wrapped rows get the height
 * their text needs, and editorEvent toggles check-box cells itself.
 */
#include "widgets/GridDelegate.h"

#include "widgets/DataGrid.h"
#include "widgets/DataGridModel.h"
#include "widgets/GridFormat.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vorlan::widgets {

namespace {

// Averages each channel and drops alpha, so a selected cell with its own background shows a blend
// of it and the highlight; a red of 200 with a highlight red of 0 gives 100.
QColor mix(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// Only tells whether numberOf can read a number; the number itself is thrown away, since only the
// default alignment depends on it.
bool isNumeric(const QVariant& v) {
    double d = 0;
    return numberOf(v, &d);
}

// What an empty cell is edited as: a column that shows dates ("dd.mm.yyyy", "dd.mm.yyyy hh:nn")
// takes a date (or a date and time) in its date editor; any other, text.
int emptyCellType(const GridColumn& column) {
    // Lower-cased so "YYYY" or "HH" count too; a format with "hh" but no "yy" still edits as text.
    const QString format = column.displayFormat.toLower();
    if (!format.contains(QLatin1String("yy"))) return QMetaType::UnknownType;
    return format.contains(QLatin1String("hh")) ? QMetaType::QDateTime : QMetaType::QDate;
}

} // namespace

// The grid is the Qt parent, so the delegate is deleted with it and the m_grid reference never
// outlives the grid.
GridDelegate::GridDelegate(DataGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const int row = index.row(), column = index.column();
    const GridColumn& col = m_grid.column(column);
    const QVariant value = m_grid.value(row, column);
    // The value is read once here and travels in the reference to both cellParams and the onPaint
    // hook.
    const CellRef ref{&m_grid, row, column, value};
    const CellParams p = m_grid.cellParams(ref);
    const QPalette& pal = option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool active = option.state.testFlag(QStyle::State_Active);

    // A handler's colour wins; otherwise alternate rows take AlternateBase and the rest take Base.
    QColor background = p.background;
    if (!background.isValid())
        background = option.features.testFlag(QStyleOptionViewItem::Alternate)
                         ? pal.color(QPalette::AlternateBase)
                         : pal.color(QPalette::Base);
    QColor text = p.fontColor.isValid() ? p.fontColor : pal.color(QPalette::Text);
    // The highlight replaces a default background but is blended with a handler's one. The text
    // turns to HighlightedText only when no handler chose a font colour. The Active or Inactive
    // group follows whether the view has focus.
    if (selected) {
        const QColor highlight =
            pal.color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
        background = p.background.isValid() ? mix(p.background, highlight) : highlight;
        if (!p.fontColor.isValid())
            text = pal.color(active ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
    }
    const QRect rect = option.rect;
    painter->fillRect(rect, background);
    if (col.onPaint) {
        // Clipping and save/restore keep the hook inside the cell and keep its pen, brush or font
        // from leaking into the check box and text drawn next.
        painter->save();
        painter->setClipRect(rect);
        col.onPaint(*painter, rect, ref);
        painter->restore();
    }
    if (col.checkBox) {
        QStyleOptionButton box;
        const int size = 13;
        // A 13-pixel box centred in the cell: for a cell 100 wide starting at x 0, the centre x is
        // 49 and the box starts at 43.
        box.rect = QRect(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
        // Only the Enabled flag is kept from the view; checked or not comes from the model, not
        // from the painted value.
        box.state = (option.state & QStyle::State_Enabled) |
                    (m_grid.model()->isChecked(row, column) ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    }
    // The text keeps 3 pixels from each side; sizeHint subtracts the same 6 pixels.
    QRect textRect = rect.adjusted(3, 0, -3, 0);
    const bool showText = p.drawText && !p.text.isEmpty();
    if (!p.icon.isNull()) {
        // The icon is at most 16 pixels and shrinks to the row height minus 2. Next to text it
        // takes the text's left edge and pushes the text 3 pixels past itself; alone, it is
        // centred.
        const int size = std::min(16, rect.height() - 2);
        const int x = showText ? textRect.left() : rect.center().x() - size / 2;
        p.icon.paint(painter, QRect(x, rect.center().y() - size / 2, size, size));
        textRect.setLeft(x + size + 3);
    }
    if (showText) {
        QFont font = option.font;
        font.setBold(p.bold);
        painter->save();
        painter->setFont(font);
        painter->setPen(text);
        Qt::Alignment align = col.alignment;
        // Defaults apply only when the column sets no alignment of that axis: numbers go right
        // unless the column shows lookup captions, and everything goes to the vertical centre.
        if (!(align & Qt::AlignHorizontal_Mask))
            align |= isNumeric(value) && !col.hasLookup() ? Qt::AlignRight : Qt::AlignLeft;
        if (!(align & Qt::AlignVertical_Mask)) align |= Qt::AlignVCenter;
        if (col.wordWrap) {
            painter->drawText(textRect, int(align) | Qt::TextWordWrap, p.text);
        } else {
            // Unwrapped text is elided on the right to fit the width. Wrapped text is drawn whole
            // and relies on the row height that sizeHint asks for.
            const QString shown = QFontMetrics(font).elidedText(p.text, Qt::ElideRight, textRect.width());
            painter->drawText(textRect, int(align), shown);
        }
        painter->restore();
    }
    // The focus frame is drawn last, one pixel in from the right and bottom so it stays inside the
    // cell.
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->save();
        QPen pen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    const GridColumn& col = m_grid.column(index.column());
    // Only wrapped columns ask for more than the base hint, and only in height; the width is
    // always the base one.
    if (!col.wordWrap) return base;
    const CellParams p = m_grid.cellParams(index.row(), index.column());
    if (!p.drawText || p.text.isEmpty()) return base;
    QFont font = option.font;
    font.setBold(p.bold);
    // The text's room as paint() gives it: 3 pixels inside each edge.
    const int width = std::max(1, m_grid.columnWidth(index.column()) - 6);
    const QRect needed =
        QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, p.text);
    return QSize(base.width(), std::max(base.height(), needed.height() + 6));
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    const GridColumn& col = m_grid.column(index.column());
    // A pick list wins over the value's type. The combo is editable only without a lookup, because
    // a lookup cell must store the key of one of the listed captions.
    if (!col.pickList.isEmpty()) {
        auto* combo = new QComboBox(parent);
        combo->addItems(col.pickList);
        combo->setEditable(!col.hasLookup());
        combo->setFrame(false);
        return combo;
    }
    const QVariant value = m_grid.value(index.row(), index.column());
    // An empty cell takes its type from the column's format; any other cell takes it from the
    // stored value, so a string cell always gets a line edit.
    const int type = value.isNull() ? emptyCellType(col) : value.metaType().id();
    if (type == QMetaType::QDateTime) {
        auto* edit = new QDateTimeEdit(parent);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        edit->setFrame(false);
        return edit;
    }
    if (type == QMetaType::QDate) {
        auto* edit = new QDateEdit(parent);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setFrame(false);
        return edit;
    }
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    return line;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const GridColumn& col = m_grid.column(index.column());
    const QVariant value = m_grid.value(index.row(), index.column());
    // The caption comes from the lookup or from the value's string. If it is not listed, an
    // editable combo shows it as typed text, while a fixed one keeps whatever item is current.
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QString caption = col.hasLookup() ? col.lookupCaption(value) : value.toString();
        const int at = combo->findText(caption);
        if (at >= 0)
            combo->setCurrentIndex(at);
        else if (combo->isEditable())
            combo->setEditText(caption);
        return;
    }
    // This branch also catches QDateEdit, which derives from QDateTimeEdit; a QDate value goes in
    // through setDate so no time is added.
    if (auto* edit = qobject_cast<QDateTimeEdit*>(editor)) {
        if (value.isNull()) // an empty date starts from today
            edit->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        else if (value.metaType().id() == QMetaType::QDate)
            edit->setDate(value.toDate());
        else
            edit->setDateTime(value.toDateTime());
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Strings are shown as stored, and other values as formatCellValue shows them. Everything
        // is selected, so typing replaces it.
        line->setText(value.metaType().id() == QMetaType::QString ? value.toString()
                                                                  : formatCellValue(value));
        line->selectAll();
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const GridColumn& col = m_grid.column(index.column());
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // For a lookup column the chosen caption is mapped back to its key; otherwise the text
        // itself is stored.
        model->setData(index, col.hasLookup() ? col.keyOfCaption(combo->currentText())
                                              : QVariant(combo->currentText()));
        return;
    }
    // QDateEdit must be tested before QDateTimeEdit: every date editor also casts to a date-time
    // editor, and taking that branch first would store a date-time in a date column.
    if (auto* edit = qobject_cast<QDateEdit*>(editor)) {
        model->setData(index, edit->date());
        return;
    }
    if (auto* edit = qobject_cast<QDateTimeEdit*>(editor)) {
        model->setData(index, edit->dateTime());
        return;
    }
    // The text is stored as a QString, and any conversion to the column's type is left to the
    // model.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) model->setData(index, line->text());
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    // Returning false hands every event in other columns, or in cells the model doesn't mark
    // user-checkable, back to the default handling.
    if (!m_grid.column(index.column()).checkBox || !(model->flags(index) & Qt::ItemIsUserCheckable))
        return false;
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left-button release inside the cell toggles; releasing outside it cancels the
        // click.
        toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true; // a double-click is two toggles, not an editor
    }
    if (!toggle) return false;
    // The new state is the opposite of what the model reports now, set through CheckStateRole.
    const bool checked = m_grid.model()->isChecked(index.row(), index.column());
    model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}

} // namespace vorlan::widgets
