/*
 * Items are measured and placed in one routine, arrange. heightForWidth and lineCount call it only
 * to measure, and setGeometry calls it to place, so the height reported for a width is the height
 * placement uses. The layout owns its items: takeAt hands one back and invalidates the layout, and
 * the destructor deletes whatever remains. Items that report isEmpty are skipped by minimumSize,
 * sizeHint and arrange alike.
 */
#include "widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace vorlan::widgets {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing) {}

FlowLayout::~FlowLayout() {
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

int FlowLayout::lineCount(int width) const {
    int lines = 0;
    arrange(QRect(0, 0, width, 0), false, &lines);
    // With no items arrange counts zero lines; the result is still 1.
    return std::max(lines, 1);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    // Only the largest single item's minimum counts, because every item may end up on a line of
    // its own.
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // All items on one line.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    // Spacing falls only between shown items, e.g. widths 50, 60 and 70 with spacing 8 give 180 +
    // 2 × 8 = 196 plus the side margins.
    return QSize(width + std::max(shown - 1, 0) * m_hSpacing + m.left() + m.right(),
                 height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply, int* lines) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) shown.append(item);

    int y = area.top(), lineCount = 0;
    qsizetype first = 0;
    while (first < shown.size()) {
        // The items of this line: as many as fit, at least one.
        qsizetype last = first;
        // The first item is always taken, even when it is wider than the area, so each pass of the
        // outer loop moves on by at least one item.
        int used = shown[first]->sizeHint().width();
        while (last + 1 < shown.size() &&
               used + m_hSpacing + shown[last + 1]->sizeHint().width() <= area.width()) {
            ++last;
            used += m_hSpacing + shown[last]->sizeHint().width();
        }
        int height = 0, growing = 0;
        for (qsizetype i = first; i <= last; ++i) {
            height = std::max(height, shown[i]->sizeHint().height());
            if (shown[i]->expandingDirections() & Qt::Horizontal) ++growing;
        }
        if (apply) {
            int spare = std::max(area.width() - used, 0);
            int x = area.left();
            for (qsizetype i = first; i <= last; ++i) {
                QLayoutItem* item = shown[i];
                int width = item->sizeHint().width();
                if (growing > 0 && (item->expandingDirections() & Qt::Horizontal)) {
                    // Each growing item takes an equal part of what is left, and the last one
                    // takes the remainder. For example, 10 spare among 3 items gives 3, then 7/2 =
                    // 3, then 4.
                    const int share = spare / growing--;
                    width += share;
                    spare -= share;
                } else if (growing == 0 && (item->alignment() & Qt::AlignRight)) {
                    // Once the spare width has gone to this item's left, every later item on the
                    // line shifts right along with it.
                    x += spare;
                    spare = 0;
                }
                // This cuts an item that alone is wider than the area, so it does not pass the
                // right edge.
                width = std::min(width, area.right() + 1 - x);
                item->setGeometry(QRect(x, y, width, std::min(height, item->maximumSize().height())));
                x += width + m_hSpacing;
            }
        }
        y += height + m_vSpacing;
        ++lineCount;
        first = last + 1;
    }
    if (lines) *lines = lineCount;
    // The spacing added after the last line is removed; with no lines the height is just the
    // margins.
    const int used = lineCount > 0 ? y - m_vSpacing - area.top() : 0;
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}

} // namespace vorlan::widgets
