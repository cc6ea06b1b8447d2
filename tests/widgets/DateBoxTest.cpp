// The shared date box driven by real keys, clicks and the clipboard, offscreen: what the operator
// types becomes exactly that date or is refused with a hint, the previous value kept.
#include "widgets/DateBox.h"
#include "widgets/BalloonHint.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

using vorlan::widgets::BalloonHintOf;
using vorlan::widgets::DateBox;
using Kind = DateBox::Kind;

namespace {

// Builds a local date-time with seconds at zero, so at(2026, 11, 30) is midnight; the Date and
// Month cases compare the box's dateTime() against such midnights, which means a box of those
// kinds is expected to carry no time of day.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// A window with the box and a second field to leave it for.
struct Window {
    // The top-level window owns the box and the second field through the parent pointers given in
    // the constructor, so both are deleted with it when a case's Window goes out of scope.
    QWidget window;
    DateBox* box;
    QLineEdit* other;
    // Declared after box so that, in the initializer list, the box already exists when the spy
    // attaches to its dateTimeCommitted signal; moving this member above box would hand the spy an
    // unset pointer.
    QSignalSpy commits;

    Window(Kind kind, const QDateTime& value)
        : box(new DateBox(kind, value, &window)), other(new QLineEdit(&window)),
          commits(box, &DateBox::dateTimeCommitted) {
        box->setObjectName(QStringLiteral("DT1"));
        // Every Window uses this range, and the refusal hints expected in the cases quote exactly
        // these bounds, e.g. a typed 1999 year or a 2032 month falls outside it.
        box->setDateRange(QDate(2000, 1, 1), QDate(2031, 12, 31));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        // Showing and activating the window, then waiting for it to become active, lets the
        // clicks, focus changes and Tab moves of the steps behave as they would on screen; a
        // timeout is only reported, and the case still runs.
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus starts on the other field, so the box gains focus only through the steps, and Tab
        // inside a step leaves it for this field.
        other->setFocus();
    }

    // A point of the box whose click puts the cursor before character `position` of the text.
    QPoint pointAt(int position) const {
        // Scans every pixel column along the box's middle row and keeps the first and last x whose
        // cursor position equals the requested one; if columns 30 to 37 give position 3, the click
        // lands at x 33. When no column matches, both stay -1, the expectation fails and the
        // returned point is (-1, middle).
        int first = -1, last = -1;
        for (int x = 0; x < box->width(); ++x) {
            if (box->cursorPositionAt(QPoint(x, box->height() / 2)) != position) continue;
            if (first < 0) first = x;
            last = x;
        }
        EXPECT_GE(first, 0) << "no point for position " << position;
        return QPoint((first + last) / 2, box->height() / 2);
    }

    QString hintText() const {
        // Empty when the box has no balloon, or when the balloon has no label named BalloonText,
        // so a missing hint never matches a non-empty expected reason.
        QWidget* hint = BalloonHintOf(box);
        if (!hint) return {};
        auto* text = hint->findChild<QLabel*>(QStringLiteral("BalloonText"));
        return text ? text->text() : QString();
    }

