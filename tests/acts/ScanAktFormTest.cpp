// The act register window offscreen against a demo database: its filters, display rules, scanner
// capture, soft deletion, saved column layout and the main menu item it shows.
#include "RegisterFixture.h"
#include "support/Controls.h"

#include "acts/ui/ActGrid.h"
#include "acts/ui/TScanAktForm.h"
#include "db/DataSet.h"
#include "db/Query.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "session/Caches.h"
#include "session/TFDB.h"
#include "talons/TalonCodes.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/DialogRunner.h"
#include "widgets/GridHeader.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vorlan;
using acts::TScanAktForm;
using vorlan::testing::control;
using widgets::MessageInterceptor;

namespace {

using vorlan::testing::kKnown;
using vorlan::testing::KnownAct;
using vorlan::testing::monthStart;

// Tests reach open(), openChild(), item(), countMonth(), rowOf(), scalarInt() and m_fdb through
// this fixture. The empty body only gives these tests their own suite name.
class ScanAktFormTest : public vorlan::testing::RegisterFixture {};

} // namespace

// Checks the state of a freshly opened form: a period covering the current month, three tri-state
// filters left grayed, both select boxes at "all", the contents of the three checked combos, and a
// list holding only the month's live acts of tariff 0.
TEST_F(ScanAktFormTest, OpensWithTheDesignedFiltersAndTheMonthsActs) {
    // The item is made visible but disabled before open(), so the check at the end of the test
    // shows that opening the form enables it.
    item("wialon1")->setVisible(true);
    item("wialon1")->setEnabled(false);
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Акты"));
    EXPECT_EQ(control<widgets::DateBox>(*form, "DT1")->date(), monthStart());
    // The period ends on the last day of the month, for example a month starting on 1 March gives
    // 1 March plus one month minus one day, which is 31 March.
    EXPECT_EQ(control<widgets::DateBox>(*form, "DT2")->date(), monthStart().addMonths(1).addDays(-1));
    // PartiallyChecked leaves a filter off. The filter test below shows that Checked and Unchecked
    // each add their own condition to the list.
    for (QCheckBox* box :
         {control<QCheckBox>(*form, "chk_NoPoligon"), control<QCheckBox>(*form, "chk_NoCarrier"),
          control<QCheckBox>(*form, "CheckBox4")})
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked) << box->objectName().toStdString();
    EXPECT_EQ(control<QCheckBox>(*form, "chk_NoPoligon")->text(), QStringLiteral("для полигона"));
    EXPECT_EQ(control<QCheckBox>(*form, "chk_NoCarrier")->text(), QStringLiteral("для перевозчика"));
    EXPECT_FALSE(control<QCheckBox>(*form, "chk_ShowDeleted")->isVisible()); // shown only by the rights
    EXPECT_FALSE(control<QCheckBox>(*form, "chk_Dublicate")->isVisible());
    EXPECT_EQ(control<vorlan::refdata::TPoligonSelectBox>(*form, "PoligonBox")->text(),
              QStringLiteral("==ВСЕ=="));
    EXPECT_EQ(control<vorlan::refdata::TCARRIERSSelectBox>(*form, "KontragentBox")->text(),
              QStringLiteral("==ВСЕ=="));
    // ASSERT rather than EXPECT, so ItemCaption(7) below is never read from a shorter list.
    ASSERT_EQ(control<vorlan::widgets::TCheckedComboBox>(*form, "chkKestra")->Count(), 8);
    EXPECT_EQ(control<vorlan::widgets::TCheckedComboBox>(*form, "chkKestra")->ItemCaption(0),
              QStringLiteral("необходимо отправить"));
    EXPECT_EQ(control<vorlan::widgets::TCheckedComboBox>(*form, "chkKestra")->ItemCaption(7),
              QStringLiteral("Список Боевой"));
    EXPECT_FALSE(control<vorlan::widgets::TCheckedComboBox>(*form, "chkKestra")
                     ->isVisible()); // follows the main menu's dispatch item, hidden here
    ASSERT_EQ(control<vorlan::widgets::TCheckedComboBox>(*form, "GPSStatus")->Count(), 4);
    EXPECT_EQ(control<vorlan::widgets::TCheckedComboBox>(*form, "GPSStatus")->ItemCaption(0),
              QStringLiteral("Машина на полигоне"));
    // This value matches the D.GPS_STATUS=33 condition that the filter test expects when this
    // first item is checked.
    EXPECT_EQ(control<vorlan::widgets::TCheckedComboBox>(*form, "GPSStatus")->ItemValue(0), 33);
    EXPECT_EQ(control<vorlan::widgets::TCheckedComboBox>(*form, "GPSStatus")->Text(),
              QStringLiteral("<ВСЕ>"));
    ASSERT_EQ(control<vorlan::widgets::TCheckedComboBox>(*form, "TARIF")->Count(), 8);
    // Only the first tariff is checked at open. The row count below is compared against the
    // condition D.TARIF in (0).
    EXPECT_TRUE(control<vorlan::widgets::TCheckedComboBox>(*form, "TARIF")->GetChecked(0));
    EXPECT_TRUE(item("wialon1")->isEnabled());

    // The grid has 24 columns, and the TARIF column among them is hidden.
    EXPECT_EQ(form->grid()->columnCount(), 24);
    EXPECT_EQ(form->grid()->columnTitle(20), QStringLiteral("Полигон|Версия"));
    EXPECT_FALSE(form->grid()->isColumnVisible(form->grid()->columnIndex("TARIF")));
    // countMonth takes a condition on alias D, and its count must equal the grid's row count
    // exactly.
    EXPECT_EQ(form->grid()->rowCount(), countMonth("D.DEL=0 and D.TARIF in (0)"));
    // Guards against the equality above passing trivially on an almost empty demo month.
    EXPECT_GT(form->grid()->rowCount(), 3);
}

