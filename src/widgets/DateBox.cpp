/*
 * Holds one committed date, date-time or month value and replaces it only when the typed text
 * reads as a whole real date inside the range. Typing, pasting, arrow steps and calendar picks all
 * end in take, which stores the value, redraws the text and emits the commit signals, or in
 * refuse, which restores the kept text and shows a balloon hint. The single-shot pause timer
 * commits a complete text once typing stops. m_refused ties a refusal to the Enter that follows
 * it. A month box drops its input mask while unfocused so it can show the month name, and gets the
 * mask back on focus.
 */
#include "widgets/DateBox.h"

#include "widgets/BalloonHint.h"

#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace vorlan::widgets {

namespace {

// '9' is a required digit: a text with a blank left is incomplete.
const QString kDateMask = QStringLiteral("99.99.9999;_");
// The same form with a time after a space; the character after ';' is the blank that fills untyped
// places.
const QString kDateTimeMask = QStringLiteral("99.99.9999 99:99;_");
const QString kMonthMask = QStringLiteral("99.9999;_");
// Must match the blank character after ';' in the masks, since read treats any occurrence of it as
// an incomplete text.
const QChar kBlank = u'_';

// Built once on first use and shared by the month captions and the calendar popup.
const QLocale& russian() {
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// "Декабрь 2026": the month named as on its own, not "декабря", with a capital as a caption.
QString monthText(const QDate& date) {
    QString name = russian().standaloneMonthName(date.month(), QLocale::LongFormat);
    // Only the first letter is raised; an empty name is left as it is, so the result is then just
    // a space and the year.
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name + u' ' + QString::number(date.year());
}

QString twoDigits(int value) {
    // Zero-padded to two places: 7 becomes "07" and 12 stays "12"; a wider number is not cut.
    return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
}

// Draws a 16 by 16 calendar glyph at run time: a framed page, a coloured top strip and a grid of
// day marks four across and three down.
QIcon calendarIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, 13, 12);
    painter.fillRect(2, 3, 12, 3, QColor(180, 40, 40));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(90, 90, 90));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            painter.drawRect(3 + column * 3, 7 + row * 2, 2, 1);
    return QIcon(picture);
}

} // namespace

QDate monthStart(const QDate& date) {
    return QDate(date.year(), date.month(), 1);
}

QDate monthEnd(const QDate& date) {
    // Goes to the first of the next month and steps back one day, so leap years come out right: a
    // February 2024 date gives 29.02.2024.
    return monthStart(date).addMonths(1).addDays(-1);
}

// An invalid date falls back to today at midnight before the main constructor sees it.
DateBox::DateBox(const QDate& date, QWidget* parent)
    : DateBox(Kind::Date, QDateTime(date.isValid() ? date : QDate::currentDate(), QTime(0, 0)), parent) {}

DateBox::DateBox(Kind kind, const QDateTime& value, QWidget* parent)
    : QLineEdit(parent), m_kind(kind), m_minimum(earliestDate()), m_maximum(latestDate()) {
    setAcceptDrops(false); // a dropped text would skip the checks of typing
    // A month box gets no mask here, so isEditing is false until focus arrives and showValue
    // writes the month name instead of digits.
    setInputMask(kind == Kind::DateTime ? kDateTimeMask : kind == Kind::Date ? kDateMask : QString());
    // The same normalising as setDateTime: only a date-time box keeps a time, and a month box
    // always holds the first of its month.
    m_value = value.isValid() ? value : QDateTime(QDate::currentDate(), QTime(0, 0));
    if (m_kind != Kind::DateTime) m_value.setTime(QTime(0, 0));
    if (m_kind == Kind::Month) m_value.setDate(monthStart(m_value.date()));
    showValue();

    // The trailing action is the calendar button; changeEvent disables it while the box is
    // read-only.
    m_calendarAction = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    m_calendarAction->setObjectName(QStringLiteral("calendarAction"));
    m_calendarAction->setToolTip(QStringLiteral("Календарь (Alt+↓ или F4)"));
    connect(m_calendarAction, &QAction::triggered, this, &DateBox::showCalendar);

    m_pause.setSingleShot(true);
    m_pause.setInterval(kTypingPauseMs);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        // On timeout only a text with no problem at all is taken; an incomplete, impossible or
        // out-of-range text waits for Enter or focus-out, where it is refused.
        if (read(displayText()).problem == Problem::None) commitPending();
    });
}

