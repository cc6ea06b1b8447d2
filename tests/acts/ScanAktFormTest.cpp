// The act register window offscreen against a demo database: its filters, display rules, scanner
// capture, soft deletion, saved column layout and the main menu item it shows.
#include "RegisterFixture.h"

#include "acts/ActGrid.h"
#include "acts/TScanAktForm.h"
#include "db/DataSet.h"
#include "db/Query.h"
#include "db/TFDB.h"
#include "refdata/Caches.h"
#include "refdata/GarbageSelectBox.h"
#include "talons/TalonCodes.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vorlan;
using acts::TScanAktForm;
using widgets::MessageInterceptor;

namespace {

using vorlan::testing::KnownAct;
using vorlan::testing::kKnown;
using vorlan::testing::monthStart;

class ScanAktFormTest : public vorlan::testing::RegisterFixture {};

} // namespace

TEST_F(ScanAktFormTest, OpensWithTheDesignedFiltersAndTheMonthsActs) {
    item("wialon1")->setVisible(true);
    item("wialon1")->setEnabled(false);
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Акты"));
    EXPECT_EQ(form->DT1->date(), monthStart());
    EXPECT_EQ(form->DT2->date(), monthStart().addMonths(1).addDays(-1));
    for (QCheckBox* box : {form->chk_NoPoligon, form->chk_NoCarrier, form->CheckBox4})
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked) << box->objectName().toStdString();
    EXPECT_EQ(form->chk_NoPoligon->text(), QStringLiteral("для полигона"));
    EXPECT_EQ(form->chk_NoCarrier->text(), QStringLiteral("для перевозчика"));
    EXPECT_FALSE(form->chk_ShowDeleted->isVisible()); // shown only by the rights
    EXPECT_FALSE(form->chk_Dublicate->isVisible());
    EXPECT_EQ(form->PoligonBox->text(), QStringLiteral("==ВСЕ=="));
    EXPECT_EQ(form->KontragentBox->text(), QStringLiteral("==ВСЕ=="));
    ASSERT_EQ(form->chkKestra->Count(), 8);
    EXPECT_EQ(form->chkKestra->ItemCaption(0), QStringLiteral("необходимо отправить"));
    EXPECT_EQ(form->chkKestra->ItemCaption(7), QStringLiteral("Список Боевой"));
    EXPECT_FALSE(form->chkKestra->isVisible()); // follows the main menu's dispatch item, hidden here
    ASSERT_EQ(form->GPSStatus->Count(), 4);
    EXPECT_EQ(form->GPSStatus->ItemCaption(0), QStringLiteral("Машина на полигоне"));
    EXPECT_EQ(form->GPSStatus->ItemValue(0), 33);
    EXPECT_EQ(form->GPSStatus->Text(), QStringLiteral("<ВСЕ>"));
    ASSERT_EQ(form->TARIF->Count(), 8);
    EXPECT_TRUE(form->TARIF->GetChecked(0));
    EXPECT_TRUE(item("wialon1")->isEnabled());

    EXPECT_EQ(form->grid()->columnCount(), 24);
    EXPECT_EQ(form->grid()->columnTitle(20), QStringLiteral("Полигон|Версия"));
    EXPECT_FALSE(form->grid()->isColumnVisible(form->grid()->columnIndex("TARIF")));
    EXPECT_EQ(form->grid()->rowCount(), countMonth("D.DEL=0 and D.TARIF in (0)"));
    EXPECT_GT(form->grid()->rowCount(), 3);
}

