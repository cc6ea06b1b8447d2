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
    DT1 = new widgets::DateBox(widgets::monthStart(today), this);
    DT1->setObjectName(QStringLiteral("DT1"));
    DT2 = new widgets::DateBox(widgets::monthEnd(today.addMonths(1)), this);
    DT2->setObjectName(QStringLiteral("DT2"));
    PrintNewButton = commands().addButton("PrintNewButton", QStringLiteral("Печать новых талонов"));
    PrintNewButton->setEnabled(false); // the rights enable it
    RePrintButton = commands().addButton("RePrintButton", layout.rePrintCaption);
    commands().addStretch();

    widgets::DataGrid* g = grid();
    g->setAlternatingRowColors(true);
    g->addColumn(QStringLiteral("FDATE"), QStringLiteral("с"), 80).displayFormat =
        QStringLiteral("dd.mm.yyyy");
    g->addColumn(QStringLiteral("FDATE_END"), QStringLiteral("по"), 80).displayFormat =
        QStringLiteral("dd.mm.yyyy");
    g->addColumn(QStringLiteral("POLIGONNAME"), QStringLiteral("Полигон"), 200);
    g->addColumn(QStringLiteral("CARRIERNAME"), QStringLiteral("Перевозчик"), 260);
    layout.numberColumns(*g);
    g->addColumn(QStringLiteral("PRINTDATE"), QStringLiteral("Дата печати"), 90).displayFormat =
        QStringLiteral("dd/mm/yyyy");
    g->addColumn(QStringLiteral("USERNAME"), QStringLiteral("Пользователь"), 120);

    auto* filters = new QHBoxLayout;
    placeCommandsIn(filters, 1);
    filters->addWidget(new QLabel(QStringLiteral("Период от"), this));
    filters->addWidget(DT1);
    filters->addWidget(new QLabel(QStringLiteral("до"), this));
    filters->addWidget(DT2);
    const refdata::PoligonCarrierFilter boxes = refdata::addPoligonCarrierFilter(
        this, filters, context.selection, QStringLiteral("Полигон"), QStringLiteral("Контрагент"));
    PoligonBox = boxes.poligons;
    KontragentBox = boxes.carriers;
    addTopRow(filters);
    resize(layout.width, 600);

    connect(DT1, &widgets::DateBox::dateCommitted, this, &TalonJournalWindow::filterChanged);
    connect(DT2, &widgets::DateBox::dateCommitted, this, &TalonJournalWindow::filterChanged);
    connect(PoligonBox, &refdata::TSelectBox::OnSelectChange, this, &TalonJournalWindow::filterChanged);
    connect(KontragentBox, &refdata::TSelectBox::OnSelectChange, this, &TalonJournalWindow::filterChanged);
    connect(PrintNewButton, &QAbstractButton::clicked, this, &TalonJournalWindow::PrintNewButtonClick);
    connect(RePrintButton, &QAbstractButton::clicked, this, &TalonJournalWindow::RePrintButtonClick);
}

TalonJournalWindow::~TalonJournalWindow() = default;

TalonJournalFilter TalonJournalWindow::filter() const {
    return {DT1->date(), DT2->date(), PoligonBox->Poligon().GetSQLINstring(),
            KontragentBox->CARRIERS().GetSQLINstring()};
}

db::TableStatements TalonJournalWindow::statements() const {
    db::TableStatements s; // read only: no row statements
    s.select = m_statement(filter(), fdb().CurrentUser);
    return s;
}

QDate TalonJournalWindow::periodStart() const {
    return widgets::monthStart(DT1->date());
}

QDate TalonJournalWindow::periodEnd() const {
    return widgets::monthEnd(DT2->date());
}

QVariant TalonJournalWindow::currentValue(const char* field) const {
    return list().fieldValue(QLatin1String(field));
}

void TalonJournalWindow::filterChanged() {
    if (DT2->date() < DT1->date()) DT2->setDate(DT1->date());
    refresh();
}

} // namespace vorlan::talons
