#pragma once
// A date box of a filter row. A whole change (a date the program sets, a day picked in the calendar)
// is reported at once; a date being typed (digits, arrow keys, the wheel, the spin buttons) is
// reported once, when the user leaves the box, presses Enter or pauses.

#include <QDateEdit>
#include <QTimer>

namespace vorlan::widgets {

class FilterDateEdit : public QDateEdit {
    Q_OBJECT
public:
    // The pause after the last typed change that completes the date.
    static constexpr int kTypingPauseMs = 800;

    explicit FilterDateEdit(const QDate& date, QWidget* parent = nullptr);

    // A typed change not reported yet.
    bool isChangePending() const { return m_pending; }
    // Reports a pending change now.
    void commitPending();

signals:
    // The date the filter should use now (each completed change once).
    void dateCommitted(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override; // held spin buttons step here

private:
    template <typename Input> void typed(Input&& input);
    void onDateChanged();

    QTimer m_pause;
    bool m_typing = false;
    bool m_pending = false;
};

} // namespace vorlan::widgets