// All cases run in sequence on one form, so each change starts from the state the previous case
// left. Each condition is the whole expected filter after the change, which is why each lambda
// also undoes the previous case's control.
TEST_F(ScanAktFormTest, EveryFilterChangeReopensTheList) {
    auto form = open();
    struct Case {
        const char* name;
        std::function<void(TScanAktForm&)> change;
        const char* condition;
    };
    // Order matters: for example, "grayed again" first returns chk_NoPoligon to PartiallyChecked
    // and then sets chk_NewFIO, so the expected condition holds only the chk_NewFIO condition.
    const Case cases[] = {
        {"no tariff checked",
         [](TScanAktForm& f) {
             // Unchecking the only checked tariff removes the tariff condition entirely rather
             // than listing no tariff at all.
             control<vorlan::widgets::TCheckedComboBox>(f, "TARIF")->SetChecked(0, false);
         },
         "D.DEL=0"},
        {"not counted for the landfill",
         [](TScanAktForm& f) { control<QCheckBox>(f, "chk_NoPoligon")->setCheckState(Qt::Checked); },
         "D.DEL=0 and bin_and(D.OPTIONS,4)>0"},
        {"counted for the landfill",
         [](TScanAktForm& f) { control<QCheckBox>(f, "chk_NoPoligon")->setCheckState(Qt::Unchecked); },
         "D.DEL=0 and bin_and(D.OPTIONS,4)=0"},
        {"grayed again, new driver",
         [](TScanAktForm& f) {
             control<QCheckBox>(f, "chk_NoPoligon")->setCheckState(Qt::PartiallyChecked);
             control<QCheckBox>(f, "chk_NewFIO")->setChecked(true);
         },
         "D.DEL=0 and bin_and(D.OPTIONS,16)>0"},
        {"GPS on the landfill",
         [](TScanAktForm& f) {
             control<QCheckBox>(f, "chk_NewFIO")->setChecked(false);
             control<vorlan::widgets::TCheckedComboBox>(f, "GPSStatus")->SetChecked(0, true);
         },
         "D.DEL=0 and D.GPS_STATUS=33"},
        {"deleted only",
         [](TScanAktForm& f) {
             control<vorlan::widgets::TCheckedComboBox>(f, "GPSStatus")->SetChecked(0, false);
             // chk_ShowDeleted is hidden for this user, yet setChecked still takes effect. The
             // condition replaces D.DEL=0 with D.DEL=1, so only deleted acts are listed.
             control<QCheckBox>(f, "chk_ShowDeleted")->setChecked(true);
         },
         "D.DEL=1"},
        {"a one-day period",
         [](TScanAktForm& f) {
             control<QCheckBox>(f, "chk_ShowDeleted")->setChecked(false);
             // DT2 is set to DT1, the month start. The SQL side computes that same day as
             // current_date minus its day number plus one, for example on the 15th: the 15th minus
             // 15 plus 1 gives the 1st.
             control<widgets::DateBox>(f, "DT2")->setDate(control<widgets::DateBox>(f, "DT1")->date());
         },
         "D.DEL=0 and cast(D.FDATETIME as date)=cast(dateadd(day, 0, current_date) - extract(day from "
         "current_date) + 1 as date)"},
    };
    for (const Case& c : cases) {
        c.change(*form);
        // The case name is streamed into the failure message, so a mismatch names the step that
        // caused it.
        EXPECT_EQ(form->grid()->rowCount(), countMonth(QString::fromUtf8(c.condition))) << c.name;
    }
}

