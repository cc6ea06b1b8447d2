#pragma once
// The program's date box: a line edit with a fixed form ("дд.мм.гггг", "дд.мм.гггг чч:мм" or
// "мм.гггг") that is typed over digit by digit, and a calendar that drops down from the button at its
// right (also Alt+Down or F4). Digits overwrite from the cursor and skip the dots; the whole date is
// taken only when complete: on Enter, on leaving the box, on the last digit typed, or after a pause
// while the text is a real date. A date that does not exist, an incomplete text and a date outside
// the box's range are refused with a hint and the previous value stays: nothing is ever "corrected"
// into another date. Up and Down step the part under the cursor. A date pasted whole (with or without
// the dots) replaces the text. A date set by the program is always taken.

#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QTimer>

#include <optional>

class QCalendarWidget;
class QFrame;

namespace vorlan::widgets {

// The first and the last day of the date's month.
QDate monthStart(const QDate& date);
QDate monthEnd(const QDate& date);

class DateBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateCommitted USER true)
    Q_PROPERTY(QDateTime dateTime READ dateTime WRITE setDateTime NOTIFY dateTimeCommitted)

public:
    enum class Kind {
        Date,     // 31.12.2026
        DateTime, // 31.12.2026 14:30
        Month,    // typed as 12.2026, shown as "Декабрь 2026" while the box is not being edited
    };

    // The pause after the last typed change that completes a date.
    static constexpr int kTypingPauseMs = 800;
    // How long a refusal's hint stays.
    static constexpr int kHintMs = 5000;
    // The earliest date of the default range; the latest is five years after today.
    static QDate earliestDate() { return QDate(2000, 1, 1); }
    static QDate latestDate() { return QDate::currentDate().addYears(5); }

    explicit DateBox(const QDate& date = QDate::currentDate(), QWidget* parent = nullptr);
    DateBox(Kind kind, const QDateTime& value, QWidget* parent = nullptr);
    ~DateBox() override;

    Kind kind() const { return m_kind; }

    // The date shown while it is a whole date of the range, else the last date taken.
    QDate date() const { return dateTime().date(); }
    QDateTime dateTime() const;
    // Taken as it is, whatever the range (an invalid date is ignored); a date-time box keeps its time,
    // a month box takes the first of the month. A text being typed is dropped.
    void setDate(const QDate& date);
    void setDateTime(const QDateTime& dateTime);

    // The dates the operator may type or pick (a month box compares the first of the month).
    void setDateRange(const QDate& minimum, const QDate& maximum);
    QDate minimumDate() const { return m_minimum; }
    QDate maximumDate() const { return m_maximum; }

    // A typed text not taken yet.
    bool isChangePending() const;
    // Takes the typed text now, as Enter does; false when it was refused.
    bool commitPending();

    // Opens the calendar at the shown date; nothing for a read-only box.
    void showCalendar();
    // The calendar while it is open, else null.
    QCalendarWidget* calendar() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Each change taken once: set by the program, picked in the calendar or typed and completed.
    void dateCommitted(const QDate& date);
    void dateTimeCommitted(const QDateTime& dateTime);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Problem { None, Incomplete, NoSuchDate, NoSuchTime, OutOfRange };
    struct Reading {
        QDateTime value; // valid whenever the text is a real date, even outside the range
        Problem problem = Problem::None;
    };
    enum class Part { Day, Month, Year, Hour, Minute };

    bool isEditing() const;
    QString editText(const QDateTime& value) const;
    QString shownText(const QDateTime& value) const;
    Reading read(const QString& text) const;
    std::optional<QString> pastedForm(const QString& text) const;
    bool inRange(const QDate& date) const;
    QString rangeText() const;
    QString formText() const;

    void showValue();
    void take(const QDateTime& value);
    void refuse(const Reading& reading, const QString& text);
    void edited(bool lastDigitTyped);
    void step(int delta);
    Part partAt(int position) const;
    void pasteText(const QString& text);
    void pick(const QDate& date);

    Kind m_kind;
    QDateTime m_value;
    QDate m_minimum;
    QDate m_maximum;
    QTimer m_pause;
    QAction* m_calendarAction = nullptr;
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    bool m_refused = false; // the last typed text was refused and nothing was taken or typed since
};

} // namespace vorlan::widgets
