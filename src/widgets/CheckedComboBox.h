#pragma once
// A drop-down list whose items carry a tick box (the filter rows use it for tariffs, GPS states and
// the dispatch lists). Items hold a caption and an integer value and keep the order they were added
// in; the closed list shows the ticked captions in the order they were ticked.

#include <QComboBox>
#include <QList>

class QStandardItemModel;

namespace vorlan::widgets {

class TCheckedComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString EmptyValue READ EmptyValue WRITE setEmptyValue)
    Q_PROPERTY(int DropDownLines READ DropDownLines WRITE setDropDownLines)

public:
    // The closed text never grows beyond this many characters.
    static constexpr int kMaxTextLength = 7023;

    explicit TCheckedComboBox(QWidget* parent = nullptr);

    void AddInteger(const QString& caption, int value);
    int Count() const;
    void Clear();
    QString ItemCaption(int index) const;
    int ItemValue(int index) const;

    bool GetChecked(int index) const;
    // A tick that would make the closed text longer than kMaxTextLength is refused with the message
    // "There is no room for Selected". Every change raises OnChange.
    void SetChecked(int index, bool checked);

    // The values of the ticked items in item order, joined by "," (empty when nothing is ticked).
    QString CheckedValues() const;
    // The values of the ticked items, in item order.
    QList<int> checkedItemValues() const;
    // The closed list's text: the ticked captions joined by "," in the order of ticking, or EmptyValue.
    QString Text() const;

    QString EmptyValue() const { return m_emptyValue; }
    void setEmptyValue(const QString& text);
    int DropDownLines() const { return maxVisibleItems(); }
    void setDropDownLines(int lines) { setMaxVisibleItems(lines); }

    void showPopup() override;

signals:
    void OnChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString tickedCaptions(const QList<int>& order) const;

    QStandardItemModel* m_items = nullptr;
    QList<int> m_tickOrder; // item positions in the order they were ticked
    QString m_emptyValue;
    int m_pressedRow = -1; // the item of the open list a left press started on
};

} // namespace vorlan::widgets