    // Steps: "click N" (the cursor before character N), "dclick N", "all" (select all), "type TEXT",
    // "key Up|Down|Enter|Escape|Delete|Tab", "paste TEXT" (through the clipboard and Ctrl+V).
    void run(const QStringList& steps) {
        for (const QString& step : steps) {
            // Splits at the first space only: "type 14.12.2026" gives verb "type" and rest
            // "14.12.2026", and "paste  1.2.2027 " gives rest " 1.2.2027 " with its spaces kept,
            // so the box receives the surrounding blanks exactly as pasted.
            const QString verb = step.section(u' ', 0, 0);
            const QString rest = step.section(u' ', 1);
            if (verb == QLatin1String("click") || verb == QLatin1String("dclick")) {
                box->setFocus(); // a month box shows its typed form while focused
                // The number after click or dclick is a character index of the shown text; in
                // "dd.mm.yyyy", index 0 is the day's first digit, 3 the month's first and 6 the
                // year's first.
                const QPoint point = pointAt(rest.toInt());
                if (verb == QLatin1String("click"))
                    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, point);
                else
                    QTest::mouseDClick(box, Qt::LeftButton, Qt::NoModifier, point);
            } else if (verb == QLatin1String("all")) {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            } else if (verb == QLatin1String("type")) {
                // Sends the characters straight to the box as key presses, so "type" steps follow
                // a click or "all" that has already focused it.
                QTest::keyClicks(box, rest);
            } else if (verb == QLatin1String("key")) {
                // Built once for all calls; Enter maps to the Return key, which is also the key
                // the Enter test's filter counts.
                static const QMap<QString, Qt::Key> keys{
                    {QStringLiteral("Up"), Qt::Key_Up},         {QStringLiteral("Down"), Qt::Key_Down},
                    {QStringLiteral("Enter"), Qt::Key_Return},  {QStringLiteral("Escape"), Qt::Key_Escape},
                    {QStringLiteral("Delete"), Qt::Key_Delete}, {QStringLiteral("Tab"), Qt::Key_Tab}};
                // An ASSERT inside a void helper returns from run, so the remaining steps of that
                // case are skipped and the case's final checks still run.
                ASSERT_TRUE(keys.contains(rest)) << rest.toStdString();
                QTest::keyClick(box, keys.value(rest));
            } else if (verb == QLatin1String("paste")) {
                box->setFocus();
                // Overwrites the system clipboard before Ctrl+V, so each paste step reads exactly
                // its own text.
                QGuiApplication::clipboard()->setText(rest);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            } else {
                // Like the ASSERT above, FAIL returns from run and drops the steps after an
                // unknown one.
                FAIL() << "unknown step " << step.toStdString();
            }
        }
    }
};

// One row of the main test: the box kind, its starting value, the steps, and either the exact
// value expected afterwards or a refusal with part of its hint.
struct Typing {
    const char* name;
    Kind kind;
    QDateTime before;
    QStringList steps;
    std::optional<QDateTime> after; // none: refused, `before` kept
    const char* why = "";           // a refusal's hint contains it
};

} // namespace

