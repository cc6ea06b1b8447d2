// The vehicle registry window and its dialog against a demo database: the filters (counted again
// in SQL or from the rows), adding, editing and deleting vehicles, the dialog's checks and scanner,
// and the printed card read back from its PDF with poppler and zbar.
#include "support/Controls.h"
#include "support/DemoSession.h"

#include "app/MenuWindows.h"
#include "support/GridTestSupport.h"
#include "support/TextColumnsCheck.h"
#include "support/Tools.h"

#include "db/DataSet.h"
#include "db/DefaultTemplates.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/TemplateStore.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportOutput.h"
#include "reports/engine/ui/ReportPreview.h"
#include "session/Caches.h"
#include "session/TFDB.h"
#include "talons/TalonCodes.h"
#include "talons/TextHelpers.h"
#include "vehicles/ui/ReestrEdit.h"
#include "vehicles/ui/Reestr_Avto.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::refdata;
using namespace vorlan::vehicles;
using vorlan::testing::control;
using vorlan::testing::saveShot;
using vorlan::testing::ScratchDatabase;
using widgets::DialogInterceptor;
using widgets::MessageInterceptor;

namespace {

// Fixture whose suite shares one demo database. Each test gets a fresh session, template store and
// landfill selection, so the session fields a test changes (region, SubContractorVisible, carrier)
// are rebuilt by SetUp before the next test.
class ReestrAvtoTest : public ::testing::Test {
protected:
    // The demo database with the card template of the source tree (only that one, so the other
    // templates of the folder do not matter here).
    static void SetUpTestSuite() {
        demo = vorlan::testing::newDemoDatabase(QStringLiteral("vehicles"), 40);
        // The temporary folder holds just the card template, so the install below must report
        // exactly one. The folder is removed when this function returns, after the install has
        // read it.
        QTemporaryDir templates;
        QFile::copy(db::defaultTemplatesDir() + QStringLiteral("/E_REESTR_ONE.vrt"),
                    templates.filePath(QStringLiteral("E_REESTR_ONE.vrt")));
        ASSERT_EQ(db::installDefaultTemplates(*demo->db, templates.path()), 1);
    }
    static void TearDownTestSuite() {
        delete demo;
        demo = nullptr;
    }
    void SetUp() override {
        // The session is recreated per test, so CurrentUser edits made in a test start from the
        // connection's defaults again.
        m_fdb = vorlan::testing::connectSession(*demo);
        ASSERT_TRUE(m_fdb);
        m_store = std::make_unique<reports::TemplateStore>(*m_fdb);
        m_store->LoadDocumentCache();
        m_selection = std::make_unique<refdata::FDBPoligonInterface>(*m_fdb);
    }
    void TearDown() override {
        // Reverse order of SetUp: the selection and the template store were built on *m_fdb, so
        // they go before the session.
        m_selection.reset();
        m_store.reset();
        m_fdb.reset();
    }
    std::unique_ptr<TFReestr_Avto> openWindow() {
        // The window gets the session, template store and selection of this test; it is shown so
        // that visibility checks, scrolling and mouse clicks work on real geometry.
        auto form =
            std::make_unique<TFReestr_Avto>(frame::WindowContext{*m_fdb, m_store.get(), m_selection.get()});
        form->show();
        return form;
    }
    QVariant scalar(const QString& sql, const QList<QPair<QString, QVariant>>& params = {}) {
        // Each read runs in its own read-committed transaction, so it sees rows committed by
        // change() and by the window up to that moment.
        db::Transaction tx(m_fdb->database(), db::TransactionMode::ReadCommittedRead);
        db::Query q(m_fdb->database(), tx, sql);
        for (const auto& [name, value] : params)
            q.bind(name, value);
        return q.scalar();
    }
    QList<QVariantList> rows(const QString& sql, const QList<QPair<QString, QVariant>>& params = {}) {
        db::Transaction tx(m_fdb->database(), db::TransactionMode::ReadCommittedRead);
        db::Query q(m_fdb->database(), tx, sql);
        for (const auto& [name, value] : params)
            q.bind(name, value);
        q.execute();
        QList<QVariantList> out;
        while (q.next())
            out << q.row();
        return out;
    }
    // Runs a change and commits it; the first column of its RETURNING row.
    QVariant change(const QString& sql, const QList<QPair<QString, QVariant>>& params = {}) {
        // A no-wait writing transaction: a statement on a row another transaction holds fails at
        // once instead of blocking the test.
        db::Transaction tx(m_fdb->database(), db::TransactionMode::ReadCommittedWriteNoWait);
        db::Query q(m_fdb->database(), tx, sql);
        for (const auto& [name, value] : params)
            q.bind(name, value);
        q.execute();
        // A statement with no RETURNING row, such as a delete, gives an invalid QVariant here.
        const QVariant first = q.next() ? q.value(0) : QVariant();
        // The query is closed before the commit, so its cursor is finished when the transaction
        // ends.
        q.close();
        tx.commit();
        return first;
    }
    int count(const QString& sql, const QList<QPair<QString, QVariant>>& params = {}) {
        return scalar(sql, params).toInt();
    }
    // Rows the list statement gives for these filters.
    int listCount(const ReestrFilter& f, int region, bool sub) {
        // The window's own list statement is wrapped in count(*), so its SQL filter can be
        // compared with counts the test builds itself, without opening a window.
        return count(QStringLiteral("select count(*) from (") + ReestrListSQL(f, region, sub).sql +
                     QStringLiteral(")"));
    }
    // Linear search by the IND column; -1 when the vehicle is not in the grid.
    static int rowOf(const widgets::DataGrid& grid, int ind) {
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.value(r, QStringLiteral("IND")).toInt() == ind) return r;
        return -1;
    }
    // A carrier with sub-contractors whose sub-contractors own vehicles.
    int parentWithVehiclesOfSubs() {
        // A top-level carrier (SUB_IND=0) with at least one sub-contractor owning a vehicle.
        // scalar() of no row converts to 0, which the callers test for.
        return scalar(QStringLiteral(
                          "select first 1 P.IND from CARRIERS P where P.SUB_IND=0 and exists (select * "
                          "from REESTR_AVTO R join CARRIERS S on S.IND=R.CARRIER where S.SUB_IND=P.IND)"))
            .toInt();
    }
    // A vehicle of region 27 with one landfill.
    int insertVehicle(const QString& plate) {
        // The first live carrier and landfill of region 27. Only the plate differs between
        // inserted vehicles, and the new IND comes from RETURNING.
        const int carrier =
            scalar(QStringLiteral("select first 1 IND from CARRIERS where REGION=27 and DEL=0")).toInt();
        const int poligon =
            scalar(QStringLiteral("select first 1 IND from POLIGONS where REGION=27 and DEL=0")).toInt();
        const int region = 27;
        return change(QStringLiteral(
                          "insert into REESTR_AVTO (CARRIER,POLIGON1,GOS_NOMER,BEGINFROM,ENDTO,REGION,TARIF,"
                          "SEND_TO_KESTRA) values (:C,:P,:G,:B,:E,:R,0,0) returning IND"),
                      {{"C", carrier},
                       {"P", poligon},
                       {"G", plate},
                       {"B", QDate(2026, 1, 1)},
                       {"E", QDate(2056, 1, 1)},
                       {"R", region}})
            .toInt();
    }

