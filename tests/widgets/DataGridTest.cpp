/*
 * Exercises the data grid over a database data set and over an in-memory table. A fixture refills
 * a shared test database, opens a data set and builds an exposed grid with eight columns: formats,
 * footers, two-level titles, a key list with captions, a check box and a hidden column. Tests
 * drive sorting, filtering, searching, ticks, cell handlers, editing and posting, rights and
 * operations, and saved layouts. They check that all of these change only the grid's view of the
 * rows, not the data set. The last tests compare a data set source with a memory table holding the
 * same values, and follow sort and filter state through posted edits, refreshes, inserts, deletes
 * and reopen.
 */
#include "support/GridTestSupport.h"

#include "access/ui/ApplyRights.h"
#include "session/GridLayoutStore.h"
#include "session/TFDB.h"
#include "widgets/BusyNotice.h"
#include "widgets/DataGrid.h"
#include "widgets/GridHeader.h"
#include "widgets/MemTable.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::widgets;
using namespace vorlan::session;
using vorlan::testing::GridDatabase;
using vorlan::testing::saveShot;

namespace {

// Each test gets a freshly filled database, a newly opened set and a 820×320 grid already shown.
// Tests that need more build further grids with the same addColumns.
class DataGridTest : public ::testing::Test {
protected:
    // One GridDatabase serves every test of the suite. SetUp calls fill before each test opens its
    // own set.
    static void SetUpTestSuite() { database = new GridDatabase(); }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }
    void SetUp() override {
        database->fill();
        m_set = database->openSet();
        // Columns are added before the data set is attached, so the grid never falls back to
        // showing every field.
        m_grid = std::make_unique<DataGrid>();
        m_grid->resize(820, 320);
        addColumns(*m_grid);
        m_grid->setDataSet(&m_set->data);
        m_grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_grid.get()));
    }
    void TearDown() override {
        // The grid is destroyed before the set whose data it points to.
        // ADataSetGoneBeforeItsGridLeavesItEmpty covers the opposite order.
        m_grid.reset();
        m_set.reset();
    }
    // Static so that DataGrid instances built inside tests get exactly the fixture's columns.
    // Column indices 0–7 below follow this order.
    static void addColumns(DataGrid& g) {
        GridColumn& ind = g.addColumn(QStringLiteral("IND"), QStringLiteral("Код"), 40);
        ind.readOnly = true;
        ind.footer = FooterKind::Count;
        // A bar splits a title into header levels. This column set gives the header two title
        // levels.
        g.addColumn(QStringLiteral("NAME"), QStringLiteral("Сведения|Фамилия"), 120);
        GridColumn& qty = g.addColumn(QStringLiteral("QTY"), QStringLiteral("Сведения|Объем"), 70);
        qty.displayFormat = QStringLiteral("0.###");
        qty.footer = FooterKind::Sum;
        qty.footerFormat = QStringLiteral("0.##");
        GridColumn& mass = g.addColumn(QStringLiteral("MASS"), QStringLiteral("Масса"), 60);
        mass.footer = FooterKind::Sum;
        // In this pattern mm is the month and nn the minutes, as the expected "01.12.2024
        // 08:15:00" shows.
        g.addColumn(QStringLiteral("WHEN_AT"), QStringLiteral("Дата"), 140).displayFormat =
            QStringLiteral("dd.mm.yyyy hh:nn:ss");
        GridColumn& kind = g.addColumn(QStringLiteral("KIND"), QStringLiteral("Вид"), 90);
        // keyList and pickList pair by position: stored 1 shows Ящик, 2 Бочка, 3 Акула.
        kind.keyList = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        kind.pickList = {QStringLiteral("Ящик"), QStringLiteral("Бочка"), QStringLiteral("Акула")};
        GridColumn& flag = g.addColumn(QStringLiteral("FLAG"), QStringLiteral("Сорт."), 45);
        flag.checkBox = true;
        // A column built by hand and added whole. Being hidden, it becomes column 7, which tests
        // use to check what hidden columns are excluded from.
        GridColumn price;
        price.field = QStringLiteral("PRICE");
        price.title = QStringLiteral("Цена");
        price.visible = false;
        g.addColumn(price);
    }
    // The values of one field in the order shown.
    QStringList shown(const QString& field) const {
        QStringList out;
        for (int r = 0; r < m_grid->rowCount(); ++r)
            out << m_grid->value(r, field).toString();
        return out;
    }
    QPoint titleCenter(int column) const {
        GridHeader* h = m_grid->header();
        // The y coordinate sits 5 pixels above the bottom of the title area, so clicks land on a
        // title rather than on the filter row below it.
        return QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->titlesHeight() - 5);
    }
    void clickTitle(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(m_grid->header()->viewport(), Qt::LeftButton, modifiers, titleCenter(column));
    }

    static GridDatabase* database;
    std::unique_ptr<GridDatabase::Set> m_set;
    std::unique_ptr<DataGrid> m_grid;
};
GridDatabase* DataGridTest::database = nullptr;

// IND values in the data set's own order, used to check that no row is filtered out.
const QStringList kIds = {"1", "2", "3", "4", "5", "6"};

// Types text (any alphabet) into a widget key by key.
void typeText(QWidget* widget, const QString& text) {
    // Each character is sent as text with Qt::Key_unknown, so editors receive Cyrillic and other
    // letters that have no key code.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// A class derived from the grid, with a meta-object of its own.
class DerivedGrid : public DataGrid {
    Q_OBJECT
public:
    using DataGrid::DataGrid;
};

} // namespace