DateBox::~DateBox() = default;

// --- value ---

QDateTime DateBox::dateTime() const {
    // While the text differs from the kept value, a whole in-range reading wins over m_value; any
    // problem falls back to m_value, so callers never get a refused text.
    if (isChangePending()) {
        const Reading reading = read(displayText());
        if (reading.problem == Problem::None) return reading.value;
    }
    return m_value;
}

void DateBox::setDate(const QDate& date) {
    // Keeps the current time, so changing the date of a date-time box does not reset its hours.
    if (date.isValid()) setDateTime(QDateTime(date, m_value.time()));
}

void DateBox::setDateTime(const QDateTime& dateTime) {
    // Invalid values are ignored; the range is not checked here, unlike typed or picked dates.
    if (!dateTime.isValid()) return;
    QDateTime value = dateTime;
    if (m_kind != Kind::DateTime) value.setTime(QTime(0, 0));
    if (m_kind == Kind::Month) value.setDate(monthStart(value.date()));
    // take stops the pause and rewrites the text, so any text being typed is dropped.
    take(value);
}

void DateBox::setDateRange(const QDate& minimum, const QDate& maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

bool DateBox::inRange(const QDate& date) const {
    // A month box compares month starts: with a minimum of 15.03.2024, the value 01.03.2024 still
    // passes.
    if (m_kind == Kind::Month) return date >= monthStart(m_minimum) && date <= monthStart(m_maximum);
    return date >= m_minimum && date <= m_maximum;
}

void DateBox::take(const QDateTime& value) {
    // Stopping the pause first keeps a pending timeout from committing an old text over a value
    // just set.
    m_pause.stop();
    m_refused = false;
    const QDateTime old = m_value;
    m_value = value;
    showValue();
    // The text is refreshed even when the value did not change, but no signal is emitted then.
    if (value == old) return;
    // dateCommitted fires only when the day changes, so a date-time box whose time alone changes
    // emits just dateTimeCommitted.
    if (value.date() != old.date()) emit dateCommitted(value.date());
    emit dateTimeCommitted(value);
}

// --- texts ---

bool DateBox::isEditing() const {
    // Date and date-time boxes are always in edit form; a month box is only while it has the input
    // mask that focusInEvent sets and focusOutEvent clears.
    return m_kind != Kind::Month || !inputMask().isEmpty();
}

QString DateBox::editText(const QDateTime& value) const {
    switch (m_kind) {
    case Kind::Date:
        // These formats match the masks character for character, and read relies on their fixed
        // positions.
        return value.date().toString(QStringLiteral("dd.MM.yyyy"));
    case Kind::DateTime:
        return value.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case Kind::Month:
        return value.date().toString(QStringLiteral("MM.yyyy"));
    }
    // Reached only for a Kind value outside the three enumerators.
    return {};
}

QString DateBox::shownText(const QDateTime& value) const {
    return isEditing() ? editText(value) : monthText(value.date());
}

void DateBox::showValue() {
    const QString text = shownText(m_value);
    // Skipping an equal text leaves the cursor and selection where they are, since setText would
    // move them.
    if (displayText() != text) setText(text);
}

QString DateBox::formText() const {
    switch (m_kind) {
    case Kind::Date:
        // The form quoted in the hint for an incomplete text.
        return QStringLiteral("ДД.ММ.ГГГГ");
    case Kind::DateTime:
        return QStringLiteral("ДД.ММ.ГГГГ ЧЧ:ММ");
    case Kind::Month:
        return QStringLiteral("ММ.ГГГГ");
    }
    return {};
}

QString DateBox::rangeText() const {
    // The range is written in the box's own form, so a month box names months only.
    const QString format = m_kind == Kind::Month ? QStringLiteral("MM.yyyy") : QStringLiteral("dd.MM.yyyy");
    return QStringLiteral("с %1 по %2").arg(m_minimum.toString(format), m_maximum.toString(format));
}

bool DateBox::isChangePending() const {
    // Compares with the edit form, so a month box that is not being edited never has a pending
    // change.
    return isEditing() && displayText() != editText(m_value);
}

// The text in the box's form: digits at fixed places, a blank where none was typed.
DateBox::Reading DateBox::read(const QString& text) const {
    Reading reading;
    // The length test rejects a text in another kind's form; any blank means a digit place is
    // still empty.
    if (text.size() != editText(m_value).size() || text.contains(kBlank)) {
        reading.problem = Problem::Incomplete;
        return reading;
    }
    // Positions follow the form: day 0-1, month 3-4, year 6-9, hour 11-12, minute 14-15; for a
    // month box, month 0-1 and year 3-6.
    const auto number = [&](int at, int digits) { return text.mid(at, digits).toInt(); };
    QDate date;
    QTime time(0, 0);
    if (m_kind == Kind::Month) {
        date = QDate(number(3, 4), number(0, 2), 1);
    } else {
        date = QDate(number(6, 4), number(3, 2), number(0, 2));
        if (m_kind == Kind::DateTime) time = QTime(number(11, 2), number(14, 2));
    }
    // QDate rejects day 31 in April or month 13, so such text is refused as it stands instead of
    // rolling over into another date.
    if (!date.isValid()) {
        reading.problem = Problem::NoSuchDate;
        return reading;
    }
    // QTime likewise rejects hour 24 or minute 60.
    if (!time.isValid()) {
        reading.problem = Problem::NoSuchTime;
        return reading;
    }
    // The value is set before the range check, so an out-of-range reading still carries its real
    // date; step uses it as its base.
    reading.value = QDateTime(date, time);
    if (!inRange(date)) reading.problem = Problem::OutOfRange;
    return reading;
}

bool DateBox::commitPending() {
    m_pause.stop();
    // Returns true both when nothing was pending and when the text was taken; only a refusal
    // returns false.
    if (!isChangePending()) return true;
    const QString text = displayText();
    const Reading reading = read(text);
    if (reading.problem != Problem::None) {
        refuse(reading, text);
        return false;
    }
    take(reading.value);
    return true;
}

void DateBox::refuse(const Reading& reading, const QString& text) {
    m_pause.stop();
    QString why;
    switch (reading.problem) {
    case Problem::None:
        // None is not a refusal: nothing is restored, no hint appears and m_refused keeps its
        // state.
        return;
    case Problem::Incomplete:
        why = QStringLiteral("Введите полностью: %1.").arg(formText());
        break;
    case Problem::NoSuchDate:
        why = m_kind == Kind::Month ? QStringLiteral("Такого месяца нет: %1.").arg(text)
                                    : QStringLiteral("Такой даты нет: %1.").arg(text.left(10));
        break;
    case Problem::NoSuchTime:
        why = QStringLiteral("Такого времени нет: %1.").arg(text.mid(11));
        break;
    case Problem::OutOfRange:
        why = m_kind == Kind::Month ? QStringLiteral("Месяц должен быть %1.").arg(rangeText())
                                    : QStringLiteral("Дата должна быть %1.").arg(rangeText());
        break;
    }
    // The kept value's text replaces the refused one before the hint quotes editText(m_value).
    showValue();
    if (hasFocus()) selectAll();
    // Set last, so keyPressEvent can swallow the Enter that follows this refusal.
    m_refused = true;
    ShowBalloonHint(this, QStringLiteral("Дата не принята"),
                    why + QStringLiteral("\nОставлено прежнее значение: %1.").arg(editText(m_value)),
                    kHintMs);
}

// --- typing ---

void DateBox::edited(bool lastDigitTyped) {
    // Any new typing clears a refusal, so the next Enter commits normally.
    m_refused = false;
    if (lastDigitTyped) {
        // The last digit commits at once, and a bad text is refused at once.
        commitPending();
        return;
    }
    // Every edit restarts the pause; a text back at the kept value stops it.
    if (isChangePending())
        m_pause.start();
    else
        m_pause.stop();
}

DateBox::Part DateBox::partAt(int position) const {
    // Positions sit between characters: in dd.MM.yyyy, 0-2 belong to the day (before, inside or
    // right after it), 3-5 to the month and 6-10 to the year; a date-time box goes on with 11-13
    // for the hour and the rest for the minute. With the cursor at 4 in 31.12.2026, the month
    // steps.
    if (m_kind == Kind::Month) return position <= 2 ? Part::Month : Part::Year;
    if (position <= 2) return Part::Day;
    if (position <= 5) return Part::Month;
    if (position <= 10 || m_kind == Kind::Date) return Part::Year;
    return position <= 13 ? Part::Hour : Part::Minute;
}

void DateBox::step(int delta) {
    if (isReadOnly() || !isEditing()) return;
    const int selectionFrom = selectionStart();
    const int selected = selectionLength();
    // With a selection, its start chooses the part; otherwise the cursor does.
    const int position = selected > 0 ? selectionFrom : cursorPosition();
    const Reading reading = read(displayText());
    // A readable text, even out of range, is the base, so steps go on from what was typed; an
    // incomplete or impossible text steps from the kept value.
    const QDateTime base = reading.value.isValid() ? reading.value : m_value;
    QDateTime next;
    switch (partAt(position)) {
    case Part::Day:
        next = base.addDays(delta);
        break;
    case Part::Month:
        // QDateTime clamps the day to the new month, so 31.01 plus one month gives the last day of
        // February.
        next = base.addMonths(delta);
        break;
    case Part::Year:
        next = base.addYears(delta);
        break;
    case Part::Hour:
        // Hours and minutes go through addSecs and cross midnight: 23:30 plus an hour is 00:30 on
        // the next day.
        next = base.addSecs(3600 * delta);
        break;
    case Part::Minute:
        next = base.addSecs(60 * delta);
        break;
    }
    // A step that leaves the range does nothing at all.
    if (!inRange(next.date())) return;
    setText(editText(next));
    // setText puts the cursor at the end, so the selection or cursor is restored to keep stepping
    // the same part.
    if (selected > 0)
        setSelection(selectionFrom, selected);
    else
        setCursorPosition(position);
    // Counts as typing: the stepped date is taken after the pause unless Enter or focus-out comes
    // first.
    edited(false);
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad flag is dropped so the number pad's arrows and Enter act like the main keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::Paste)) {
        // Handled before the base class so clipboard text goes through pastedForm instead of the
        // plain mask paste.
        if (!isReadOnly()) pasteText(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    if ((key == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
        (key == Qt::Key_Down && modifiers == Qt::AltModifier)) {
        showCalendar();
        event->accept();
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && modifiers == Qt::NoModifier) {
        step(key == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A refused text does not go on to press the window's default button, neither does the Enter
        // that follows a refusal (the operator sees first which date was kept).
        if (std::exchange(m_refused, false)) {
            event->accept();
            return;
        }
        // A successful commit falls through to QLineEdit below, so the window sees the Enter.
        if (!commitPending()) {
            m_refused = false; // this Enter met the refusal itself
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Escape with a pending text restores the kept value and is eaten; with nothing pending it
    // goes on to the base class.
    if (key == Qt::Key_Escape && isChangePending()) {
        m_pause.stop();
        showValue();
        selectAll();
        event->accept();
        return;
    }
    // Captured before the base class handles the key, to tell whether the key changed the text and
    // where the cursor started.
    const QString before = displayText();
    const int cursorBefore = cursorPosition();
    QLineEdit::keyPressEvent(event);
    // The last digit ends the typing even when it is the digit that was there.
    const bool digit = event->text().size() == 1 && event->text().front().isDigit();
    const int end = int(displayText().size());
    // The last digit is one that moved the cursor from before the end to the end: in a date box,
    // typing the final year digit at position 9 moves the cursor to 10, the text's length, and the
    // text is committed at once.
    if (digit && !isReadOnly() && cursorBefore < end && cursorPosition() >= end)
        edited(true);
    else if (displayText() != before)
        edited(false);
}

// --- pasting ---

// A pasted whole date in the box's form; none for a part of one.
std::optional<QString> DateBox::pastedForm(const QString& pasted) const {
    // Day and month of one or two digits with any of . / , - between them, a four-digit year and
    // an optional time whose seconds and fractions are dropped.
    static const QRegularExpression dotted(QStringLiteral(
        R"(^(\d{1,2})[./,-](\d{1,2})[./,-](\d{4})(?:[ T]+(\d{1,2})[:.](\d{2})(?::\d{2}(?:\.\d+)?)?)?$)"));
    // Eight bare digits ddMMyyyy, optionally followed by four time digits with or without a space
    // or colon.
    static const QRegularExpression digits(
        QStringLiteral(R"(^(\d{2})(\d{2})(\d{4})(?: ?(\d{2}):?(\d{2}))?$)"));
    // Year-month-day with dashes and an optional time, as in ISO dates.
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T]+(\d{1,2}):(\d{2})(?::\d{2}(?:\.\d+)?)?)?$)"));
    // A month and year with an optional separator, such as "122026"; it is tried only for a month
    // box.
    static const QRegularExpression month(QStringLiteral(R"(^(\d{1,2})[./,-]?(\d{4})$)"));
    const QString text = pasted.trimmed();
    // The numbers are not checked here: day 31 in April or month 13 reaches read, which refuses
    // them.
    int day = 1, monthNumber = 0, year = 0;
    QString time;
    // The hour is padded and the minute kept as captured: "9:05" becomes "09:05".
    const auto timeOf = [](const QRegularExpressionMatch& m, int hour, int minute) {
        return m.captured(hour).isEmpty() ? QString()
                                          : twoDigits(m.captured(hour).toInt()) + u':' + m.captured(minute);
    };
    if (const auto m = dotted.match(text); m.hasMatch()) {
        day = m.captured(1).toInt();
        monthNumber = m.captured(2).toInt();
        year = m.captured(3).toInt();
        time = timeOf(m, 4, 5);
    } else if (const auto m = digits.match(text); m.hasMatch()) {
        day = m.captured(1).toInt();
        monthNumber = m.captured(2).toInt();
        year = m.captured(3).toInt();
        time = timeOf(m, 4, 5);
    } else if (const auto m = iso.match(text); m.hasMatch()) {
        year = m.captured(1).toInt();
        monthNumber = m.captured(2).toInt();
        day = m.captured(3).toInt();
        time = timeOf(m, 4, 5);
    } else if (const auto m = month.match(text); m.hasMatch() && m_kind == Kind::Month) {
        monthNumber = m.captured(1).toInt();
        year = m.captured(2).toInt();
    } else {
        return std::nullopt;
    }
    const QString yearText = QStringLiteral("%1").arg(year, 4, 10, QChar(u'0'));
    // The form follows the box's kind: a date box drops a pasted time and a month box drops the
    // day.
    switch (m_kind) {
    case Kind::Month:
        return twoDigits(monthNumber) + u'.' + yearText;
    case Kind::Date:
        return twoDigits(day) + u'.' + twoDigits(monthNumber) + u'.' + yearText;
    case Kind::DateTime:
        // A date without a time keeps the time shown.
        return twoDigits(day) + u'.' + twoDigits(monthNumber) + u'.' + yearText + u' ' +
               (time.isEmpty() ? dateTime().toString(QStringLiteral("HH:mm")) : time);
    }
    return std::nullopt;
}

void DateBox::pasteText(const QString& text) {
    // A whole date is taken or refused at once, like a completed typing, without starting the
    // pause.
    if (const std::optional<QString> form = pastedForm(text)) {
        const Reading reading = read(*form);
        if (reading.problem != Problem::None)
            refuse(reading, *form);
        else
            take(reading.value);
        return;
    }
    // A part of a date (a year, a day) goes in at the cursor as if typed.
    if (!isEditing()) return;
    const QString before = displayText();
    insert(text.trimmed());
    // Only a text that really changed counts as typing and starts the pause.
    if (displayText() != before) edited(false);
}

void DateBox::mouseReleaseEvent(QMouseEvent* event) {
    // Middle-click pastes the primary selection through pasteText on platforms that have one.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly()) pasteText(QGuiApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void DateBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The popup does not block, so the menu deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard paste entry is found by its object name and rewired so that menu paste also
    // goes through pasteText.
    if (auto* pasteAction = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        disconnect(pasteAction, &QAction::triggered, this, &QLineEdit::paste);
        connect(pasteAction, &QAction::triggered, this,
                [this] { pasteText(QGuiApplication::clipboard()->text()); });
    }
    menu->addSeparator();
    QAction* calendarItem = menu->addAction(QStringLiteral("Календарь"), this, &DateBox::showCalendar);
    calendarItem->setEnabled(!isReadOnly());
    menu->popup(event->globalPos());
}

// --- focus ---

void DateBox::focusInEvent(QFocusEvent* event) {
    m_refused = false;
    if (!isEditing()) {
        // A month box gets its mask and digits on focus, so typing works on the MM.yyyy form
        // instead of the month name.
        setInputMask(kMonthMask);
        setText(editText(m_value));
    }
    QLineEdit::focusInEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason) return; // the calendar or a menu opened over the box
    // Leaving the box commits or refuses the text, so a half-typed date never stays behind.
    commitPending();
    if (m_kind == Kind::Month) {
        // A month box goes back to its month name once the value is settled.
        setInputMask(QString());
        showValue();
    }
}

void DateBox::changeEvent(QEvent* event) {
    // Keeps the calendar button in step with the read-only state.
    if (event->type() == QEvent::ReadOnlyChange) m_calendarAction->setEnabled(!isReadOnly());
    QLineEdit::changeEvent(event);
}

// --- calendar ---

void DateBox::showCalendar() {
    if (isReadOnly() || !isEnabled()) return;
    // The popup is made once and reused; as a child of the box it is deleted with it.
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("DateBoxPopup"));
        m_popup->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("DateBoxCalendar"));
        m_calendar->setLocale(russian());
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setGridVisible(true);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(m_calendar);
        // clicked and activated both go to pick, which also hides the popup.
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateBox::pick);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateBox::pick);
    }
    // For a month box the calendar offers every day of the boundary months, since any day picked
    // becomes the first of its month.
    const QDate last = m_kind == Kind::Month ? monthStart(m_maximum).addMonths(1).addDays(-1) : m_maximum;
    m_calendar->setDateRange(m_kind == Kind::Month ? monthStart(m_minimum) : m_minimum, last);
    // date() already reflects a pending readable text, so the calendar opens on what was typed.
    const QDate shown = date();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // A popup that would run past the bottom of the screen opens above the box instead.
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // Clamped into the screen horizontally; qMax keeps the upper bound at or right of the left
        // edge when the popup is wider than the screen.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    // The popup focus reason makes focusOutEvent skip committing while the calendar is open.
    m_calendar->setFocus(Qt::PopupFocusReason);
}

