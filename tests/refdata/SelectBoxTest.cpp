// The selection box itself: its two buttons, the events they raise, and the reference-list box.
#include "support/GridTestSupport.h"

#include "refdata/ui/SelectBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlan::refdata;
using vorlan::testing::saveShot;

namespace {

// Sends a synthetic move with no button held directly to the widget, so its hover handling (cursor
// shape, button highlight) runs without a real pointer; the global position is mapped from the
// local one.
void moveMouse(QWidget& widget, const QPoint& pos) {
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

// Logs the three signals as tags in the order they arrive, so a case can compare the whole
// sequence, for example a delete click giving "delete" then "change".
struct Events {
    QStringList log;
    void watch(TSelectBox& box) {
        QObject::connect(&box, &TSelectBox::OnFindButtonClick, [this] { log << QStringLiteral("find"); });
        QObject::connect(&box, &TSelectBox::OnDeleteButtonClick, [this] { log << QStringLiteral("delete"); });
        QObject::connect(&box, &TSelectBox::OnSelectChange, [this] { log << QStringLiteral("change"); });
    }
};

} // namespace

TEST(SelectBox, ButtonsInsideTheRightEdge) {
    TSelectBox box;
    box.resize(240, 24);
    box.setDefaultText(QStringLiteral("==ВСЕ=="));
    EXPECT_EQ(box.text(), QStringLiteral("==ВСЕ=="));
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_TRUE(box.DeleteEnabled());
    // The find button is 16 wide, the delete button ends exactly where find begins (right() + 1 ==
    // left(), no gap), and find reaches to within 4 pixels of the right edge. Both rects are taken
    // once at 240x24 and reused for every click below, so the box must not be resized in between.
    const QRect find = box.findButtonRect(), del = box.deleteButtonRect();
    EXPECT_EQ(find.width(), 16);
    EXPECT_EQ(del.right() + 1, find.left());
    EXPECT_GE(find.right(), box.width() - 4);

    Events events;
    events.watch(box);
    box.setSelectedID(7);
    box.setText(QStringLiteral("Полигон"));
    struct Case {
        const char* what;
        bool enabled, deleteEnabled, onDelete;
        QStringList log;
        bool cleared;
    };
    // Only an enabled box with deleting allowed reacts to the delete button: it emits delete
    // before change and falls back to the default text. A disabled box or a switched-off delete
    // logs nothing and keeps the value.
    const Case cases[] = {
        {"find", true, true, false, {"find"}, false},
        {"delete", true, true, true, {"delete", "change"}, true},
        {"delete off", true, false, true, {}, false},
        {"disabled find", false, true, false, {}, false},
        {"disabled delete", false, true, true, {}, false},
    };
    for (const Case& c : cases) {
        // Restored every round because the delete case clears both the id and the text, and later
        // cases must start from a chosen value.
        box.setSelectedID(7);
        box.setText(QStringLiteral("Полигон"));
        box.setEnabled(c.enabled);
        box.setDeleteEnabled(c.deleteEnabled);
        events.log.clear();
        QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, (c.onDelete ? del : find).center());
        EXPECT_EQ(events.log, c.log) << c.what;
        EXPECT_EQ(box.SelectedID().isNull(), c.cleared) << c.what;
        EXPECT_EQ(box.text(), c.cleared ? QStringLiteral("==ВСЕ==") : QStringLiteral("Полигон")) << c.what;
    }
    // The last case left the box disabled; without re-enabling it the double-click below would log
    // nothing.
    box.setEnabled(true);
    events.log.clear();
    // x = 20 lies on the text, far left of both buttons, so this shows a double-click finds even
    // away from the buttons.
    QTest::mouseDClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(20, box.height() / 2));
    EXPECT_EQ(events.log, QStringList{"find"}) << "a double-click anywhere finds";
    events.log.clear();
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(20, box.height() / 2));
    EXPECT_TRUE(events.log.isEmpty()) << "a click on the text does nothing";

    // The hand cursor over the buttons only.
    moveMouse(box, find.center());
    EXPECT_EQ(box.cursor().shape(), Qt::PointingHandCursor);
    moveMouse(box, del.center());
    EXPECT_EQ(box.cursor().shape(), Qt::PointingHandCursor);
    // Back on the text the hand cursor must go again, so the shape follows each move rather than
    // staying once set.
    moveMouse(box, QPoint(20, box.height() / 2));
    EXPECT_NE(box.cursor().shape(), Qt::PointingHandCursor);
}