TEST_F(DataGridTest, ShowsFormattedCellsTitlesAndCount) {
    EXPECT_EQ(m_grid->rowCount(), 6);
    // The shown number uses a decimal comma.
    EXPECT_EQ(m_grid->displayText(0, 2), QStringLiteral("1,25")); // "0.###"
    EXPECT_EQ(m_grid->displayText(3, 2), QStringLiteral("12,346"));
    EXPECT_EQ(m_grid->displayText(0, 4), QStringLiteral("01.12.2024 08:15:00")); // date pattern
    EXPECT_EQ(m_grid->displayText(0, 5), QStringLiteral("Ящик"));                // key shown as its caption
    EXPECT_EQ(m_grid->displayText(3, 5), QStringLiteral("Акула"));
    EXPECT_EQ(m_grid->displayText(4, 5), QString()); // null key
    EXPECT_EQ(m_grid->displayText(0, 6), QString()); // a check box, no text
    EXPECT_TRUE(m_grid->model()->isChecked(0, 6));
    EXPECT_FALSE(m_grid->model()->isChecked(1, 6));
    EXPECT_EQ(m_grid->header()->titleLevels(), 2);
    EXPECT_FALSE(m_grid->isColumnVisible(7));
    EXPECT_EQ(m_grid->model()->headerData(2, Qt::Vertical).toInt(), 3); // row numbers
    EXPECT_EQ(m_grid->statusText(), QStringLiteral("Записей: 6"));
    // The MASS footer sums the non-null masses: 300+100+200+100+300 = 1000.
    EXPECT_EQ(m_grid->footerText(3), QStringLiteral("1000"));
    EXPECT_EQ(m_grid->footerText(0), QStringLiteral("6"));
    EXPECT_EQ(m_grid->footerText(2), QStringLiteral("17,22")); // 17.2206 by "0.##"
    saveShot(*m_grid, QStringLiteral("datagrid"));
}

TEST_F(DataGridTest, ClickingTitlesSortsLocally) {
    m_set->data.setCurrentRow(3); // Елисеев
    clickTitle(1);
    // Russian alphabetical order, any case; null first; Ё next to Е.
    EXPECT_EQ(shown("IND"), QStringList({"5", "2", "6", "1", "4", "3"}));
    EXPECT_EQ(m_grid->value(m_grid->currentRow(), "IND").toInt(), 4) << "the current record stays current";
    // Sorting reorders only the grid's rows. The data set's current row is still index 3.
    EXPECT_EQ(m_set->data.currentRow(), 3);
    clickTitle(1); // again: the other way round
    EXPECT_EQ(shown("IND"), QStringList({"3", "4", "1", "6", "2", "5"}));

    clickTitle(3); // mass alone: equal masses keep the data's own order
    // A null mass sorts before every number when ascending.
    EXPECT_EQ(shown("MASS"), QStringList({"", "100", "100", "200", "300", "300"}));
    EXPECT_EQ(shown("IND"), QStringList({"5", "2", "4", "3", "1", "6"}));
    clickTitle(4, Qt::ControlModifier); // Ctrl adds the date as a second key
    ASSERT_EQ(m_grid->sort().size(), 2);
    // Date as a second key leaves this order unchanged, since it breaks the ties in ascending
    // order already.
    EXPECT_EQ(shown("IND"), QStringList({"5", "2", "4", "3", "1", "6"}));
    clickTitle(4, Qt::ControlModifier); // and turns it round
    // A sort key holds a column index and an ascending flag.
    EXPECT_EQ(m_grid->sort()[1], (GridSortKey{4, false}));
    // The mass ties (IND 2 and 4 at 100, 1 and 6 at 300) now order by date descending, so each
    // pair swaps.
    EXPECT_EQ(shown("IND"), QStringList({"5", "4", "2", "3", "6", "1"}));

    clickTitle(5); // a key list sorts by its captions: Акула, Бочка, Бочка, Ящик, Ящик
    EXPECT_EQ(shown("KIND"), QStringList({"", "3", "2", "2", "1", "1"}));
    EXPECT_EQ(m_set->data.recordCount(), 6) << "the data set itself is neither sorted nor queried";
    EXPECT_EQ(m_set->data.value(0, "IND").toInt(), 1);
    saveShot(*m_grid, QStringLiteral("datagrid-sorted"));
}

TEST_F(DataGridTest, SortSurvivesReopenAndFollowsNewRows) {
    // Mass descending, then IND ascending: 1 and 6 at 300, 3 at 200, 2 and 4 at 100, and the null
    // mass of IND 5 last.
    m_grid->setSort({{3, false}, {0, true}});
    EXPECT_EQ(shown("IND"), QStringList({"1", "6", "3", "2", "4", "5"}));
    database->db().executeImmediate(QStringLiteral("update GRID_T set MASS=999 where IND=5"));
    m_set->data.reopen();
    // After reopen, IND 5 has mass 999 and moves first. The grid kept its sort keys and applied
    // them to the new rows.
    EXPECT_EQ(shown("IND"), QStringList({"5", "1", "6", "3", "2", "4"}));
}

TEST_F(DataGridTest, FilterRowAndSearchPanel) {
    m_grid->setFilterRowVisible(true);
    // Filter editors are looked up by column index.
    QLineEdit* massFilter = m_grid->header()->filterEditor(3);
    ASSERT_NE(massFilter, nullptr);
    ASSERT_TRUE(massFilter->isVisible());
    EXPECT_EQ(m_grid->header()->filterEditor(7)->isVisible(), false) << "hidden column, no editor";
    // ">100" on mass keeps IND 1 (300), 3 (200) and 6 (300).
    typeText(massFilter, QStringLiteral(">100"));
    EXPECT_EQ(shown("IND"), QStringList({"1", "3", "6"}));
    EXPECT_EQ(m_grid->statusText(), QStringLiteral("Записей: 3"));
    EXPECT_EQ(m_grid->footerText(3), QStringLiteral("800")) << "footers sum the rows shown";
    EXPECT_EQ(m_grid->footerText(0), QStringLiteral("3")) << "and count them";
    saveShot(*m_grid, QStringLiteral("datagrid-filter-row"));

    struct Case {
        int column;
        const char* filter;
        QStringList ids;
    };
    const Case cases[] = {
        {1, "ев", {"2", "4", "6"}},           // contains, any case
        {1, "=", {"5"}},                      // empty
        {1, "<>", {"1", "2", "3", "4", "6"}}, // not empty
        {2, "<1,5", {"1", "3", "6"}},
        {4, "=01.12.2024", {"1", "3"}}, // the whole day
        {4, "<=02.12.2024", {"1", "2", "3", "6"}},
        {5, "бочка", {"2", "6"}},   // by the caption of the key
        {6, "=1", {"1", "4", "6"}}, // check box by its value
    };
    // The mass filter is cleared first so that each case below filters by one column only.
    m_grid->setColumnFilter(3, QString());
    for (const Case& c : cases) {
        // Each case sets its filter and clears it again, so the cases do not add up.
        m_grid->setColumnFilter(c.column, QString::fromUtf8(c.filter));
        EXPECT_EQ(shown("IND"), c.ids) << c.column << " " << c.filter;
        m_grid->setColumnFilter(c.column, QString());
    }
    EXPECT_EQ(shown("IND"), kIds);

    // Two columns at once.
    m_grid->setColumnFilter(3, QStringLiteral("100"));
    m_grid->setColumnFilter(1, QStringLiteral("ЕЛИС"));
    EXPECT_EQ(shown("IND"), QStringList({"4"}));
    m_grid->clearFilters();
    EXPECT_EQ(shown("IND"), kIds);
    // clearFilters empties the filter editors too, not only the filter state.
    EXPECT_TRUE(massFilter->text().isEmpty());

    // The search panel filters as the user types, over the shown texts of the visible columns.
    m_grid->activateSearchPanel();
    EXPECT_TRUE(m_grid->isSearchPanelVisible());
    typeText(m_grid->searchEdit(), QStringLiteral("бо"));
    EXPECT_EQ(shown("IND"), QStringList({"1", "2", "6"})) << "Борисов, and Бочка by its caption";
    typeText(m_grid->searchEdit(), QStringLiteral("р"));
    EXPECT_EQ(shown("IND"), QStringList({"1"}));
    // Search matches the formatted cell text, so "12,346" finds the QTY shown that way.
    m_grid->setSearchText(QStringLiteral("12,346")); // formatted number
    EXPECT_EQ(shown("IND"), QStringList({"4"}));
    m_grid->setSearchText(QStringLiteral("10,5")); // PRICE is hidden: not searched
    EXPECT_TRUE(shown("IND").isEmpty());
    saveShot(*m_grid, QStringLiteral("datagrid-empty"));
    m_grid->setSearchText(QString());
    EXPECT_EQ(shown("IND"), kIds);
}