// Three blocks each change m_fdb->CurrentUser before open(). Settings not reset carry into the
// next block, which is why the carrier is cleared at the end of the first block and the interface
// type and region are overwritten in the third.
TEST_F(ScanAktFormTest, UserBindingsShapeTheWindow) {
    {
        // For a user bound to carrier 1, the carrier box is hidden and disabled. The list is
        // limited to acts whose carrier is 1 or has SUB_IND 1.
        m_fdb->CurrentUser.Carrier._id = 1;
        auto form = open();
        EXPECT_TRUE(control<vorlan::refdata::TCARRIERSSelectBox>(*form, "KontragentBox")->isHidden());
        EXPECT_FALSE(control<vorlan::refdata::TCARRIERSSelectBox>(*form, "KontragentBox")->isEnabled());
        EXPECT_EQ(form->grid()->rowCount(),
                  countMonth(
                      "D.DEL=0 and D.TARIF in (0) and exists (select * from CARRIERS C where C.IND=D.CARRIER "
                      "and (C.IND=1 or C.SUB_IND=1))"));
        // Clears the binding so the later blocks open the form without a carrier restriction.
        m_fdb->CurrentUser.Carrier._id.reset();
    }
    {
        // Interface type 2 is the one the deletion test names "carrier's representative". For it,
        // the two command buttons are disabled.
        m_fdb->CurrentUser.INTERFASEID = 2;
        m_fdb->CurrentUser.REGION = 27;
        // The Kestra1 item is made visible, yet chkKestra stays hidden for region 27, so the combo
        // depends on the region as well as on the menu item.
        item("Kestra1")->setVisible(true);
        auto form = open();
        EXPECT_FALSE(control<QAbstractButton>(*form, "Button3")->isEnabled());
        EXPECT_FALSE(control<QAbstractButton>(*form, "SpeedButton2")->isEnabled());
        EXPECT_TRUE(control<vorlan::widgets::TCheckedComboBox>(*form, "chkKestra")
                        ->isHidden()); // region 27 has no dispatch
        EXPECT_FALSE(form->grid()->isColumnVisible(form->grid()->columnIndex("SEND_TO_KESTRA")));
    }
    {
        m_fdb->CurrentUser.INTERFASEID = 1;
        m_fdb->CurrentUser.REGION = 63;
        // For this rights string the checks below expect DT1 read-only, DT2 disabled, and both
        // deleted and duplicate check boxes shown.
        m_fdb->CurrentUser.RIGHTS =
            QStringLiteral("scanaktform(chk_showdeleted.6,chk_dublicate.6,dt1.5,dt2.1)");
        auto form = open();
        EXPECT_TRUE(control<widgets::DateBox>(*form, "DT1")->isReadOnly()); // the date boxes by name
        EXPECT_FALSE(control<widgets::DateBox>(*form, "DT2")->isEnabled());
        EXPECT_FALSE(control<vorlan::widgets::TCheckedComboBox>(*form, "chkKestra")->isHidden());
        EXPECT_FALSE(control<QCheckBox>(*form, "chk_ShowDeleted")->isHidden());
        EXPECT_FALSE(control<QCheckBox>(*form, "chk_Dublicate")->isHidden());
        EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("TitleMenu")),
                  nullptr); // no column alignment without its right
    }
}

// The tariff filter is cleared first, so acts of every tariff can be matched, and then the
// duplicate box is ticked.
TEST_F(ScanAktFormTest, MatchingTalonsListsActsSharingATalon) {
    auto form = open();
    control<vorlan::widgets::TCheckedComboBox>(*form, "TARIF")->SetChecked(0, false);
    control<QCheckBox>(*form, "chk_Dublicate")->setChecked(true);
    // Counts live acts that have another live act in the period with the same talon, carrier and
    // landfill. Using "is not distinct from" makes two NULL values count as equal.
    const int expected = countMonth("D.DEL=0 and exists (select 1 from SCAN_DATA M where M.DEL=0 and "
                                    "M.IND<>D.IND and M.FDATETIME >= :A and "
                                    "M.FDATETIME < :B and M.TALON is not distinct from D.TALON and M.CARRIER "
                                    "is not distinct from D.CARRIER and "
                                    "M.POLIGON is not distinct from D.POLIGON)");
    ASSERT_GT(expected, 1); // the three known acts share talon, carrier and landfill
    EXPECT_EQ(form->grid()->rowCount(), expected);
    // The box stays ticked once matches are found.
    EXPECT_TRUE(control<QCheckBox>(*form, "chk_Dublicate")->isChecked());
}

// A day whose acts share no talon: the matching filter finds nothing and the plain list of the day
// is shown, the box staying ticked.
TEST_F(ScanAktFormTest, MatchingTalonsWithoutMatchesShowsThePlainList) {
    // Picks the first day of the month with more than one live act where every act has a different
    // talon/carrier/landfill key. coalesce turns NULL parts into fixed text, so such keys can be
    // compared as strings.
    const QDate day =
        m_fdb
            ->readValue(
                {QStringLiteral("select first 1 cast(FDATETIME as date) from SCAN_DATA where DEL=0 and "
                                "FDATETIME >= :A and FDATETIME < :B group by 1 having count(*)>1 and "
                                "count(*)=count(distinct coalesce(TALON,'')||'/'||coalesce(CARRIER,0)||'/'||"
                                "coalesce(POLIGON,0)) order by 1"),
                 {{"A", QDateTime(monthStart(), QTime(0, 0))},
                  {"B", QDateTime(monthStart().addMonths(1), QTime(0, 0))}}})
            .toDate();
    // Fails with a clear message if the demo data has no such day, instead of passing on an empty
    // comparison.
    ASSERT_TRUE(day.isValid()) << "the demo month needs a day whose acts share no talon";
    auto form = open();
    control<vorlan::widgets::TCheckedComboBox>(*form, "TARIF")->SetChecked(0, false);
    control<widgets::DateBox>(*form, "DT1")->setDate(day);
    control<widgets::DateBox>(*form, "DT2")->setDate(day);
    // The plain count of that day is taken before ticking the box, so the two lists can be
    // compared.
    const int plain = form->grid()->rowCount();
    ASSERT_GT(plain, 1);
    control<QCheckBox>(*form, "chk_Dublicate")->setChecked(true);
    // No act shares a talon on that day, so the ticked filter falls back to the same plain list.
    EXPECT_EQ(form->grid()->rowCount(), plain);
    EXPECT_TRUE(control<QCheckBox>(*form, "chk_Dublicate")->isChecked());
}