QCalendarWidget* DateBox::calendar() const {
    // Null once the popup is hidden, even though the widget still exists.
    return m_popup && m_popup->isVisible() ? m_calendar : nullptr;
}

void DateBox::pick(const QDate& date) {
    if (m_popup) m_popup->hide();
    // A month box checks the first of the picked month, the same way inRange does.
    if (!date.isValid() || !inRange(m_kind == Kind::Month ? monthStart(date) : date)) return;
    // A date-time box keeps the time currently shown, taken from dateTime().
    QDateTime value(date, m_kind == Kind::DateTime ? dateTime().time() : QTime(0, 0));
    if (m_kind == Kind::Month) value.setDate(monthStart(date));
    take(value);
}

// --- size ---

QSize DateBox::sizeHint() const {
    QSize hint = QLineEdit::sizeHint();
    const QFontMetrics metrics(font());
    // Measures the edit form of a fixed sample value; a month box also measures all twelve month
    // captions and keeps the widest.
    int widest = metrics.horizontalAdvance(editText(QDateTime(QDate(2000, 10, 20), QTime(20, 0))));
    if (m_kind == Kind::Month)
        for (int month = 1; month <= 12; ++month)
            widest = qMax(widest, metrics.horizontalAdvance(monthText(QDate(2000, month, 1))));
    // The line edit's hint is room for 17 'x' besides its margins and the calendar button.
    hint.setWidth(hint.width() - metrics.horizontalAdvance(u'x') * 17 + widest +
                  metrics.horizontalAdvance(u'0'));
    return hint;
}

QSize DateBox::minimumSizeHint() const {
    // The width comes from sizeHint, so the layout never squeezes the box below its text; the
    // height comes from the base class.
    return QSize(sizeHint().width(), QLineEdit::minimumSizeHint().height());
}

} // namespace vorlan::widgets
