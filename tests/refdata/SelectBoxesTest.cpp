// The selection boxes, choosers and the counterparty window against a small demo database; every
// dialog is answered by the test through DialogInterceptor.
#include "support/Controls.h"
#include "support/DemoSession.h"

#include "app/MenuWindows.h"
#include "support/GridTestSupport.h"

#include "db/DataSet.h"
#include "demo/DemoData.h"
#include "refdata/ui/Choosers.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "refdata/ui/ProprietorForm.h"
#include "refdata/ui/SelectForm.h"
#include "refdata/ui/SelectForm1.h"
#include "session/Caches.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::refdata;
using vorlan::testing::control;
using vorlan::testing::saveShot;
using vorlan::testing::ScratchDatabase;
using widgets::DataGrid;
using widgets::DialogInterceptor;
using widgets::MessageInterceptor;

namespace {

// One demo database serves the whole suite, while each test gets a fresh session for region 27 and
// a selection interface over it. m_changes counts OnSelectChange emissions of every box made by
// makeBox, so tests can check how often a choice really changed the value.
class SelectBoxesTest : public ::testing::Test {
protected:
    // Built once per suite with 40 acts and photoEvery 0. Rows a test inserts stay for the tests
    // after it, which is why expected row counts are queried from the database instead of fixed.
    static void SetUpTestSuite() {
        demo = new ScratchDatabase("selectboxes");
        demo::DemoOptions o;
        o.acts = 40;
        o.photoEvery = 0;
        demo::createDemoData(*demo->db, o);
    }
    // Nulled after deleting so the static pointer never dangles between suite runs.
    static void TearDownTestSuite() {
        delete demo;
        demo = nullptr;
    }
    // A new session per test, so changes a test makes to CurrentUser (REGION, POLIGON_FILTER,
    // Carrier) or to SubContractorVisible never reach the next one.
    void SetUp() override {
        m_fdb = vorlan::testing::connectSession(*demo, {.region = 27});
        ASSERT_TRUE(m_fdb);
        m_selection = std::make_unique<FDBPoligonInterface>(*m_fdb);
    }
    void TearDown() override {
        // The interface holds the session by reference, so it is released before the session.
        m_selection.reset();
        m_fdb.reset();
    }
    // Runs a one-value query in its own read-committed read transaction, so it sees what the form
    // under test has committed.
    QVariant scalar(const QString& sql) {
        db::Transaction tx(m_fdb->database(), db::TransactionMode::ReadCommittedRead);
        db::Query q(m_fdb->database(), tx, sql);
        return q.scalar();
    }
    // Same transaction scheme; collects the first column of every row as an int, in the query's
    // order.
    QList<int> ids(const QString& sql) {
        db::Transaction tx(m_fdb->database(), db::TransactionMode::ReadCommittedRead);
        db::Query q(m_fdb->database(), tx, sql);
        q.execute();
        QList<int> out;
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
    // The lambda captures the fixture, so the box must not outlive the test. Height comes from
    // sizeHint so the buttons get the box's natural height; multi switches between single and
    // several choice.
    template <typename Box> std::unique_ptr<Box> makeBox(bool multi) {
        auto box = std::make_unique<Box>();
        box->setPoligonInterface(m_selection.get());
        box->setDefaultText(QStringLiteral("==ВСЕ=="));
        box->setExtendetSelect(multi);
        box->resize(300, box->sizeHint().height());
        QObject::connect(box.get(), &TSelectBox::OnSelectChange, [this] { ++m_changes; });
        return box;
    }
    // Opens the chooser; the DialogInterceptor in scope at the call answers it, and the call
    // returns once the dialog has ended.
    static void clickFind(TSelectBox& box) {
        QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, box.findButtonRect().center());
    }
    // The codes of a grid's rows in the order shown.
    static QList<int> shownIds(const DataGrid& grid, const QString& field) {
        QList<int> out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.value(r, field).toInt();
        return out;
    }
    static int rowOf(const DataGrid& grid, const QString& field, int id) {
        // -1 when the id is not among the rows, as indexOf returns.
        return int(shownIds(grid, field).indexOf(id));
    }
    // The industrial counterparty window on screen.
    static void showCounterparties(TProprietorForm& form) {
        // Ftype 1 is the kind the adding test later finds stored in FTYPE for a new row.
        form.Ftype = 1;
        form.resize(560, 400);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // "Добавить": a new row whose name is being typed in the grid's cell editor.
    static QLineEdit* startNewCounterparty(TProprietorForm& form) {
        // After "Добавить" the name editor is the index widget at the current index; the cast
        // gives null when no editor is open, which callers assert.
        control<QAbstractButton>(form, "InsertButton")->click();
        QTableView* view = form.grid()->view();
        return qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
    }
    static void doubleClickRow(DataGrid& grid, int row) {
        QTableView* view = grid.view();
        // The grid's current column is used so the click lands on a cell of that row that the view
        // shows.
        const int column = grid.currentColumn();
        const QPoint at = view->visualRect(grid.model()->index(row, column)).center();
        // A user's double-click starts with a click (QTest sends the second press only).
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    static ScratchDatabase* demo;
    std::unique_ptr<session::TFDB> m_fdb;
    std::unique_ptr<FDBPoligonInterface> m_selection;
    int m_changes = 0;
};
ScratchDatabase* SelectBoxesTest::demo = nullptr;

} // namespace

// The preselected landfill is listed first and is the only ticked row; ticking row 2 as well
// returns both in the order preset, other, with no single _ID. The IN string joins them with a
// comma, the text joins the names with ", ", and m_changes reaches 2: one for Select, one for the
// choice.
TEST_F(SelectBoxesTest, LandfillsSeveralPreselectedTickedAtTheTop) {
    auto box = makeBox<TPoligonSelectBox>(true);
    const arraySpravochnik& cache = m_fdb->PoligonCach;
    ASSERT_GE(cache.size(), 3);
    const int preset = cache.last().id;
    // An empty name makes Select take the name from the cache by id, and that emits the first
    // change.
    box->Select(preset, QString()); // the name is looked up by id
    EXPECT_EQ(box->text(), cache.last().name);
    EXPECT_EQ(m_changes, 1);
    int other = -1;
    DialogInterceptor answer([&](QDialog& d) {
        auto& form = dynamic_cast<TFormSelect1&>(d);
        DataGrid& grid = *form.grid();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Выберите"));
        EXPECT_EQ(grid.rowCount(), cache.size());
        EXPECT_FALSE(grid.isColumnVisible(0)) << "the code column is hidden";
        EXPECT_EQ(grid.value(0, "KOD").toInt(), preset) << "the preselected landfill comes first";
        EXPECT_TRUE(grid.isTicked(0));
        EXPECT_EQ(grid.tickedCount(), 1);
        saveShot(form, QStringLiteral("formselect1-multi"));
        // Row 2 cannot be the preset, which sits at row 0, and exists because the cache holds at
        // least three entries.
        other = grid.value(2, "KOD").toInt();
        grid.setTicked(2, true);
        form.selectButton()->click();
    });
    clickFind(*box);
    ASSERT_EQ(answer.count(), 1);
    const TSelectPoligon& value = box->Poligon();
    EXPECT_FALSE(value._ID.has_value());
    EXPECT_EQ(value.multiselectarray, (IdList{preset, other}));
    EXPECT_EQ(value.GetSQLINstring(), QStringLiteral("%1,%2").arg(preset).arg(other));
    EXPECT_EQ(box->text(), cache.last().name + QStringLiteral(", ") + PoligonNameByID(cache, other));
    EXPECT_TRUE(box->SelectedID().isNull());
    EXPECT_EQ(m_changes, 2);
}

// In single choice the dialog lists by ascending code with no ticks and the cursor on the current
// entry, byId[1]. The double-click on row 0 picks the smallest code, which becomes both _ID and
// the one-element list.
TEST_F(SelectBoxesTest, LandfillSingleChoiceByIdWithTheCursorOnTheCurrent) {
    auto box = makeBox<TPoligonSelectBox>(false);
    const arraySpravochnik& cache = m_fdb->PoligonCach;
    QList<int> byId;
    for (const auto& e : cache)
        byId << e.id;
    std::sort(byId.begin(), byId.end());
    const int current = byId[1];
    // A name passed in is shown as given, not looked up.
    box->Select(current, QStringLiteral("как сохранено"));
    EXPECT_EQ(box->text(), QStringLiteral("как сохранено"));
    DialogInterceptor answer([&](QDialog& d) {
        auto& form = dynamic_cast<TFormSelect1&>(d);
        DataGrid& grid = *form.grid();
        EXPECT_EQ(shownIds(grid, "KOD"), byId) << "single choice: ordered by code";
        EXPECT_FALSE(grid.ticksVisible());
        EXPECT_EQ(grid.value(grid.currentRow(), "KOD").toInt(), current);
        doubleClickRow(grid, 0); // a double-click chooses
    });
    clickFind(*box);
    EXPECT_EQ(box->Poligon()._ID, byId[0]);
    EXPECT_EQ(box->Poligon().multiselectarray, IdList{byId[0]});
    EXPECT_EQ(box->text(), PoligonNameByID(cache, byId[0]));
    EXPECT_EQ(box->SelectedID().toInt(), byId[0]);
}

TEST_F(SelectBoxesTest, CancelKeepsThePreselectedEntriesTheCacheHolds) {
    // A user limited to two landfills; a landfill outside them is dropped on cancel.
    const QList<int> two = ids("select first 2 IND from POLIGONS where REGION=27 order by IND");
    // POLIGON_FILTER restricts the user to the two lowest region-27 codes; LoadLookupCaches
    // rebuilds the cache from it, leaving exactly two entries.
    m_fdb->CurrentUser.POLIGON_FILTER = QStringLiteral("%1,%2").arg(two[0]).arg(two[1]);
    LoadLookupCaches(*m_fdb);
    ASSERT_EQ(m_fdb->PoligonCach.size(), 2);
    // The highest region-63 code lies outside that cache, so cancelling drops it and leaves no
    // filter and the default text.
    const int outside = scalar("select max(IND) from POLIGONS where REGION=63").toInt();

    auto box = makeBox<TPoligonSelectBox>(true);
    box->Select(outside, QStringLiteral("Чужой полигон"));
    DialogInterceptor cancel([](QDialog& d) { d.reject(); });
    clickFind(*box);
    EXPECT_FALSE(box->Poligon()._ID.has_value());
    EXPECT_EQ(box->Poligon().GetSQLINstring(), QString()) << "no filter at all";
    EXPECT_EQ(box->text(), QStringLiteral("==ВСЕ=="));
    EXPECT_TRUE(box->SelectedID().isNull());

    // Single choice: the preselected landfill comes back as it was chosen.
    auto single = makeBox<TPoligonSelectBox>(false);
    // The cancel interceptor is still in scope, so this dialog is rejected too; the preset, being
    // in the cache, survives with its cached name.
    single->Select(two[1], QString());
    clickFind(*single);
    EXPECT_EQ(single->Poligon()._ID, two[1]);
    EXPECT_EQ(single->text(), PoligonNameByID(m_fdb->PoligonCach, two[1]));
}

// Two ticked sources give no single _id, a Name joined by one ", " and a text equal to that Name.
// Reopening shows the same two ticked at the top (rows 0 and 1, not 2); the interceptor returns
// without accepting, and the set is compared sorted, so only its members matter, not their order.
TEST_F(SelectBoxesTest, WasteSourcesChosenAndCancelled) {
    const arraySpravochnik& cache = m_fdb->GarbageSourceCach;
    ASSERT_GE(cache.size(), 2);
    auto box = makeBox<TGarbageSourceSelectBox>(true);
    DialogInterceptor pick([&](QDialog& d) {
        DataGrid& grid = *dynamic_cast<TFormSelect1&>(d).grid();
        EXPECT_EQ(grid.tickedCount(), 0);
        grid.setTicked(0, true);
        grid.setTicked(1, true);
        dynamic_cast<TFormSelect1&>(d).selectButton()->click();
    });
    clickFind(*box);
    const TSelectGarbageSource chosen = box->GarbageSource();
    const IdList chosenIds = chosen.multiselectarray.value_or(IdList());
    ASSERT_EQ(chosenIds.size(), 2);
    EXPECT_FALSE(chosen._id.has_value());
    EXPECT_EQ(box->text(), chosen.Name);
    EXPECT_EQ(chosen.Name.count(QStringLiteral(", ")), 1);
    {
        // Cancelled: the same two come back, ticked at the top.
        DialogInterceptor cancel([&](QDialog& d) {
            DataGrid& grid = *dynamic_cast<TFormSelect1&>(d).grid();
            EXPECT_TRUE(grid.isTicked(0));
            EXPECT_TRUE(grid.isTicked(1));
            EXPECT_FALSE(grid.isTicked(2));
        });
        clickFind(*box);
    }
    QList<int> got = box->GarbageSource().multiselectarray.value_or(IdList()), want = chosenIds;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);

