/*
 * Shows reference entries (code, name, extra) in an in-memory table inside a dialog and returns
 * the user's single or ticked choice. SelectFromSpravochnik drives it: it builds the dialog over
 * the user's active window, fills the table, marks the preselected entries, applies the order,
 * then runs the dialog and reads the result back from the grid. Single choice sorts by code and
 * takes the current row; multiple choice shows tick boxes, keeps preselected rows at the top and
 * takes every ticked row. applyOrder must run after the table is filled, before rows are ticked or
 * made current.
 */
#include "refdata/ui/SelectForm1.h"

#include "refdata/ui/Choosers.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MemTable.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vorlan::refdata {

namespace {

// Grid column indexes, in the order the constructor adds the columns.
constexpr int kKod = 0, kName = 1, kDop = 2;

// The window the user works in: an MDI frame's active child, or the window itself.
QWidget* activeWindow(QWidget* owner) {
    // Without an owner the application's active window is used; with neither, nullptr is returned
    // and the dialog gets no parent.
    QWidget* window = owner ? owner : QApplication::activeWindow();
    if (!window) return nullptr;
    if (auto* area = window->findChild<QMdiArea*>(); area && area->activeSubWindow())
        return area->activeSubWindow()->widget();
    return window;
}

bool isIndustrialTalonWindow(QWidget* window) {
    // Checks the window and each of its parents, so a widget nested inside that window also
    // counts.
    for (QWidget* w = window; w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("PrintTalonPromForm")) return true;
    return false;
}

} // namespace

TFormSelect1::TFormSelect1(QWidget* parent)
    : QDialog(parent), m_table(std::make_unique<widgets::MemTable>(QStringList{
                           QStringLiteral("KOD"), QStringLiteral("NAME"), QStringLiteral("DOP")})) {
    setObjectName(QStringLiteral("FormSelect1"));
    setWindowTitle(QStringLiteral("Выберите"));
    resize(420, 480);
    m_grid = new widgets::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    widgets::GridColumn kod;
    kod.field = QStringLiteral("KOD");
    kod.title = QStringLiteral("Код");
    kod.width = 60;
    kod.alignment = Qt::AlignCenter;
    m_grid->addColumn(kod);
    m_grid->addColumn(QStringLiteral("NAME"), QStringLiteral("Наименование"), 320);
    m_grid->setColumnStretch(kName);
    widgets::GridColumn dop;
    dop.field = QStringLiteral("DOP");
    dop.title = QStringLiteral("Класс");
    dop.width = 40;
    dop.visible = false;
    m_grid->addColumn(dop);
    m_grid->setReadOnly(true);
    m_grid->setKeyField(QStringLiteral("KOD"));
    m_grid->setSource(m_table.get());
    m_grid->setEmptyText(QStringLiteral("Нет данных для выбора"));
    m_grid->setSearchPanelVisible(true);

    m_select = new QPushButton(QStringLiteral("Выбрать"), this);
    m_select->setObjectName(QStringLiteral("SelectButton"));
    m_select->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_select);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_select, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &widgets::DataGrid::cellDoubleClicked, this, &TFormSelect1::onDoubleClick);
    // Enter in the search when one row is left takes that row as "Выбрать" would (ticked in multiple
    // choice).
    connect(m_grid, &widgets::DataGrid::searchRowEntered, this, [this](int row) {
        if (m_multi) m_grid->setTicked(row, true);
        accept();
    });
    // Runs last because it needs m_grid: starts in single choice, with ticks hidden and rows
    // sorted by KOD.
    setMulti(false);
}

TFormSelect1::~TFormSelect1() {
    delete m_grid; // before the table it shows
    m_grid = nullptr;
}

void TFormSelect1::setMulti(bool on) {
    m_multi = on;
    m_grid->setTicksVisible(on);
    applyOrder();
}

void TFormSelect1::applyOrder() {
    // An empty sort key list in multiple choice keeps the rows as added, so the preselected rows
    // moved to the top stay there.
    m_grid->setSort(m_multi ? QList<widgets::GridSortKey>{} : QList<widgets::GridSortKey>{{kKod, true}});
}

void TFormSelect1::showDopColumn() {
    m_grid->setColumnVisible(kDop, true);
    // The width is the largest of 40, the title's text width plus 16 and the current width; a
    // title 50 pixels wide gives 66.
    const int titleWidth = m_grid->fontMetrics().horizontalAdvance(m_grid->columnTitle(kDop)) + 16;
    m_grid->setColumnWidth(kDop, std::max({40, titleWidth, m_grid->columnWidth(kDop)}));
}