TEST(DateBox, TypedAndPastedDatesAreTakenExactlyOrRefused) {
    const QDateTime nov30 = at(2026, 11, 30);
    const QDateTime feb27 = at(2027, 2, 27);
    const QDateTime morning = at(2026, 11, 30, 10, 15);
    const QDateTime november = at(2026, 11, 1);
    // Grouped by kind: dd.mm.yyyy dates, dd.mm.yyyy hh:mm date-times, then mm.yyyy months, each
    // with taken cases before refused ones.
    const Typing cases[] = {
        // dd.mm.yyyy
        {"the register's slip: the day double-clicked, 31122026 typed",
         Kind::Date,
         nov30,
         {"dclick 0", "type 31122026"},
         at(2026, 12, 31)},
        {"the day clicked, 31122026 typed",
         Kind::Date,
         nov30,
         {"click 0", "type 31122026"},
         at(2026, 12, 31)},
        {"the issue window's slip at 27.02.2027",
         Kind::Date,
         feb27,
         {"click 0", "type 31122026"},
         at(2026, 12, 31)},
        {"select-all, typed with the dots", Kind::Date, nov30, {"all", "type 14.12.2026"}, at(2026, 12, 14)},
        {"select-all, typed without the dots", Kind::Date, nov30, {"all", "type 31122026"}, at(2026, 12, 31)},
        {"the month clicked, 12 typed, the box left",
         Kind::Date,
         nov30,
         {"click 3", "type 12", "key Tab"},
         at(2026, 12, 30)},
        {"the year clicked, 2027 typed: its last digit ends it",
         Kind::Date,
         nov30,
         {"click 6", "type 2027"},
         at(2027, 11, 30)},
        {"the day's second digit clicked, 5 typed, Enter",
         Kind::Date,
         at(2026, 11, 10),
         {"click 1", "type 5", "key Enter"},
         at(2026, 11, 15)},
        {"31.11.2026",
         Kind::Date,
         nov30,
         {"all", "type 31112026"},
         std::nullopt,
         "Такой даты нет: 31.11.2026"},
        {"30.02.2027",
         Kind::Date,
         nov30,
         {"all", "type 30022027"},
         std::nullopt,
         "Такой даты нет: 30.02.2027"},
        {"month 13", Kind::Date, nov30, {"all", "type 01132026"}, std::nullopt, "Такой даты нет"},
        {"31 typed into the day of November, the box left",
         Kind::Date,
         nov30,
         {"click 0", "type 31", "key Tab"},
         std::nullopt,
         "Такой даты нет: 31.11.2026"},
        {"an incomplete date and Enter",
         Kind::Date,
         nov30,
         {"all", "type 3112", "key Enter"},
         std::nullopt,
         "Введите полностью: ДД.ММ.ГГГГ"},
        {"the text deleted, the box left",
         Kind::Date,
         nov30,
         {"all", "key Delete", "key Tab"},
         std::nullopt,
         "Введите полностью"},
        {"a year before the range",
         Kind::Date,
         nov30,
         {"all", "type 31121999"},
         std::nullopt,
         "Дата должна быть с 01.01.2000 по 31.12.2031"},
        {"the 2202 slip", Kind::Date, feb27, {"all", "type 03112202"}, std::nullopt, "Дата должна быть"},
        {"Up in the day goes on into December",
         Kind::Date,
         nov30,
         {"click 0", "key Up", "key Enter"},
         at(2026, 12, 1)},
        {"Down in the month", Kind::Date, nov30, {"click 4", "key Down", "key Enter"}, at(2026, 10, 30)},
        {"Up in the year, twice",
         Kind::Date,
         nov30,
         {"click 8", "key Up", "key Up", "key Tab"},
         at(2028, 11, 30)},
        {"Up past the range's end stays",
         Kind::Date,
         at(2031, 11, 30),
         {"click 8", "key Up", "key Enter"},
         std::nullopt,
         ""},
        {"Escape drops the typed digits",
         Kind::Date,
         nov30,
         {"all", "type 0101", "key Escape", "key Tab"},
         std::nullopt,
         ""},
        {"pasted with the dots", Kind::Date, nov30, {"click 5", "paste 31.12.2026"}, at(2026, 12, 31)},
        {"pasted without the dots", Kind::Date, nov30, {"paste 31122026"}, at(2026, 12, 31)},
        {"pasted with one-digit day and month", Kind::Date, nov30, {"paste  1.2.2027 "}, at(2027, 2, 1)},
        {"a pasted date-time gives its date",
         Kind::Date,
         nov30,
         {"paste 31.12.2026 14:30"},
         at(2026, 12, 31)},
        {"a pasted year goes in at the cursor",
         Kind::Date,
         nov30,
         {"click 6", "paste 2027", "key Enter"},
         at(2027, 11, 30)},
        {"a pasted 31.11.2026", Kind::Date, nov30, {"paste 31.11.2026"}, std::nullopt, "Такой даты нет"},

        // dd.mm.yyyy hh:mm
        {"date and time typed over",
         Kind::DateTime,
         morning,
         {"all", "type 311220261430"},
         at(2026, 12, 31, 14, 30)},
        {"the date's slip keeps the time",
         Kind::DateTime,
         morning,
         {"dclick 0", "type 31122026", "key Enter"},
         at(2026, 12, 31, 10, 15)},
        {"the hour clicked, 2359 typed",
         Kind::DateTime,
         morning,
         {"click 11", "type 2359"},
         at(2026, 11, 30, 23, 59)},
        {"hour 25",
         Kind::DateTime,
         morning,
         {"click 11", "type 25", "key Tab"},
         std::nullopt,
         "Такого времени нет: 25:15"},
        {"Up in the minute",
         Kind::DateTime,
         morning,
         {"click 15", "key Up", "key Enter"},
         at(2026, 11, 30, 10, 16)},
        {"Down in the hour",
         Kind::DateTime,
         morning,
         {"click 12", "key Down", "key Enter"},
         at(2026, 11, 30, 9, 15)},
        {"a pasted date-time", Kind::DateTime, morning, {"paste 31.12.2026 14:30"}, at(2026, 12, 31, 14, 30)},
        {"a pasted date keeps the time",
         Kind::DateTime,
         morning,
         {"paste 31122026"},
         at(2026, 12, 31, 10, 15)},
        {"31.11.2026 with a time",
         Kind::DateTime,
         morning,
         {"all", "type 311120261430"},
         std::nullopt,
         "Такой даты нет: 31.11.2026"},

        // mm.yyyy
        {"the month clicked, 12 typed, the box left",
         Kind::Month,
         november,
         {"click 0", "type 12", "key Tab"},
         at(2026, 12, 1)},
        {"a month typed over", Kind::Month, november, {"all", "type 012027"}, at(2027, 1, 1)},
        {"a month typed with the dot", Kind::Month, november, {"all", "type 02.2027"}, at(2027, 2, 1)},
        {"month 13",
         Kind::Month,
         november,
         {"all", "type 132026"},
         std::nullopt,
         "Такого месяца нет: 13.2026"},
        {"a month after the range",
         Kind::Month,
         november,
         {"all", "type 012032"},
         std::nullopt,
         "Месяц должен быть с 01.2000 по 12.2031"},
        {"Up in the month", Kind::Month, november, {"click 1", "key Up", "key Enter"}, at(2026, 12, 1)},
        {"Up in the year", Kind::Month, november, {"click 5", "key Up", "key Tab"}, at(2027, 11, 1)},
        {"a pasted month", Kind::Month, november, {"paste 12.2026"}, at(2026, 12, 1)},
        {"a pasted date gives its month", Kind::Month, november, {"paste 15.03.2027"}, at(2027, 3, 1)},
    };
    // Every case gets a fresh Window, so no typed text, hint or commit count carries over from the
    // previous case.
    for (const Typing& c : cases) {
        Window w(c.kind, c.before);
        w.run(c.steps);
        // A refused case expects the starting value unchanged, e.g. "31.11.2026" typed into
        // 30.11.2026 leaves 30.11.2026.
        const QDateTime expected = c.after.value_or(c.before);
        EXPECT_EQ(w.box->dateTime(), expected) << c.name;
        // No case may leave text waiting: even the ones without Enter or Tab must be settled by
        // their last step, such as the typed year's fourth digit or the pasted text.
        EXPECT_FALSE(w.box->isChangePending()) << c.name;
        // One commit when the value changed and none otherwise, so "Up past the range's end stays"
        // and "Escape drops the typed digits" both expect zero signals.
        EXPECT_EQ(w.commits.count(), expected != c.before ? 1 : 0) << c.name << ": taken once, or never";
        // No balloon is allowed when the value was taken, or when a refused case gives an empty
        // reason, as the Escape and range-end cases do.
        if (c.after || QByteArray(c.why).isEmpty()) {
            EXPECT_EQ(BalloonHintOf(w.box), nullptr) << c.name;
        } else {
            // The hint must contain the case's reason and, in every refusal, also the fixed phrase
            // checked below.
            EXPECT_TRUE(w.hintText().contains(QString::fromUtf8(c.why)))
                << c.name << ": " << w.hintText().toStdString();
            EXPECT_TRUE(w.hintText().contains(QStringLiteral("Оставлено прежнее значение"))) << c.name;
        }
    }
}