    static ScratchDatabase* demo;
    std::unique_ptr<session::TFDB> m_fdb;
    std::unique_ptr<reports::TemplateStore> m_store;
    std::unique_ptr<refdata::FDBPoligonInterface> m_selection;
};

// Static member storage for the suite's shared database.
ScratchDatabase* ReestrAvtoTest::demo = nullptr;

// The default user sees every vehicle, the Kestra list box and the old RFID column. Afterwards the
// user's region is switched and new windows are opened.
TEST_F(ReestrAvtoTest, ListShowsEveryVehicleOfTheUsersRegion) {
    auto form = openWindow();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Реестр автомобилей"));
    const int all = count(QStringLiteral("select count(*) from REESTR_AVTO"));
    ASSERT_GT(all, 20);
    EXPECT_EQ(form->grid()->rowCount(), all);
    EXPECT_TRUE(control<vorlan::widgets::TCheckedComboBox>(*form, "chkKestra")->isVisibleTo(form.get()));
    EXPECT_TRUE(form->grid()->isColumnVisible(12));
    EXPECT_EQ(form->grid()->columnTitle(12), QStringLiteral("RFID ID (стар)"));
    saveShot(*form, QStringLiteral("reestr_avto"));

    for (const int region : {27, 63}) {
        m_fdb->CurrentUser.REGION = region;
        auto regional = openWindow();
        // A regional user's grid holds exactly the rows of that region.
        EXPECT_EQ(regional->grid()->rowCount(),
                  count(QStringLiteral("select count(*) from REESTR_AVTO where REGION=:R"), {{"R", region}}))
            << region;
        // region 27 has no external lists and no old RFID column
        EXPECT_EQ(
            control<vorlan::widgets::TCheckedComboBox>(*regional, "chkKestra")->isVisibleTo(regional.get()),
            region != 27);
        EXPECT_EQ(control<QLabel>(*regional, "KestraLabel")->isVisibleTo(regional.get()), region != 27);
        EXPECT_EQ(regional->grid()->isColumnVisible(12), region != 27);
    }
}

TEST_F(ReestrAvtoTest, LandfillInAnyOfTheFourColumns) {
    // a landfill that some vehicle has in a later slot
    const QList<QVariantList> later = rows(QStringLiteral(
        "select first 2 distinct POLIGON2 from REESTR_AVTO where POLIGON2 is not null order by POLIGON2"));
    ASSERT_EQ(later.size(), 2);
    // a and b are the two lowest distinct values found in the POLIGON2 column.
    const int a = later[0][0].toInt(), b = later[1][0].toInt();
    // Counts vehicles that have any of the ids in any of the four landfill columns. The conditions
    // are joined with "or", and each id is bound as P0, P1, … in order.
    const auto anySlot = [&](QList<int> ids) {
        QStringList parts;
        QList<QPair<QString, QVariant>> params;
        for (int i = 0; i < ids.size(); ++i) {
            parts << QStringLiteral(":P%1 in (POLIGON1, POLIGON2, POLIGON3, POLIGON4)").arg(i);
            params.append({QStringLiteral("P%1").arg(i), ids[i]});
        }
        return count(QStringLiteral("select count(*) from REESTR_AVTO where ") +
                         parts.join(QStringLiteral(" or ")),
                     params);
    };
    const int inSlot1 =
        count(QStringLiteral("select count(*) from REESTR_AVTO where POLIGON1=:P"), {{"P", a}});
    // Precondition: some vehicle has a outside POLIGON1, so a filter that looked only at the first
    // column would give a smaller count.
    ASSERT_GT(anySlot({a}), inSlot1);
    EXPECT_EQ(listCount({QString::number(a), {}, true, 0}, 0, false), anySlot({a}));
    // The landfill field of the filter takes a comma-separated list ("a,b"); any listed landfill
    // in any slot admits the row.
    EXPECT_EQ(listCount({QStringLiteral("%1,%2").arg(a).arg(b), {}, true, 0}, 0, false), anySlot({a, b}));

    auto form = openWindow();
    // Selecting in the box re-filters the grid at once.
    control<vorlan::refdata::TPoligonSelectBox>(*form, "PoligonBox")->Select(a, QString());
    EXPECT_EQ(form->grid()->rowCount(), anySlot({a}));
    control<vorlan::refdata::TPoligonSelectBox>(*form, "PoligonBox")->clear_all();
    // The change signal is emitted by hand after clearing, and the grid then shows every vehicle
    // again.
    emit control<vorlan::refdata::TPoligonSelectBox>(*form, "PoligonBox")->OnSelectChange();
    EXPECT_EQ(form->grid()->rowCount(), count(QStringLiteral("select count(*) from REESTR_AVTO")));
}