TEST_F(DataGridTest, HandlersDecideCellsGridFirstThenColumn) {
    QStringList calls;
    // The grid-level handler runs before the column's own handler, as the recorded calls order
    // shows. It returns early for every column but MASS.
    m_grid->onCellParams = [&](const CellRef& cell, CellParams& p) {
        if (cell.column != 3) return;
        calls << QStringLiteral("grid");
        // cell.field reads another field of the same row, here FLAG.
        if (cell.field(QStringLiteral("FLAG")).toInt() == 1) p.background = QColor(251, 222, 255);
    };
    m_grid->column(3).onCellParams = [&](const CellRef& cell, CellParams& p) {
        calls << QStringLiteral("column");
        if (cell.value.toInt() >= 300) {
            p.bold = true;
            p.fontColor = Qt::red;
            p.text = QStringLiteral("много");
        }
    };
    int painted = 0;
    m_grid->column(0).onPaint = [&](QPainter& painter, const QRect& rect, const CellRef&) {
        ++painted;
        // The rectangle keeps a left margin of 2 and shrinks to 7 pixels wide, because its width
        // changes by -2 + (-width + 9).
        painter.fillRect(rect.adjusted(2, 2, -rect.width() + 9, -2), Qt::blue);
    };
    // Row 0 has FLAG 1 and mass 300, so both handlers change its parameters.
    const CellParams first = m_grid->cellParams(0, 3);
    EXPECT_EQ(calls, QStringList({"grid", "column"}));
    EXPECT_EQ(first.background, QColor(251, 222, 255));
    EXPECT_TRUE(first.bold);
    EXPECT_EQ(first.fontColor, QColor(Qt::red));
    EXPECT_EQ(first.text, QStringLiteral("много"));
    // Row 1 has mass 100 and no FLAG, so neither handler changes anything and the text stays the
    // formatted value.
    const CellParams second = m_grid->cellParams(1, 3);
    EXPECT_FALSE(second.background.isValid());
    EXPECT_EQ(second.text, QStringLiteral("100"));
    EXPECT_EQ(m_grid->displayText(0, 3), QStringLiteral("много"));
    // The export starts from its own "not set" text and sees what the handlers changed.
    CellParams blank;
    blank.text = QStringLiteral("|#|");
    EXPECT_EQ(m_grid->applyHandlers(CellRef{m_grid.get(), 1, 3, m_grid->value(1, 3)}, blank).text,
              QStringLiteral("|#|"));
    EXPECT_EQ(m_grid->applyHandlers(CellRef{m_grid.get(), 0, 3, m_grid->value(0, 3)}, blank).text,
              QStringLiteral("много"));
    // MASS still has its own handler, and the grid-level one is still set.
    EXPECT_TRUE(m_grid->hasCellHandlers(3));
    m_grid->onCellParams = nullptr;
    // Once the grid-level handler is removed, column 1 has no handler of any kind.
    EXPECT_FALSE(m_grid->hasCellHandlers(1));
    m_grid->view()->viewport()->repaint();
    EXPECT_EQ(painted, 6) << "the paint handler runs once per shown row";
    saveShot(*m_grid, QStringLiteral("datagrid-handlers"));
}

TEST_F(DataGridTest, TicksFollowTheirRowsThroughSortAndFilter) {
    m_grid->setTicksVisible(true);
    int changes = 0;
    QObject::connect(m_grid.get(), &DataGrid::ticksChanged, [&] { ++changes; });
    m_grid->setTicked(1, true); // IND 2
    m_grid->setTicked(3, true); // IND 4
    EXPECT_EQ(changes, 2);
    m_grid->setSort({{1, true}}); // by name: 5,2,6,1,4,3
    QStringList ticked;
    for (const int row : m_grid->tickedRows())
        ticked << m_grid->value(row, "IND").toString();
    // Ticks stay with their records, IND 2 and 4, after the sort has moved them to other row
    // positions.
    EXPECT_EQ(ticked, QStringList({"2", "4"}));
    m_grid->setSearchText(QStringLiteral("алекс"));
    // The search leaves one shown row, IND 2, which is ticked and is now row 0.
    EXPECT_EQ(m_grid->tickedRows(), QList<int>{0});
    EXPECT_EQ(m_grid->tickedCount(), 2) << "a tick hidden by the filter is kept";
    m_grid->clearFilters();
    EXPECT_EQ(m_grid->tickedRows().size(), 2);

    // Space ticks the current row; a click on the box in the row header does too.
    m_grid->setCurrentRow(0);
    m_grid->view()->setFocus();
    QTest::keyClick(m_grid->view(), Qt::Key_Space);
    EXPECT_TRUE(m_grid->isTicked(0));
    GridRowHeader* rows = m_grid->rowHeader();
    // The click lands 8 pixels from the left edge, halfway down row 5's section in the row header.
    const int y = rows->sectionViewportPosition(5) + rows->sectionSize(5) / 2;
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(8, y));
    EXPECT_TRUE(m_grid->isTicked(5));
    saveShot(*m_grid, QStringLiteral("datagrid-ticks"));
    m_grid->setTicksVisible(false);
    // Hiding the tick column drops every tick.
    EXPECT_EQ(m_grid->tickedCount(), 0);
}

