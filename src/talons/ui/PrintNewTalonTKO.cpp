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
    spin->setRange(0, 999999);
    spin->setValue(1);
    return spin;
}

} // namespace

TPrintTalonTKOForm::TPrintTalonTKOForm(const frame::WindowContext& context, QWidget* parent)
    : TalonIssueWindow(context, "PrintTalonTKOForm", QStringLiteral("Печать талонов ТКО"), 0, parent) {
    TarifBox = new QComboBox(this);
    TarifBox->setObjectName(QStringLiteral("TarifBox"));
    acts::AddTarif(widgets::itemsOf(TarifBox), acts::TarifTypeMunicipal, m_fdb.CurrentUser.RIGHTS);
    if (TarifBox->count() > 0) TarifBox->setCurrentIndex(0);
    SpinEdit1 = numberEdit(this, "SpinEdit1");
    SpinEdit2 = numberEdit(this, "SpinEdit2");
    StopButton = new QPushButton(QStringLiteral("Стоп"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setEnabled(false);

    auto* numbers = new QHBoxLayout;
    numbers->addWidget(SpinEdit1);
    numbers->addWidget(new QLabel(QStringLiteral("до"), this));
    numbers->addWidget(SpinEdit2);
    formRows()->addRow(QStringLiteral("Тариф"), TarifBox);
    formRows()->addRow(QStringLiteral("Номер от"), numbers);
    addButton(StopButton);
    resize(520, 240);

    connect(Button1, &QPushButton::clicked, this, &TPrintTalonTKOForm::Button1Click);
    connect(StopButton, &QPushButton::clicked, this, [this] { m_stop = true; });
}

void TPrintTalonTKOForm::presetRange(int minN, int maxN, const QDate& fdate, const QDate& fdateEnd,
                                     int poligon, const QString& poligonName, int carrier,
                                     const QString& carrierName, int region) {
    SpinEdit1->setValue(minN);
    SpinEdit2->setValue(maxN);
    presetPeriod(fdate, fdateEnd);
    presetPlace(poligon, poligonName, carrier, carrierName, region);
}

bool TPrintTalonTKOForm::validate() {
    if (!checkPeriod()) return false;
    if (SpinEdit1->value() <= 0 || SpinEdit2->value() <= 0) {
        widgets::ShowMessage(QStringLiteral("Номер должен быть больше нуля."), this);
        return false;
    }
    if (SpinEdit2->value() < SpinEdit1->value()) {
        widgets::ShowMessage(QStringLiteral("Значение ОТ должно быть меньше значения ДО."), this);
        return false;
    }
    return checkPlace(QStringLiteral("Выбери Контрагента !"), QStringLiteral("Выбери Полигон ! "));
}

void TPrintTalonTKOForm::Button1Click() {
    if (!validate()) return;
    const int from = SpinEdit1->value();
    const int to = SpinEdit2->value();
    CurrentNomer = from;
    TalonIssue issue = placedIssue();
    issue.tarif = TarifBox->currentIndex() >= 0 ? TarifBox->currentData().toInt() : -1;
    CurrentKey = issueKey(issue);

    reports::Report report;
    if (!m_store || !reports::GetReport(*m_store, QString::fromLatin1(kTalonTemplateTKO), report,
                                        QDate::currentDate(), this))
        return;

    m_stop = false;
    Button1->setEnabled(false);
    StopButton->setEnabled(true);
    Button1->setText(QStringLiteral("Генерация талонов..."));
    try {
        m_outcome = generateTalonsTko(m_fdb, issue, from, to, [this](int lastNomer) {
            Button1->setText(QStringLiteral("Генерируем талоны: %1").arg(lastNomer));
            QApplication::processEvents();
            return !m_stop;
        });
    } catch (const std::exception& e) {
        m_outcome = {};
        widgets::ShowDatabaseError(e, this);
    }
    Button1->setText(QStringLiteral("Распечатать"));
    Button1->setEnabled(true);
    StopButton->setEnabled(false);
    if (m_outcome.written == 0 && m_outcome.blocks == 0) return;

    // A stopped run prints what was written.
    previewTalons(report, issue, from, m_outcome.lastNomer, false,
                  {TarifBox->currentText(), PoligonBox->text(), KontragentBox->CARRIERS().Name});
}

} // namespace vorlan::talons