TEST_F(ReestrAvtoTest, CounterpartyRuleWithAndWithoutSubContractors) {
    const int parent = parentWithVehiclesOfSubs();
    ASSERT_GT(parent, 0);
    const int own =
        count(QStringLiteral("select count(*) from REESTR_AVTO where CARRIER=:C"), {{"C", parent}});
    const int withSubs =
        count(QStringLiteral("select count(*) from REESTR_AVTO where CARRIER=:C or CARRIER in "
                             "(select IND from CARRIERS where SUB_IND=:C)"),
              {{"C", parent}});
    // Precondition: the sub-contractors' vehicles add rows, so the two counts below can tell the
    // rules apart.
    ASSERT_GT(withSubs, own);
    // With the last argument false the carrier's sub-contractors' vehicles are included; with true
    // only the carrier's own.
    EXPECT_EQ(listCount({{}, QString::number(parent), true, 0}, 0, false), withSubs);
    EXPECT_EQ(listCount({{}, QString::number(parent), true, 0}, 0, true), own);

    auto form = openWindow();
    control<vorlan::refdata::TCARRIERSSelectBox>(*form, "KontragentBox")->Select(parent, QString());
    EXPECT_EQ(form->grid()->rowCount(), withSubs);
    // The session flag takes effect on refresh(), switching the grid to the carrier's own
    // vehicles.
    m_fdb->SubContractorVisible = true;
    form->refresh();
    EXPECT_EQ(form->grid()->rowCount(), own);
}

// A user bound to a carrier still sees every vehicle in this window.
TEST_F(ReestrAvtoTest, CarrierBoundUserIsNotLimitedHere) {
    const int parent = parentWithVehiclesOfSubs();
    m_fdb->CurrentUser.Carrier._id = parent;
    auto form = openWindow();
    EXPECT_EQ(form->grid()->rowCount(), count(QStringLiteral("select count(*) from REESTR_AVTO")));
}

TEST_F(ReestrAvtoTest, ExternalListsByMask) {
    QHash<int, int> masks;
    for (const QVariantList& r : rows(QStringLiteral("select IND, SEND_TO_KESTRA from REESTR_AVTO")))
        masks[r[0].toInt()] = r[1].toInt();
    // Counts vehicles whose SEND_TO_KESTRA mask shares any bit with the given mask.
    const auto inAny = [&](int mask) {
        return int(std::count_if(masks.begin(), masks.end(), [mask](int m) { return (m & mask) != 0; }));
    };
    // 9 = 1 | 8. Some but not all vehicles must be on those lists, so the filter visibly narrows
    // the grid.
    ASSERT_GT(inAny(9), 0);
    ASSERT_LT(inAny(9), masks.size());

    auto form = openWindow();
    // Item 0 stands for bit 1 and item 3 for bit 8, which gives kestraMask 9 below.
    control<vorlan::widgets::TCheckedComboBox>(*form, "chkKestra")
        ->SetChecked(0, true); // "Список для отправки номер 1"
    control<vorlan::widgets::TCheckedComboBox>(*form, "chkKestra")
        ->SetChecked(3, true); // "Список Предбоевой"
    EXPECT_EQ(form->filter().kestraMask, 9);
    EXPECT_EQ(form->grid()->rowCount(), inAny(9));
    // Every row shown is on at least one of the two checked lists.
    for (int r = 0; r < form->grid()->rowCount(); ++r)
        EXPECT_NE(form->grid()->value(r, QStringLiteral("SEND_TO_KESTRA")).toInt() & 9, 0);
    control<vorlan::widgets::TCheckedComboBox>(*form, "chkKestra")->SetChecked(0, false);
    control<vorlan::widgets::TCheckedComboBox>(*form, "chkKestra")->SetChecked(3, false);
    // With nothing checked, the list filter is off and the grid holds every vehicle again.
    EXPECT_EQ(form->grid()->rowCount(), masks.size());

    // a user of region 27 has no list filter
    m_fdb->CurrentUser.REGION = 27;
    auto regional = openWindow();
    // Checking an item changes nothing for region 27: the grid still holds all of that region's
    // vehicles.
    control<vorlan::widgets::TCheckedComboBox>(*regional, "chkKestra")->SetChecked(0, true);
    EXPECT_EQ(regional->grid()->rowCount(),
              count(QStringLiteral("select count(*) from REESTR_AVTO where REGION=27")));
}

TEST_F(ReestrAvtoTest, KestraCellTextAndHint) {
    auto form = openWindow();
    widgets::DataGrid& grid = *form->grid();
    const int column = grid.columnIndex(QStringLiteral("SEND_TO_KESTRA"));
    int row = -1;
    // Prefers a row on lists 1 and 16 (mask 17), falling back to any row with a non-zero mask.
    for (int r = 0; r < grid.rowCount() && row < 0; ++r)
        if (grid.value(r, column).toInt() == (1 | 16)) row = r;
    if (row < 0) {
        for (int r = 0; r < grid.rowCount() && row < 0; ++r)
            if (grid.value(r, column).toInt() != 0) row = r;
    }
    ASSERT_GE(row, 0);
    const int mask = grid.value(row, column).toInt();
    // While the grid is enabled the cell draws no text; the list captions appear only in the hint.
    EXPECT_EQ(grid.displayText(row, column), QString());
    grid.setCurrentRow(row);
    grid.view()->scrollTo(grid.model()->index(row, column));
    saveShot(*form, QStringLiteral("reestr_avto_kestra"));
    // the hint lists the lists of the row
    QWidget* viewport = grid.view()->viewport();
    const QPoint at = grid.view()->visualRect(grid.model()->index(row, column)).center();
    // A tooltip event is sent at the cell's centre, in viewport coordinates with the matching
    // global position.
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    // The hint holds one caption per list of the row, one per line.
    EXPECT_EQ(QToolTip::text(), KestraCaptions(mask).join(QLatin1Char('\n')));
    QToolTip::hideText();
    grid.setEnabled(false);
    // A disabled grid writes the same captions into the cell, joined by commas.
    EXPECT_EQ(grid.displayText(row, column), KestraCaptions(mask).join(QLatin1Char(',')));
    saveShot(*form, QStringLiteral("reestr_avto_disabled"));
    grid.setEnabled(true);
}

