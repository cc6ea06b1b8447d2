#include "talons/ui/PrintNewTalonProm.h"

#include "frame/WindowFrame.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "refdata/ui/SelectForm1.h"
#include "reports/TemplateStore.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/ui/GetReport.h"
#include "session/TFDB.h"
#include "talons/issue/PrintTalons.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vorlan::talons {

namespace {

QDateEdit* dateEdit(QWidget* parent, const char* name, const QDate& date) {
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

} // namespace

TPrintTalonPromForm::TPrintTalonPromForm(const frame::WindowContext& context, QWidget* parent)
    : QDialog(parent), m_fdb(context.fdb), m_store(context.templates),
      m_selection(std::make_unique<refdata::FDBPoligonInterface>(m_fdb, this)) {
    setObjectName(QStringLiteral("PrintTalonPromForm"));
    setWindowTitle(QStringLiteral("Печать талонов на промышленные отходы"));
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    dtBeg = dateEdit(this, "dtBeg", first);
    dtEnd = dateEdit(this, "dtEnd", first.addMonths(1).addDays(-1));
    KontragentBox = new refdata::TCARRIERSSelectBox(this);
    KontragentBox->setObjectName(QStringLiteral("KontragentBox"));
    KontragentBox->setPoligonInterface(m_selection.get());
    KontragentBox->setSType(1);
    PoligonBox = new refdata::TPoligonSelectBox(this);
    PoligonBox->setObjectName(QStringLiteral("PoligonBox"));
    PoligonBox->setPoligonInterface(m_selection.get());
    KlassPromSpr = new refdata::TSpravochikSelectBox(this);
    KlassPromSpr->setObjectName(QStringLiteral("KlassPromSpr"));
    KlassPromSpr->setShowKod(false);
    KlassPromSpr->setDefaultText(QStringLiteral("Не указан"));
    KlassPromSpr->clear_all();
    NumberLabel = new QLabel(QStringLiteral("Количество"), this);
    NumberLabel->setObjectName(QStringLiteral("NumberLabel"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, 999999);
    SpinEdit1->setValue(1);
    Button1 = new QPushButton(QStringLiteral("Распечатать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    for (const refdata::TFKKO& t : m_fdb.FKKOCach)
        FKKOspr.append({qint32(t.IND & 0xFFFFFFFF), t.Fname, QString::number(t.CLASSOP)});

    auto* period = new QHBoxLayout;
    period->addWidget(dtBeg);
    period->addWidget(new QLabel(QStringLiteral("по"), this));
    period->addWidget(dtEnd);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Период с"), period);
    form->addRow(QStringLiteral("Контрагент"), KontragentBox);
    form->addRow(QStringLiteral("Полигон"), PoligonBox);
    form->addRow(QStringLiteral("Класс отходов"), KlassPromSpr);
    form->addRow(NumberLabel, SpinEdit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(560, 260);

    connect(Button1, &QPushButton::clicked, this, &TPrintTalonPromForm::Button1Click);
    connect(KlassPromSpr, &refdata::TSelectBox::OnFindButtonClick, this,
            &TPrintTalonPromForm::KlassPromSprButtonClick);
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QString());
}

TPrintTalonPromForm::~TPrintTalonPromForm() = default;

void TPrintTalonPromForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (ind <= 0) return;
    for (QWidget* w : {static_cast<QWidget*>(dtBeg), static_cast<QWidget*>(dtEnd),
                       static_cast<QWidget*>(KontragentBox), static_cast<QWidget*>(PoligonBox),
                       static_cast<QWidget*>(KlassPromSpr), static_cast<QWidget*>(SpinEdit1)})
        w->setEnabled(false);
}

void TPrintTalonPromForm::presetPeriod(const QDate& beg, const QDate& end) {
    dtBeg->setDate(beg);
    dtEnd->setDate(end);
}

void TPrintTalonPromForm::presetTalon(qint64 talonInd, int nomer, const QDate& fdate, const QDate& fdateEnd,
                                      int poligon, const QString& poligonName, int carrier,
                                      const QString& carrierName, const QString& fkkoList) {
    NumberLabel->setText(QStringLiteral("Номер"));
    SpinEdit1->setValue(nomer);
    presetPeriod(fdate, fdateEnd);
    PoligonBox->Select(poligon, poligonName);
    KontragentBox->Select(carrier, carrierName);
    if (fkkoList != QStringLiteral(",")) {
        KlassPromSpr->clear();
        refdata::arraySpravochnik chosen;
        for (const refdata::TFKKO& t : fkkoFromList(fkkoList, m_fdb.FKKOCach))
            chosen.append({qint32(t.IND & 0xFFFFFFFF), t.Fname, QString::number(t.CLASSOP)});
        KlassPromSpr->setSelectedArray(chosen);
    }
    ind = talonInd;
}

void TPrintTalonPromForm::KlassPromSprButtonClick() {
    refdata::arraySpravochnik chosen;
    refdata::SelectFromSpravochnik(FKKOspr, KlassPromSpr->SelectedKod(), true, chosen, true, true, this);
    KlassPromSpr->setSelectedArray(chosen);
}

bool TPrintTalonPromForm::validate() {
    if (SpinEdit1->value() < 1) {
        widgets::ShowMessage(QStringLiteral("Номер должен быть больше нуля."), this);
        return false;
    }
    if (KontragentBox->CARRIERS()._id.value_or(-1) < 0) {
        widgets::ShowMessage(QStringLiteral("Выбери Контрагента!"), this);
        return false;
    }
    if (PoligonBox->Poligon()._ID.value_or(-1) < 0) {
        widgets::ShowMessage(QStringLiteral("Выбери Полигон!"), this);
        return false;
    }
    if (KlassPromSpr->isEnabled() && KlassPromSpr->SelectedArray().isEmpty()) {
        widgets::ShowMessage(QStringLiteral("Укажите класс отходов!"), this);
        return false;
    }
    return true;
}

void TPrintTalonPromForm::Button1Click() {
    if (!validate()) return;
    TalonIssue issue = issueBy(m_fdb.CurrentUser);
    issue.dtBeg = dtBeg->date();
    issue.dtEnd = dtEnd->date();
    issue.carrier = *KontragentBox->CARRIERS()._id;
    issue.poligon = *PoligonBox->Poligon()._ID;
    issue.tarif = TNewTalonData::kTarifWithWasteTypes;
    for (const refdata::CachSpravochnik& e : KlassPromSpr->SelectedArray())
        issue.fkko.append(e.id);
    issue.klassOthod = klassOthodText(fkkoFromList(fkkoListText(issue.fkko), m_fdb.FKKOCach));
    CurrentKey = issueKey(issue);

    Button1->setEnabled(false);
    Button1->setText(QStringLiteral("Генерация талонов..."));
    bool written = false;
    try {
        if (NumberLabel->text() == QStringLiteral("Количество"))
            m_outcome = issuePromTalons(m_fdb, issue, SpinEdit1->value(), QDate::currentDate().year());
        else
            m_outcome = reprintPromTalon(m_fdb, issue, SpinEdit1->value());
        minNom = m_outcome.minNom;
        maxNom = m_outcome.maxNom;
        written = true;
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
    Button1->setText(QStringLiteral("Распечатать"));
    Button1->setEnabled(true);
    if (!written) return;

    reports::Report report;
    if (!m_store || !reports::GetReport(*m_store, QString::fromLatin1(kTalonTemplateProm), report,
                                        QDate::currentDate(), this))
        return;
    try {
        setTalonsReport(m_fdb, report, issue, minNom, maxNom, true,
                        {QString(), PoligonBox->text(), KontragentBox->CARRIERS().Name});
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
        return;
    }
    if (!report.prepare()) {
        widgets::ShowError(widgets::ProgramCaption(), report.errorString(), this);
        return;
    }
    reports::ReportPreview preview(report.preparedDocument(), this);
    widgets::ExecDialog(preview);
}

} // namespace vorlan::talons
