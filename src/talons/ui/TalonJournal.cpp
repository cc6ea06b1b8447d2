#include "talons/ui/TalonJournal.h"

#include "db/DataSet.h"
#include "frame/CommandBar.h"
#include "frame/WindowFrame.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vorlan::talons {

namespace {

QDate monthStart(const QDate& d) {
    return QDate(d.year(), d.month(), 1);
}
QDate monthEnd(const QDate& d) {
    return monthStart(d).addMonths(1).addDays(-1);
}

} // namespace

TalonJournalWindow::TalonJournalWindow(const frame::WindowContext& context, const Layout& layout,
                                       QWidget* parent)
    : QWidget(parent), m_context(context), m_fdb(context.fdb),
      m_list(std::make_unique<db::DataSet>(m_fdb.database(), m_fdb.SelectTransaction(),
                                           m_fdb.EditTransaction())),
      m_statement(layout.statement),
      m_selection(std::make_unique<refdata::FDBPoligonInterface>(m_fdb, this)) {
    setObjectName(QLatin1String(layout.objectName));
    setWindowTitle(QStringLiteral("Журнал талонов"));
    const QDate today = QDate::currentDate();
    DT1 = new widgets::DateBox(monthStart(today), this);
    DT1->setObjectName(QStringLiteral("DT1"));
    DT2 = new widgets::DateBox(monthEnd(today.addMonths(1)), this);
    DT2->setObjectName(QStringLiteral("DT2"));
    PoligonBox = new refdata::TPoligonSelectBox(this);
    PoligonBox->setObjectName(QStringLiteral("PoligonBox"));
    PoligonBox->setPoligonInterface(m_selection.get());
    PoligonBox->setExtendetSelect(true);
    PoligonBox->setDefaultText(QStringLiteral("==ВСЕ=="));
    KontragentBox = new refdata::TCARRIERSSelectBox(this);
    KontragentBox->setObjectName(QStringLiteral("KontragentBox"));
    KontragentBox->setPoligonInterface(m_selection.get());
    KontragentBox->setExtendetSelect(true);
    KontragentBox->setDefaultText(QStringLiteral("==ВСЕ=="));

    auto* commands = new frame::CommandBar(this);
    PrintNewButton = commands->addButton("PrintNewButton", QStringLiteral("Печать новых талонов"));
    PrintNewButton->setEnabled(false); // the rights enable it
    RePrintButton = commands->addButton("RePrintButton", layout.rePrintCaption);
    commands->addStretch();

    DBGridEh1 = new widgets::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setAlternatingRowColors(true);
    DBGridEh1->addColumn(QStringLiteral("FDATE"), QStringLiteral("с"), 80).displayFormat =
        QStringLiteral("dd.mm.yyyy");
    DBGridEh1->addColumn(QStringLiteral("FDATE_END"), QStringLiteral("по"), 80).displayFormat =
        QStringLiteral("dd.mm.yyyy");
    DBGridEh1->addColumn(QStringLiteral("POLIGONNAME"), QStringLiteral("Полигон"), 200);
    DBGridEh1->addColumn(QStringLiteral("CARRIERNAME"), QStringLiteral("Перевозчик"), 260);
    layout.numberColumns(*DBGridEh1);
    DBGridEh1->addColumn(QStringLiteral("PRINTDATE"), QStringLiteral("Дата печати"), 90).displayFormat =
        QStringLiteral("dd/mm/yyyy");
    DBGridEh1->addColumn(QStringLiteral("USERNAME"), QStringLiteral("Пользователь"), 120);
    DBGridEh1->setDataSet(m_list.get());

    auto* filters = new QHBoxLayout;
    filters->addWidget(commands, 1);
    filters->addWidget(new QLabel(QStringLiteral("Период от"), this));
    filters->addWidget(DT1);
    filters->addWidget(new QLabel(QStringLiteral("до"), this));
    filters->addWidget(DT2);
    filters->addWidget(new QLabel(QStringLiteral("Полигон"), this));
    filters->addWidget(PoligonBox, 1);
    filters->addWidget(new QLabel(QStringLiteral("Контрагент"), this));
    filters->addWidget(KontragentBox, 1);
    auto* rows = new QVBoxLayout(this);
    rows->addLayout(filters);
    rows->addWidget(DBGridEh1, 1);
    resize(layout.width, 600);

    connect(DT1, &widgets::DateBox::dateCommitted, this, &TalonJournalWindow::filterChanged);
    connect(DT2, &widgets::DateBox::dateCommitted, this, &TalonJournalWindow::filterChanged);
    connect(PoligonBox, &refdata::TSelectBox::OnSelectChange, this, &TalonJournalWindow::filterChanged);
    connect(KontragentBox, &refdata::TSelectBox::OnSelectChange, this, &TalonJournalWindow::filterChanged);
    connect(PrintNewButton, &QAbstractButton::clicked, this, &TalonJournalWindow::PrintNewButtonClick);
    connect(RePrintButton, &QAbstractButton::clicked, this, &TalonJournalWindow::RePrintButtonClick);
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QString(), [this] { RefreshList(); });
}

TalonJournalWindow::~TalonJournalWindow() {
    delete DBGridEh1; // the grid lets go of the list before the list goes
    DBGridEh1 = nullptr;
}

TalonJournalFilter TalonJournalWindow::filter() const {
    return {DT1->date(), DT2->date(), PoligonBox->Poligon().GetSQLINstring(),
            KontragentBox->CARRIERS().GetSQLINstring()};
}

QDate TalonJournalWindow::periodStart() const {
    return monthStart(DT1->date());
}

QDate TalonJournalWindow::periodEnd() const {
    return monthEnd(DT2->date());
}

bool TalonJournalWindow::hasCurrentRow() const {
    return m_list->isActive() && !m_list->isEmpty() && m_list->currentRow() >= 0;
}

QVariant TalonJournalWindow::currentValue(const char* field) const {
    return m_list->fieldValue(QLatin1String(field));
}

void TalonJournalWindow::filterChanged() {
    if (DT2->date() < DT1->date()) DT2->setDate(DT1->date());
    RefreshList();
}

void TalonJournalWindow::RefreshList() {
    try {
        const db::Statement s = m_statement(filter(), m_fdb.CurrentUser);
        m_list->close();
        m_list->setSelect(s);
        m_list->open();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

} // namespace vorlan::talons