TEST_F(ScanAktFormTest, EveryFilterChangeReopensTheList) {
    auto form = open();
    struct Case {
        const char* name;
        std::function<void(TScanAktForm&)> change;
        const char* condition;
    };
    const Case cases[] = {
        {"no tariff checked", [](TScanAktForm& f) { f.TARIF->SetChecked(0, false); }, "D.DEL=0"},
        {"not counted for the landfill", [](TScanAktForm& f) { f.chk_NoPoligon->setCheckState(Qt::Checked); },
         "D.DEL=0 and bin_and(D.OPTIONS,4)>0"},
        {"counted for the landfill", [](TScanAktForm& f) { f.chk_NoPoligon->setCheckState(Qt::Unchecked); },
         "D.DEL=0 and bin_and(D.OPTIONS,4)=0"},
        {"grayed again, new driver", [](TScanAktForm& f) {
             f.chk_NoPoligon->setCheckState(Qt::PartiallyChecked);
             f.chk_NewFIO->setChecked(true);
         },
         "D.DEL=0 and bin_and(D.OPTIONS,16)>0"},
        {"GPS on the landfill", [](TScanAktForm& f) {
             f.chk_NewFIO->setChecked(false);
             f.GPSStatus->SetChecked(0, true);
         },
         "D.DEL=0 and D.GPS_STATUS=33"},
        {"deleted only", [](TScanAktForm& f) {
             f.GPSStatus->SetChecked(0, false);
             f.chk_ShowDeleted->setChecked(true);
         },
         "D.DEL=1"},
        {"a one-day period", [](TScanAktForm& f) {
             f.chk_ShowDeleted->setChecked(false);
             f.DT2->setDate(f.DT1->date());
         },
         "D.DEL=0 and cast(D.FDATETIME as date)=cast(dateadd(day, 0, current_date) - extract(day from current_date) + 1 as date)"},
    };
    for (const Case& c : cases) {
        c.change(*form);
        EXPECT_EQ(form->grid()->rowCount(), countMonth(QString::fromUtf8(c.condition))) << c.name;
    }
}

TEST_F(ScanAktFormTest, UserBindingsShapeTheWindow) {
    {
        fdb->CurrentUser.Carrier._id = 1;
        auto form = open();
        EXPECT_TRUE(form->KontragentBox->isHidden());
        EXPECT_FALSE(form->KontragentBox->isEnabled());
        EXPECT_EQ(form->grid()->rowCount(),
                  countMonth("D.DEL=0 and D.TARIF in (0) and exists (select * from CARRIERS C where C.IND=D.CARRIER "
                             "and (C.IND=1 or C.SUB_IND=1))"));
        fdb->CurrentUser.Carrier._id.reset();
    }
    {
        fdb->CurrentUser.INTERFASEID = 2;
        fdb->CurrentUser.REGION = 27;
        item("Kestra1")->setVisible(true);
        auto form = open();
        EXPECT_FALSE(form->Button3->isEnabled());
        EXPECT_FALSE(form->SpeedButton2->isEnabled());
        EXPECT_TRUE(form->chkKestra->isHidden()); // region 27 has no dispatch
        EXPECT_FALSE(form->grid()->isColumnVisible(form->grid()->columnIndex("SEND_TO_KESTRA")));
    }
    {
        fdb->CurrentUser.INTERFASEID = 1;
        fdb->CurrentUser.REGION = 63;
        fdb->CurrentUser.RIGHTS = QStringLiteral("scanaktform(chk_showdeleted.6,chk_dublicate.6)");
        auto form = open();
        EXPECT_FALSE(form->chkKestra->isHidden());
        EXPECT_FALSE(form->chk_ShowDeleted->isHidden());
        EXPECT_FALSE(form->chk_Dublicate->isHidden());
        EXPECT_EQ(form->TitleMenu, nullptr); // no column alignment without its right
    }
}

TEST_F(ScanAktFormTest, MatchingTalonsListsActsSharingATalon) {
    auto form = open();
    form->TARIF->SetChecked(0, false);
    form->chk_Dublicate->setChecked(true);
    const int expected = countMonth(
        "D.DEL=0 and exists (select 1 from SCAN_DATA M where M.DEL=0 and M.IND<>D.IND and M.FDATETIME >= :A and "
        "M.FDATETIME < :B and M.TALON is not distinct from D.TALON and M.CARRIER is not distinct from D.CARRIER and "
        "M.POLIGON is not distinct from D.POLIGON)");
    ASSERT_GT(expected, 1); // the three known acts share talon, carrier and landfill
    EXPECT_EQ(form->grid()->rowCount(), expected);
    EXPECT_TRUE(form->chk_Dublicate->isChecked());
}