// Rows are found by the plates ТЕСТ1 to ТЕСТ3. Each case lists which cells of that row are
// expected to be highlighted or to carry an icon.
TEST_F(ScanAktFormTest, DisplayRulesColourAndMarkTheKnownActs) {
    auto form = open();
    control<vorlan::widgets::TCheckedComboBox>(*form, "TARIF")->SetChecked(0, false);
    const widgets::DataGrid& grid = *form->grid();
    // Column indices are looked up by field name, so the checks do not depend on the column order.
    const int poligon = grid.columnIndex("POLIGONName"), carrier = grid.columnIndex("CARRIERName"),
              fio = grid.columnIndex("FIO"), ves = grid.columnIndex("VES"),
              gps = grid.columnIndex("GPS_STATUS"), photo = grid.columnIndex("AVTO_EXISTS"),
              kestra = grid.columnIndex("SEND_TO_KESTRA");
    struct Case {
        const char* gos;
        bool poligonRed, carrierRed, fioRed, violet, gpsIcon;
    };
    const Case cases[] = {
        {"ТЕСТ1", true, false, false, false, true},
        {"ТЕСТ2", false, true, false, true, true},
        {"ТЕСТ3", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        const int row = rowOf(grid, QString::fromUtf8(c.gos));
        ASSERT_GE(row, 0) << c.gos;
        // The background must be exactly acts::LightRed(); any other colour, or no colour, counts
        // as not red.
        EXPECT_EQ(grid.cellParams(row, poligon).background == acts::LightRed(), c.poligonRed) << c.gos;
        EXPECT_EQ(grid.cellParams(row, carrier).background == acts::LightRed(), c.carrierRed) << c.gos;
        EXPECT_EQ(grid.cellParams(row, fio).background == acts::LightRed(), c.fioRed) << c.gos;
        EXPECT_EQ(grid.cellParams(row, ves).background == acts::LightViolet(), c.violet) << c.gos;
        EXPECT_EQ(!grid.cellParams(row, gps).icon.isNull(), c.gpsIcon) << c.gos;
        // The GPS and dispatch cells draw no text. Their status appears only as an icon or
        // painting.
        EXPECT_FALSE(grid.cellParams(row, gps).drawText) << c.gos;
        EXPECT_TRUE(grid.cellParams(row, photo).icon.isNull()) << c.gos; // no gate photos
        EXPECT_FALSE(grid.cellParams(row, kestra).drawText) << c.gos;
    }
    // A screenshot is saved only when VORLAN_SHOT_DIR is set; otherwise nothing is written.
    const char* shots = getenv("VORLAN_SHOT_DIR");
    if (shots) form->grab().save(QString::fromLocal8Bit(shots) + "/scanakt.png");
}

// Each drawing goes into a 30 by 20 white image, and single pixels are read back against the
// coordinates given below.
TEST(ActGridPainting, MarkerAndDispatchSquaresHaveTheirColoursAndPlaces) {
    const auto paint = [](auto draw) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        draw(p, QRect(0, 0, 30, 20));
        return image;
    };
    // Box interiors: markers at x 2..8, 10..16, 18..24; dispatch squares at x 2..7 and 11..16; rows 2..17.
    const QImage markers = paint([](QPainter& p, const QRect& r) {
        // The three flags fill the first and third markers; the second gets only its outline.
        acts::PaintActMarkers(p, r, {true, false, true});
    });
    // An interior point of each box shows its fill: blue for the first, white for the unfilled
    // second, and green for the third.
    EXPECT_EQ(markers.pixelColor(5, 10), acts::MarkerBlue());
    EXPECT_EQ(markers.pixelColor(13, 10), QColor(Qt::white)); // unfilled red box: outline only
    EXPECT_EQ(markers.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(markers.pixelColor(21, 10), acts::MarkerGreen());
    // Rows 1 to 3 of these checks show the top and bottom outlines at y 2 and 17, with white just
    // outside them.
    EXPECT_EQ(markers.pixelColor(5, 1), QColor(Qt::white)); // 2 pixels below the top
    EXPECT_EQ(markers.pixelColor(5, 2), QColor(Qt::black));
    EXPECT_EQ(markers.pixelColor(5, 17), QColor(Qt::black));
    EXPECT_EQ(markers.pixelColor(5, 18), QColor(Qt::white));
    EXPECT_EQ(markers.pixelColor(9, 10), QColor(Qt::white)); // 1 pixel between boxes

    struct Case {
        int value;
        QColor first, second;
    };
    const QColor none(Qt::white);
    // Each value is a bit combination. first and second are the fills expected at x 4 and x 13,
    // inside the two dispatch squares.
    const Case cases[] = {
        {0, none, none},
        {2 | 16 | 128, acts::MarkerYellow(), none}, // waiting wins over sent and failed
        {16 | 256, acts::MarkerGreen(), acts::MarkerRed()},
        {4 | 32, none, acts::MarkerYellow()},
        {128 | 32, acts::MarkerRed(), acts::MarkerGreen()},
    };
    for (const Case& c : cases) {
        const QImage squares =
            paint([&](QPainter& p, const QRect& r) { acts::PaintKestraSquares(p, r, c.value); });
        EXPECT_EQ(squares.pixelColor(4, 10), c.first) << c.value;
        EXPECT_EQ(squares.pixelColor(13, 10), c.second) << c.value;
        // The left outline at x 2 is black in every case, including value 0, so the squares are
        // outlined even when empty.
        EXPECT_EQ(squares.pixelColor(2, 10), QColor(Qt::black)) << c.value;
        // The white gap between the two squares at x 9 stays white whatever the value.
        EXPECT_EQ(squares.pixelColor(9, 10), none) << c.value;
    }
}

// '/' starts capture (PlanPerehvat true), the typed characters collect into scanner.globalstring,
// and Return ends capture. codeScanned is expected only for codes classified as something other
// than Nothing.
TEST_F(ScanAktFormTest, ScannerCaptureClassifiesWhatItReads) {
    auto form = open();
    QWidget* target = form->grid()->view();
    // A code is taken for what its reading finds, whatever its length: a card code of 49 characters
    // alone is no act (its reading has talon "000000" but no act payload); a talon code of 50 characters
    // with talon number "1" is a talon; a talon code without a number is nothing.
    talons::TRFIDData card;
    card.IND = 7;
    card.KontragentID = 1;
    QString card49;
    // Lengthens the plate one letter at a time until the encoded card is exactly 49 characters.
    // The bound of 20 ends the loop, and the ASSERT below catches a length never reached.
    for (int n = 1; n < 20 && card49.length() != 49; ++n) {
        card.GosNomer = QString(n, u'A');
        card49 = card.EncodeToString(1);
    }
    ASSERT_EQ(card49.length(), 49);
    talons::TNewTalonData talon;
    talon.KontragentID = 1;
    talon.PoligonID = 1;
    talon.Talon = QStringLiteral("1");
    const QString talon50 = talon.EncodeToString(1);
    ASSERT_EQ(talon50.length(), 50);
    // The same talon with its number cleared gives a code that must read as Nothing.
    talon.Talon.clear();
    const QString noNumber = talon.EncodeToString(1);

    struct Case {
        QString code;
        acts::ScannedCode kind;
    };
    const Case cases[] = {
        {card49, acts::ScannedCode::Nothing},
        {talon50, acts::ScannedCode::Talon},
        {noNumber, acts::ScannedCode::Nothing},
        {QStringLiteral("hello"), acts::ScannedCode::Nothing},
    };
    for (const Case& c : cases) {
        int emitted = 0;
        // A fresh connection per case keeps the emit count per case; it is disconnected before the
        // next case starts.
        const auto connection = QObject::connect(form.get(), &TScanAktForm::codeScanned, [&] { ++emitted; });
        QTest::keyClick(target, '/');
        EXPECT_TRUE(form->scanner.PlanPerehvat);
        QTest::keyClicks(target, c.code);
        QTest::keyClick(target, Qt::Key_Return);
        QObject::disconnect(connection);
        EXPECT_FALSE(form->scanner.PlanPerehvat);
        // globalstring keeps the raw captured text whatever the classification.
        EXPECT_EQ(form->scanner.globalstring, c.code);
        if (c.kind != acts::ScannedCode::Nothing) {
            // lastScan() is checked only for recognised codes; for Nothing only the absence of the
            // signal is checked.
            EXPECT_EQ(form->lastScan().kind, c.kind) << c.code.toStdString();
            EXPECT_EQ(emitted, 1) << c.code.toStdString();
        } else {
            EXPECT_EQ(emitted, 0) << c.code.toStdString();
        }
    }
}

// The counting filter sees each KeyPress that reaches DT1 and then passes it on, since it returns
// false.
TEST_F(ScanAktFormTest, CapturedKeysNeverReachTheControls) {
    auto form = open();
    widgets::DateBox* edit = control<widgets::DateBox>(*form, "DT1");
    struct Counter : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) ++keys;
            return false;
        }
    } counter;
    edit->installEventFilter(&counter);
    QTest::keyClick(edit, Qt::Key_Up); // an ordinary key goes to the control
    EXPECT_EQ(counter.keys, 1);
    const QDate before = edit->date();
    // '|' also starts capture, like '/' in the previous test.
    QTest::keyClick(edit, '|');
    QTest::keyClicks(edit, QStringLiteral("12345"));
    QTest::keyClick(edit, Qt::Key_Up);
    // Still 1: during capture, the digits and the Up key are taken before they reach the control's
    // own event filter.
    EXPECT_EQ(counter.keys, 1);
    // Up during capture did not change the date.
    EXPECT_EQ(edit->date(), before);
    EXPECT_TRUE(form->scanner.PlanPerehvat);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(form->scanner.PlanPerehvat);
    // The Return that ends capture is not delivered to the control either.
    EXPECT_EQ(counter.keys, 1);
    // Keyboard layout repaired: Russian letters on the Latin keys.
    QTest::keyClick(form->grid()->view(), '/');
    // Keys with no key code and only text, as a Russian layout sends them. Each letter is mapped
    // to the Latin letter on the same key, so Е Ф Д Щ Т becomes T A L O N, followed by 1.
    for (const QChar ch : QStringLiteral("ЕФДЩТ1"))
        QTest::sendKeyEvent(QTest::Click, form->grid()->view(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(form->grid()->view(), Qt::Key_Return);
    EXPECT_EQ(form->scanner.globalstring, QStringLiteral("TALON1"));
}

// The first answer No keeps the act; the second, Yes, deletes it. Each time exactly one question
// is asked, with No as the default button.
TEST_F(ScanAktFormTest, CtrlDeleteMarksTheActDeletedAfterTheQuestion) {
    auto form = open();
    control<vorlan::widgets::TCheckedComboBox>(*form, "TARIF")->SetChecked(0, false);
    widgets::DataGrid& grid = *form->grid();
    const int row = rowOf(grid, QStringLiteral("ТЕСТ3"));
    ASSERT_GE(row, 0);
    const qint64 ind = grid.value(row, "IND").toLongLong();
    const int before = grid.rowCount();
    // Ctrl+Delete acts on the current row, so the row of ТЕСТ3 is made current first.
    grid.setCurrentRow(row);
    for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        // The interceptor answers with the queued button and records each request. It lives only
        // for one iteration, so each press gets its own answer.
        MessageInterceptor messages({answer});
        QTest::keyClick(grid.view(), Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(messages.requests().size(), 1);
        EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Удалить запись ?"));
        EXPECT_EQ(messages.requests()[0].caption, QStringLiteral("Внимание"));
        EXPECT_EQ(messages.requests()[0].defaultButton, QMessageBox::No);
    }
    // Exactly one row is gone, which shows the No answer deleted nothing.
    EXPECT_EQ(grid.rowCount(), before - 1);
    EXPECT_EQ(rowOf(grid, QStringLiteral("ТЕСТ3")), -1);
    // Deletion is soft: the record stays in SCAN_DATA with DEL set to 1.
    EXPECT_EQ(scalarInt(QStringLiteral("select DEL from SCAN_DATA where IND=%1").arg(ind)), 1);
    m_fdb->execEdit(
        QStringLiteral("update SCAN_DATA set DEL=0 where IND=%1").arg(ind)); // for the other tests
}

// A carrier's representative, and a user whose rights take deletion away from the grid, delete no act
// even when they answer "Да"; whoever deletes an act becomes its author.
TEST_F(ScanAktFormTest, OnlyUsersWhoMayDeleteActsDeleteThemAndAreRecorded) {
    // Each case opens a new form for a given interface type and rights string. It answers Yes to
    // whatever message comes, then checks the message text, the DEL flag, the grid and the
    // recorded author.
    struct Case {
        const char* name;
        int interfaceType;
        const char* rights;
        bool deletes;
    };
    const Case cases[] = {
        {"carrier's representative", 2, "", false},
        {"operator without grid deletion", 1, "scanaktform(dbgrideh1.4)", false},
        {"operator", 1, "", true},
    };
    // A user id of 4 lets the USERID check below tell whose deletion was recorded.
    m_fdb->CurrentUser.IND = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_fdb->CurrentUser.INTERFASEID = c.interfaceType;
        m_fdb->CurrentUser.RIGHTS = QString::fromLatin1(c.rights);
        auto form = open();
        control<vorlan::widgets::TCheckedComboBox>(*form, "TARIF")->SetChecked(0, false);
        widgets::DataGrid& grid = *form->grid();
        const int row = rowOf(grid, QStringLiteral("ТЕСТ3"));
        ASSERT_GE(row, 0);
        const qint64 ind = grid.value(row, "IND").toLongLong();
        grid.setCurrentRow(row);
        MessageInterceptor messages({QMessageBox::Yes});
        QTest::keyClick(grid.view(), Qt::Key_Delete, Qt::ControlModifier);
        // Exactly one message appears in every case: the question for those allowed to delete, a
        // refusal for the others.
        ASSERT_EQ(messages.requests().size(), 1);
        EXPECT_EQ(messages.requests()[0].text, c.deletes ? QStringLiteral("Удалить запись ?")
                                                         : QStringLiteral("Удаление актов вам не разрешено"));
        EXPECT_EQ(scalarInt(QStringLiteral("select DEL from SCAN_DATA where IND=%1").arg(ind)),
                  c.deletes ? 1 : 0);
        // The row disappears from the grid only when the act was actually deleted.
        EXPECT_EQ(rowOf(grid, QStringLiteral("ТЕСТ3")) < 0, c.deletes);
        if (c.deletes)
            EXPECT_EQ(scalarInt(QStringLiteral("select USERID from SCAN_DATA where IND=%1").arg(ind)), 4);
        // Restores DEL and clears USERID, so every case starts from the same record.
        m_fdb->execEdit(QStringLiteral("update SCAN_DATA set DEL=0, USERID=null where IND=%1").arg(ind));
    }
}

