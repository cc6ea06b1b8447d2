/*
 * Issues municipal talons on top of TalonIssueWindow, adding a tariff list, a from-to pair of
 * numbers and a "Стоп" button. Button1Click checks the inputs and loads the TKO template before
 * anything is written. It then runs generateTalonsTko, whose progress callback repaints the print
 * button, pumps events and returns whether to go on. m_stop is the only link between "Стоп" and
 * that loop, and it is cleared at each press. Afterwards the numbers from the first up to the last
 * one written are previewed.
 */
#include "talons/ui/PrintNewTalonTKO.h"

#include "acts/Tarif.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/engine/Report.h"
#include "reports/ui/GetReport.h"
#include "session/TFDB.h"
#include "talons/issue/PrintTalons.h"
#include "widgets/ComboItems.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace vorlan::talons {

namespace {

QSpinBox* numberEdit(QWidget* parent, const char* name) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // The range starts at 0 so that validate can reject a zero with its own message.
    spin->setRange(0, 999999);
    spin->setValue(1);
    return spin;
}

} // namespace

TPrintTalonTKOForm::TPrintTalonTKOForm(const frame::WindowContext& context, QWidget* parent)
    : TalonIssueWindow(context, "PrintTalonTKOForm", QStringLiteral("Печать талонов ТКО"), 0, parent) {
    m_tarifBox = new QComboBox(this);
    m_tarifBox->setObjectName(QStringLiteral("TarifBox"));
    // Only the municipal tariffs the current user's RIGHTS allow are listed, so the list may stay
    // empty.
    acts::AddTarif(widgets::itemsOf(m_tarifBox), acts::TarifTypeMunicipal, m_fdb.CurrentUser.RIGHTS);
    if (m_tarifBox->count() > 0) m_tarifBox->setCurrentIndex(0);
    m_spinEdit1 = numberEdit(this, "SpinEdit1");
    m_spinEdit2 = numberEdit(this, "SpinEdit2");
    m_stopButton = new QPushButton(QStringLiteral("Стоп"), this);
    m_stopButton->setObjectName(QStringLiteral("StopButton"));
    m_stopButton->setEnabled(false);

    auto* numbers = new QHBoxLayout;
    numbers->addWidget(m_spinEdit1);
    numbers->addWidget(new QLabel(QStringLiteral("до"), this));
    numbers->addWidget(m_spinEdit2);
    formRows()->addRow(QStringLiteral("Тариф"), m_tarifBox);
    formRows()->addRow(QStringLiteral("Номер от"), numbers);
    addButton(m_stopButton);
    resize(520, 240);

    connect(m_button1, &QPushButton::clicked, this, &TPrintTalonTKOForm::Button1Click);
    // This only raises the flag; the running generation sees it the next time its callback
    // returns.
    connect(m_stopButton, &QPushButton::clicked, this, [this] { m_stop = true; });
}

// Unlike the industrial reprint, a preset range leaves every input editable.
void TPrintTalonTKOForm::presetRange(int minN, int maxN, const QDate& fdate, const QDate& fdateEnd,
                                     int poligon, const QString& poligonName, int carrier,
                                     const QString& carrierName, int region) {
    m_spinEdit1->setValue(minN);
    m_spinEdit2->setValue(maxN);
    presetPeriod(fdate, fdateEnd);
    presetPlace(poligon, poligonName, carrier, carrierName, region);
}

bool TPrintTalonTKOForm::validate() {
    if (!checkPeriod()) return false;
    if (m_spinEdit1->value() <= 0 || m_spinEdit2->value() <= 0) {
        widgets::ShowMessage(QStringLiteral("Номер должен быть больше нуля."), this);
        return false;
    }
    // Equal bounds pass: from 5 to 5 writes the single talon 5.
    if (m_spinEdit2->value() < m_spinEdit1->value()) {
        widgets::ShowMessage(QStringLiteral("Значение ОТ должно быть меньше значения ДО."), this);
        return false;
    }
    return checkPlace(QStringLiteral("Выбери Контрагента !"), QStringLiteral("Выбери Полигон ! "));
}

void TPrintTalonTKOForm::Button1Click() {
    if (!validate()) return;
    const int from = m_spinEdit1->value();
    const int to = m_spinEdit2->value();
    CurrentNomer = from;
    TalonIssue issue = placedIssue();
    // With an empty tariff list the issue gets tariff -1.
    issue.tarif = m_tarifBox->currentIndex() >= 0 ? m_tarifBox->currentData().toInt() : -1;
    CurrentKey = issueKey(issue);

    reports::Report report;
    // The template is loaded before generation, so a missing template writes no talons at all.
    if (!m_store || !reports::GetReport(*m_store, QString::fromLatin1(kTalonTemplateTKO), report,
                                        QDate::currentDate(), this))
        return;

    // Cleared here so that a stop from an earlier run does not end this one at once.
    m_stop = false;
    m_button1->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_button1->setText(QStringLiteral("Генерация талонов..."));
    try {
        m_outcome = generateTalonsTko(m_fdb, issue, from, to, [this](int lastNomer) {
            m_button1->setText(QStringLiteral("Генерируем талоны: %1").arg(lastNomer));
            // All events are processed, user input included, so a "Стоп" click is delivered; the
            // print button is disabled meanwhile, so the run cannot start again inside itself.
            QApplication::processEvents();
            // Returning false asks the generator to stop after what it has written so far.
            return !m_stop;
        });
    } catch (const std::exception& e) {
        // The outcome is reset to its default before the message, so the preview below sees the
        // default counts and not a partial run.
        m_outcome = {};
        widgets::ShowDatabaseError(e, this);
    }
    m_button1->setText(QStringLiteral("Распечатать"));
    m_button1->setEnabled(true);
    m_stopButton->setEnabled(false);
    // A run that wrote no talons and no blocks has nothing to preview.
    if (m_outcome.written == 0 && m_outcome.blocks == 0) return;

    // A stopped run prints what was written.
    previewTalons(report, issue, from, m_outcome.lastNomer, false,
                  {m_tarifBox->currentText(), m_poligonBox->text(), m_kontragentBox->CARRIERS().Name});
}

} // namespace vorlan::talons
