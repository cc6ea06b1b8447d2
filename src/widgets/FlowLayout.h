#pragma once
// A layout that places its items side by side and wraps them onto further lines when the width runs
// out (a tool row that stays reachable in a narrow window). On each line, items that grow
// horizontally share the width left over; without such an item, a right-aligned item is pushed to the
// line's right edge.

#include <QLayout>
#include <QList>

namespace vorlan::widgets {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 4);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // The number of lines the items take at a width (1 for no items).
    int lineCount(int width) const;

private:
    // Places the items inside `rect` (only measures unless `apply`); returns the height used.
    int arrange(const QRect& rect, bool apply, int* lines = nullptr) const;

    QList<QLayoutItem*> m_items;
    int m_hSpacing;
    int m_vSpacing;
};

} // namespace vorlan::widgets