TEST_F(ScanAktFormTest, ColumnLayoutIsKeptPerUserAndMarkersStayFirst) {
    // Column 6 is addressed by its logical index in every block below.
    const int fio = 6;
    {
        auto form = open();
        widgets::DataGrid& grid = *form->grid();
        // Visual position 1 lies among the pinned marker columns, so the grid places the column
        // just after them, at visual index kPinnedColumns.
        grid.moveColumn(fio, 1); // dropped among the markers: goes right after them
        EXPECT_EQ(grid.visualIndex(fio), acts::kPinnedColumns);
        grid.moveColumn(0, 10); // a marker column returns to its place
        EXPECT_EQ(grid.visualIndex(0), 0);
        grid.setColumnWidth(fio, 234);
        // Closing stores the layout for the current user, which the second block reads back.
        form->close();
    }
    {
        auto form = open();
        EXPECT_EQ(form->grid()->columnWidth(fio), 234);
        EXPECT_EQ(form->grid()->visualIndex(fio), acts::kPinnedColumns);
    }
    m_fdb->CurrentUser.IND = 2; // another user keeps the designed layout
    auto other = open();
    EXPECT_NE(other->grid()->columnWidth(fio), 234);
    // The other user sees the designed order, where the visual index equals the logical index 6.
    EXPECT_EQ(other->grid()->visualIndex(fio), fio);
}

