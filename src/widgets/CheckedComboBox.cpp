/*
 * A combo box whose list items carry tick boxes and integer values. The ticked rows are kept in
 * m_tickOrder in the order they were ticked, which sets the text of the closed box and its tool
 * tip. Ticks change only through SetChecked, which refuses a tick that would make the joined
 * captions longer than kMaxTextLength and emits OnChange on each change. Event filters on the open
 * list turn clicks and the space bar into SetChecked calls, and paintEvent draws Text() in place
 * of a current item.
 */
#include "widgets/CheckedComboBox.h"

#include "widgets/MessageBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <utility>

namespace vorlan::widgets {

namespace {
// The item's integer value is kept in this role, beside the check state.
constexpr int kValueRole = Qt::UserRole + 1;
}

TCheckedComboBox::TCheckedComboBox(QWidget* parent)
    : QComboBox(parent), m_items(new QStandardItemModel(this)) {
    setModel(m_items);
    // The plain delegate draws the tick boxes of the items in the open list.
    setItemDelegate(new QStyledItemDelegate(this));
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
    // With no current item, the closed box's text comes only from paintEvent's Text().
    setCurrentIndex(-1);
}

void TCheckedComboBox::AddInteger(const QString& caption, int value) {
    auto* item = new QStandardItem(caption);
    // Not user-checkable: every tick goes through SetChecked and its limit.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    item->setData(value, kValueRole);
    m_items->appendRow(item);
    // Reset after each append, because adding an item to an empty combo box would make it the
    // current one.
    setCurrentIndex(-1);
}

int TCheckedComboBox::Count() const {
    return m_items->rowCount();
}

void TCheckedComboBox::Clear() {
    m_items->clear();
    // OnChange is emitted only when ticks were actually dropped.
    const bool hadTicks = !m_tickOrder.isEmpty();
    m_tickOrder.clear();
    update();
    if (hadTicks) emit OnChange();
}

QString TCheckedComboBox::ItemCaption(int index) const {
    const QStandardItem* item = m_items->item(index);
    return item ? item->text() : QString();
}

int TCheckedComboBox::ItemValue(int index) const {
    const QStandardItem* item = m_items->item(index);
    // An index out of range gives 0.
    return item ? item->data(kValueRole).toInt() : 0;
}

bool TCheckedComboBox::GetChecked(int index) const {
    const QStandardItem* item = m_items->item(index);
    return item && item->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TCheckedComboBox::SetChecked(int index, bool checked) {
    QStandardItem* item = m_items->item(index);
    // An unknown index or an unchanged state does nothing and emits no signal.
    if (!item || GetChecked(index) == checked) return;
    if (checked) {
        QList<int> order = m_tickOrder;
        order.append(index);
        // The limit is checked on the captions that would result, joined with commas. For example,
        // ticks "A" then "BB" give "A,BB", 4 characters long.
        if (tickedCaptions(order).size() > kMaxTextLength) {
            ShowMessage(QStringLiteral("There is no room for Selected"), this);
            return;
        }
        m_tickOrder = order;
    } else {
        m_tickOrder.removeAll(index);
    }
    item->setData(checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    setToolTip(Text());
    update();
    emit OnChange();
}

QString TCheckedComboBox::CheckedValues() const {
    QStringList values;
    // Values come in row order, not tick order: ticking row 2 and then row 0 lists row 0's value
    // first, while Text() shows row 2's caption first.
    for (const int value : checkedItemValues())
        values.append(QString::number(value));
    return values.join(u',');
}

QList<int> TCheckedComboBox::checkedItemValues() const {
    QList<int> values;
    for (int i = 0; i < Count(); ++i)
        if (GetChecked(i)) values.append(ItemValue(i));
    return values;
}

QString TCheckedComboBox::tickedCaptions(const QList<int>& order) const {
    QStringList captions;
    for (const int i : order)
        captions.append(ItemCaption(i));
    return captions.join(u',');
}

QString TCheckedComboBox::Text() const {
    // With no ticks, the box shows the empty value, such as "<ВСЕ>".
    return m_tickOrder.isEmpty() ? m_emptyValue : tickedCaptions(m_tickOrder);
}

void TCheckedComboBox::setEmptyValue(const QString& text) {
    m_emptyValue = text;
    update();
}

void TCheckedComboBox::showPopup() {
    m_pressedRow = -1; // a press from before the list opened ticks nothing
    // Clearing the current item keeps the list from opening with a selected row.
    setCurrentIndex(-1);
    QComboBox::showPopup();
}

void TCheckedComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The label is always Text(), never a single item's caption.
    opt.currentText = Text();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

bool TCheckedComboBox::eventFilter(QObject* watched, QEvent* event) {
    // In the open list a click that starts and ends on one item, or the space bar, ticks that item; the
    // list stays open. The release of the click that opened the list has no press in the list and
    // changes nothing.
    if (watched == view()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = view()->indexAt(mouse->position().toPoint());
            m_pressedRow = mouse->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = view()->indexAt(mouse->position().toPoint());
            // The press is used up by each release, so a later release cannot reuse it.
            const int pressed = std::exchange(m_pressedRow, -1);
            if (mouse->button() == Qt::LeftButton && index.isValid() && index.row() == pressed)
                SetChecked(pressed, !GetChecked(pressed));
            // The release is swallowed so that the combo box does not take it as a choice and
            // close the list.
            return true;
        }
    }
    if (watched == view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        const QModelIndex index = view()->currentIndex();
        if (index.isValid()) SetChecked(index.row(), !GetChecked(index.row()));
        // The space bar is consumed, so the view does not act on it further.
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace vorlan::widgets