// A month box shows the month by name, as "Декабрь 2026", and its typed form only while edited.
TEST(DateBox, MonthBoxShowsTheMonthByNameOutsideEditing) {
    // The 17th of November is given, yet date() must read the 1st, because a month box keeps only
    // the month.
    Window w(Kind::Month, at(2026, 11, 17));
    EXPECT_EQ(w.box->date(), QDate(2026, 11, 1));
    EXPECT_EQ(w.box->text(), QStringLiteral("Ноябрь 2026"));
    w.run({"click 0"});
    // After the click the box has focus, so its display switches to the typed form "mm.yyyy" while
    // text() is checked only outside editing.
    EXPECT_EQ(w.box->displayText(), QStringLiteral("11.2026"));
    w.run({"type 12", "key Tab"});
    EXPECT_EQ(w.box->text(), QStringLiteral("Декабрь 2026"));
    // A program date is normalized the same way: 20 May becomes 1 May.
    w.box->setDate(QDate(2027, 5, 20));
    EXPECT_EQ(w.box->date(), QDate(2027, 5, 1));
    EXPECT_EQ(w.box->text(), QStringLiteral("Май 2027"));
    // The size hint must fit a long month name, so the shown text is not cut when the month
    // changes.
    EXPECT_GE(w.box->sizeHint().width(),
              w.box->fontMetrics().horizontalAdvance(QStringLiteral("Сентябрь 2026")));
}