// Works the dialog of the next ExecDialog; `work` runs with it.
template <typename Work> DialogInterceptor answerEdit(Work work) {
    // The interceptor runs the lambda on the next dialog ExecDialog opens; the lambda must close
    // it with OK or Cancel. ASSERT_NE here only returns from the lambda.
    return DialogInterceptor([work](QDialog& d) {
        auto* edit = qobject_cast<TFReestrEdit*>(&d);
        ASSERT_NE(edit, nullptr);
        work(*edit);
    });
}

// A plate longer than its column is refused at the field: the dialog's plate takes no more than
// REESTR_AVTO.GOS_NOMER holds (the schema's length), however much is typed.
TEST_F(ReestrAvtoTest, PlateFieldKeepsNoMoreThanItsColumnHolds) {
    // First the schema's lengths must agree with reestrTextColumns(), so the limit compared below
    // really is the column's length.
    vorlan::testing::expectSchemaLengths(*demo->db, reestrTextColumns());
    TFReestrEdit dialog(nullptr, QString(), 63);
    dialog.show();
    auto* plate = control<QLineEdit>(dialog, "GOSNOMER");
    // Each character goes in as its own key event, so the field's input limit applies, which
    // setText would bypass.
    for (const QChar c : QStringLiteral("А123ВС63А123ВС63А123ВС63А123ВС")) // 30 characters typed
        QTest::sendKeyEvent(QTest::Click, plate, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // Of the 30 characters typed, only the first 15 are kept.
    EXPECT_EQ(plate->text(), QStringLiteral("А123ВС63А123ВС6"));
    EXPECT_EQ(plate->text().size(), reestrTextColumns().lengthOf(QStringLiteral("GOS_NOMER")));
}

TEST_F(ReestrAvtoTest, AddChecksInOrderAndInserts) {
    m_fdb->CurrentUser.REGION = 63;
    auto form = openWindow();
    const int before = form->grid()->rowCount();
    const int carrier =
        scalar(QStringLiteral("select first 1 IND from CARRIERS where REGION=63 and DEL=0 and SUB_IND=0"))
            .toInt();
    const int poligon =
        scalar(QStringLiteral("select first 1 IND from POLIGONS where REGION=63 and DEL=0")).toInt();

    // Collects every message box shown while it lives, in the order shown.
    MessageInterceptor messages;
    QStringList shown;
    QColor invalidColour, validColour;
    QDate end;
    {
        // OK is pressed five times and each refused press shows one message. So the list of
        // messages gives the order of the checks: carrier, landfill 1, RFID, plate.
        auto dialogs = answerEdit([&](TFReestrEdit& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Редактирование"));
            end = control<widgets::DateBox>(d, "DT1")->date();
            EXPECT_EQ(control<widgets::DateBox>(d, "DT2")->date(), QDate::currentDate());
            EXPECT_FALSE(control<QLineEdit>(d, "Region")->isEnabled());
            EXPECT_EQ(control<QLineEdit>(d, "Region")->text(), QStringLiteral("Самарская область"));
            EXPECT_EQ(control<QComboBox>(d, "TarifBox")->currentIndex(), 0);
            // A bad RFID and a Latin plate are both set before the first press; they are reported
            // only once the carrier and landfill checks pass.
            control<QLineEdit>(d, "RFID")->setText(QStringLiteral("12a"));
            control<QLineEdit>(d, "GOSNOMER")->setText(QStringLiteral("A123BC63")); // Latin letters
            control<QPushButton>(d, "OkButton")->click();
            control<vorlan::refdata::TCARRIERSSelectBox>(d, "KontragentBox")->Select(carrier, QString());
            control<QPushButton>(d, "OkButton")->click();
            control<vorlan::refdata::TPoligonSelectBox>(d, "PoligonBox1")->Select(poligon, QString());
            control<QPushButton>(d, "OkButton")->click();
            // An empty RFID passes the check and is stored as NULL.
            control<QLineEdit>(d, "RFID")->setText(QString());
            control<QPushButton>(d, "OkButton")->click();
            // After the refused plate the field's text is red; after the accepted one, black.
            invalidColour = control<QLineEdit>(d, "GOSNOMER")->palette().color(QPalette::Text);
            // Blanks around the plate pass the check and are stored as typed.
            control<QLineEdit>(d, "GOSNOMER")->setText(QStringLiteral(" А123ВС63 "));
            d.setTarif(2);
            // Items 1 and 4 stand for bits 2 and 16, stored as mask 18.
            control<vorlan::widgets::TCheckedComboBox>(d, "chkKestra")->SetChecked(1, true);
            control<vorlan::widgets::TCheckedComboBox>(d, "chkKestra")->SetChecked(4, true);
            control<QPushButton>(d, "OkButton")->click();
            validColour = control<QLineEdit>(d, "GOSNOMER")->palette().color(QPalette::Text);
        });
        // addRow opens the editor once; the accepted dialog inserts the row and adds it to the
        // grid.
        form->addRow();
        EXPECT_EQ(dialogs.count(), 1);
    }
    for (const auto& r : messages.requests())
        shown << r.text;
    EXPECT_EQ(
        shown,
        QStringList({QStringLiteral("Не указан перевозчик"), QStringLiteral("Не указан полигон 1"),
                     QStringLiteral("RFID ID указан не верно!"),
                     QStringLiteral("Гос. номер указан неправильно!\r\nБуквы номера набираются заглавными "
                                    "русскими буквами (кириллицей): А В Е К М Н О Р С Т У Х")}));
    EXPECT_EQ(invalidColour, QColor(Qt::red));
    EXPECT_EQ(validColour, QColor(Qt::black));
    // The default end date is today plus 365 months, not years.
    EXPECT_EQ(end, QDate::currentDate().addMonths(365));

    ASSERT_EQ(form->grid()->rowCount(), before + 1);
    // The new row is the list's current one, so its IND is read there.
    const int ind = form->list().fieldValue(QStringLiteral("IND")).toInt();
    ASSERT_GT(ind, 0);
    const QList<QVariantList> stored = rows(
        QStringLiteral(
            "select CARRIER,POLIGON1,POLIGON2,GOS_NOMER,RFID_ID,BEGINFROM,ENDTO,DATERELEASE,SEND_TO_KESTRA,"
            "REGION,TARIF,QRCODE from REESTR_AVTO where IND=:I"),
        {{"I", ind}});
    ASSERT_EQ(stored.size(), 1);
    const QVariantList& v = stored[0];
    EXPECT_EQ(v[0].toInt(), carrier);
    EXPECT_EQ(v[1].toInt(), poligon);
    // Only landfill box 1 was filled, so POLIGON2 is NULL.
    EXPECT_TRUE(v[2].isNull());
    EXPECT_EQ(v[3].toString(), QStringLiteral(" А123ВС63 ")); // stored as typed
    EXPECT_TRUE(v[4].isNull());
    EXPECT_EQ(v[5].toDate(), QDate::currentDate());
    EXPECT_EQ(v[6].toDate(), QDate::currentDate().addMonths(365));
    EXPECT_EQ(v[7].toDate(), QDate::currentDate());
    EXPECT_EQ(v[8].toInt(), 2 | 16);
    EXPECT_EQ(v[9].toInt(), 63);
    EXPECT_EQ(v[10].toInt(), 2);
    // QRCODE stays NULL until the card is printed.
    EXPECT_TRUE(v[11].isNull());
    // the row shows its names at once
    EXPECT_FALSE(form->list().fieldValue(QStringLiteral("PNAME1")).toString().isEmpty());
}

TEST_F(ReestrAvtoTest, CancelledDialogWritesNothing) {
    auto form = openWindow();
    const int before = count(QStringLiteral("select count(*) from REESTR_AVTO"));
    {
        // Both the add and the edit are cancelled; two dialogs open and the table keeps its row
        // count.
        auto dialogs = answerEdit([](TFReestrEdit& d) { control<QPushButton>(d, "CancelButton")->click(); });
        form->addRow();
        form->grid()->setCurrentRow(0);
        form->editRow();
        EXPECT_EQ(dialogs.count(), 2);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from REESTR_AVTO")), before);
}

TEST_F(ReestrAvtoTest, OpensAsChildAndEditsOnDoubleClick) {
    QMdiArea area;
    area.resize(1200, 700);
    area.show();
    QPointer<TFReestr_Avto> form = qobject_cast<TFReestr_Avto*>(
        app::OpenMenuWindow("AvtoReg", frame::WindowContext{*m_fdb, m_store.get(), m_selection.get()}, area));
    ASSERT_TRUE(form);
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList()[0]->windowTitle(), QStringLiteral("Реестр автомобилей"));
    ASSERT_GT(form->grid()->rowCount(), 1);
    {
        int shown = 0;
        DialogInterceptor dialogs([&](QDialog& d) {
            ++shown;
            EXPECT_EQ(control<QLineEdit>(*qobject_cast<TFReestrEdit*>(&d), "GOSNOMER")->text(),
                      form->grid()->value(1, QStringLiteral("GOS_NOMER")).toString());
            d.reject();
        });
        QTableView* view = form->grid()->view();
        const QPoint at = view->visualRect(form->grid()->model()->index(1, 1)).center();
        // The single click makes row 1 current; the double click then opens the editor on that
        // row, so its plate must match row 1's.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(shown, 1);
    }
    // Closing the sub-window deletes the form once deferred deletes run, which clears the
    // QPointer.
    area.subWindowList()[0]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(ReestrAvtoTest, EditPresetsAndUpdatesTheRow) {
    // A vehicle with a second landfill, an RFID and a list mask, so every preset the dialog makes
    // is checked against a non-empty value.
    const int ind =
        scalar(QStringLiteral("select first 1 IND from REESTR_AVTO where POLIGON2 is not null and "
                              "RFID_ID is not null and SEND_TO_KESTRA>0 order by IND"))
            .toInt();
    ASSERT_GT(ind, 0);
    const QVariantList old =
        rows(QStringLiteral("select CARRIER,POLIGON1,POLIGON2,GOS_NOMER,RFID_ID,SEND_TO_KESTRA,"
                            "TARIF,BEGINFROM,ENDTO,REGION from REESTR_AVTO where IND=:I"),
             {{"I", ind}})[0];
    auto form = openWindow();
    const int row = rowOf(*form->grid(), ind);
    ASSERT_GE(row, 0);
    form->grid()->setCurrentRow(row);
    {
        auto dialogs = answerEdit([&](TFReestrEdit& d) {
            EXPECT_EQ(control<vorlan::refdata::TCARRIERSSelectBox>(d, "KontragentBox")->CARRIERS()._id,
                      old[0].toInt());
            EXPECT_FALSE(control<vorlan::refdata::TCARRIERSSelectBox>(d, "KontragentBox")->text().isEmpty());
            EXPECT_EQ(control<vorlan::refdata::TPoligonSelectBox>(d, "PoligonBox1")->Poligon()._ID,
                      old[1].toInt());
            EXPECT_EQ(control<vorlan::refdata::TPoligonSelectBox>(d, "PoligonBox2")->Poligon()._ID,
                      old[2].toInt());
            EXPECT_FALSE(
                control<vorlan::refdata::TPoligonSelectBox>(d, "PoligonBox4")->Poligon()._ID.has_value());
            EXPECT_EQ(control<QLineEdit>(d, "GOSNOMER")->text(), old[3].toString());
            // The RFID field shows the stored number in decimal.
            EXPECT_EQ(control<QLineEdit>(d, "RFID")->text(), QString::number(old[4].toLongLong()));
            EXPECT_EQ(d.kestraMask(), old[5].toInt());
            EXPECT_EQ(control<QComboBox>(d, "TarifBox")->currentData().toInt(), old[6].toInt());
            // DT2 is the start (BEGINFROM) and DT1 the end (ENDTO).
            EXPECT_EQ(control<widgets::DateBox>(d, "DT2")->date(), old[7].toDate());
            EXPECT_EQ(control<widgets::DateBox>(d, "DT1")->date(), old[8].toDate());
            control<QLineEdit>(d, "GOSNOMER")->setText(QStringLiteral("Х777ХХ27"));
            // Clearing box 2 writes NULL to POLIGON2 and clears the landfill name in the grid.
            control<vorlan::refdata::TPoligonSelectBox>(d, "PoligonBox2")->clear_all();
            control<QLineEdit>(d, "RFID")->setText(QStringLiteral("424242"));
            // The new start date is written to BEGINFROM and to DATERELEASE, as checked below.
            control<widgets::DateBox>(d, "DT2")->setDate(QDate(2025, 2, 3));
            d.setKestraMask(8);
            control<QPushButton>(d, "OkButton")->click();
        });
        form->editRow();
        EXPECT_EQ(dialogs.count(), 1);
    }
    const QVariantList now =
        rows(QStringLiteral("select CARRIER,POLIGON1,POLIGON2,GOS_NOMER,RFID_ID,SEND_TO_KESTRA,"
                            "TARIF,BEGINFROM,DATERELEASE,REGION from REESTR_AVTO where IND=:I"),
             {{"I", ind}})[0];
    EXPECT_EQ(now[0], old[0]);
    EXPECT_EQ(now[1], old[1]);
    EXPECT_TRUE(now[2].isNull());
    EXPECT_EQ(now[3].toString(), QStringLiteral("Х777ХХ27"));
    EXPECT_EQ(now[4].toLongLong(), 424242);
    EXPECT_EQ(now[5].toInt(), 8);
    EXPECT_EQ(now[6], old[6]);
    EXPECT_EQ(now[7].toDate(), QDate(2025, 2, 3));
    EXPECT_EQ(now[8].toDate(), QDate(2025, 2, 3));
    // The edit leaves the vehicle's region as it was.
    EXPECT_EQ(now[9], old[9]); // the region stays
    EXPECT_EQ(form->grid()->value(form->grid()->currentRow(), QStringLiteral("GOS_NOMER")).toString(),
              QStringLiteral("Х777ХХ27"));
    EXPECT_TRUE(form->grid()->value(form->grid()->currentRow(), QStringLiteral("PNAME2")).isNull());
}

// A row another user is changing: the server's error is shown, the list leaves the edit and nothing
// is written.
TEST_F(ReestrAvtoTest, FailedPostShowsTheErrorAndLeavesTheRow) {
    const int ind = insertVehicle(QStringLiteral("К321МН27"));
    auto form = openWindow();
    const int row = rowOf(*form->grid(), ind);
    ASSERT_GE(row, 0);
    form->grid()->setCurrentRow(row);

    // An uncommitted update from a second transaction holds the row. While it is open the window's
    // write of the same row fails.
    db::Transaction other(m_fdb->database(), db::TransactionMode::ReadCommittedWriteNoWait);
    db::Query lock(m_fdb->database(), other,
                   QStringLiteral("update REESTR_AVTO set TARIF=TARIF where IND=:I"));
    lock.bind(QStringLiteral("I"), ind);
    lock.execute();

    MessageInterceptor messages;
    {
        auto dialogs = answerEdit([](TFReestrEdit& d) {
            control<QLineEdit>(d, "GOSNOMER")->setText(QStringLiteral("К999МН27"));
            control<QPushButton>(d, "OkButton")->click();
        });
        form->editRow();
    }
    // Exactly one critical message with the server's text. The list is back in browse and the grid
    // still shows the old plate.
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.requests()[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(messages.requests()[0].text.isEmpty());
    EXPECT_EQ(form->list().state(), db::DataSet::State::Browse);
    EXPECT_EQ(form->grid()->value(form->grid()->currentRow(), QStringLiteral("GOS_NOMER")).toString(),
              QStringLiteral("К321МН27"));
    // Rolling back frees the row; the stored plate is unchanged. The vehicle is then deleted, so
    // later tests see the demo data as it was.
    other.rollback();
    EXPECT_EQ(
        scalar(QStringLiteral("select GOS_NOMER from REESTR_AVTO where IND=:I"), {{"I", ind}}).toString(),
        QStringLiteral("К321МН27"));
    change(QStringLiteral("delete from REESTR_AVTO where IND=:I"), {{"I", ind}});
}

TEST_F(ReestrAvtoTest, DeleteAsksFirst) {
    const int ind = insertVehicle(QStringLiteral("В001ОР27"));
    auto form = openWindow();
    const int row = rowOf(*form->grid(), ind);
    ASSERT_GE(row, 0);
    form->grid()->setCurrentRow(row);
    {
        // This interceptor answers the question with No, which must keep the row.
        MessageInterceptor no({QMessageBox::No});
        form->deleteRow();
        ASSERT_EQ(no.requests().size(), 1);
        const widgets::MessageRequest& r = no.requests()[0];
        EXPECT_EQ(r.caption, QStringLiteral("Внимание"));
        EXPECT_EQ(r.text, QStringLiteral("Удалить запись ?"));
        // No is the default button of the question.
        EXPECT_EQ(r.defaultButton, QMessageBox::No);
        EXPECT_EQ(r.buttons, QMessageBox::Yes | QMessageBox::No);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from REESTR_AVTO where IND=:I"), {{"I", ind}}), 1);
    {
        MessageInterceptor yes({QMessageBox::Yes});
        // Answered Yes, the row leaves both the table and the grid.
        form->deleteRow();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from REESTR_AVTO where IND=:I"), {{"I", ind}}), 0);
    EXPECT_EQ(rowOf(*form->grid(), ind), -1);

    // nothing to delete, nothing asked
    m_fdb->CurrentUser.REGION = 99;
    auto empty = openWindow();
    ASSERT_EQ(empty->grid()->rowCount(), 0);
    MessageInterceptor none;
    empty->deleteRow();
    empty->PrintButtonClick();
    EXPECT_TRUE(none.requests().isEmpty());
}

TEST(ReestrEditDialog, ScannerFillsRfid) {
    // A dialog of region 27 built without a fixture: the list box is hidden and the end date
    // defaults to 365 months ahead.
    TFReestrEdit d(nullptr, QString(), 27, nullptr);
    d.show();
    EXPECT_FALSE(control<vorlan::widgets::TCheckedComboBox>(d, "chkKestra")->isVisibleTo(&d));
    EXPECT_EQ(control<widgets::DateBox>(d, "DT1")->date(), QDate::currentDate().addMonths(365));
    // The admission's start is a date of the usual range; its end may be decades ahead.
    EXPECT_EQ(control<widgets::DateBox>(d, "DT2")->maximumDate(), QDate::currentDate().addYears(5));
    control<widgets::DateBox>(d, "DT1")->selectAll();
    // Dates are typed as ddMMyyyy digits. 2060 is accepted for the end, while 2100 is refused and
    // the earlier date stays.
    QTest::keyClicks(control<widgets::DateBox>(d, "DT1"), QStringLiteral("31122060"));
    EXPECT_EQ(control<widgets::DateBox>(d, "DT1")->date(), QDate(2060, 12, 31));
    control<widgets::DateBox>(d, "DT1")->selectAll();
    QTest::keyClicks(control<widgets::DateBox>(d, "DT1"), QStringLiteral("01012100"));
    EXPECT_EQ(control<widgets::DateBox>(d, "DT1")->date(), QDate(2060, 12, 31));
    EXPECT_EQ(control<QLabel>(d, "RFIDPicture")->toolTip(), QStringLiteral("Код c обратной стороны карты"));
    control<QLineEdit>(d, "GOSNOMER")->setFocus();
    control<QLineEdit>(d, "GOSNOMER")->setText(QStringLiteral("А1"));
    // Keys typed into the plate field starting with "/IN:" are captured as a scan. The hex 1A2B
    // becomes 6699 (1·4096 + 10·256 + 2·16 + 11) in the RFID field, and the plate keeps "А1".
    QTest::keyClicks(control<QLineEdit>(d, "GOSNOMER"), QStringLiteral("/IN:1A2B"));
    // Enter goes to whichever widget has focus; it ends the capture and the dialog stays open.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Return);
    EXPECT_EQ(control<QLineEdit>(d, "RFID")->text(), QStringLiteral("6699"));
    EXPECT_EQ(control<QLineEdit>(d, "GOSNOMER")->text(),
              QStringLiteral("А1")); // the scan did not land in the plate
    EXPECT_TRUE(d.isVisible());      // Enter ended the capture, not the dialog

    QTest::keyClicks(&d, QStringLiteral("|garbage|"));
    // The text between the bars sets the RFID field to "0", and the "/uIN:" capture that follows
    // leaves it at "0".
    EXPECT_EQ(control<QLineEdit>(d, "RFID")->text(), QStringLiteral("0"));
    QTest::keyClicks(&d, QStringLiteral("/uIN:FF/"));
    EXPECT_EQ(control<QLineEdit>(d, "RFID")->text(), QStringLiteral("0")); // ignored

    // Typed plates come out in capitals, as in the act card.
    control<QLineEdit>(d, "GOSNOMER")->clear();
    control<QLineEdit>(d, "GOSNOMER")->setFocus();
    // Each character is sent as its own key event with no key code, so the field handles it by its
    // text, whatever the keyboard layout.
    const auto type = [&](const QString& text) {
        for (const QChar c : text) // key by key, any alphabet
            QTest::sendKeyEvent(QTest::Click, control<QLineEdit>(d, "GOSNOMER"), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    };
    type(QStringLiteral("а123вс63"));
    EXPECT_EQ(control<QLineEdit>(d, "GOSNOMER")->text(), QStringLiteral("А123ВС63"));
    // Left moves the cursor before the last digit; the letter typed there goes in as a capital and
    // the cursor does not jump to the end.
    QTest::keyClick(control<QLineEdit>(d, "GOSNOMER"), Qt::Key_Left);
    type(QStringLiteral("х"));
    EXPECT_EQ(control<QLineEdit>(d, "GOSNOMER")->text(), QStringLiteral("А123ВС6Х3"))
        << "the cursor stays where it was";
    saveShot(d, QStringLiteral("reestr_edit"));
}

// ---- the printed card

using vorlan::testing::runTool;

// Prints the current row of the window; the preview is exported to `pdf` instead of shown.
int printToPdf(TFReestr_Avto& form, const QString& pdf) {
    // Each preview dialog is exported to the PDF and then rejected. The return value counts the
    // previews opened, so 0 means nothing was printed.
    DialogInterceptor previews([&](QDialog& d) {
        auto* preview = qobject_cast<reports::ReportPreview*>(&d);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->document().name(), QStringLiteral("Реестр автомобилей"));
        QString error;
        EXPECT_TRUE(reports::exportPdf(preview->document(), pdf, {}, &error)) << error.toStdString();
        d.reject();
    });
    form.PrintButtonClick();
    return previews.count();
}

// Region 27 prints a vehicle of one landfill, region 63 one of several; each with its region's logo.
TEST_F(ReestrAvtoTest, PrintedCardReadsBack) {
    // The check needs zbarimg and pdftoppm; the test is skipped when they are missing.
    if (!vorlan::testing::scanToolsPresent()) GTEST_SKIP() << "zbarimg or pdftoppm missing";
    struct Case {
        int region;
        const char* landfills; // which vehicles to pick
    };
    // Region 27 picks a vehicle with only the first landfill, region 63 one with at least three.
    const Case cases[] = {
        {27, "R.POLIGON2 is null and R.POLIGON3 is null and R.POLIGON4 is null"},
        {63, "R.POLIGON2 is not null and R.POLIGON3 is not null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        m_fdb->CurrentUser.REGION = c.region;
        // The first matching vehicle of the region, with its carrier's name (index 3), old code
        // (4), landfill ids (5–8) and their names (9–12).
        const QList<QVariantList> picked = rows(
            QStringLiteral(
                "select first 1 R.IND, R.GOS_NOMER, R.CARRIER, C.FNAME, R.QRCODE, R.POLIGON1, R.POLIGON2, "
                "R.POLIGON3, R.POLIGON4, P1.FNAME, P2.FNAME, P3.FNAME, P4.FNAME from REESTR_AVTO R "
                "join CARRIERS C on C.IND=R.CARRIER left join POLIGONS P1 on P1.IND=R.POLIGON1 "
                "left join POLIGONS P2 on P2.IND=R.POLIGON2 left join POLIGONS P3 on P3.IND=R.POLIGON3 "
                "left join POLIGONS P4 on P4.IND=R.POLIGON4 where R.REGION=:R and ") +
                QString::fromUtf8(c.landfills) + QStringLiteral(" order by R.IND"),
            {{"R", c.region}});
        ASSERT_EQ(picked.size(), 1);
        const QVariantList& pick = picked[0];
        const int ind = pick[0].toInt();
        const QString plate = pick[1].toString();
        auto form = openWindow();
        const int row = rowOf(*form->grid(), ind);
        ASSERT_GE(row, 0);
        form->grid()->setCurrentRow(row);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
        MessageInterceptor messages;
        ASSERT_EQ(printToPdf(*form, pdf), 1);
        ASSERT_TRUE(messages.requests().isEmpty()) << messages.requests().value(0).text.toStdString();

        // pdftotext with "-" writes the page text to its standard output, which runTool returns.
        const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // The plate is printed with FormatGosNomer's spacing.
        EXPECT_TRUE(text.contains(talons::FormatGosNomer(plate))) << text.toStdString();
        EXPECT_TRUE(text.contains(pick[3].toString())) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Карточка № %1").arg(ind))) << text.toStdString();
        // The expected card slots hold the landfill ids, with 0 for an empty column.
        std::array<qint16, 4> cardSlots{};
        for (int i = 0; i < 4; ++i) {
            const bool set = !pick[5 + i].isNull();
            cardSlots[size_t(i)] = set ? qint16(pick[5 + i].toInt()) : 0;
            if (set) {
                EXPECT_TRUE(text.contains(pick[9 + i].toString())) << i << text.toStdString();
            }
        }

        const QString png = vorlan::testing::renderPage(pdf, 1, dir.filePath(QStringLiteral("card")));
        if (!qEnvironmentVariableIsEmpty("VORLAN_SHOT_DIR"))
            QFile::copy(png, qEnvironmentVariable("VORLAN_SHOT_DIR") +
                                 QStringLiteral("/card%1.png").arg(c.region));
        // Exactly one QR code must be found on the rendered page.
        const QStringList codes = vorlan::testing::scannedCodes(png);
        ASSERT_EQ(codes.size(), 1) << "no QR code found";
        const QString scanned = codes[0];
        talons::TRFIDData card;
        // The scanned text must parse as a card whose version is 0 and whose fields match the
        // picked row.
        ASSERT_TRUE(card.ParseKey(scanned)) << scanned.toStdString();
        EXPECT_EQ(card.Ver, 0);
        EXPECT_EQ(card.IND, ind);
        EXPECT_EQ(card.GosNomer, plate);
        EXPECT_EQ(card.KontragentID, pick[2].toInt());
        EXPECT_EQ(card.Region, c.region);
        EXPECT_EQ(card.Poligon, cardSlots);
        // the code printed is the one stored, and a new print draws a new code
        EXPECT_EQ(
            scalar(QStringLiteral("select QRCODE from REESTR_AVTO where IND=:I"), {{"I", ind}}).toString(),
            scanned);
        // The code printed is now stored in QRCODE and differs from the code the row held before
        // printing.
        EXPECT_NE(scanned, pick[4].toString());

        // the logo's left part: the blue shield of region 27, the green circle of region 63
        const QImage page(png);
        ASSERT_FALSE(page.isNull());
        // Millimetres to pixels at 150 per inch: 12 mm → 70 and 18 mm → 106, a point on the logo's
        // left part.
        const QColor logo = page.pixelColor(int(12.0 / 25.4 * 150), int(18.0 / 25.4 * 150));
        // One colour channel must exceed the other by more than 40 for the region's logo to count
        // as matched.
        if (c.region == 27)
            EXPECT_GT(logo.blue(), logo.green() + 40) << logo.name().toStdString();
        else
            EXPECT_GT(logo.green(), logo.blue() + 40) << logo.name().toStdString();
    }
}

// Printed on its own (vorlan-cli print), the template finds the vehicle by the code it is given.
TEST_F(ReestrAvtoTest, TemplateOnItsOwnFindsTheVehicleByItsCode) {
    // The vehicle with the highest IND that has a stored code.
    const QVariantList v =
        rows(QStringLiteral("select first 1 IND, QRCODE, BEGINFROM, ENDTO from REESTR_AVTO "
                            "where QRCODE is not null order by IND desc"))[0];
    reports::Report report;
    QString error;
    ASSERT_TRUE(m_store->LoadReport(QStringLiteral("E_REESTR_ONE"), report, QDate::currentDate(), &error))
        << error.toStdString();
    // The template is given only the code, in its BARC variable, and must find the vehicle's
    // number and dates from it.
    report.setVariable(QStringLiteral("BARC"), v[1].toString());
    ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    ASSERT_TRUE(reports::exportPdf(*report.preparedDocument(), pdf));
    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Карточка № %1").arg(v[0].toInt()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Действует с %1 по %2")
                                  .arg(v[2].toDate().toString(QStringLiteral("dd.MM.yyyy")),
                                       v[3].toDate().toString(QStringLiteral("dd.MM.yyyy")))))
        << text.toStdString();
}

TEST_F(ReestrAvtoTest, CardThatDoesNotReadBackIsNotPrinted) {
    // a plate character outside the card's code page cannot come back from the card
    const int ind = insertVehicle(QStringLiteral("А123ВС27✓"));
    auto form = openWindow();
    const int row = rowOf(*form->grid(), ind);
    ASSERT_GE(row, 0);
    form->grid()->setCurrentRow(row);
    QTemporaryDir dir;
    MessageInterceptor messages;
    // No preview opens and exactly one message is shown. QRCODE stays NULL, and the vehicle is
    // deleted afterwards.
    EXPECT_EQ(printToPdf(*form, dir.filePath(QStringLiteral("card.pdf"))), 0);
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.requests()[0].text.toStdString(), "Попробуйте еще раз");
    EXPECT_TRUE(scalar(QStringLiteral("select QRCODE from REESTR_AVTO where IND=:I"), {{"I", ind}}).isNull());
    change(QStringLiteral("delete from REESTR_AVTO where IND=:I"), {{"I", ind}});
}

} // namespace
