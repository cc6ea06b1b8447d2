/*
 * Checks the message helpers mostly through MessageInterceptor, which while alive records each
 * request (caption, text, icon, buttons, default) and answers from a script of buttons, then with
 * the default. Interceptors nest: an inner one takes requests until destroyed, after which the
 * outer one gets them again. The last test runs without an interceptor, so a real QMessageBox
 * opens; a zero-delay timer finds it among top-level widgets, records what it shows and clicks a
 * button, which is how the blocking AskYesNo call returns.
 */
#include "widgets/MessageBox.h"

#include "db/DbError.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace vorlan::widgets;

namespace {

// What the real box displayed, filled by pressOnNextBox and compared after the box has closed.
struct ShownBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Waits for the next real message box, records what it shows and presses `press` on it.
void pressOnNextBox(QMessageBox::StandardButton press, ShownBox& seen) {
    // A zero-delay timer fires once the event loop runs, which is inside the box's own loop; if no
    // visible box is found yet, the search schedules itself again and keeps polling until one
    // appears.
    QTimer::singleShot(0, [press, &seen] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible()) continue;
            seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                    box->standardButton(box->defaultButton())};
            // Clicking the requested standard button closes the box and makes it the answer of the
            // call that opened it.
            box->button(press)->click();
            return;
        }
        pressOnNextBox(press, seen);
    });
}

} // namespace

// An empty caption falls back to the caption ShowMessage uses, AskYesNo asks with a Question icon
// and No as default unless given others, a database error gets a Russian explanation and two CR
// LFs before the server's text, and a std::runtime_error shows its message alone.
TEST(MessageHelper, EachHelperSendsItsCaptionTextIconAndButtons) {
    struct Case {
        const char* name;
        std::function<void()> show;
        MessageRequest expected;
    };
    const QString caption = QStringLiteral("Внимание");
    const QString text = QStringLiteral("Удалить запись ?");
    const QString server = QStringLiteral("deadlock\nupdate conflicts with concurrent update");
    const Case cases[] = {
        {"message",
         [&] { ShowMessage(text); },
         {QStringLiteral("Vorlan"), text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok}},
        {"information",
         [&] { ShowInformation(caption, text); },
         {caption, text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok}},
        {"warning",
         [&] { ShowWarning(caption, text); },
         {caption, text, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok}},
        {"error",
         [&] { ShowError(caption, text); },
         {caption, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok}},
        {"error without a caption",
         [&] { ShowError(QString(), text); },
         {QStringLiteral("Vorlan"), text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok}},
        {"question",
         [&] { AskYesNo(caption, text); },
         {caption, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No}},
        {"warning question",
         [&] { AskYesNo(caption, text, QMessageBox::Yes, QMessageBox::Warning); },
         {caption, text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes}},
        // A server error: what happened and what to do in Russian, then the server's own text.
        {"database error",
         [&] { ShowDatabaseError(vorlan::db::DbError(server, vorlan::db::gds::deadlock)); },
         {QStringLiteral("Vorlan"),
          QStringLiteral("Запись сейчас изменяет другой пользователь. Изменения не сохранены, повторите "
                         "попытку позже.\r\n\r\n") +
              server,
          QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok}},
        {"the program's own error",
         [&] { ShowDatabaseError(std::runtime_error(text.toStdString())); },
         {QStringLiteral("Vorlan"), text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok}},
    };
    for (const Case& c : cases) {
        // A fresh interceptor per case keeps each case's requests apart, so exactly one is
        // expected.
        MessageInterceptor interceptor;
        c.show();
        ASSERT_EQ(interceptor.requests().size(), 1) << c.name;
        const MessageRequest& got = interceptor.requests().front();
        EXPECT_EQ(got.caption, c.expected.caption) << c.name;
        EXPECT_EQ(got.text, c.expected.text) << c.name;
        EXPECT_EQ(got.icon, c.expected.icon) << c.name;
        EXPECT_EQ(got.buttons, c.expected.buttons) << c.name;
        EXPECT_EQ(got.defaultButton, c.expected.defaultButton) << c.name;
    }
}

// The scripted Yes and No answer the first two asks whatever their defaults; after that each ask
// gets its default, No for the third and Yes for the fourth.
TEST(MessageHelper, ScriptedAnswersComeInOrderThenTheDefaultButton) {
    MessageInterceptor interceptor({QMessageBox::Yes, QMessageBox::No});
    EXPECT_TRUE(AskYesNo("a", "1"));
    EXPECT_FALSE(AskYesNo("a", "2", QMessageBox::Yes));
    EXPECT_FALSE(AskYesNo("a", "3"));                  // no answer left: default No
    EXPECT_TRUE(AskYesNo("a", "4", QMessageBox::Yes)); // no answer left: default Yes
    // Retry answers although Cancel is written first in the button set.
    EXPECT_EQ(ShowMessageBox({"c", "t", QMessageBox::Question, QMessageBox::Cancel | QMessageBox::Retry}),
              QMessageBox::Retry)
        << "without a default the first button answers";
    // All five calls are recorded, scripted or not; index 3 is the fourth ask.
    ASSERT_EQ(interceptor.requests().size(), 5);
    EXPECT_EQ(interceptor.requests()[3].text, "4");
}

// The inner interceptor answers from its own script and keeps the request; once it is destroyed,
// ShowMessage reaches the outer one, which saw nothing during the inner one's life.
TEST(MessageHelper, InterceptorsNestAndRestore) {
    MessageInterceptor outer;
    {
        MessageInterceptor inner({QMessageBox::Yes});
        EXPECT_TRUE(AskYesNo("c", "inner"));
        EXPECT_EQ(inner.requests().size(), 1);
    }
    ShowMessage("outer");
    ASSERT_EQ(outer.requests().size(), 1);
    EXPECT_EQ(outer.requests().front().text, "outer");
}

// With no interceptor the real box is shown; the CR LF in the request reaches the box as a single
// line feed, and No is its default.
TEST(MessageHelper, RealBoxShowsTheRequestAndReturnsThePressedButton) {
    const char* crlfText = "При первом входе в систему \r\nвы должны указать новый пароль.";
    const struct {
        QMessageBox::StandardButton press;
        bool expected;
    } cases[] = {{QMessageBox::Yes, true}, {QMessageBox::No, false}};
    for (const auto& c : cases) {
        ShownBox seen;
        // The timer must be armed before AskYesNo, since that call blocks until the box is closed.
        pressOnNextBox(c.press, seen);
        EXPECT_EQ(AskYesNo("Первый вход", crlfText), c.expected);
        EXPECT_EQ(seen.title, "Первый вход");
        EXPECT_EQ(seen.text, "При первом входе в систему \nвы должны указать новый пароль.");
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(seen.defaultButton, QMessageBox::No);
    }
}