TEST_F(ScanAktFormTest, DisplayRulesColourAndMarkTheKnownActs) {
    auto form = open();
    form->TARIF->SetChecked(0, false);
    const widgets::DataGrid& grid = *form->grid();
    const int poligon = grid.columnIndex("POLIGONName"), carrier = grid.columnIndex("CARRIERName"),
              fio = grid.columnIndex("FIO"), ves = grid.columnIndex("VES"), gps = grid.columnIndex("GPS_STATUS"),
              photo = grid.columnIndex("AVTO_EXISTS"), kestra = grid.columnIndex("SEND_TO_KESTRA");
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
        EXPECT_EQ(grid.cellParams(row, poligon).background == acts::LightRed(), c.poligonRed) << c.gos;
        EXPECT_EQ(grid.cellParams(row, carrier).background == acts::LightRed(), c.carrierRed) << c.gos;
        EXPECT_EQ(grid.cellParams(row, fio).background == acts::LightRed(), c.fioRed) << c.gos;
        EXPECT_EQ(grid.cellParams(row, ves).background == acts::LightViolet(), c.violet) << c.gos;
        EXPECT_EQ(!grid.cellParams(row, gps).icon.isNull(), c.gpsIcon) << c.gos;
        EXPECT_FALSE(grid.cellParams(row, gps).drawText) << c.gos;
        EXPECT_TRUE(grid.cellParams(row, photo).icon.isNull()) << c.gos; // no gate photos
        EXPECT_FALSE(grid.cellParams(row, kestra).drawText) << c.gos;
    }
    const char* shots = getenv("VORLAN_SHOT_DIR");
    if (shots) form->grab().save(QString::fromLocal8Bit(shots) + "/scanakt.png");
}

TEST(ActGridPainting, MarkerAndDispatchSquaresHaveTheirColoursAndPlaces) {
    const auto paint = [](auto draw) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        draw(p, QRect(0, 0, 30, 20));
        return image;
    };
    // Box interiors: markers at x 2..8, 10..16, 18..24; dispatch squares at x 2..7 and 11..16; rows 2..17.
    const QImage markers = paint([](QPainter& p, const QRect& r) { acts::PaintActMarkers(p, r, {true, false, true}); });
    EXPECT_EQ(markers.pixelColor(5, 10), acts::MarkerBlue());
    EXPECT_EQ(markers.pixelColor(13, 10), QColor(Qt::white)); // unfilled red box: outline only
    EXPECT_EQ(markers.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(markers.pixelColor(21, 10), acts::MarkerGreen());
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
    const Case cases[] = {
        {0, none, none},
        {2 | 16 | 128, acts::MarkerYellow(), none}, // waiting wins over sent and failed
        {16 | 256, acts::MarkerGreen(), acts::MarkerRed()},
        {4 | 32, none, acts::MarkerYellow()},
        {128 | 32, acts::MarkerRed(), acts::MarkerGreen()},
    };
    for (const Case& c : cases) {
        const QImage squares = paint([&](QPainter& p, const QRect& r) { acts::PaintKestraSquares(p, r, c.value); });
        EXPECT_EQ(squares.pixelColor(4, 10), c.first) << c.value;
        EXPECT_EQ(squares.pixelColor(13, 10), c.second) << c.value;
        EXPECT_EQ(squares.pixelColor(2, 10), QColor(Qt::black)) << c.value;
        EXPECT_EQ(squares.pixelColor(9, 10), none) << c.value;
    }
}

TEST_F(ScanAktFormTest, ScannerCaptureClassifiesWhatItReads) {
    auto form = open();
    QWidget* target = form->grid()->view();
    // Codes of exactly 49 and 50 characters: a card code (its reading always has talon "000000") and a talon
    // code with talon number "1"; a talon code without a number has none.
    talons::TRFIDData card;
    card.IND = 7;
    card.KontragentID = 1;
    QString card49;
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
    talon.Talon.clear();
    const QString noNumber = talon.EncodeToString(1);

    struct Case {
        QString code;
        acts::ScannedCode kind;
    };
    const Case cases[] = {
        {card49, acts::ScannedCode::Talon},
        {talon50, acts::ScannedCode::Act},
        {noNumber, acts::ScannedCode::Nothing},
        {QStringLiteral("hello"), acts::ScannedCode::Nothing},
    };
    for (const Case& c : cases) {
        int emitted = 0;
        const auto connection = QObject::connect(form.get(), &TScanAktForm::codeScanned, [&] { ++emitted; });
        QTest::keyClick(target, '/');
        EXPECT_TRUE(form->scanner.PlanPerehvat);
        QTest::keyClicks(target, c.code);
        QTest::keyClick(target, Qt::Key_Return);
        QObject::disconnect(connection);
        EXPECT_FALSE(form->scanner.PlanPerehvat);
        EXPECT_EQ(form->scanner.globalstring, c.code);
        if (c.kind != acts::ScannedCode::Nothing) {
            EXPECT_EQ(form->lastScan().kind, c.kind) << c.code.toStdString();
            EXPECT_EQ(emitted, 1) << c.code.toStdString();
        } else {
            EXPECT_EQ(emitted, 0) << c.code.toStdString();
        }
    }
}

