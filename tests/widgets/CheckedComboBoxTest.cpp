/*
 * Tests a combo box whose list items carry tick marks. A fixture fills four captioned integer
 * items and counts change signals. The tests tick items through the API, by mouse in the open list
 * and with Space. They check that checked values join in item order while the text joins captions
 * in tick order, that a tick which would push the text past its length limit is refused with one
 * message, and that the click which opens the list ticks nothing.
 */
#include "support/GridTestSupport.h"

#include "widgets/CheckedComboBox.h"
#include "widgets/MessageBox.h"

#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

using vorlan::testing::saveShot;
using vorlan::widgets::MessageInterceptor;
using vorlan::widgets::TCheckedComboBox;

namespace {

// Fixture with four items whose stored integers are not all their row numbers (row 0 holds 33), so
// a test can tell a value from a row. changes counts OnChange emissions.
struct Filled {
    TCheckedComboBox box;
    int changes = 0;
    Filled() {
        // This caption stands in for the text whenever nothing is ticked.
        box.setEmptyValue(QStringLiteral("<ВСЕ>"));
        box.AddInteger(QStringLiteral("Машина на полигоне"), 33);
        box.AddInteger(QStringLiteral("Машина не найдена"), 1);
        box.AddInteger(QStringLiteral("Пустой трек"), 2);
        box.AddInteger(QStringLiteral("Машина в другом месте"), 3);
        QObject::connect(&box, &TCheckedComboBox::OnChange, [this] { ++changes; });
    }
};

} // namespace

TEST(CheckedComboBox, ValuesInItemOrderCaptionsInTickOrder) {
    Filled f;
    EXPECT_EQ(f.box.Count(), 4);
    EXPECT_EQ(f.box.Text(), QStringLiteral("<ВСЕ>"));
    // With no tick the checked values are an empty string, not the empty caption.
    EXPECT_EQ(f.box.CheckedValues(), QString());
    f.box.SetChecked(3, true);
    f.box.SetChecked(0, true);
    f.box.SetChecked(3, true); // no change, no event
    EXPECT_EQ(f.changes, 2);
    // Values join in row order: row 0 (33) comes before row 3 (3), although row 3 was ticked
    // first.
    EXPECT_EQ(f.box.CheckedValues(), QStringLiteral("33,3"));
    // The caption text follows tick order instead, so row 3's caption leads.
    EXPECT_EQ(f.box.Text(), QStringLiteral("Машина в другом месте,Машина на полигоне"));
    EXPECT_TRUE(f.box.GetChecked(0));
    EXPECT_FALSE(f.box.GetChecked(1));
    // A row past the last item reads as unticked.
    EXPECT_FALSE(f.box.GetChecked(9));
    f.box.SetChecked(3, false);
    EXPECT_EQ(f.changes, 3);
    EXPECT_EQ(f.box.CheckedValues(), QStringLiteral("33"));
    EXPECT_EQ(f.box.Text(), QStringLiteral("Машина на полигоне"));
    f.box.SetChecked(0, false);
    // Unticking the last ticked item brings the empty caption back.
    EXPECT_EQ(f.box.Text(), QStringLiteral("<ВСЕ>"));
    f.box.setDropDownLines(15);
    // setDropDownLines is read back through the combo box's own visible-item count.
    EXPECT_EQ(f.box.maxVisibleItems(), 15);
}

TEST(CheckedComboBox, TextLimitRefusesTheTick) {
    // Captions of 1000 characters: seven of them and six commas make 7006 characters.
    struct Case {
        int lastLength; // length of the eighth caption
        bool accepted;
    };
    // Each caption uses the next letter from 'а', so the eight captions differ from one another.
    const Case cases[] = {{16, true}, {17, false}}; // 7006 + 1 + 16 = 7023 fits, 7024 does not
    for (const Case& c : cases) {
        TCheckedComboBox box;
        for (int i = 0; i < 7; ++i)
            box.AddInteger(QString(1000, QChar(u'а' + i)), i);
        box.AddInteger(QString(c.lastLength, u'я'), 7);
        for (int i = 0; i < 7; ++i)
            box.SetChecked(i, true);
        int changes = 0;
        QObject::connect(&box, &TCheckedComboBox::OnChange, [&] { ++changes; });
        // The interceptor records message box requests instead of showing them. Counting starts
        // only after the seven earlier ticks.
        MessageInterceptor messages;
        box.SetChecked(7, true);
        EXPECT_EQ(box.GetChecked(7), c.accepted) << c.lastLength;
        EXPECT_EQ(changes, c.accepted ? 1 : 0) << c.lastLength;
        // The accepted case leaves 7023 characters in the text, so this also checks that the limit
        // is at least that.
        EXPECT_LE(box.Text().size(), TCheckedComboBox::kMaxTextLength);
        if (c.accepted) {
            EXPECT_TRUE(messages.requests().isEmpty());
            EXPECT_EQ(box.CheckedValues(), QStringLiteral("0,1,2,3,4,5,6,7"));
        } else {
            ASSERT_EQ(messages.requests().size(), 1);
            // When the tick is refused, the box shows exactly one message and keeps the ticks it
            // had.
            EXPECT_EQ(messages.requests()[0].text, QStringLiteral("There is no room for Selected"));
            EXPECT_EQ(box.CheckedValues(), QStringLiteral("0,1,2,3,4,5,6"));
        }
    }
}