// miToPoligon is shown only while the register's subwindow is the active one.
TEST_F(ScanAktFormTest, DispatchItemFollowsTheActiveChild) {
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    auto* form = openChild(area);
    // The register opens maximised inside the MDI area.
    EXPECT_TRUE(area.activeSubWindow()->isMaximized());
    EXPECT_TRUE(item("miToPoligon")->isVisible());
    QMdiSubWindow* other = area.addSubWindow(new QLabel(QStringLiteral("другое окно")));
    other->show();
    area.setActiveSubWindow(other);
    EXPECT_FALSE(item("miToPoligon")->isVisible());
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
    EXPECT_TRUE(item("miToPoligon")->isVisible());
    form->parentWidget()->close();
    // Delivers pending deferred deletions, so the last check runs after the closed window has been
    // deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(item("miToPoligon")->isVisible());
}

// Digits typed or arrows pressed in a date reopen the list once, when the date is complete (Enter,
// leaving the box, a pause, or the last digit typed); a whole change of the date reopens it at once.
TEST_F(ScanAktFormTest, ATypedDateReopensTheListOnceComplete) {
    auto form = open();
    control<vorlan::widgets::TCheckedComboBox>(*form, "TARIF")->SetChecked(0, false);
    int resets = 0;
    // Counts reset signals of the act dataset. One refresh may emit more than one, so the count
    // for one explicit refresh is measured first.
    QObject::connect(&form->acts(), &db::DataSet::reset, [&] { ++resets; });
    form->RefreshAktList();
    const int perRefresh = resets;
    ASSERT_GT(perRefresh, 0);
    widgets::DateBox* edit = control<widgets::DateBox>(*form, "DT2");
    // Acts before the day after DT2. The lower bound comes only from the month that countMonth
    // covers.
    const auto listed = [&] {
        return countMonth(QStringLiteral("D.DEL=0 and D.FDATETIME < '%1'")
                              .arg(edit->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"))));
    };

    struct Case {
        const char* name;
        std::function<void(widgets::DateBox&)> complete;
    };
    const Case cases[] = {
        {"Enter", [](widgets::DateBox& e) { QTest::keyClick(&e, Qt::Key_Return); }},
        {"the box left",
         [](widgets::DateBox& e) {
             QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
             QApplication::sendEvent(&e, &out);
         }},
        {"a pause",
         [](widgets::DateBox& e) {
             // After the arrows a change is pending. The wait allows up to five typing pauses for
             // it to be applied.
             ASSERT_TRUE(e.isChangePending());
             EXPECT_TRUE(QTest::qWaitFor([&] { return !e.isChangePending(); }, 5 * e.kTypingPauseMs));
         }},
    };
    for (const Case& c : cases) {
        edit->setFocus();
        // With the cursor at position 0, Down steps the day back, so three presses move the date
        // back three days.
        edit->setCursorPosition(0); // in the day
        resets = 0;
        const QDate before = edit->date();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(edit, Qt::Key_Down);
        EXPECT_EQ(edit->date(), before.addDays(-3)) << c.name;
        EXPECT_EQ(resets, 0) << c.name << ": nothing reopened while the date is being typed";
        c.complete(*edit);
        // Exactly one refresh's worth of resets, however many arrow presses came before it.
        EXPECT_EQ(resets, perRefresh) << c.name << ": reopened once";
        // The form's filter now ends on the date shown in the box.
        EXPECT_EQ(form->currentFilter().to, edit->date()) << c.name;
        EXPECT_EQ(form->grid()->rowCount(), listed()) << c.name;
    }

    // A date typed over the whole text: nothing at the digits that make a date on the way, once at the
    // last digit.
    const QDate typed = monthStart().addDays(9);
    edit->setFocus();
    edit->selectAll();
    resets = 0;
    // Eight digits such as 10032024 for the tenth day. The first seven may already form a valid
    // date on the way but must not reload; the eighth must.
    const QString digits = typed.toString(QStringLiteral("ddMMyyyy"));
    QTest::keyClicks(edit, digits.left(7));
    EXPECT_EQ(resets, 0);
    QTest::keyClick(edit, digits.back().toLatin1());
    EXPECT_EQ(resets, perRefresh);
    EXPECT_EQ(form->currentFilter().to, typed);
    EXPECT_EQ(form->grid()->rowCount(), listed());

    resets = 0;
    // setDate is a whole change and reloads at once, without waiting for Enter, focus loss or a
    // pause.
    edit->setDate(edit->date().addDays(1)); // a whole change
    EXPECT_EQ(resets, perRefresh);
}

TEST_F(ScanAktFormTest, DoubleClickOnAnActOpensItsCard) {
    // A single click first makes the cell current, then the double-click lands on the same cell
    // centre.
    const auto doubleClick = [](widgets::DataGrid& grid, int row, int column) {
        QTableView* view = grid.view();
        const QPoint at = view->visualRect(grid.model()->index(row, column)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    struct Case {
        const char* name;
        int interfaceType;
        const char* column;
        int cards;
    };
    const Case cases[] = {
        {"the plate of an act", 1, "GOS_NOMER", 1},
        {"the photo column", 1, "AVTO_EXISTS", 0},
        {"a carrier's representative may not edit", 2, "GOS_NOMER", 0},
    };
    for (const Case& c : cases) {
        // The value is narrowed to uint8_t to match the type of the INTERFASEID field.
        m_fdb->CurrentUser.INTERFASEID = uint8_t(c.interfaceType);
        auto form = open();
        control<vorlan::widgets::TCheckedComboBox>(*form, "TARIF")->SetChecked(0, false);
        widgets::DataGrid& grid = *form->grid();
        const int row = rowOf(grid, QStringLiteral("ТЕСТ1"));
        ASSERT_GE(row, 0);
        QString title;
        // Every dialog that opens is recorded by title and rejected, so count() gives the number
        // of cards that were opened.
        widgets::DialogInterceptor cards([&](QDialog& d) {
            title = d.windowTitle();
            d.reject();
        });
        doubleClick(grid, row, grid.columnIndex(QString::fromLatin1(c.column)));
        EXPECT_EQ(cards.count(), c.cards) << c.name;
        if (c.cards > 0) {
            EXPECT_EQ(title, QStringLiteral("Редактирование талона вручную")) << c.name;
            // The double-click also moved the current row to the act whose card opened.
            EXPECT_EQ(grid.value(grid.currentRow(), "GOS_NOMER").toString(), QStringLiteral("ТЕСТ1"))
                << c.name;
        }
    }
}

// A maximised register in a 1280 by 800 main window: every command button and the record count of
// the grid are inside the window.
TEST_F(ScanAktFormTest, EverythingReachableAt1280x800) {
    // Two passes: without extra rights, and with rights that show the deleted and duplicate boxes
    // plus a visible Kestra1 item, which adds more filter controls.
    for (const bool allFilters : {false, true}) {
        m_fdb->CurrentUser.RIGHTS =
            allFilters ? QStringLiteral("scanaktform(chk_showdeleted.6,chk_dublicate.6)") : QString();
        item("Kestra1")->setVisible(allFilters);
        QMainWindow main;
        // A menu bar takes height from the window, as a real main window would.
        main.menuBar()->addMenu(QStringLiteral("Справочники"));
        auto* area = new QMdiArea(&main);
        main.setCentralWidget(area);
        main.resize(1280, 800);
        main.show();
        auto* form = openChild(*area);
        // Layout is activated and pending layout requests are delivered, so the geometry read
        // below is final.
        main.layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect window = main.rect();
        for (QAbstractButton* b :
             {control<QAbstractButton>(*form, "Button3"), control<QAbstractButton>(*form, "SpeedButton2"),
              control<QAbstractButton>(*form, "InfoButton"), control<QAbstractButton>(*form, "HistoryButton"),
              control<QAbstractButton>(*form, "SpeedButton1"), control<QAbstractButton>(*form, "Button2"),
              control<QAbstractButton>(*form, "SpeedButton4")}) {
            // The button's rectangle is mapped into main window coordinates, to compare it with
            // the window's rectangle.
            const QRect at(b->mapTo(&main, QPoint(0, 0)), b->size());
            EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
            EXPECT_TRUE(window.contains(at)) << b->objectName().toStdString() << " at " << at.x() << ","
                                             << at.y() << " with filters " << allFilters;
        }
        QLabel* count = nullptr;
        // The record count label is found by its text matching statusText(); if several labels
        // match, the last one found is used.
        for (QLabel* label : form->grid()->findChildren<QLabel*>())
            if (label->text() == form->grid()->statusText()) count = label;
        ASSERT_NE(count, nullptr);
        EXPECT_TRUE(count->isVisible());
        const QRect at(count->mapTo(&main, QPoint(0, 0)), count->size());
        EXPECT_TRUE(window.contains(at)) << "record count at " << at.y() << " with filters " << allFilters;
        EXPECT_GT(form->grid()->view()->viewport()->height(), 300) << "rows to work with";
        if (const char* shots = getenv("VORLAN_SHOT_DIR"))
            main.grab().save(QString::fromLocal8Bit(shots) +
                             QStringLiteral("/scanakt-1280-%1.png").arg(allFilters));
    }
}

// Every title of the register's grid is shown whole, also with the sort marker, and also after a
// stored layout that holds narrower widths.
TEST_F(ScanAktFormTest, TitlesFitTheirColumns) {
    {
        auto form = open();
        // The width of 30 is stored in the layout on close. The reopened form must still give that
        // title enough room.
        form->grid()->setColumnWidth(form->grid()->columnIndex("IS_SORT"), 30);
        form->close(); // stores the layout
    }
    auto form = open();
    const widgets::DataGrid& grid = *form->grid();
    const QFontMetrics metrics = grid.header()->fontMetrics();
    // That adds up to 16 pixels taken from each column width before the title text is measured.
    constexpr int kMarginsAndSortMarker = 3 + 7 + 3 + 3; // as the sorted title is drawn
    for (int c = 0; c < grid.columnCount(); ++c) {
        // Only the text after the last '|' of a multi-level title is checked, for example
        // "Полигон|Версия" gives "Версия".
        const QString leaf = grid.columnTitle(c).section(u'|', -1);
        if (leaf.isEmpty() || !grid.isColumnVisible(c)) continue;
        const int room = grid.columnWidth(c) - kMarginsAndSortMarker;
        // elidedText returns the text unchanged only when it fits the room, so any cut title fails
        // this check.
        EXPECT_EQ(metrics.elidedText(leaf, Qt::ElideRight, room), leaf) << leaf.toStdString();
    }
}