void TFormSelect1::hideCodeColumn() {
    m_grid->setColumnVisible(kKod, false);
}

void TFormSelect1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_grid->activateSearchPanel();
}

void TFormSelect1::keyPressEvent(QKeyEvent* event) {
    if (isEnterOnRows(*event, *m_grid)) {
        // In multiple choice the ticked rows, or the current one when none is ticked.
        if (!m_multi || m_grid->tickedRows().isEmpty())
            onDoubleClick();
        else
            accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormSelect1::onDoubleClick() {
    const int row = m_grid->currentRow();
    // No current row: the dialog stays open.
    if (row < 0) return;
    if (m_multi) m_grid->setTicked(row, true);
    accept();
}

bool SelectFromSpravochnik(const arraySpravochnik& list, const QVariant& preselected, bool fitWidth,
                           arraySpravochnik& chosen, bool hideCode, bool multi, QWidget* owner) {
    QWidget* active = activeWindow(owner);
    TFormSelect1 form(active ? active->window() : nullptr);
    // Only a QString preselection counts as a list of ids; any other valid value is read as one
    // integer id, an invalid one as none.
    const bool byText = preselected.metaType().id() == QMetaType::QString;
    // Commas on both ends let each id match only as a whole: "3,13" gives ",3,13,", which holds
    // ",3," and ",13," but not ",1,".
    const QString match = byText ? QLatin1Char(',') + preselected.toString() + QLatin1Char(',') : QString();
    const int preselectedId = byText ? -1 : preselected.isValid() ? preselected.toInt() : -1;
    if (multi) form.setMulti(true);
    if (isIndustrialTalonWindow(active)) form.showDopColumn();

    widgets::MemTable& table = form.table();
    arraySpravochnik preselectedResult;
    std::optional<int> positionOn;
    qsizetype longest = 0;
    QList<int> tickedIds;
    for (const CachSpravochnik& e : list) {
        table.appendRow({e.id, e.name, e.dop});
        longest = std::max(longest, e.name.size());
        // An integer id matches in single and multiple choice alike; with repeated ids the last
        // match is kept, and the dialog is positioned on it, not ticked.
        if (!byText && preselectedId > -1 && e.id == preselectedId) {
            preselectedResult = {e};
            positionOn = e.id;
        } else if (multi && byText &&
                   match.contains(QLatin1Char(',') + QString::number(e.id) + QLatin1Char(','))) {
            preselectedResult.append(e);
            tickedIds.append(e.id);
            // Each text match is moved to the top as it is found, so matches end up in reverse
            // list order: ids 3, 5, 13 with "3,13" give rows 13, 3, 5.
            table.moveRow(table.rowCount() - 1, 0);
        }
    }
    // Sorting happens here, after filling, so the loop below finds rows at their shown positions.
    form.applyOrder();
    widgets::DataGrid& grid = *form.grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        // Rows are matched by code because sorting may have moved them from the order they were
        // added in.
        const int id = grid.value(row, kKod).toInt();
        if (tickedIds.contains(id)) grid.setTicked(row, true);
        if (positionOn && id == *positionOn) grid.setCurrentRow(row);
    }
    // No positioned entry: the first row is made current.
    if (!positionOn && grid.rowCount() > 0) grid.setCurrentRow(0);
    if (hideCode) form.hideCodeColumn();
    if (fitWidth) {
        // The longest name's character count is added as pixels, then the width is held to 95% of
        // the screen's free width: 1920 gives at most 1824.
        int width = form.width() + int(longest);
        if (const QScreen* screen = form.screen()) {
            const int available = screen->availableGeometry().width();
            width = std::min(width, available - available * 5 / 100);
        }
        form.resize(width, form.height());
    }

    if (widgets::ExecDialog(form) != QDialog::Accepted) {
        // Cancel or any other end gives back the preselected entries found in the list, and false.
        chosen = preselectedResult;
        return false;
    }
    chosen.clear();
    if (!multi) {
        const int row = grid.currentRow();
        // An accepted dialog with no current row returns an empty list but still true; DOP is
        // never returned.
        if (row >= 0)
            chosen.append({grid.value(row, kKod).toInt(), grid.value(row, kName).toString(), QString()});
        return true;
    }
    // The search filter is dropped before the ticked rows are read.
    grid.clearFilters();
    for (const int row : grid.tickedRows())
        chosen.append({grid.value(row, kKod).toInt(), grid.value(row, kName).toString(), QString()});
    return true;
}

} // namespace vorlan::refdata