TEST(CheckedComboBox, ClicksInTheOpenListTickAndKeepItOpen) {
    Filled f;
    f.box.resize(260, 26);
    f.box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.box));
    f.box.showPopup();
    QAbstractItemView* view = f.box.view();
    ASSERT_TRUE(view->isVisible());
    // Clicking the center of row 2 ticks it, and the list has to stay open so that several items
    // can be ticked in one opening.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(view->model()->index(2, 0)).center());
    EXPECT_TRUE(f.box.GetChecked(2));
    EXPECT_TRUE(view->isVisible());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(view->model()->index(1, 0)).center());
    // Row 2 was ticked before row 1, so its caption leads. The values still come out in row order,
    // 1,2.
    EXPECT_EQ(f.box.Text(), QStringLiteral("Пустой трек,Машина не найдена"));
    EXPECT_EQ(f.box.CheckedValues(), QStringLiteral("1,2"));
    // The open list lives in its own popup window, so the shot is taken of view->window() rather
    // than the box.
    saveShot(*view->window(), QStringLiteral("checkedcombo-open"));
    f.box.hidePopup();
    saveShot(f.box, QStringLiteral("checkedcombo-closed"));
}

TEST(CheckedComboBox, TheClickThatOpensTheListTicksNothing) {
    Filled f;
    f.box.resize(260, 26);
    f.box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.box));
    QAbstractItemView* view = f.box.view();
    // Maps a row to the center of its rectangle in the list viewport.
    const auto itemCenter = [view](int row) {
        return view->visualRect(view->model()->index(row, 0)).center();
    };
    // The press on the closed list opens it; its release comes over an item of the open list.
    QTest::mousePress(&f.box, Qt::LeftButton, Qt::NoModifier, f.box.rect().center());
    ASSERT_TRUE(view->isVisible());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, itemCenter(1));
    EXPECT_TRUE(view->isVisible());
    // The release that ends the opening press must neither tick item 1 nor emit OnChange.
    EXPECT_EQ(f.changes, 0);
    EXPECT_EQ(f.box.CheckedValues(), QString());

    struct Case {
        const char* name;
        int pressRow, releaseRow;
        const char* checked;
    };
    // The cases run in order on the same box and check the running result. A press and release on
    // item 1 ticks it. A drag from item 2 to item 3 ticks neither. Repeating the first case
    // unticks item 1 again.
    const Case cases[] = {
        {"press and release on one item", 1, 1, "1"},
        {"dragged from one item to another", 2, 3, "1"},
        {"the same item again", 1, 1, ""},
    };
    for (const Case& c : cases) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, itemCenter(c.pressRow));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, itemCenter(c.releaseRow));
        EXPECT_EQ(f.box.CheckedValues(), QString::fromLatin1(c.checked)) << c.name;
        EXPECT_TRUE(view->isVisible()) << c.name;
    }
    // Reopened, a release without a press in the list again ticks nothing; Space ticks the current item.
    f.box.hidePopup();
    // This press reaches the viewport while the list is hidden, so the release after reopening has
    // no press in the open list to pair with.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, itemCenter(0));
    f.box.showPopup();
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, itemCenter(0));
    EXPECT_FALSE(f.box.GetChecked(0));
    view->setCurrentIndex(view->model()->index(2, 0));
    // Space toggles the current index, row 2, whose stored value is 2.
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(f.box.CheckedValues(), QStringLiteral("2"));
}
