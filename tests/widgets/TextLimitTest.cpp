/*
 * Checks that limitTextLength caps a plain text editor at the given length whether text is typed,
 * pasted at the cursor or set by the program, and that a length of zero leaves both editor kinds
 * unlimited; for a line editor the cap is read back through typing and its maxLength.
 */
#include "widgets/TextLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace vorlan::widgets;

// Whatever way a text comes into a limited comment field, the field keeps at most the length, and what
// was there before stays: the excess is cut where it came in.
TEST(TextLimit, CommentKeepsItsLengthWhereverTheTextComesIn) {
    struct Case {
        const char* name;
        std::function<void(QPlainTextEdit&)> enter;
        QString expected;
    };
    const Case cases[] = {
        {"typed past the end", [](QPlainTextEdit& e) { QTest::keyClicks(&e, QStringLiteral("abcdefgh")); },
         QStringLiteral("abcdef")},
        {"pasted in the middle",
         [](QPlainTextEdit& e) {
             e.setPlainText(QStringLiteral("abcd"));
             QTextCursor c = e.textCursor();
             // Position 2 falls between "ab" and "cd"; inserting "XYZ" would make seven
             // characters, so only "XY" fits and the rest stays.
             c.setPosition(2);
             e.setTextCursor(c);
             e.insertPlainText(QStringLiteral("XYZ"));
         },
         QStringLiteral("abXYcd")},
        {"set by the program", [](QPlainTextEdit& e) { e.setPlainText(QStringLiteral("0123456789")); },
         QStringLiteral("012345")},
        {"within the length", [](QPlainTextEdit& e) { e.setPlainText(QStringLiteral("ок")); },
         QStringLiteral("ок")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh editor, so no text carries over between cases.
        QPlainTextEdit edit;
        limitTextLength(&edit, 6);
        c.enter(edit);
        EXPECT_EQ(edit.toPlainText(), c.expected);
    }
    QPlainTextEdit free;
    limitTextLength(&free, 0);
    free.setPlainText(QString(50, u'x'));
    EXPECT_EQ(free.toPlainText().size(), 50) << "no length, no limit";
}

TEST(TextLimit, LineFieldTakesTheLength) {
    QLineEdit edit;
    limitTextLength(&edit, 15);
    QTest::keyClicks(&edit, QString(30, u'7'));
    EXPECT_EQ(edit.text(), QString(15, u'7'));
    QLineEdit free;
    // The default is read first, so a length of zero must leave maxLength as it was.
    const int unlimited = free.maxLength();
    limitTextLength(&free, 0);
    EXPECT_EQ(free.maxLength(), unlimited);
}