TEST_F(DataGridTest, ColumnLayoutRestoresSetOrderWidthsAndTitles) {
    m_grid->setColumnWidth(1, 200);
    m_grid->setColumnVisible(2, false);
    m_grid->setColumnVisible(7, true);
    m_grid->moveColumn(4, 0);
    m_grid->setColumnTitle(3, QStringLiteral("Масса, кг"));
    // Saved after the order, widths, visibility and a title have all been changed.
    const QByteArray layout = m_grid->saveColumnLayout();

    DataGrid fresh;
    addColumns(fresh);
    fresh.setDataSet(&m_set->data);
    // A grid with the same columns takes on every saved setting. The loop below compares each
    // column.
    ASSERT_TRUE(fresh.restoreColumnLayout(layout));
    for (int c = 0; c < fresh.columnCount(); ++c) {
        EXPECT_EQ(fresh.visualIndex(c), m_grid->visualIndex(c)) << c;
        EXPECT_EQ(fresh.isColumnVisible(c), m_grid->isColumnVisible(c)) << c;
        EXPECT_EQ(fresh.columnWidth(c), m_grid->columnWidth(c)) << c;
        EXPECT_EQ(fresh.columnTitle(c), m_grid->columnTitle(c)) << c;
    }
    EXPECT_EQ(fresh.visualIndex(4), 0);
    EXPECT_EQ(fresh.columnWidth(1), 200);
    EXPECT_EQ(fresh.columnWidth(2), 70) << "a hidden column keeps its width";

    // Bytes that are no layout change nothing.
    DataGrid other;
    addColumns(other);
    EXPECT_FALSE(other.restoreColumnLayout(QByteArray("not a layout")));
    // A failed restore leaves the column order as built.
    EXPECT_EQ(other.visualIndex(4), 4);
    // A layout of columns the grid does not have: those are skipped, the rest keep their places.
    DataGrid smaller;
    smaller.addColumn(QStringLiteral("MASS"), QStringLiteral("Масса"), 60);
    smaller.addColumn(QStringLiteral("EXTRA"), QStringLiteral("Новая"), 60);
    // MASS sits at column 0 here but takes the title saved for it at column 3, so saved entries
    // are not matched by position. The unknown column EXTRA keeps its place.
    ASSERT_TRUE(smaller.restoreColumnLayout(layout));
    EXPECT_EQ(smaller.columnTitle(0), QStringLiteral("Масса, кг"));
    EXPECT_EQ(smaller.visualIndex(1), 1);
}

TEST_F(DataGridTest, RightsCodesTakeOperationsAway) {
    QWidget window;
    window.setObjectName(QStringLiteral("TestForm"));
    auto* layout = new QVBoxLayout(&window);
    auto* own = new DataGrid(&window);
    own->setObjectName(QStringLiteral("DBGridEh1"));
    layout->addWidget(own);
    auto* derived = new DerivedGrid(&window);
    derived->setObjectName(QStringLiteral("DBGridEh2"));
    layout->addWidget(derived);

    struct Case {
        const char* rights;
        Operations expected;
        bool readOnly;
    };
    // Each case sets an expected result for a rights code suffix: .2 removes Insert, .3 removes
    // Update, .4 removes Delete, and .5 leaves every operation but makes the grid read-only. The
    // fourth case shows that entries under "all" and under the form's name add up. Form and grid
    // names are written in lower case although the object names are not.
    const Case cases[] = {
        {"testform(dbgrideh1.2)", Operations(Operation::Update) | Operation::Delete, false},
        {"testform(dbgrideh1.3)", Operations(Operation::Insert) | Operation::Delete, false},
        {"testform(dbgrideh1.4)", Operations(Operation::Insert) | Operation::Update, false},
        {"all(dbgrideh1.2),testform(dbgrideh1.3,dbgrideh1.4)", Operations(), false},
        {"testform(dbgrideh1.5)", kAllOperations, true},
    };
    for (const Case& c : cases) {
        // Both grids are reset before each case, so one case's rights do not carry into the next.
        own->setAllowedOperations(kAllOperations);
        own->setReadOnly(false);
        derived->setAllowedOperations(kAllOperations);
        // Every entry for the grid is given to the derived grid too.
        const QString rights =
            QString::fromLatin1(c.rights).replace(QRegularExpression(QStringLiteral("dbgrideh1\\.(\\d)")),
                                                  QStringLiteral("dbgrideh1.\\1,dbgrideh2.\\1"));
        EXPECT_TRUE(access::ApllyRights(&window, rights, QString()));
        EXPECT_EQ(own->allowedOperations(), c.expected) << c.rights;
        EXPECT_EQ(own->isReadOnly(), c.readOnly) << c.rights;
        // The grid of the derived class keeps every operation, even though the rights name it.
        EXPECT_EQ(derived->allowedOperations(), kAllOperations) << c.rights;
    }
}

