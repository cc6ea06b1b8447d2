#include "talons/ui/TalonsPromList.h"

#include "db/DataSet.h"
#include "frame/CommandBar.h"
#include "frame/WindowFrame.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "session/TFDB.h"
#include "talons/ui/PrintNewTalonProm.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/FilterDateEdit.h"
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

TTalonsPromListForm::TTalonsPromListForm(const frame::WindowContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_fdb(context.fdb),
      m_selection(std::make_unique<refdata::FDBPoligonInterface>(m_fdb, this)),
      m_list(std::make_unique<db::DataSet>(m_fdb.database(), m_fdb.SelectTransaction(),
                                           m_fdb.EditTransaction())) {
    setObjectName(QStringLiteral("TalonsPromListForm"));
    setWindowTitle(QStringLiteral("Журнал талонов"));
    const QDate today = QDate::currentDate();
    DT1 = new widgets::FilterDateEdit(monthStart(today), this);
    DT1->setObjectName(QStringLiteral("DT1"));
    DT2 = new widgets::FilterDateEdit(monthEnd(today.addMonths(1)), this);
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
    KontragentBox->setSType(1);
    KontragentBox->setDefaultText(QStringLiteral("==ВСЕ=="));

    auto* commands = new frame::CommandBar(this);
    PrintNewButton = commands->addButton("PrintNewButton", QStringLiteral("Печать новых талонов"));
    PrintNewButton->setEnabled(false); // the rights enable it
    RePrintButton = commands->addButton("RePrintButton", QStringLiteral("Распечатать талон еще раз"));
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
    DBGridEh1->addColumn(QStringLiteral("NOMER"), QStringLiteral("Номер талона"), 90);
    DBGridEh1->addColumn(QStringLiteral("PRINTDATE"), QStringLiteral("Дата печати"), 90).displayFormat =
        QStringLiteral("dd/mm/yyyy");
    DBGridEh1->addColumn(QStringLiteral("USERNAME"), QStringLiteral("Пользователь"), 120);
    DBGridEh1->setKeyField(QStringLiteral("IND"));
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
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(DBGridEh1, 1);
    resize(1100, 600);

    connect(DT1, &widgets::FilterDateEdit::dateCommitted, this, &TTalonsPromListForm::filterChanged);
    connect(DT2, &widgets::FilterDateEdit::dateCommitted, this, &TTalonsPromListForm::filterChanged);
    connect(PoligonBox, &refdata::TSelectBox::OnSelectChange, this, &TTalonsPromListForm::filterChanged);
    connect(KontragentBox, &refdata::TSelectBox::OnSelectChange, this, &TTalonsPromListForm::filterChanged);
    connect(PrintNewButton, &QAbstractButton::clicked, this, &TTalonsPromListForm::PrintNewButtonClick);
    connect(RePrintButton, &QAbstractButton::clicked, this, &TTalonsPromListForm::RePrintButtonClick);
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QString(), [this] { RefreshList(); });
}

TTalonsPromListForm::~TTalonsPromListForm() {
    delete DBGridEh1; // the grid lets go of the list before the list goes
    DBGridEh1 = nullptr;
}

TalonJournalFilter TTalonsPromListForm::filter() const {
    return {DT1->date(), DT2->date(), PoligonBox->Poligon().GetSQLINstring(),
            KontragentBox->CARRIERS().GetSQLINstring()};
}

void TTalonsPromListForm::filterChanged() {
    if (DT2->date() < DT1->date()) DT2->setDate(DT1->date());
    RefreshList();
}

void TTalonsPromListForm::RefreshList() {
    try {
        const db::Statement s = talonsPromListStatement(filter(), m_fdb.CurrentUser);
        m_list->close();
        m_list->setSelect(s);
        m_list->open();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

void TTalonsPromListForm::PrintNewButtonClick() {
    TPrintTalonPromForm form(m_context, this);
    form.presetPeriod(monthStart(DT1->date()), monthEnd(DT2->date()));
    widgets::ExecDialog(form);
    RefreshList();
}

void TTalonsPromListForm::RePrintButtonClick() {
    if (!m_list->isActive() || m_list->isEmpty() || m_list->currentRow() < 0) {
        widgets::ShowMessage(QStringLiteral("Укажите талон, который необходимо распечатать"), this);
        return;
    }
    const auto v = [this](const char* field) { return m_list->fieldValue(QLatin1String(field)); };
    TPrintTalonPromForm form(m_context, this);
    form.presetTalon(v("IND").toLongLong(), v("NOMER").toInt(), v("FDATE").toDate(), v("FDATE_END").toDate(),
                     v("POLIGON").toInt(), v("POLIGONNAME").toString(), v("CARRIER").toInt(),
                     v("CARRIERNAME").toString(), v("FKKO_LIST").toString());
    widgets::ExecDialog(form);
}

} // namespace vorlan::talons
