#include "talons/ui/PrintNewTalonProm.h"

#include "refdata/ui/GarbageSelectBox.h"
#include "refdata/ui/SelectForm1.h"
#include "reports/engine/Report.h"
#include "reports/ui/GetReport.h"
#include "session/TFDB.h"
#include "talons/issue/PrintTalons.h"
#include "widgets/DateBox.h"
#include "widgets/MessageBox.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace vorlan::talons {

TPrintTalonPromForm::TPrintTalonPromForm(const frame::WindowContext& context, QWidget* parent)
    : TalonIssueWindow(context, "PrintTalonPromForm", QStringLiteral("Печать талонов на промышленные отходы"),
                       1, parent) {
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

    for (const refdata::TFKKO& t : m_fdb.FKKOCach)
        FKKOspr.append({qint32(t.IND & 0xFFFFFFFF), t.Fname, QString::number(t.CLASSOP)});

    formRows()->addRow(QStringLiteral("Класс отходов"), KlassPromSpr);
    formRows()->addRow(NumberLabel, SpinEdit1);
    resize(560, 260);

    connect(Button1, &QPushButton::clicked, this, &TPrintTalonPromForm::Button1Click);
    connect(KlassPromSpr, &refdata::TSelectBox::OnFindButtonClick, this,
            &TPrintTalonPromForm::KlassPromSprButtonClick);
}

void TPrintTalonPromForm::showEvent(QShowEvent* event) {
    TalonIssueWindow::showEvent(event);
    if (ind <= 0) return;
    for (QWidget* w : {static_cast<QWidget*>(dtBeg), static_cast<QWidget*>(dtEnd),
                       static_cast<QWidget*>(KontragentBox), static_cast<QWidget*>(PoligonBox),
                       static_cast<QWidget*>(KlassPromSpr), static_cast<QWidget*>(SpinEdit1)})
        w->setEnabled(false);
}

void TPrintTalonPromForm::presetTalon(qint64 talonInd, int nomer, const QDate& fdate, const QDate& fdateEnd,
                                      int poligon, const QString& poligonName, int carrier,
                                      const QString& carrierName, int region, const QString& fkkoList) {
    NumberLabel->setText(QStringLiteral("Номер"));
    SpinEdit1->setValue(nomer);
    presetPeriod(fdate, fdateEnd);
    presetPlace(poligon, poligonName, carrier, carrierName, region);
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
    if (!checkPeriod()) return false;
    if (SpinEdit1->value() < 1) {
        widgets::ShowMessage(QStringLiteral("Номер должен быть больше нуля."), this);
        return false;
    }
    if (!checkPlace(QStringLiteral("Выбери Контрагента!"), QStringLiteral("Выбери Полигон!"))) return false;
    if (KlassPromSpr->isEnabled() && KlassPromSpr->SelectedArray().isEmpty()) {
        widgets::ShowMessage(QStringLiteral("Укажите класс отходов!"), this);
        return false;
    }
    return true;
}

void TPrintTalonPromForm::Button1Click() {
    if (!validate()) return;
    TalonIssue issue = placedIssue();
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
            m_outcome =
                issuePromTalons(m_fdb, issue, SpinEdit1->value(), QDate::currentDate().year(), [this] {
                    Button1->setText(QStringLiteral("Номер талона занят другой программой, ожидание…"));
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // show it now
                });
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
    previewTalons(report, issue, minNom, maxNom, true,
                  {QString(), PoligonBox->text(), KontragentBox->CARRIERS().Name});
}

} // namespace vorlan::talons