TEST_F(ScanAktFormTest, CapturedKeysNeverReachTheControls) {
    auto form = open();
    QDateEdit* edit = form->DT1;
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
    QTest::keyClick(edit, '|');
    QTest::keyClicks(edit, QStringLiteral("12345"));
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(counter.keys, 1);
    EXPECT_EQ(edit->date(), before);
    EXPECT_TRUE(form->scanner.PlanPerehvat);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(form->scanner.PlanPerehvat);
    EXPECT_EQ(counter.keys, 1);
    // Keyboard layout repaired: Russian letters on the Latin keys.
    QTest::keyClick(form->grid()->view(), '/');
    for (const QChar ch : QStringLiteral("ЕФДЩТ1"))
        QTest::sendKeyEvent(QTest::Click, form->grid()->view(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(form->grid()->view(), Qt::Key_Return);
    EXPECT_EQ(form->scanner.globalstring, QStringLiteral("TALON1"));
}

TEST_F(ScanAktFormTest, CtrlDeleteMarksTheActDeletedAfterTheQuestion) {
    auto form = open();
    form->TARIF->SetChecked(0, false);
    widgets::DataGrid& grid = *form->grid();
    const int row = rowOf(grid, QStringLiteral("ТЕСТ3"));
    ASSERT_GE(row, 0);
    const qint64 ind = grid.value(row, "IND").toLongLong();
    const int before = grid.rowCount();
    grid.setCurrentRow(row);
    for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        MessageInterceptor messages({answer});
        QTest::keyClick(grid.view(), Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(messages.requests().size(), 1);
        EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Удалить запись ?"));
        EXPECT_EQ(messages.requests()[0].caption, QStringLiteral("Внимание"));
        EXPECT_EQ(messages.requests()[0].defaultButton, QMessageBox::No);
    }
    EXPECT_EQ(grid.rowCount(), before - 1);
    EXPECT_EQ(rowOf(grid, QStringLiteral("ТЕСТ3")), -1);
    EXPECT_EQ(scalarInt(QStringLiteral("select DEL from SCAN_DATA where IND=%1").arg(ind)), 1);
    fdb->execEdit(QStringLiteral("update SCAN_DATA set DEL=0 where IND=%1").arg(ind)); // for the other tests
}

TEST_F(ScanAktFormTest, ColumnLayoutIsKeptPerUserAndMarkersStayFirst) {
    const int fio = 6;
    {
        auto form = open();
        widgets::DataGrid& grid = *form->grid();
        grid.moveColumn(fio, 1); // dropped among the markers: goes right after them
        EXPECT_EQ(grid.visualIndex(fio), acts::kPinnedColumns);
        grid.moveColumn(0, 10); // a marker column returns to its place
        EXPECT_EQ(grid.visualIndex(0), 0);
        grid.setColumnWidth(fio, 234);
        form->close();
    }
    {
        auto form = open();
        EXPECT_EQ(form->grid()->columnWidth(fio), 234);
        EXPECT_EQ(form->grid()->visualIndex(fio), acts::kPinnedColumns);
    }
    fdb->CurrentUser.IND = 2; // another user keeps the designed layout
    auto other = open();
    EXPECT_NE(other->grid()->columnWidth(fio), 234);
    EXPECT_EQ(other->grid()->visualIndex(fio), fio);
}

TEST_F(ScanAktFormTest, DispatchItemFollowsTheActiveChild) {
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    auto* form = TScanAktForm::OpenAsChild(*fdb, area, &menu);
    EXPECT_TRUE(area.activeSubWindow()->isMaximized());
    EXPECT_TRUE(item("miToPoligon")->isVisible());
    QMdiSubWindow* other = area.addSubWindow(new QLabel(QStringLiteral("другое окно")));
    other->show();
    area.setActiveSubWindow(other);
    EXPECT_FALSE(item("miToPoligon")->isVisible());
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
    EXPECT_TRUE(item("miToPoligon")->isVisible());
    form->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(item("miToPoligon")->isVisible());
}