// A pause completes a typed date only while the text is a real date of the range; nothing is refused
// before the operator ends the typing.
TEST(DateBox, APauseTakesOnlyARealDate) {
    Window w(Kind::Date, at(2026, 11, 30));
    // Index 3 is the month's first digit, so the 0 replaces the 1 of "11" and the text reads
    // 30.01.2026, a real date still waiting for the pause.
    w.run({"click 3", "type 0"}); // 30.01.2026, typed over the month's first digit
    ASSERT_TRUE(w.box->isChangePending());
    EXPECT_EQ(w.box->date(), QDate(2026, 1, 30)) << "the date shown is what the window reads";
    EXPECT_EQ(w.commits.count(), 0);
    // Waits up to five pauses for the single commit, allowing for slow timers while still failing
    // if the pause never takes the date.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.commits.count() == 1; }, 5 * DateBox::kTypingPauseMs));
    EXPECT_FALSE(w.box->isChangePending());

    // Typing 13 over the month gives 30.13.2026, which is no date, so after two pauses the text
    // must still be pending, with no hint shown and date() still 30 January.
    w.run({"click 3", "type 13"}); // 30.13.2026
    QTest::qWait(2 * DateBox::kTypingPauseMs);
    EXPECT_TRUE(w.box->isChangePending());
    EXPECT_EQ(w.box->date(), QDate(2026, 1, 30));
    EXPECT_EQ(BalloonHintOf(w.box), nullptr);
    // Leaving the box ends the typing: only now is the month 13 refused with a hint, the committed
    // 30 January kept and no second commit sent.
    w.run({"key Tab"});
    EXPECT_NE(BalloonHintOf(w.box), nullptr);
    EXPECT_EQ(w.box->date(), QDate(2026, 1, 30));
    EXPECT_EQ(w.commits.count(), 1);
}

// The program's date is always taken, whatever the range, and drops a text being typed.
TEST(DateBox, ProgramDatesAreAlwaysTaken) {
    Window w(Kind::Date, at(2026, 11, 30));
    QSignalSpy dates(w.box, &DateBox::dateCommitted);
    w.run({"all", "type 0101"});
    // A date far outside 2000 to 2031 is still taken because it comes from the program, and it
    // replaces the "0101" being typed, so nothing stays pending.
    w.box->setDate(QDate(2202, 11, 3));
    EXPECT_EQ(w.box->date(), QDate(2202, 11, 3));
    EXPECT_EQ(w.box->displayText(), QStringLiteral("03.11.2202"));
    EXPECT_FALSE(w.box->isChangePending());
    w.box->setDate(QDate(2202, 11, 3)); // no change, no signal
    // An invalid QDate is ignored, so the single dateCommitted counted below is from the first
    // 2202 date alone.
    w.box->setDate(QDate());            // ignored
    EXPECT_EQ(w.box->date(), QDate(2202, 11, 3));
    EXPECT_EQ(dates.count(), 1);
    // Sets the date through the meta-object property named "date", the same path as setDate.
    w.box->setProperty("date", QDate(2026, 12, 1)); // as a property, for the rights and mappers
    EXPECT_EQ(w.box->date(), QDate(2026, 12, 1));

    // The default range: from 01.01.2000 to five years after today.
    DateBox plain(QDate(2026, 11, 30));
    // Built without a parent or range, the box gets the default range and the Date kind.
    EXPECT_EQ(plain.minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(plain.maximumDate(), QDate::currentDate().addYears(5));
    EXPECT_EQ(plain.kind(), Kind::Date);
}

// The calendar opens from the button, Alt+Down and F4 at the shown date, within the box's range, and
// the day picked is taken (a date-time box keeps its time, a month box takes the month).
TEST(DateBox, TheCalendarPicksADate) {
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(DateBox&)> open;
        QDateTime after;
    };
    // Returns a step that presses the given key with the given modifiers on the box; k and m are
    // captured by value so each step keeps its own key.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m) {
        return [=](DateBox& box) { QTest::keyClick(&box, k, m); };
    };
    const Case cases[] = {
        {"F4", Kind::Date, key(Qt::Key_F4, Qt::NoModifier), at(2026, 12, 3)},
        {"Alt+Down", Kind::DateTime, key(Qt::Key_Down, Qt::AltModifier), at(2026, 12, 3, 10, 15)},
        {"the button", Kind::Month,
         [](DateBox& box) { box.findChild<QAction*>(QStringLiteral("calendarAction"))->trigger(); },
         at(2026, 12, 1)},
    };
    for (const Case& c : cases) {
        Window w(c.kind, at(2026, 11, 30, 10, 15));
        // The box is focused before the calendar is opened, as when the operator works in it.
        w.box->setFocus();
        c.open(*w.box);
        QCalendarWidget* calendar = w.box->calendar();
        ASSERT_NE(calendar, nullptr) << c.name;
        // The calendar opens at the box's date and is limited to the box's range.
        EXPECT_EQ(calendar->selectedDate(), w.box->date()) << c.name;
        EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1)) << c.name;
        EXPECT_EQ(calendar->maximumDate(), QDate(2031, 12, 31)) << c.name;
        calendar->setSelectedDate(QDate(2026, 12, 3));
        // Return on the calendar's day table picks the selected 3 December, which must close the
        // popup and commit once; the date-time box keeps 10:15 and the month box takes 1 December.
        QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
        EXPECT_EQ(w.box->calendar(), nullptr) << c.name << ": closed";
        EXPECT_EQ(w.box->dateTime(), c.after) << c.name;
        EXPECT_EQ(w.commits.count(), 1) << c.name;
    }
}