TEST_F(DataGridTest, OperationsDecideWhatKeysDo) {
    // Message requests are answered from this list in order: the first with No, the next with Yes.
    MessageInterceptor messages({QMessageBox::No, QMessageBox::Yes});
    m_grid->setCurrentRow(1);
    m_grid->view()->setFocus();

    m_grid->setAllowedOperations(Operations(Operation::Update));
    // Without Insert in the allowed operations, Insert adds no record.
    QTest::keyClick(m_grid->view(), Qt::Key_Insert);
    EXPECT_EQ(m_set->data.recordCount(), 6);
    // Without Delete, Ctrl+Delete does not even ask.
    QTest::keyClick(m_grid->view(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(messages.requests().isEmpty());
    EXPECT_TRUE(m_grid->model()->flags(m_grid->model()->index(1, 1)) & Qt::ItemIsEditable);

    m_grid->setAllowedOperations(Operations(Operation::Delete));
    EXPECT_FALSE(m_grid->model()->flags(m_grid->model()->index(1, 1)) & Qt::ItemIsEditable);
    // With Update taken away, the model refuses a direct setData as well as editing.
    EXPECT_FALSE(m_grid->model()->setData(m_grid->model()->index(1, 1), QStringLiteral("x")));
    QTest::keyClick(m_grid->view(), Qt::Key_Delete, Qt::ControlModifier); // answered No
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Удалить запись?"));
    EXPECT_EQ(database->scalar("select count(*) from GRID_T").toInt(), 6);
    QTest::keyClick(m_grid->view(), Qt::Key_Delete, Qt::ControlModifier); // answered Yes
    // Yes deletes the current row, IND 2, from the database, and the grid drops to five rows.
    EXPECT_EQ(database->scalar("select count(*) from GRID_T where IND=2").toInt(), 0);
    EXPECT_EQ(m_grid->rowCount(), 5);

    m_grid->setReadOnly(true);
    // Read-only outweighs the allowed operations: with all of them allowed, Insert still does
    // nothing and cells are not editable.
    m_grid->setAllowedOperations(kAllOperations);
    QTest::keyClick(m_grid->view(), Qt::Key_Insert);
    EXPECT_EQ(m_grid->rowCount(), 5);
    EXPECT_FALSE(m_grid->model()->flags(m_grid->model()->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(DataGridTest, EditsPostWhenTheRowChanges) {
    m_grid->setSort({{3, true}}); // the grid's order differs from the data set's
    const int row = 1;            // IND 2 (mass 100, after the null mass of IND 5)
    ASSERT_EQ(m_grid->value(row, "IND").toInt(), 2);
    m_grid->setCurrentRow(row);
    ASSERT_TRUE(m_grid->model()->setData(m_grid->model()->index(row, 1), QStringLiteral("Алексеева")));
    // The check box column is set through the check state role, not through its value.
    ASSERT_TRUE(m_grid->model()->setData(m_grid->model()->index(row, 6), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(m_grid->model()->setData(m_grid->model()->index(row, 5), QVariant(3))); // "Акула"
    EXPECT_EQ(m_grid->displayText(row, 5), QStringLiteral("Акула"));
    // Nothing reaches the database while the row is still current.
    EXPECT_EQ(database->scalar("select NAME from GRID_T where IND=2").toString(), QStringLiteral("алексеев"));
    m_grid->setCurrentRow(0); // leaving the row posts it
    EXPECT_EQ(database->scalar("select NAME from GRID_T where IND=2").toString(),
              QStringLiteral("Алексеева"));
    EXPECT_EQ(database->scalar("select FLAG from GRID_T where IND=2").toInt(), 1);
    EXPECT_EQ(database->scalar("select KIND from GRID_T where IND=2").toInt(), 3);

    // The key column's editor offers the captions and stores the key.
    const QModelIndex kindCell = m_grid->model()->index(row, 5);
    m_grid->setCurrentRow(row);
    m_grid->view()->setCurrentIndex(kindCell);
    m_grid->view()->edit(kindCell);
    auto* combo = qobject_cast<QComboBox*>(m_grid->view()->indexWidget(kindCell));
    ASSERT_NE(combo, nullptr);
    // The key column's editor cannot be edited as text, so only the listed captions can be chosen.
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Акула"));
    combo->setCurrentIndex(1); // "Бочка"
    // postEdits commits the open editor and posts the row without leaving it.
    m_grid->postEdits();
    EXPECT_EQ(database->scalar("select KIND from GRID_T where IND=2").toInt(), 2);

    // A number typed with a decimal comma; a word where a number belongs is refused.
    MessageInterceptor messages;
    m_grid->setCurrentRow(row);
    // The decimal comma is accepted for a number. The typed mass word is refused and produces one
    // message.
    EXPECT_TRUE(m_grid->model()->setData(m_grid->model()->index(row, 2), QStringLiteral("4,75")));
    EXPECT_FALSE(m_grid->model()->setData(m_grid->model()->index(row, 3), QStringLiteral("много")));
    ASSERT_EQ(messages.requests().size(), 1);
    m_grid->postEdits();
    EXPECT_DOUBLE_EQ(database->scalar("select QTY from GRID_T where IND=2").toDouble(), 4.75);

    // A new row through the Insert key: the name is typed into the current column.
    m_grid->view()->setCurrentIndex(m_grid->model()->index(row, 1));
    m_grid->view()->setFocus();
    // Insert adds a row after the last one and opens an editor in the current column, NAME.
    QTest::keyClick(m_grid->view(), Qt::Key_Insert);
    EXPECT_EQ(m_grid->rowCount(), 7);
    EXPECT_EQ(m_grid->currentRow(), 6);
    auto* editor = qobject_cast<QLineEdit*>(m_grid->view()->indexWidget(m_grid->view()->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Новиков"));
    m_grid->postEdits();
    EXPECT_EQ(database->scalar("select count(*) from GRID_T where NAME='Новиков'").toInt(), 1);
    EXPECT_EQ(m_grid->value(6, "IND").toInt(), 7) << "RETURNING fills the key";
}

TEST_F(DataGridTest, AFailedPostIsShownAndTheRowStaysEdited) {
    MessageInterceptor messages;
    m_set->data.setUpdateSql(QStringLiteral("update GRID_T set IND=null where IND=:IND")); // violates the key
    m_grid->setCurrentRow(0);
    ASSERT_TRUE(m_grid->model()->setData(m_grid->model()->index(0, 1), QStringLiteral("Сбой")));
    // Leaving the row tries to post it. The post fails on the key.
    m_grid->setCurrentRow(1);
    QApplication::processEvents();
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.requests()[0].icon, QMessageBox::Critical);
    // After the failure the data set stays in edit, the grid keeps row 0 current and the database
    // keeps the old name.
    EXPECT_EQ(m_set->data.state(), db::DataSet::State::Edit);
    EXPECT_EQ(m_grid->currentRow(), 0);
    EXPECT_EQ(database->scalar("select NAME from GRID_T where IND=1").toString(), QStringLiteral("Борисов"));
    // The pending edit is cancelled before TearDown destroys the grid and the set.
    m_set->data.cancel();
}

// A save the database refuses is told in Russian, what happened and what to do, before the server's
// own text.
TEST_F(DataGridTest, ARefusedSaveIsToldInRussianBeforeTheServersText) {
    struct Case {
        const char* name;
        const char* updateSql;
        QString typed;
        const char* sentence;
    };
    // Each case makes the update fail a different way, and the message has to begin with its own
    // Russian sentence.
    const Case cases[] = {
        {"a name longer than its column", "update GRID_T set NAME=:NAME where IND=:IND", QString(61, u'Ж'),
         "Текст длиннее, чем допускает поле базы данных."},
        {"a key left empty", "update GRID_T set IND=null where IND=:IND", QStringLiteral("Сбой"),
         "Не заполнено обязательное поле"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageInterceptor messages;
        m_set->data.setUpdateSql(QString::fromLatin1(c.updateSql));
        m_grid->setCurrentRow(0);
        ASSERT_TRUE(m_grid->model()->setData(m_grid->model()->index(0, 1), c.typed));
        m_grid->postEdits();
        ASSERT_EQ(messages.requests().size(), 1);
        const QString text = messages.requests()[0].text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.sentence))) << text.toStdString();
        // The server's text follows the sentence after a blank line of CR LF pairs.
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n\r\n"))) << "the server's text follows";
        EXPECT_EQ(m_set->data.state(), db::DataSet::State::Edit);
        // Each case leaves the set in edit, so it is cancelled before the next case sets new
        // update SQL.
        m_set->data.cancel();
    }
}

TEST_F(DataGridTest, CurrentRowFollowsTheDataSetBothWays) {
    m_grid->setSort({{0, false}}); // 6..1
    m_set->data.setCurrentRow(1);  // IND 2
    // With IND descending (6,5,4,3,2,1), IND 2 is grid row 4.
    EXPECT_EQ(m_grid->currentRow(), 4);
    m_grid->setCurrentRow(0);
    // Grid row 0, IND 6, becomes the data set's current record.
    EXPECT_EQ(m_set->data.value(m_set->data.currentRow(), "IND").toInt(), 6);
    m_grid->setSearchText(QStringLiteral("Ёлк")); // the current row is filtered out: the first shown row
    EXPECT_EQ(m_grid->currentRow(), 0);
    // The search leaves IND 3 as the first shown row, and the data set follows it.
    EXPECT_EQ(m_set->data.value(m_set->data.currentRow(), "IND").toInt(), 3);
}

TEST_F(DataGridTest, BusyNoticeAndEmptyText) {
    EXPECT_EQ(m_grid->emptyText(), QStringLiteral("Нет данных для отображения"));
    BusyNotice& notice = m_grid->busyNotice();
    EXPECT_FALSE(notice.isShown());
    notice.showText();
    EXPECT_TRUE(notice.isShown());
    EXPECT_EQ(notice.text(), QStringLiteral("Идет обработка пожалуйста подождите"));
    saveShot(*m_grid, QStringLiteral("datagrid-busy"));
    notice.hideNotice();
    {
        // BusyScope shows the notice with its text for as long as it lives and hides it when it
        // goes out of scope.
        BusyScope busy(m_grid->busyNotice(), QStringLiteral("Поиск совпадений..."));
        EXPECT_EQ(notice.text(), QStringLiteral("Поиск совпадений..."));
        EXPECT_TRUE(notice.isShown());
    }
    EXPECT_FALSE(notice.isShown());
}

TEST_F(DataGridTest, ADataSetGoneBeforeItsGridLeavesItEmpty) {
    auto other = database->openSet();
    DataGrid g;
    g.setDataSet(&other->data);
    g.show();
    EXPECT_EQ(g.rowCount(), 6);
    // The set is destroyed while the grid still points to it. The grid reports no rows, and still
    // paints and updates its status.
    other.reset();
    EXPECT_EQ(g.rowCount(), 0);
    g.repaint();
    EXPECT_EQ(g.statusText(), QStringLiteral("Записей: 0"));
}

TEST(DataGridMemTable, PinnedRowsAndInsertedRows) {
    MemTable table({QStringLiteral("KOD"), QStringLiteral("NAME")});
    for (int i = 1; i <= 5; ++i)
        table.appendRow({i, QStringLiteral("Запись %1").arg(i)});
    DataGrid grid;
    grid.setSource(&table);
    ASSERT_EQ(grid.columnCount(), 2) << "without columns of its own the grid shows every field";
    // Moving a row in the table itself reorders the grid: KOD 4 is now first.
    table.moveRow(3, 0); // the table's own order
    EXPECT_EQ(grid.value(0, "KOD").toInt(), 4);
    table.insertRow(0, {9, QStringLiteral("Новая")});
    EXPECT_EQ(grid.value(0, "KOD").toInt(), 9);

    grid.moveRowToTop(5); // KOD 5
    grid.moveRowToTop(4); // KOD 2, above the row pinned before
    QStringList ids;
    for (int r = 0; r < grid.rowCount(); ++r)
        ids << grid.value(r, "KOD").toString();
    // Before the pins the order was 9,4,1,2,3,5. Row 5 (KOD 5) moves to the top, then row 4 (KOD
    // 2) moves above it.
    EXPECT_EQ(ids, QStringList({"2", "5", "9", "4", "1", "3"}));
    grid.setSearchText(QStringLiteral("запись"));
    ids.clear();
    for (int r = 0; r < grid.rowCount(); ++r)
        ids << grid.value(r, "KOD").toString();
    // The search drops KOD 9 ("Новая") but keeps both pins ahead of the other rows.
    EXPECT_EQ(ids, QStringList({"2", "5", "4", "1", "3"})) << "pinned rows stay first while filtering";
    grid.setSort({{0, true}});
    EXPECT_EQ(grid.value(0, "KOD").toInt(), 1) << "a sort drops the pins";
}

// A stored value the key list does not hold (0 where 0 is no key, an id of a removed entry) shows
// blank, as a null does, and neither search nor the filter row finds its digits.
TEST(DataGridMemTable, KeysOutsideTheKeyListShowBlank) {
    MemTable table({QStringLiteral("IND"), QStringLiteral("REGION")});
    // Mixed stored values: two listed keys, a numeric 0, a null, an unlisted 99 and 0 stored as a
    // string.
    const QVariant regions[] = {27, 0, 63, QVariant(), 99, QStringLiteral("0")};
    for (int i = 0; i < int(std::size(regions)); ++i)
        table.appendRow({i + 1, regions[i]});
    DataGrid grid;
    grid.addColumn(QStringLiteral("IND"), QStringLiteral("Код"), 40);
    GridColumn& region = grid.addColumn(QStringLiteral("REGION"), QStringLiteral("Регион"), 120);
    region.keyList = {QStringLiteral("27"), QStringLiteral("63")};
    region.pickList = {QStringLiteral("Хабаровский край"), QStringLiteral("Самарская область")};
    grid.setSource(&table);
    QStringList texts;
    for (int r = 0; r < grid.rowCount(); ++r)
        texts << grid.displayText(r, 1);
    EXPECT_EQ(texts, QStringList({"Хабаровский край", "", "Самарская область", "", "", ""}));
    // Neither search nor the filter row finds the digits of an unlisted key, because both work on
    // the blank shown text.
    for (const char* text : {"0", "99"}) {
        grid.setSearchText(QString::fromLatin1(text));
        EXPECT_EQ(grid.rowCount(), 0) << "search " << text;
        grid.setSearchText(QString());
        grid.setColumnFilter(1, QString::fromLatin1(text));
        EXPECT_EQ(grid.rowCount(), 0) << "filter " << text;
        grid.setColumnFilter(1, QString());
    }
    grid.setColumnFilter(1, QStringLiteral("самар"));
    // The filter matches the caption without regard to case, so only the row holding key 63 is
    // found.
    EXPECT_EQ(grid.rowCount(), 1);
}

TEST(GridLayoutStore, StoredPerUserAndLayoutNumber) {
    vorlan::testing::ScratchDatabase scratch(QStringLiteral("layouts"));
    session::TFDB fdb(scratch.params);
    ASSERT_TRUE(fdb.ConnectDatabase());
    // Layouts are read and stored for the current user's IND together with the layout number.
    fdb.CurrentUser.IND = 7;
    QByteArray read = "untouched";
    EXPECT_FALSE(GetColumnsFromTemplate(fdb, 1, read)) << "a user who never stored a layout";
    // A failed read leaves the buffer as it was.
    EXPECT_EQ(read, QByteArray("untouched"));

    // The first layout contains a zero byte and a quote, so it checks that the bytes come back
    // exactly as stored.
    const QByteArray first("\x00\x01layout'1", 10), second("second");
    EXPECT_TRUE(SetColumnsToTemplate(fdb, 1, first));
    ASSERT_TRUE(GetColumnsFromTemplate(fdb, 1, read));
    EXPECT_EQ(read, first);
    EXPECT_TRUE(SetColumnsToTemplate(fdb, 1, second)); // replaces, no second row
    ASSERT_TRUE(GetColumnsFromTemplate(fdb, 1, read));
    EXPECT_EQ(read, second);
    // Reads the table directly to confirm that storing twice left a single row.
    db::Transaction tx(fdb.database(), db::TransactionMode::ReadCommittedRead);
    db::Query count(fdb.database(), tx, QStringLiteral("select count(*) from USER_REPORT"));
    EXPECT_EQ(count.scalar().toInt(), 1);
    tx.commit();

    EXPECT_FALSE(GetColumnsFromTemplate(fdb, 2, read)) << "another layout number";
    fdb.CurrentUser.IND = 8;
    EXPECT_FALSE(GetColumnsFromTemplate(fdb, 1, read)) << "another user";
    fdb.execEdit(QStringLiteral("insert into USER_REPORT (USERID,REPORTID,SETTING) values (8,1,null)"));
    // A row whose SETTING is null counts as no stored layout.
    EXPECT_FALSE(GetColumnsFromTemplate(fdb, 1, read)) << "a row without a layout";
}

#include "DataGridTest.moc"

namespace {

// Shown values of a field in a grid, in order.
QStringList shownIn(const DataGrid& g, const QString& field) {
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.value(r, field).toString();
    return out;
}

} // namespace

// The grid reads a data set's columns in their stored form; the same rows held as values in a memory
// table must sort, filter and search the same way.
TEST_F(DataGridTest, StoredColumnsSortAndFilterAsTheirValues) {
    // The extra rows add line breaks, accented Latin, a currency sign, an emoji, a negative and a
    // tiny number, the largest 32-bit integer, an old date, a null date and an empty name.
    const char* more[] = {
        "insert into GRID_T values (7, 'Строка' || ascii_char(13) || ascii_char(10) || 'вторая', -3.5, 0, "
        "'01.12.2024 08:15:00', 3, 0, -2.500)",
        "insert into GRID_T values (8, 'ÄRGER € 😀', 1e-7, -100, '28.02.2024 00:00:00', 9, 1, 0)",
        "insert into GRID_T values (9, 'ärger', 1.25, 2147483647, '31.12.1899 23:59:59', 2, 1, 99999.999)",
        "insert into GRID_T values (10, '', 0, 100, null, 1, null, 0.001)",
        "insert into GRID_T values (11, 'Весы №5 — «Север»', 3, 100, '01.12.2024 00:00:00', 2, 0, 0.5)",
    };
    for (const char* row : more)
        database->db().executeImmediate(QString::fromUtf8(row));
    m_set->data.reopen();
    ASSERT_EQ(m_grid->rowCount(), 11);

    // The memory table is copied from the data set's rows, so both grids start from identical
    // values.
    MemTable table(m_set->data.fieldNames());
    for (int r = 0; r < m_set->data.recordCount(); ++r)
        table.appendRow(m_set->data.row(r));
    DataGrid memory;
    addColumns(memory);
    memory.setSource(&table);

    const auto expectSame = [&](const std::string& what) {
        EXPECT_EQ(shownIn(*m_grid, "IND"), shownIn(memory, "IND")) << what;
    };
    // Every column is sorted both ways, and both grids have to show the same IND order each time.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        for (const bool ascending : {true, false}) {
            m_grid->setSort({{c, ascending}});
            memory.setSort({{c, ascending}});
            expectSame("sort by column " + std::to_string(c) + (ascending ? " up" : " down"));
        }
    m_grid->setSort({{5, true}, {2, false}});
    memory.setSort({{5, true}, {2, false}});
    expectSame("sort by caption, then number");
    m_grid->setSort({});
    memory.setSort({});

    struct Filter {
        int column;
        const char* text;
    };
    // The filters cover contains, equal, not equal, empty, ordering and negated matches on text,
    // numbers, dates, the key captions and the check box.
    const Filter filters[] = {
        {1, "ев"},
        {1, "="},
        {1, "<>"},
        {1, "=андреев"},
        {1, ">б"},
        {1, "!~ев"},
        {1, "ärger"},
        {1, "вторая"},
        {1, "€"},
        {1, "№5 — «север"},
        {1, ">весы"},
        {2, "<1,5"},
        {2, ">=2,5"},
        {2, "=1,25"},
        {2, "<>1,25"},
        {2, "0,0000001"},
        {2, "-3,5"},
        {3, ">100"},
        {3, "=300"},
        {3, "<>100"},
        {3, "<=0"},
        {3, "2147483647"},
        {4, "=01.12.2024"},
        {4, "<=02.12.2024"},
        {4, ">02.12.2024 10:30"},
        {4, "<>01.12.2024"},
        {4, "08:15"},
        {4, "1899"},
        {5, "бочка"},
        {5, ">б"},
        {5, "9"},
        {6, "=1"},
        {6, "<>"},
        {7, ">1"},
        {7, "=-2,5"},
    };
    for (const Filter& f : filters) {
        m_grid->setColumnFilter(f.column, QString::fromUtf8(f.text));
        memory.setColumnFilter(f.column, QString::fromUtf8(f.text));
        expectSame("filter " + std::to_string(f.column) + " " + f.text);
        m_grid->setColumnFilter(f.column, QString());
        memory.setColumnFilter(f.column, QString());
    }
    for (const char* text :
         {"бо", "12,346", "2024", "€", "вторая", "1", "-3,5", "ärger", "31.12.1899", "— «с"}) {
        m_grid->setSearchText(QString::fromUtf8(text));
        memory.setSearchText(QString::fromUtf8(text));
        expectSame(std::string("search ") + text);
    }
    m_grid->setSearchText(QStringLiteral("ärger"));
    // The search matches both spellings of ärger regardless of case.
    EXPECT_EQ(shown("IND"), QStringList({"8", "9"})) << "any case, outside Latin and Cyrillic too";
}

// What the grid keeps of a column to sort and filter by follows edits, inserts, deletes, row refreshes
// and a reopen with other rows.
TEST_F(DataGridTest, SortAndFilterFollowChangedRows) {
    db::DataSet& data = m_set->data;
    const auto rowOf = [&](int ind) {
        for (int r = 0; r < data.recordCount(); ++r)
            if (data.value(r, "IND").toInt() == ind) return r;
        return -1;
    };
    // Sort by MASS, then IND. A filter is checked once before the row values change.
    m_grid->setSort({{3, true}, {0, true}}); // MASS, then IND
    EXPECT_EQ(shown("IND"), QStringList({"5", "2", "4", "3", "1", "6"}));
    m_grid->setColumnFilter(1, QStringLiteral("ев"));
    EXPECT_EQ(shown("IND"), QStringList({"2", "4", "6"}));
    m_grid->setColumnFilter(1, QString());

    // An edit posted: the next sort and filter see the new values.
    data.setCurrentRow(rowOf(5));
    data.setFieldValue("MASS", 250);
    data.setFieldValue("NAME", QStringLiteral("Зверев"));
    data.post();
    m_grid->setSort({{3, true}, {0, true}});
    // IND 5 now has mass 250 and sorts between 3 (200) and 1 (300).
    EXPECT_EQ(shown("IND"), QStringList({"2", "4", "3", "5", "1", "6"}));
    m_grid->setColumnFilter(3, QStringLiteral(">150"));
    EXPECT_EQ(shown("IND"), QStringList({"3", "5", "1", "6"}));
    m_grid->setColumnFilter(1, QStringLiteral("ев"));
    // The mass filter leaves 3, 5, 1 and 6. The name filter then keeps Зверев and IND 6.
    EXPECT_EQ(shown("IND"), QStringList({"5", "6"}));
    m_grid->clearFilters();

    // A row refreshed from the server.
    database->db().executeImmediate(QStringLiteral("update GRID_T set MASS=50, NAME='Евсеев' where IND=3"));
    // refreshRecord rereads the current record with this SQL, picking up the changes made behind
    // the data set.
    data.setRefreshSql(
        QStringLiteral("select IND,NAME,QTY,MASS,WHEN_AT,KIND,FLAG,PRICE from GRID_T where IND=:IND"));
    data.setCurrentRow(rowOf(3));
    data.refreshRecord();
    m_grid->setColumnFilter(3, QStringLiteral(">=100"));
    // The refreshed mass 50 drops IND 3 from ">=100", and the name filter below still cannot bring
    // it back.
    EXPECT_EQ(shown("IND"), QStringList({"2", "4", "5", "1", "6"}));
    m_grid->setColumnFilter(1, QStringLiteral("ев"));
    EXPECT_EQ(shown("IND"), QStringList({"2", "4", "5", "6"}));
    m_grid->clearFilters();
    m_grid->setSearchText(QStringLiteral("евсеев"));
    // The search finds the refreshed name.
    EXPECT_EQ(shown("IND"), QStringList({"3"}));
    m_grid->setSearchText(QString());

    // A row inserted and one deleted.
    data.append();
    data.setFieldValue("NAME", QStringLiteral("Евдокимов"));
    data.setFieldValue("MASS", 75);
    data.post();
    data.setCurrentRow(rowOf(2));
    data.deleteRecord();
    m_grid->setSort({{3, true}, {0, true}});
    // The new record gets IND 7 and sorts by its mass 75. IND 2 is gone.
    EXPECT_EQ(shown("IND"), QStringList({"3", "7", "4", "5", "1", "6"}));
    m_grid->setColumnFilter(1, QStringLiteral("ев"));
    EXPECT_EQ(shown("IND"), QStringList({"3", "7", "4", "5", "6"}));
    m_grid->clearFilters();

    // Reopened with other rows: the kept sort and filter apply to the new rows.
    m_grid->setColumnFilter(3, QStringLiteral(">100"));
    database->db().executeImmediate(QStringLiteral("delete from GRID_T where IND=1"));
    database->db().executeImmediate(QStringLiteral("update GRID_T set MASS=120, NAME='Петров' where IND=6"));
    data.reopen();
    // After reopen the kept filter ">100" applies to the new values: 6 (120) and 5 (250).
    EXPECT_EQ(shown("IND"), QStringList({"6", "5"}));
    m_grid->setColumnFilter(3, QString());
    m_grid->setColumnFilter(1, QStringLiteral("ев"));
    // IND 6 is now Петров and IND 1 is deleted, so the name filter keeps 3, 7, 4 and 5.
    EXPECT_EQ(shown("IND"), QStringList({"3", "7", "4", "5"}));
}