    // Preset from a stored record: an unknown id shows the default text.
    box->Select(-5, QString());
    EXPECT_EQ(box->text(), QStringLiteral("==ВСЕ=="));
    box->Select(cache[0].id, QString());
    EXPECT_EQ(box->text(), cache[0].name);
    // With one id the IN string is just that number.
    EXPECT_EQ(box->GarbageSource().GetSQLINstring(), QString::number(cache[0].id));
}

// A box made with a parent window and without makeBox has no interface, so Select shows nothing.
// Once SetPoligonInterface is set on the window, the same call finds the name through it.
// PoligonNamesOf turns a list of ids into names and gives an empty string for an empty list.
TEST_F(SelectBoxesTest, BoxesUseTheInterfaceTheirWindowHandsThem) {
    QWidget window;
    auto* box = new TPoligonSelectBox(&window);
    const int id = m_fdb->PoligonCach.first().id;
    box->Select(id, QString());
    EXPECT_TRUE(box->text().isEmpty()) << "no interface: no lookup";
    FDBPoligonInterface selection(*m_fdb);
    SetPoligonInterface(window, &selection);
    box->Select(id, QString());
    EXPECT_EQ(box->text(), m_fdb->PoligonCach.first().name);
    EXPECT_EQ(selection.PoligonNamesOf(QString::number(id)), m_fdb->PoligonCach.first().name);
    EXPECT_EQ(selection.PoligonNamesOf(QString()), QString());
}

TEST_F(SelectBoxesTest, CounterpartyChosenOnceAndSeveral) {
    // The expected rows: kind 0, not deleted, region 27 and SUB_IND 0, the dialog's own filter for
    // setSType(0).
    const QList<int> expected =
        ids("select IND from CARRIERS where FTYPE=0 and DEL=0 and REGION=27 and SUB_IND=0");
    auto box = makeBox<TCARRIERSSelectBox>(false);
    box->setSType(0);
    int chosenId = -1;
    QString chosenName;
    {
        // In choice mode the dialog hides "Добавить", "Изменить" and "Удалить", is read-only and
        // shows no ticks in single choice. "Выбрать" on row 2 returns its id and FNAME with no
        // list, and emits exactly one change.
        DialogInterceptor answer([&](QDialog& d) {
            auto& form = dynamic_cast<TProprietorForm&>(d);
            DataGrid& grid = *form.grid();
            QList<int> shown = shownIds(grid, "IND");
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(shown, expected) << "kind 0 of the user's region, no sub-contractors";
            EXPECT_TRUE(control<QAbstractButton>(form, "InsertButton")->isHidden());
            EXPECT_TRUE(control<QAbstractButton>(form, "UpdateButton")->isHidden());
            EXPECT_TRUE(control<QAbstractButton>(form, "DeleteButton")->isHidden());
            EXPECT_TRUE(grid.isReadOnly());
            EXPECT_FALSE(grid.ticksVisible());
            saveShot(form, QStringLiteral("proprietor-dialog"));
            grid.setCurrentRow(2);
            chosenId = grid.value(2, "IND").toInt();
            chosenName = grid.value(2, "FNAME").toString();
            control<QAbstractButton>(form, "SelectButton")->click();
        });
        clickFind(*box);
    }
    EXPECT_EQ(box->CARRIERS()._id, chosenId);
    EXPECT_EQ(box->CARRIERS().Name, chosenName);
    EXPECT_FALSE(box->CARRIERS().multiselectarray.has_value());
    EXPECT_EQ(box->text(), chosenName);
    EXPECT_EQ(box->SelectedID().toInt(), chosenId);
    EXPECT_EQ(m_changes, 1);
    {
        // Closing the dialog keeps the value, and nothing changes.
        DialogInterceptor close([](QDialog& d) {
            control<QAbstractButton>(dynamic_cast<TProprietorForm&>(d), "CloseButton")->click();
        });
        clickFind(*box);
        EXPECT_EQ(box->CARRIERS()._id, chosenId);
        EXPECT_EQ(m_changes, 1);
    }

    // Several: ticked ones come back as the list; next time they are ticked at the top.
    auto multi = makeBox<TCARRIERSSelectBox>(true);
    QList<int> ticked;
    {
        // With several allowed the grid shows ticks; rows 1 and 3 come back as the list in row
        // order, with no single _id and a Name holding one ", " and none at the end.
        DialogInterceptor answer([&](QDialog& d) {
            auto& form = dynamic_cast<TProprietorForm&>(d);
            DataGrid& grid = *form.grid();
            EXPECT_TRUE(grid.ticksVisible());
            grid.setTicked(1, true);
            grid.setTicked(3, true);
            ticked = {grid.value(1, "IND").toInt(), grid.value(3, "IND").toInt()};
            control<QAbstractButton>(form, "SelectButton")->click();
        });
        clickFind(*multi);
    }
    ASSERT_TRUE(multi->CARRIERS().multiselectarray.has_value());
    EXPECT_EQ(*multi->CARRIERS().multiselectarray, ticked);
    EXPECT_FALSE(multi->CARRIERS()._id.has_value());
    EXPECT_EQ(multi->CARRIERS().Name.count(QStringLiteral(", ")), 1);
    EXPECT_FALSE(multi->CARRIERS().Name.endsWith(QStringLiteral(", ")));
    {
        DialogInterceptor answer([&](QDialog& d) {
            auto& form = dynamic_cast<TProprietorForm&>(d);
            DataGrid& grid = *form.grid();
            // The first two rows are compared sorted, so only their being on top is checked, not
            // their order.
            QList<int> top = {grid.value(0, "IND").toInt(), grid.value(1, "IND").toInt()};
            std::sort(top.begin(), top.end());
            QList<int> want = ticked;
            std::sort(want.begin(), want.end());
            EXPECT_EQ(top, want) << "ticked rows moved to the top";
            EXPECT_TRUE(grid.isTicked(0));
            EXPECT_TRUE(grid.isTicked(1));
            saveShot(form, QStringLiteral("proprietor-dialog-multi"));
            // Nothing ticked, then a double-click: that one row, with its id.
            grid.clearTicks();
            // With every tick cleared, a double-click on row 2 returns just that row: a
            // one-element list whose id is also set as _id, and a Name equal to the full FNAME.
            grid.setCurrentRow(2);
            doubleClickRow(grid, 2);
        });
        clickFind(*multi);
    }
    const int single = multi->CARRIERS().multiselectarray->value(0);
    EXPECT_EQ(multi->CARRIERS().multiselectarray->size(), 1);
    EXPECT_EQ(multi->CARRIERS()._id, single);
    EXPECT_EQ(multi->CARRIERS().Name,
              scalar(QStringLiteral("select FNAME from CARRIERS where IND=%1").arg(single)).toString())
        << "one name loses no characters";
}

// Enter in "Поиск" takes the one row the search leaves, as "Выбрать" would; with several rows left it
// only moves into the list.
TEST_F(SelectBoxesTest, EnterInTheSearchTakesTheOneRowLeft) {
    // Types the text into the search panel, presses Enter there, and tells whether that ended the dialog.
    const auto searchAndEnter = [](QDialog& d, DataGrid& grid, const QString& text) {
        // Each character is sent as a key event carrying its text with Key_unknown, so any
        // alphabet types. Accepted and TProprietorForm::All are the results this test counts as
        // the dialog having ended.
        QLineEdit* search = grid.searchEdit();
        search->setFocus();
        for (const QChar c : text) // key by key, any alphabet
            QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(search, Qt::Key_Return);
        return d.result() == QDialog::Accepted || d.result() == TProprietorForm::All;
    };
    const arraySpravochnik& cache = m_fdb->PoligonCach;
    ASSERT_GE(cache.size(), 2);
    for (const bool multi : {false, true}) {
        auto box = makeBox<TPoligonSelectBox>(multi);
        DialogInterceptor answer([&](QDialog& d) {
            DataGrid& grid = *dynamic_cast<TFormSelect1&>(d).grid();
            // "Полигон" leaves several rows, so Enter only moves into the list and the dialog
            // stays open; clearing the search and typing cache[1]'s full name leaves one row,
            // which Enter takes as "Выбрать" would, in single and several choice alike.
            EXPECT_FALSE(searchAndEnter(d, grid, QStringLiteral("Полигон"))) << "several rows left";
            grid.setSearchText(QString());
            EXPECT_TRUE(searchAndEnter(d, grid, cache[1].name)) << multi;
        });
        clickFind(*box);
        EXPECT_EQ(box->Poligon()._ID, cache[1].id) << multi;
        EXPECT_EQ(box->text(), cache[1].name) << multi;
    }

    auto carriers = makeBox<TCARRIERSSelectBox>(false);
    QString name;
    int id = -1;
    {
        DialogInterceptor answer([&](QDialog& d) {
            DataGrid& grid = *dynamic_cast<TProprietorForm&>(d).grid();
            // The counterparty dialog behaves the same: row 1's full name leaves only it, and
            // Enter chooses it.
            id = grid.value(1, "IND").toInt();
            name = grid.value(1, "FNAME").toString();
            EXPECT_TRUE(searchAndEnter(d, grid, name));
        });
        clickFind(*carriers);
    }
    EXPECT_EQ(carriers->CARRIERS()._id, id);
    EXPECT_EQ(carriers->text(), name);

    TFormSelect list(*m_fdb);
    // A plain list dialog fed with a query of names; ExecDialog runs it modally and
    // SelectedStrings holds the one name Enter took.
    list.SelectTable().setSelect(
        {QStringLiteral("select FNAME as NAME from POLIGONS where REGION=27 order by 1"), {}});
    DialogInterceptor answer([&](QDialog& d) {
        name = list.grid()->value(1, "NAME").toString();
        EXPECT_TRUE(searchAndEnter(d, *list.grid(), name));
    });
    EXPECT_EQ(widgets::ExecDialog(list), QDialog::Accepted);
    EXPECT_EQ(list.SelectedStrings, name);
}

TEST_F(SelectBoxesTest, UserBoundToACounterpartySeesOnlyIt) {
    const int own =
        scalar("select min(IND) from CARRIERS where FTYPE=0 and REGION=27 and SUB_IND=0 and DEL=0").toInt();
    // The user is bound to the lowest-coded own counterparty of kind 0 in region 27. Kind 0 in
    // region 27 and kind 0 with region 0 show just that row; kind 1 or region 63 show none.
    m_fdb->CurrentUser.Carrier._id = own;
    struct Case {
        int16_t kind;
        int region;
        bool seesOwn;
    };
    const Case cases[] = {{0, 27, true}, {1, 27, false}, {0, 63, false}, {0, 0, true}};
    for (const Case& c : cases) {
        m_fdb->CurrentUser.REGION = c.region;
        // Fresh values each round so no earlier choice feeds the next call.
        TSelectCARRIERS current, value;
        QList<int> shown;
        DialogInterceptor answer(
            [&](QDialog& d) { shown = shownIds(*dynamic_cast<TProprietorForm&>(d).grid(), "IND"); });
        SelectCarriers(*m_fdb, current, 0, value, false, c.kind, nullptr);
        EXPECT_EQ(shown, c.seesOwn ? QList<int>{own} : QList<int>{}) << c.kind << "/" << c.region;
    }
}

TEST_F(SelectBoxesTest, SubContractorsWithAndWithoutTheRight) {
    const QList<int> subs =
        ids("select IND from CARRIERS where SUB_FNAME>'' and FTYPE=0 and REGION=27 and DEL=0");
    ASSERT_FALSE(subs.isEmpty());
    for (const bool visible : {false, true}) {
        m_fdb->SubContractorVisible = visible;
        TProprietorForm form(*m_fdb);
        form.Ftype = 0;
        form.show();
        DataGrid& grid = *form.grid();
        const QList<int> shown = shownIds(grid, "IND");
        for (const int sub : subs)
            EXPECT_EQ(shown.contains(sub), visible) << sub;
        if (!visible) continue;
        saveShot(form, QStringLiteral("proprietor-subcontractors"));
        const int row = rowOf(grid, "IND", subs[0]);
        // A sub-contractor's name cell shows SUB_FNAME followed by the parent's FNAME in brackets,
        // as the database expression builds it.
        const QString parent =
            scalar(QStringLiteral("select FNAME from CARRIERS where IND=%1").arg(subs[0])).toString();
        EXPECT_EQ(
            grid.value(row, "FNAME").toString(),
            scalar(
                QStringLiteral("select SUB_FNAME||' ('||FNAME||')' from CARRIERS where IND=%1").arg(subs[0]))
                .toString());
        EXPECT_TRUE(grid.value(row, "FNAME").toString().endsWith(QStringLiteral(" (") + parent + u')'));
        // Its name cell shows the display text and cannot be renamed; an own counterparty can.
        EXPECT_FALSE(grid.model()->flags(grid.model()->index(row, 1)) & Qt::ItemIsEditable);
        const int plain =
            rowOf(grid, "IND",
                  scalar("select min(IND) from CARRIERS where SUB_IND=0 and FTYPE=0 and REGION=27").toInt());
        EXPECT_TRUE(grid.model()->flags(grid.model()->index(plain, 1)) & Qt::ItemIsEditable);
        // Closing the shared data set makes the next form build its statement with the new
        // visibility instead of reusing the old one.
        m_fdb->Proprietor().close(); // the next round builds its statement anew
    }
}

TEST_F(SelectBoxesTest, AddingAndDeletingACounterpartyWriteKindAndRegion) {
    // Region 63 shows that the new row takes the session user's region rather than a fixed one.
    m_fdb->CurrentUser.REGION = 63;
    TProprietorForm form(*m_fdb);
    showCounterparties(form);
    DataGrid& grid = *form.grid();
    EXPECT_FALSE(grid.isReadOnly()) << "editing is allowed when \"Изменить\" is shown";
    const int before = grid.rowCount();

    QLineEdit* editor = startNewCounterparty(form);
    ASSERT_EQ(grid.rowCount(), before + 1);
    ASSERT_NE(editor, nullptr) << "the name is typed in the grid";
    editor->setText(QStringLiteral("ООО \"Новый контрагент\""));
    // "Изменить" posts the typed row; the data set returns to Browse and the new IND is read back,
    // and the stored row must be FTYPE 1, region 63, DEL 0 with the typed name.
    control<QAbstractButton>(form, "UpdateButton")->click(); // posts
    EXPECT_EQ(m_fdb->Proprietor().state(), db::DataSet::State::Browse);
    const int ind = grid.value(grid.currentRow(), "IND").toInt();
    ASSERT_GT(ind, 0) << "the key comes back from RETURNING";
    EXPECT_EQ(
        scalar(QStringLiteral("select FTYPE||'/'||REGION||'/'||DEL||'/'||FNAME from CARRIERS where IND=%1")
                   .arg(ind))
            .toString(),
        QStringLiteral("1/63/0/ООО \"Новый контрагент\""));
    saveShot(form, QStringLiteral("proprietor-window"));

    // Deleting is designed off; a rights entry would show it. No keeps, Yes marks the row deleted.
    control<QAbstractButton>(form, "DeleteButton")->setVisible(true);
    control<QAbstractButton>(form, "DeleteButton")->setEnabled(true);
    MessageInterceptor messages({QMessageBox::No, QMessageBox::Yes});
    control<QAbstractButton>(form, "DeleteButton")->click();
    EXPECT_EQ(scalar(QStringLiteral("select DEL from CARRIERS where IND=%1").arg(ind)).toInt(), 0);
    control<QAbstractButton>(form, "DeleteButton")->click();
    ASSERT_EQ(messages.requests().size(), 2);
    EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Удалить запись?"));
    EXPECT_EQ(messages.requests()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(scalar(QStringLiteral("select DEL from CARRIERS where IND=%1").arg(ind)).toInt(), 1);
    EXPECT_EQ(grid.rowCount(), before);
    EXPECT_EQ(rowOf(grid, "IND", ind), -1);
}

TEST_F(SelectBoxesTest, OpensAsAChildOfTheFrame) {
    QMainWindow frame;
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.resize(900, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Opened from the menu the form sits as a child of the MDI area: "Выбрать" is disabled, its
    // frame fills the viewport height and it lists kind 1 of region 27, undeleted and without
    // sub-contractors.
    QPointer<TProprietorForm> form =
        qobject_cast<TProprietorForm*>(app::OpenMenuWindow("KontrProm", frame::WindowContext{*m_fdb}, *area));
    ASSERT_TRUE(form);
    EXPECT_FALSE(control<QAbstractButton>(*form, "SelectButton")->isEnabled());
    EXPECT_EQ(form->parentWidget()->height(), area->viewport()->height());
    EXPECT_EQ(
        form->grid()->rowCount(),
        scalar("select count(*) from CARRIERS where FTYPE=1 and REGION=27 and DEL=0 and SUB_IND=0").toInt());
    form->grid()->setCurrentRow(0);
    doubleClickRow(*form->grid(), 0); // starts editing, chooses nothing
    EXPECT_TRUE(form->isVisible());
    // The double-click started an edit; it is posted before closing so no pending edit is left
    // open.
    form->grid()->postEdits();
    control<QAbstractButton>(*form, "CloseButton")->click();
    // The form deletes itself later; processing deferred deletes now lets the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form) << "the child frees itself";
}

// Enter on the rows (not in the search) takes the current row in every chooser, as a double-click does.
TEST_F(SelectBoxesTest, EnterOnTheRowsTakesTheCurrentRowInEveryChooser) {
    // Walks from the search into the rows and `steps` rows down with the arrow keys, keeps the name of
    // the row reached and presses Enter there; tells whether that ended the dialog.
    const auto enterAfter = [](QDialog& d, DataGrid& grid, int steps, const char* field, QString& name) {
        d.activateWindow();
        // currentRow is -1 when nothing is current, so the walk counts from row 0 then. The first
        // Down leaves the search for the rows without moving down, so only `steps` moves count.
        // Accepted, Ok and All are the results counted as ending.
        const int start = std::max(0, grid.currentRow()); // where the chooser opened
        grid.searchEdit()->setFocus();
        QTest::keyClick(grid.searchEdit(), Qt::Key_Down); // into the rows
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(grid.view(), Qt::Key_Down);
        EXPECT_EQ(grid.currentRow(), start + steps);
        name = grid.value(grid.currentRow(), field).toString();
        QTest::keyClick(grid.view(), Qt::Key_Return);
        return d.result() == QDialog::Accepted || d.result() == TProprietorForm::Ok ||
               d.result() == TProprietorForm::All;
    };
    // Two steps down need at least three landfills.
    ASSERT_GE(m_fdb->PoligonCach.size(), 3);
    for (const bool multi : {false, true}) {
        auto box = makeBox<TPoligonSelectBox>(multi);
        QString name;
        DialogInterceptor answer([&](QDialog& d) {
            EXPECT_TRUE(enterAfter(d, *dynamic_cast<TFormSelect1&>(d).grid(), 2, "NAME", name)) << multi;
        });
        clickFind(*box);
        EXPECT_EQ(box->text(), name) << multi;
    }
    for (const bool multi : {false, true}) {
        auto carriers = makeBox<TCARRIERSSelectBox>(multi);
        QString name;
        DialogInterceptor answer([&](QDialog& d) {
            EXPECT_TRUE(enterAfter(d, *dynamic_cast<TProprietorForm&>(d).grid(), 1, "FNAME", name)) << multi;
        });
        clickFind(*carriers);
        EXPECT_EQ(carriers->text(), name) << multi;
    }
    TFormSelect list(*m_fdb);
    list.SelectTable().setSelect(
        {QStringLiteral("select FNAME as NAME from POLIGONS where REGION=27 order by 1"), {}});
    QString name;
    DialogInterceptor answer([&](QDialog& d) { EXPECT_TRUE(enterAfter(d, *list.grid(), 1, "NAME", name)); });
    EXPECT_EQ(widgets::ExecDialog(list), QDialog::Accepted);
    EXPECT_EQ(list.SelectedStrings, name);
}

TEST_F(SelectBoxesTest, ListDialogQuotesTheChosenNames) {
    // The added name with a doubled apostrophe sorts first and arrives as "О'Нил". Ticks on rows 0
    // and 2 both count even after the search hides row 2; SelectedStrings joins the names with
    // commas, and SelectedStringsSql quotes each one, doubling the apostrophe.
    const QString sql = QStringLiteral("select FNAME as NAME from POLIGONS where REGION=27 union all select "
                                       "'О''Нил' from RDB$DATABASE order by 1");
    QString other;
    {
        TFormSelect form(*m_fdb);
        form.SelectTable().setSelect({QString(sql), {}});
        DialogInterceptor answer([&](QDialog&) {
            DataGrid& grid = *form.grid();
            EXPECT_TRUE(grid.ticksVisible());
            EXPECT_TRUE(grid.isSearchPanelVisible());
            ASSERT_EQ(grid.value(0, "NAME").toString(), QStringLiteral("О'Нил"));
            other = grid.value(2, "NAME").toString();
            grid.setTicked(0, true);
            grid.setTicked(2, true);
            grid.setSearchText(QStringLiteral("нил")); // hides the other one: its tick still counts
            saveShot(form, QStringLiteral("formselect"));
            form.selectButton()->click();
        });
        EXPECT_EQ(widgets::ExecDialog(form), QDialog::Accepted);
        EXPECT_EQ(form.SelectedStrings, QStringLiteral("О'Нил,") + other);
        EXPECT_EQ(form.SelectedStringsSql, QStringLiteral("'О''Нил','") + other + QLatin1Char('\''));
    }
    {
        TFormSelect form(*m_fdb);
        form.SelectTable().setSelect({QString(sql), {}});
        DialogInterceptor answer([&](QDialog&) {
            DataGrid& grid = *form.grid();
            grid.setTicked(2, true);
            grid.setCurrentRow(0);
            // A double-click takes only that row and ignores the tick on row 2.
            doubleClickRow(grid, 0); // only that row, ticks or not
        });
        EXPECT_EQ(widgets::ExecDialog(form), QDialog::Accepted);
        EXPECT_EQ(form.SelectedStrings, QStringLiteral("О'Нил"));
        EXPECT_EQ(form.SelectedStringsSql, QStringLiteral("'О''Нил'"));
    }
    {
        TFormSelect form(*m_fdb);
        form.SelectTable().setSelect({QString(sql), {}});
        // "Выбрать" with nothing ticked still accepts, with both strings empty.
        DialogInterceptor answer([&](QDialog&) { form.selectButton()->click(); });
        EXPECT_EQ(widgets::ExecDialog(form), QDialog::Accepted);
        EXPECT_TRUE(form.SelectedStrings.isEmpty());
        EXPECT_TRUE(form.SelectedStringsSql.isEmpty());
    }
}

TEST_F(SelectBoxesTest, ChooserShowsTheClassColumnForTheIndustrialTalonWindow) {
    arraySpravochnik list;
    // Each entry's third field carries its class as text, shown in the DOP column.
    for (const TFKKO& f : QList<TFKKO>{
             {1, 73310001724, QStringLiteral("Мусор от офисных помещений"), 4},
             {2, 73610001305, QStringLiteral("Отходы кухонь и организаций общественного питания"), 5}})
        list.append({int(f.IND), f.Fname, QString::number(f.CLASSOP)});
    QWidget talonWindow;
    // Only an owner named PrintTalonPromForm makes the DOP column titled "Класс" visible; without
    // an owner it stays hidden. Codes are shown in both cases.
    talonWindow.setObjectName(QStringLiteral("PrintTalonPromForm"));
    int plainWidth = 0;
    for (QWidget* owner : {static_cast<QWidget*>(nullptr), &talonWindow}) {
        arraySpravochnik chosen;
        DialogInterceptor answer([&](QDialog& d) {
            auto& form = dynamic_cast<TFormSelect1&>(d);
            DataGrid& grid = *form.grid();
            const int dop = grid.columnIndex(QStringLiteral("DOP"));
            EXPECT_EQ(grid.isColumnVisible(dop), owner != nullptr);
            EXPECT_EQ(grid.columnTitle(dop), QStringLiteral("Класс"));
            EXPECT_TRUE(grid.isColumnVisible(0)) << "codes shown";
            if (owner) {
                EXPECT_GE(grid.columnWidth(dop), 40);
                EXPECT_EQ(form.width(), plainWidth) << "fitWidth widens both alike";
                saveShot(form, QStringLiteral("formselect1-class"));
            } else {
                plainWidth = form.width();
                // Without an owner the width is 420 plus the character count of list[1]'s name;
                // with the class column shown the width must stay the same.
                EXPECT_EQ(plainWidth, 420 + int(list[1].name.size()));
            }
            grid.setTicked(1, true);
            form.selectButton()->click();
        });
        // Ticking row 1 returns that entry alone, with id 2 and its name.
        EXPECT_TRUE(SelectFromSpravochnik(list, QStringLiteral(""), true, chosen, false, true, owner));
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen[0].id, 2);
        EXPECT_EQ(chosen[0].name, list[1].name);
    }
    // An empty list says so.
    arraySpravochnik chosen;
    DialogInterceptor empty([&](QDialog& d) {
        auto& form = dynamic_cast<TFormSelect1&>(d);
        EXPECT_EQ(form.grid()->emptyText(), QStringLiteral("Нет данных для выбора"));
        saveShot(form, QStringLiteral("formselect1-empty"));
    });
    // An empty list shows "Нет данных для выбора", returns false and leaves chosen empty.
    EXPECT_FALSE(SelectFromSpravochnik({}, QVariant(5), false, chosen, true, false));
    EXPECT_TRUE(chosen.isEmpty());
}

// "Обновить" while a new counterparty is still being typed stores it first: nothing typed is lost.
TEST_F(SelectBoxesTest, RefreshStoresTheCounterpartyBeingTyped) {
    m_fdb->CurrentUser.REGION = 63;
    TProprietorForm form(*m_fdb);
    showCounterparties(form);
    DataGrid& grid = *form.grid();
    QLineEdit* editor = startNewCounterparty(form);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("ООО \"Не потерять\""));
    // "Обновить" posts the row still being typed before reloading: the data set is back in Browse,
    // exactly one row with the typed name is stored, and the reloaded grid lists it.
    control<QAbstractButton>(form, "RefreshButton")->click();
    EXPECT_EQ(m_fdb->Proprietor().state(), db::DataSet::State::Browse);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from CARRIERS where FNAME='ООО \"Не потерять\"'")).toInt(), 1);
    bool listed = false;
    for (int row = 0; row < grid.rowCount(); ++row)
        listed = listed || grid.value(row, "FNAME").toString() == QStringLiteral("ООО \"Не потерять\"");
    EXPECT_TRUE(listed) << "the stored counterparty is listed after the refresh";
}