// Space, F4 and Alt with Down or Up emit find, as in a drop-down list; a plain Down, a letter, or
// any key while disabled emit nothing. The text check shows no key, a letter included, changes the
// shown value.
TEST(SelectBox, KeysOfADropDownListOpenTheChoice) {
    TSelectBox box;
    box.resize(240, 24);
    box.setText(QStringLiteral("Полигон"));
    Events events;
    events.watch(box);
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool enabled;
        bool finds;
    };
    const Case cases[] = {
        {"Space", Qt::Key_Space, Qt::NoModifier, true, true},
        {"F4", Qt::Key_F4, Qt::NoModifier, true, true},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier, true, true},
        {"Alt+Up", Qt::Key_Up, Qt::AltModifier, true, true},
        {"Down alone", Qt::Key_Down, Qt::NoModifier, true, false},
        {"a letter", Qt::Key_A, Qt::NoModifier, true, false},
        {"Space while disabled", Qt::Key_Space, Qt::NoModifier, false, false},
    };
    for (const Case& c : cases) {
        box.setEnabled(c.enabled);
        events.log.clear();
        QTest::keyClick(&box, c.key, c.modifiers);
        EXPECT_EQ(events.log, c.finds ? QStringList{"find"} : QStringList{}) << c.what;
        EXPECT_EQ(box.text(), QStringLiteral("Полигон")) << c.what;
    }
}

// Starts empty with Selected().id -1. With ShowKod on, the text is the code, " - " and the name,
// so 63 gives "63 - Самарская область". An id of -1 counts as no selection and clears id and text
// whatever name comes with it. Each of the three setSelected calls emits one change.
TEST(SelectBox, ReferenceListBoxTexts) {
    TSpravochikSelectBox box;
    Events events;
    events.watch(box);
    EXPECT_TRUE(box.text().isEmpty());
    EXPECT_TRUE(box.DefaultText().isEmpty());
    EXPECT_EQ(box.Selected().id, -1);

    box.setSelected({27, QStringLiteral("Хабаровский край"), QString()});
    EXPECT_EQ(box.text(), QStringLiteral("Хабаровский край"));
    EXPECT_EQ(box.SelectedID().toInt(), 27);
    EXPECT_EQ(box.Selected().name, QStringLiteral("Хабаровский край"));
    box.setShowKod(true);
    box.setSelected({63, QStringLiteral("Самарская область"), QString()});
    EXPECT_EQ(box.text(), QStringLiteral("63 - Самарская область"));
    box.setSelected({-1, QStringLiteral("ничего"), QString()});
    EXPECT_TRUE(box.SelectedID().isNull());
    EXPECT_TRUE(box.text().isEmpty());
    EXPECT_EQ(box.Selected().id, -1);
    EXPECT_EQ(events.log.count(QStringLiteral("change")), 3);

    const arraySpravochnik classes = {{3, QStringLiteral("3 класс"), QString()},
                                      {4, QStringLiteral("4 класс"), QString()}};
    // An array is shown as every name followed by a comma, and SelectedKod as every id followed by
    // a comma; only a one-element array yields a single SelectedID.
    box.setSelectedArray(classes);
    EXPECT_EQ(box.text(), QStringLiteral("3 класс,4 класс,"));
    EXPECT_EQ(box.SelectedKod(), QStringLiteral("3,4,")) << "the trailing comma is kept";
    EXPECT_TRUE(box.SelectedID().isNull()) << "two entries: no single id";
    box.setSelectedArray({classes[1]});
    EXPECT_EQ(box.SelectedID().toInt(), 4);
    EXPECT_EQ(box.SelectedKod(), QStringLiteral("4,"));

    // SelectFromID looks the id up in the given list; an id absent from it, such as 9, clears the
    // selection and the text.
    box.SelectFromID(3, classes);
    EXPECT_EQ(box.SelectedID().toInt(), 3);
    box.SelectFromID(9, classes);
    EXPECT_TRUE(box.SelectedID().isNull());
    EXPECT_TRUE(box.text().isEmpty());

    box.setSelected(classes[0]);
    // clear_all resets the single entry, the array and the id together.
    box.clear_all();
    EXPECT_TRUE(box.SelectedID().isNull());
    EXPECT_TRUE(box.SelectedArray().isEmpty());
    EXPECT_EQ(box.Selected().id, -1);
}

// Three boxes side by side for the saved image: default text, a chosen value and a disabled one;
// the mouse rests on the chosen box's find button to show its highlight.
TEST(SelectBox, Screenshot) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* plain = new TSelectBox(&window);
    plain->setDefaultText(QStringLiteral("==ВСЕ=="));
    auto* chosen = new TSelectBox(&window);
    chosen->setText(QStringLiteral("Полигон ТКО г. Хабаровск"));
    auto* disabled = new TSelectBox(&window);
    disabled->setText(QStringLiteral("Недоступно"));
    disabled->setEnabled(false);
    for (TSelectBox* b : {plain, chosen, disabled})
        layout->addWidget(b);
    window.resize(720, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    moveMouse(*chosen, chosen->findButtonRect().center()); // highlighted
    saveShot(window, QStringLiteral("selectbox"));
}
