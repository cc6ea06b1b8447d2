/*
 * Issues industrial talons on top of TalonIssueWindow, adding a waste type selector and one number
 * box. "Распечатать" checks the inputs and builds a TalonIssue carrying the chosen waste types. In
 * count mode it issues that many new talons; in reprint mode it writes the one talon with the
 * entered number again. It then loads the industrial template and previews the talons written. The
 * label over the number box chooses the mode: presetTalon switches it to "Номер" and stores the
 * talon's ind, and showEvent then locks every input. FKKOspr is filled once from the data module's
 * FKKO cache and is the list the selector's find button offers.
 */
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
    m_klassPromSpr = new refdata::TSpravochikSelectBox(this);
    m_klassPromSpr->setObjectName(QStringLiteral("KlassPromSpr"));
    m_klassPromSpr->setShowKod(false);
    m_klassPromSpr->setDefaultText(QStringLiteral("Не указан"));
    m_klassPromSpr->clear_all();
    m_numberLabel = new QLabel(QStringLiteral("Количество"), this);
    m_numberLabel->setObjectName(QStringLiteral("NumberLabel"));
    m_spinEdit1 = new QSpinBox(this);
    m_spinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The box allows 0 so that validate, not silent clamping, answers a zero with its message.
    m_spinEdit1->setRange(0, 999999);
    m_spinEdit1->setValue(1);

    // Each entry's id keeps only the low 32 bits of IND, and the class is carried as text in the
    // third field, the same shape presetTalon builds for the chosen entries.
    for (const refdata::TFKKO& t : m_fdb.FKKOCach)
        FKKOspr.append({qint32(t.IND & 0xFFFFFFFF), t.Fname, QString::number(t.CLASSOP)});

    formRows()->addRow(QStringLiteral("Класс отходов"), m_klassPromSpr);
    formRows()->addRow(m_numberLabel, m_spinEdit1);
    resize(560, 260);

    connect(m_button1, &QPushButton::clicked, this, &TPrintTalonPromForm::Button1Click);
    connect(m_klassPromSpr, &refdata::TSelectBox::OnFindButtonClick, this,
            &TPrintTalonPromForm::KlassPromSprButtonClick);
}

void TPrintTalonPromForm::showEvent(QShowEvent* event) {
    TalonIssueWindow::showEvent(event);
    // A new issue keeps ind at 0, so only a reprint set up by presetTalon locks the period, place,
    // waste types and number; the lock is applied again on every show.
    if (ind <= 0) return;
    for (QWidget* w : {static_cast<QWidget*>(m_dtBeg), static_cast<QWidget*>(m_dtEnd),
                       static_cast<QWidget*>(m_kontragentBox), static_cast<QWidget*>(m_poligonBox),
                       static_cast<QWidget*>(m_klassPromSpr), static_cast<QWidget*>(m_spinEdit1)})
        w->setEnabled(false);
}

void TPrintTalonPromForm::presetTalon(qint64 talonInd, int nomer, const QDate& fdate, const QDate& fdateEnd,
                                      int poligon, const QString& poligonName, int carrier,
                                      const QString& carrierName, int region, const QString& fkkoList) {
    m_numberLabel->setText(QStringLiteral("Номер"));
    m_spinEdit1->setValue(nomer);
    presetPeriod(fdate, fdateEnd);
    presetPlace(poligon, poligonName, carrier, carrierName, region);
    // A stored list of exactly "," leaves the selector as the constructor cleared it.
    if (fkkoList != QStringLiteral(",")) {
        m_klassPromSpr->clear();
        refdata::arraySpravochnik chosen;
        for (const refdata::TFKKO& t : fkkoFromList(fkkoList, m_fdb.FKKOCach))
            chosen.append({qint32(t.IND & 0xFFFFFFFF), t.Fname, QString::number(t.CLASSOP)});
        m_klassPromSpr->setSelectedArray(chosen);
    }
    // Set last, because showEvent reads ind to decide whether to lock the inputs.
    ind = talonInd;
}

void TPrintTalonPromForm::KlassPromSprButtonClick() {
    refdata::arraySpravochnik chosen;
    // The dialog starts with the codes now selected; whatever it returns replaces the whole
    // selection.
    refdata::SelectFromSpravochnik(FKKOspr, m_klassPromSpr->SelectedKod(), true, chosen, true, true, this);
    m_klassPromSpr->setSelectedArray(chosen);
}

bool TPrintTalonPromForm::validate() {
    if (!checkPeriod()) return false;
    // In count mode the value is how many talons to issue, in reprint mode the talon's number;
    // either must be at least 1.
    if (m_spinEdit1->value() < 1) {
        widgets::ShowMessage(QStringLiteral("Номер должен быть больше нуля."), this);
        return false;
    }
    if (!checkPlace(QStringLiteral("Выбери Контрагента!"), QStringLiteral("Выбери Полигон!"))) return false;
    // A reprint has the selector disabled by showEvent, so it passes even when none of its stored
    // waste types still exist.
    if (m_klassPromSpr->isEnabled() && m_klassPromSpr->SelectedArray().isEmpty()) {
        widgets::ShowMessage(QStringLiteral("Укажите класс отходов!"), this);
        return false;
    }
    return true;
}

void TPrintTalonPromForm::Button1Click() {
    if (!validate()) return;
    TalonIssue issue = placedIssue();
    issue.tarif = TNewTalonData::kTarifWithWasteTypes;
    for (const refdata::CachSpravochnik& e : m_klassPromSpr->SelectedArray())
        issue.fkko.append(e.id);
    // The class text is derived from the selected ids, turned into list text and looked up in the
    // cache again, so ids missing from the cache add nothing to it.
    issue.klassOthod = klassOthodText(fkkoFromList(fkkoListText(issue.fkko), m_fdb.FKKOCach));
    CurrentKey = issueKey(issue);

    m_button1->setEnabled(false);
    m_button1->setText(QStringLiteral("Генерация талонов..."));
    bool written = false;
    try {
        // The label text picks the mode: "Количество" issues new talons for the current year,
        // anything else rewrites the talon with the entered number.
        if (m_numberLabel->text() == QStringLiteral("Количество"))
            m_outcome =
                issuePromTalons(m_fdb, issue, m_spinEdit1->value(), QDate::currentDate().year(), [this] {
                    m_button1->setText(QStringLiteral("Номер талона занят другой программой, ожидание…"));
                    // The callback runs while another program holds the number. Pumping events
                    // without user input repaints the button text but lets no click in during the
                    // wait.
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // show it now
                });
        else
            m_outcome = reprintPromTalon(m_fdb, issue, m_spinEdit1->value());
        // These bounds feed the preview below.
        minNom = m_outcome.minNom;
        maxNom = m_outcome.maxNom;
        written = true;
    } catch (const std::exception& e) {
        // After a database error, written stays false: the button is restored and nothing is
        // previewed.
        widgets::ShowDatabaseError(e, this);
    }
    m_button1->setText(QStringLiteral("Распечатать"));
    m_button1->setEnabled(true);
    if (!written) return;

    reports::Report report;
    // Without a template store, or when the template cannot be loaded, the talons stay written but
    // nothing is printed.
    if (!m_store || !reports::GetReport(*m_store, QString::fromLatin1(kTalonTemplateProm), report,
                                        QDate::currentDate(), this))
        return;
    // Industrial talons carry no tariff, so the first print text is empty.
    previewTalons(report, issue, minNom, maxNom, true,
                  {QString(), m_poligonBox->text(), m_kontragentBox->CARRIERS().Name});
}

} // namespace vorlan::talons