// The rights set "readOnly": the box then takes no typing, no steps, no paste and no calendar.
TEST(DateBox, AReadOnlyBoxKeepsItsDate) {
    Window w(Kind::Date, at(2026, 11, 30));
    // Set as a property, the way the test's comment says the rights do it; the calendar action
    // must then be disabled.
    w.box->setProperty("readOnly", true);
    EXPECT_FALSE(w.box->findChild<QAction*>(QStringLiteral("calendarAction"))->isEnabled());
    // Every kind of edit is tried in turn, then F4 separately, and none may open the calendar,
    // change the date or send a commit.
    w.run({"click 0", "type 01", "key Up", "paste 31.12.2026", "key Tab"});
    QTest::keyClick(w.box, Qt::Key_F4);
    EXPECT_EQ(w.box->calendar(), nullptr);
    EXPECT_EQ(w.box->date(), QDate(2026, 11, 30));
    EXPECT_EQ(w.commits.count(), 0);
    // Clearing the property must enable the calendar action again.
    w.box->setProperty("readOnly", false);
    EXPECT_TRUE(w.box->findChild<QAction*>(QStringLiteral("calendarAction"))->isEnabled());
}

// Enter with a refused text does not reach the window (a dialog's default button would act on the old
// date); with a taken one it goes on as before.
TEST(DateBox, EnterGoesOnOnlyWithATakenDate) {
    struct Case {
        QStringList steps; // typed into 30.11.2026
        // Counted by an event filter on the window, which sees the Return presses the box passes
        // on to it.
        int passedOn;      // Enters that reached the window
        int taken;
    };
    const Case cases[] = {
        {{"click 0", "type 31", "key Enter"}, 0, 0},
        {{"click 0", "type 15", "key Enter"}, 1, 1},
        // Refused at its last digit: the next Enter only acknowledges the refusal, the one after goes on.
        {{"all", "type 31112026", "key Enter"}, 0, 0},
        {{"all", "type 31112026", "key Enter", "key Enter"}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.join(u';').toStdString());
        Window w(Kind::Date, at(2026, 11, 30));
        struct Catcher : QObject {
            int enters = 0;
            // Counts Return presses and returns false, so the window still handles every event
            // after it is counted.
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
                    ++enters;
                return false;
            }
        } catcher;
        // Filters the window only, so Return presses the box handles itself are not counted.
        w.window.installEventFilter(&catcher); // a key the box leaves goes on to its window
        w.run(c.steps);
        EXPECT_EQ(catcher.enters, c.passedOn);
        EXPECT_EQ(w.commits.count(), c.taken);
    }
}

// A box in the screen's corner keeps its refusal's hint on the screen, off the text being typed.
TEST(DateBox, HintOfABoxInTheCornerStaysOnTheScreen) {
    Window w(Kind::Date, at(2026, 11, 30));
    // Moves the window to the top-left corner of the available screen area, where a balloon above
    // or to the left of the box would leave the screen.
    w.window.move(w.window.screen()->availableGeometry().topLeft());
    w.run({"all", "type 31112026", "key Enter"});
    QWidget* hint = BalloonHintOf(w.box);
    ASSERT_NE(hint, nullptr);
    const QRect screen = w.box->screen()->availableGeometry();
    // The whole balloon frame must lie inside the available screen area; its position is printed
    // if it does not.
    EXPECT_TRUE(screen.contains(hint->frameGeometry())) << hint->x() << "," << hint->y();
    const QRect box(w.box->mapToGlobal(QPoint(0, 0)), w.box->size());
    // The box's rectangle in global coordinates must not overlap the balloon, so the hint never
    // covers the text being typed.
    EXPECT_FALSE(box.intersects(hint->frameGeometry()));
}
