#include "talons/ui/TalonsTKOList.h"

#include "db/DataSet.h"
#include "frame/CommandBar.h"
#include "frame/WindowFrame.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "session/TFDB.h"
#include "talons/ui/ListAktInDetail.h"
#include "talons/ui/PrintNewTalonTKO.h"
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

TTalonsTKOListForm::TTalonsTKOListForm(const frame::WindowContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_fdb(context.fdb),
      m_selection(std::make_unique<refdata::FDBPoligonInterface>(m_fdb, this)),
      m_list(std::make_unique<db::DataSet>(m_fdb.database(), m_fdb.SelectTransaction(),
                                           m_fdb.EditTransaction())) {
    setObjectName(QStringLiteral("TalonsTKOListForm"));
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
    KontragentBox->setDefaultText(QStringLiteral("==ВСЕ=="));

    auto* commands = new frame::CommandBar(this);
    PrintNewButton = commands->addButton("PrintNewButton", QStringLiteral("Печать новых талонов"));
    RePrintButton = commands->addButton("RePrintButton", QStringLiteral("Распечатать диапазон еще раз"));
    PrintNewButton->setEnabled(false); // the rights enable them
    RePrintButton->setEnabled(false);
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
    DBGridEh1->addColumn(QStringLiteral("MINN"), QStringLiteral("Номера талонов|C"), 80);
    DBGridEh1->addColumn(QStringLiteral("MAXN"), QStringLiteral("Номера талонов|По"), 80);
    widgets::GridColumn& count =
        DBGridEh1->addColumn(QStringLiteral("FCOUNT"), QStringLiteral("Номера талонов|Итого, шт."), 90);
    count.footer = widgets::FooterKind::Sum;
    count.footerColor = QColor(Qt::yellow);
    DBGridEh1->addColumn(QStringLiteral("PRINTDATE"), QStringLiteral("Дата печати"), 90).displayFormat =
        QStringLiteral("dd/mm/yyyy");
    DBGridEh1->addColumn(QStringLiteral("USERNAME"), QStringLiteral("Пользователь"), 120);
    DBGridEh1->setFilterRowVisible(true);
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
    resize(1200, 600);

    connect(DT1, &widgets::FilterDateEdit::dateCommitted, this, &TTalonsTKOListForm::filterChanged);
    connect(DT2, &widgets::FilterDateEdit::dateCommitted, this, &TTalonsTKOListForm::filterChanged);
    connect(PoligonBox, &refdata::TSelectBox::OnSelectChange, this, &TTalonsTKOListForm::filterChanged);
    connect(KontragentBox, &refdata::TSelectBox::OnSelectChange, this, &TTalonsTKOListForm::filterChanged);
    connect(PrintNewButton, &QAbstractButton::clicked, this, &TTalonsTKOListForm::PrintNewButtonClick);
    connect(RePrintButton, &QAbstractButton::clicked, this, &TTalonsTKOListForm::RePrintButtonClick);
    connect(DBGridEh1, &widgets::DataGrid::cellDoubleClicked, this, &TTalonsTKOListForm::DBGridEh1DblClick);
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QString(), [this] { RefreshList(); });
}

TTalonsTKOListForm::~TTalonsTKOListForm() {
    delete DBGridEh1; // the grid lets go of the list before the list goes
    DBGridEh1 = nullptr;
}

TalonJournalFilter TTalonsTKOListForm::filter() const {
    return {DT1->date(), DT2->date(), PoligonBox->Poligon().GetSQLINstring(),
            KontragentBox->CARRIERS().GetSQLINstring()};
}

void TTalonsTKOListForm::filterChanged() {
    if (DT2->date() < DT1->date()) DT2->setDate(DT1->date());
    RefreshList();
}

void TTalonsTKOListForm::RefreshList() {
    try {
        const db::Statement s = talonsTkoListStatement(filter(), m_fdb.CurrentUser);
        m_list->close();
        m_list->setSelect(s);
        m_list->open();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

void TTalonsTKOListForm::PrintNewButtonClick() {
    TPrintTalonTKOForm form(m_context, this);
    form.presetPeriod(monthStart(DT1->date()), monthEnd(DT2->date()));
    widgets::ExecDialog(form);
}

void TTalonsTKOListForm::RePrintButtonClick() {
    if (!m_list->isActive() || m_list->isEmpty() || m_list->currentRow() < 0) {
        widgets::ShowMessage(QStringLiteral("Укажите даипазон который надо распечатать"), this);
        return;
    }
    const auto v = [this](const char* field) { return m_list->fieldValue(QLatin1String(field)); };
    TPrintTalonTKOForm form(m_context, this);
    form.presetRange(v("MINN").toInt(), v("MAXN").toInt(), v("FDATE").toDate(), v("FDATE_END").toDate(),
                     v("POLIGON").toInt(), v("POLIGONNAME").toString(), v("CARRIER").toInt(),
                     v("CARRIERNAME").toString());
    widgets::ExecDialog(form);
}

void TTalonsTKOListForm::DBGridEh1DblClick() {
    if (!m_list->isActive() || m_list->isEmpty() || m_list->currentRow() < 0) return;
    const auto v = [this](const char* field) { return m_list->fieldValue(QLatin1String(field)); };
    const QDate fdate = v("FDATE").toDate();
    TListAktInDetailForm detail(
        m_context, {fdate, v("POLIGON").toInt(), v("CARRIER").toInt(), v("MINN").toInt(), v("MAXN").toInt()},
        this);
    detail.Label1->setText(QStringLiteral("Месяц %1.%2").arg(fdate.month()).arg(fdate.year()));
    detail.Label2->setText(QStringLiteral("Перевозчик ") + v("CARRIERNAME").toString());
    detail.Label3->setText(QStringLiteral("Полигон ") + v("POLIGONNAME").toString());
    widgets::ExecDialog(detail);
}

} // namespace vorlan::talons
