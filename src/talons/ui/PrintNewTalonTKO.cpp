#include "talons/ui/PrintNewTalonTKO.h"

#include "acts/Tarif.h"
#include "frame/WindowFrame.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/TemplateStore.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/ui/GetReport.h"
#include "session/TFDB.h"
#include "talons/issue/PrintTalons.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QComboBox>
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

QSpinBox* numberEdit(QWidget* parent, const char* name) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(0, 999999);
    spin->setValue(1);
    return spin;
}

} // namespace

TPrintTalonTKOForm::TPrintTalonTKOForm(const frame::WindowContext& context, QWidget* parent)
    : QDialog(parent), m_fdb(context.fdb), m_store(context.templates),
      m_selection(std::make_unique<refdata::FDBPoligonInterface>(m_fdb, this)) {
    setObjectName(QStringLiteral("PrintTalonTKOForm"));
    setWindowTitle(QStringLiteral("Печать талонов ТКО"));
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    dtBeg = dateEdit(this, "dtBeg", first);
    dtEnd = dateEdit(this, "dtEnd", first.addMonths(1).addDays(-1));
    KontragentBox = new refdata::TCARRIERSSelectBox(this);
    KontragentBox->setObjectName(QStringLiteral("KontragentBox"));
    KontragentBox->setPoligonInterface(m_selection.get());
    KontragentBox->setSType(0);
    PoligonBox = new refdata::TPoligonSelectBox(this);
    PoligonBox->setObjectName(QStringLiteral("PoligonBox"));
    PoligonBox->setPoligonInterface(m_selection.get());
    TarifBox = new QComboBox(this);
    TarifBox->setObjectName(QStringLiteral("TarifBox"));
    acts::AddTarif(TarifBox, acts::TarifTypeMunicipal, m_fdb.CurrentUser.RIGHTS);
    if (TarifBox->count() > 0) TarifBox->setCurrentIndex(0);
    SpinEdit1 = numberEdit(this, "SpinEdit1");
    SpinEdit2 = numberEdit(this, "SpinEdit2");
    Button1 = new QPushButton(QStringLiteral("Распечатать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    StopButton = new QPushButton(QStringLiteral("Стоп"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setEnabled(false);

    auto* period = new QHBoxLayout;
    period->addWidget(dtBeg);
    period->addWidget(new QLabel(QStringLiteral("по"), this));
    period->addWidget(dtEnd);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(SpinEdit1);
    numbers->addWidget(new QLabel(QStringLiteral("до"), this));
    numbers->addWidget(SpinEdit2);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Период с"), period);
    form->addRow(QStringLiteral("Контрагент"), KontragentBox);
    form->addRow(QStringLiteral("Полигон"), PoligonBox);
    form->addRow(QStringLiteral("Тариф"), TarifBox);
    form->addRow(QStringLiteral("Номер от"), numbers);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(StopButton);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(520, 240);

    connect(Button1, &QPushButton::clicked, this, &TPrintTalonTKOForm::Button1Click);
    connect(StopButton, &QPushButton::clicked, this, [this] { m_stop = true; });
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QString());
}

TPrintTalonTKOForm::~TPrintTalonTKOForm() = default;

void TPrintTalonTKOForm::presetPeriod(const QDate& beg, const QDate& end) {
    dtBeg->setDate(beg);
    dtEnd->setDate(end);
}

void TPrintTalonTKOForm::presetRange(int minN, int maxN, const QDate& fdate, const QDate& fdateEnd,
                                     int poligon, const QString& poligonName, int carrier,
                                     const QString& carrierName) {
    SpinEdit1->setValue(minN);
    SpinEdit2->setValue(maxN);
    presetPeriod(fdate, fdateEnd);
    PoligonBox->Select(poligon, poligonName);
    KontragentBox->Select(carrier, carrierName);
}

bool TPrintTalonTKOForm::validate() {
    if (SpinEdit1->value() <= 0 || SpinEdit2->value() <= 0) {
        widgets::ShowMessage(QStringLiteral("Номер должен быть больше нуля."), this);
        return false;
    }
    if (SpinEdit2->value() < SpinEdit1->value()) {
        widgets::ShowMessage(QStringLiteral("Значение ОТ должно быть меньше значения ДО."), this);
        return false;
    }
    if (KontragentBox->CARRIERS()._id.value_or(-1) < 0) {
        widgets::ShowMessage(QStringLiteral("Выбери Контрагента !"), this);
        return false;
    }
    if (PoligonBox->Poligon()._ID.value_or(-1) < 0) {
        widgets::ShowMessage(QStringLiteral("Выбери Полигон ! "), this);
        return false;
    }
    return true;
}

void TPrintTalonTKOForm::Button1Click() {
    if (!validate()) return;
    const int from = SpinEdit1->value();
    const int to = SpinEdit2->value();
    CurrentNomer = from;
    CurrentKey.clear();
    TalonIssue issue = issueBy(m_fdb.CurrentUser);
    issue.dtBeg = dtBeg->date();
    issue.dtEnd = dtEnd->date();
    issue.carrier = *KontragentBox->CARRIERS()._id;
    issue.poligon = *PoligonBox->Poligon()._ID;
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

    const TalonPrintTexts texts{TarifBox->currentText(), PoligonBox->text(), KontragentBox->CARRIERS().Name};
    // A stopped run prints what was written.
    try {
        setTalonsReport(m_fdb, report, issue, from, m_outcome.lastNomer, false, texts);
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
