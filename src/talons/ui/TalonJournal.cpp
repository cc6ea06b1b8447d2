/*
 * The journal of issued talon ranges, a read-only ListWindow. Its select statement comes from the
 * Layout's statement function, given the current filter and the current user. Layout also supplies
 * the object name, the number columns, the reprint caption and the width. The filter is two dates
 * plus the landfill and counterparty boxes, and each committed change refreshes the list.
 */
#include "talons/ui/TalonJournal.h"

#include "db/DataSet.h"
#include "refdata/ui/FilterRow.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

namespace vorlan::talons {

namespace {} // namespace

TalonJournalWindow::TalonJournalWindow(const frame::WindowContext& context, const Layout& layout,
                                       QWidget* parent)
    : frame::ListWindow(context, {layout.objectName, QStringLiteral("Журнал талонов"), {}}, parent),
      m_statement(layout.statement) {
    const QDate today = QDate::currentDate();
    // The default period runs from the start of this month to the end of next month: on 10 March,
    // from 1 March to 30 April.
    m_dt1 = new widgets::DateBox(widgets::monthStart(today), this);
    m_dt1->setObjectName(QStringLiteral("DT1"));
    m_dt2 = new widgets::DateBox(widgets::monthEnd(today.addMonths(1)), this);
    m_dt2->setObjectName(QStringLiteral("DT2"));
    m_printNewButton = commands().addButton("PrintNewButton", QStringLiteral("Печать новых талонов"));
    m_printNewButton->setEnabled(false); // the rights enable it
    m_rePrintButton = commands().addButton("RePrintButton", layout.rePrintCaption);
    commands().addStretch();

    widgets::DataGrid* g = grid();
    g->setAlternatingRowColors(true);
    g->addColumn(QStringLiteral("FDATE"), QStringLiteral("с"), 80).displayFormat =
        QStringLiteral("dd.mm.yyyy");
    g->addColumn(QStringLiteral("FDATE_END"), QStringLiteral("по"), 80).displayFormat =
        QStringLiteral("dd.mm.yyyy");
    g->addColumn(QStringLiteral("POLIGONNAME"), QStringLiteral("Полигон"), 200);
    g->addColumn(QStringLiteral("CARRIERNAME"), QStringLiteral("Перевозчик"), 260);
    // The layout's own number columns go between the carrier and the print date.
    layout.numberColumns(*g);
    g->addColumn(QStringLiteral("PRINTDATE"), QStringLiteral("Дата печати"), 90).displayFormat =
        QStringLiteral("dd/mm/yyyy");
    g->addColumn(QStringLiteral("USERNAME"), QStringLiteral("Пользователь"), 120);

    auto* filters = new QHBoxLayout;
    placeCommandsIn(filters, 1);
    filters->addWidget(new QLabel(QStringLiteral("Период от"), this));
    filters->addWidget(m_dt1);
    filters->addWidget(new QLabel(QStringLiteral("до"), this));
    filters->addWidget(m_dt2);
    const refdata::PoligonCarrierFilter boxes = refdata::addPoligonCarrierFilter(
        this, filters, context.selection, QStringLiteral("Полигон"), QStringLiteral("Контрагент"));
    m_poligonBox = boxes.poligons;
    m_kontragentBox = boxes.carriers;
    addTopRow(filters);
    resize(layout.width, 600);

    connect(m_dt1, &widgets::DateBox::dateCommitted, this, &TalonJournalWindow::filterChanged);
    connect(m_dt2, &widgets::DateBox::dateCommitted, this, &TalonJournalWindow::filterChanged);
    connect(m_poligonBox, &refdata::TSelectBox::OnSelectChange, this, &TalonJournalWindow::filterChanged);
    connect(m_kontragentBox, &refdata::TSelectBox::OnSelectChange, this, &TalonJournalWindow::filterChanged);
    connect(m_printNewButton, &QAbstractButton::clicked, this, &TalonJournalWindow::PrintNewButtonClick);
    connect(m_rePrintButton, &QAbstractButton::clicked, this, &TalonJournalWindow::RePrintButtonClick);
}

TalonJournalWindow::~TalonJournalWindow() = default;

TalonJournalFilter TalonJournalWindow::filter() const {
    // The boxes give their choices as SQL IN strings for the statement to use.
    return {m_dt1->date(), m_dt2->date(), m_poligonBox->Poligon().GetSQLINstring(),
            m_kontragentBox->CARRIERS().GetSQLINstring()};
}

db::TableStatements TalonJournalWindow::statements() const {
    db::TableStatements s; // read only: no row statements
    // The statement is built on each call, so it always reflects the filter at that moment.
    s.select = m_statement(filter(), fdb().CurrentUser);
    return s;
}

// The range is widened to whole months: a start of 15 March gives 1 March.
QDate TalonJournalWindow::periodStart() const {
    return widgets::monthStart(m_dt1->date());
}

// An end of 10 April gives 30 April; filter() itself passes the dates unwidened.
QDate TalonJournalWindow::periodEnd() const {
    return widgets::monthEnd(m_dt2->date());
}

QVariant TalonJournalWindow::currentValue(const char* field) const {
    return list().fieldValue(QLatin1String(field));
}

void TalonJournalWindow::filterChanged() {
    // An end before the start is pulled up to the start before the list reloads.
    if (m_dt2->date() < m_dt1->date()) m_dt2->setDate(m_dt1->date());
    refresh();
}

} // namespace vorlan::talons
