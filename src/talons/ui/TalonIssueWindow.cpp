#include "talons/ui/TalonIssueWindow.h"

#include "frame/WindowFrame.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/ReportPreview.h"
#include "session/TFDB.h"
#include "talons/issue/PrintTalons.h"
#include "widgets/DateBox.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlan::talons {

namespace {

widgets::DateBox* dateEdit(QWidget* parent, const char* name, const QDate& date) {
    auto* edit = new widgets::DateBox(date, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

TalonIssueWindow::TalonIssueWindow(const frame::WindowContext& context, const char* objectName,
                                   const QString& title, int carrierKind, QWidget* parent)
    : QDialog(parent), m_fdb(context.fdb), m_store(context.templates), m_selection(context.selection) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(title);
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    dtBeg = dateEdit(this, "dtBeg", first);
    dtEnd = dateEdit(this, "dtEnd", first.addMonths(1).addDays(-1));
    dtBeg->setDateRange(earliestIssueStart(), latestIssueStart(today));
    const auto limitEnd = [this](const QDate& start) { dtEnd->setDateRange(start, latestIssueEnd(start)); };
    limitEnd(dtBeg->date());
    connect(dtBeg, &widgets::DateBox::dateCommitted, this, limitEnd);
    KontragentBox = new refdata::TCARRIERSSelectBox(this);
    KontragentBox->setObjectName(QStringLiteral("KontragentBox"));
    KontragentBox->setPoligonInterface(m_selection);
    KontragentBox->setSType(carrierKind);
    PoligonBox = new refdata::TPoligonSelectBox(this);
    PoligonBox->setObjectName(QStringLiteral("PoligonBox"));
    PoligonBox->setPoligonInterface(m_selection);
    Button1 = new QPushButton(QStringLiteral("Распечатать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto* period = new QHBoxLayout;
    period->addWidget(dtBeg);
    period->addWidget(new QLabel(QStringLiteral("по"), this));
    period->addWidget(dtEnd);
    m_form = new QFormLayout;
    m_form->addRow(QStringLiteral("Период с"), period);
    m_form->addRow(QStringLiteral("Контрагент"), KontragentBox);
    m_form->addRow(QStringLiteral("Полигон"), PoligonBox);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_buttons->addWidget(Button1);
    auto* rows = new QVBoxLayout(this);
    rows->addLayout(m_form);
    rows->addLayout(m_buttons);
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QString());
}

TalonIssueWindow::~TalonIssueWindow() = default;

void TalonIssueWindow::addButton(QPushButton* button) {
    m_buttons->insertWidget(m_buttons->indexOf(Button1), button);
}

void TalonIssueWindow::presetPeriod(const QDate& beg, const QDate& end) {
    dtBeg->setDate(beg);
    dtEnd->setDate(end);
}

void TalonIssueWindow::presetPlace(int poligon, const QString& poligonName, int carrier,
                                   const QString& carrierName, int region) {
    m_storedRegion = region;
    PoligonBox->Select(poligon, poligonName);
    KontragentBox->Select(carrier, carrierName);
}

bool TalonIssueWindow::checkPeriod() {
    const QString error = issuePeriodError(dtBeg->date(), dtEnd->date(), QDate::currentDate());
    if (error.isEmpty()) return true;
    widgets::ShowMessage(error, this);
    return false;
}

bool TalonIssueWindow::checkPlace(const QString& noCarrier, const QString& noPoligon) {
    if (KontragentBox->CARRIERS()._id.value_or(-1) < 0) {
        widgets::ShowMessage(noCarrier, this);
        return false;
    }
    if (PoligonBox->Poligon()._ID.value_or(-1) < 0) {
        widgets::ShowMessage(noPoligon, this);
        return false;
    }
    return true;
}

TalonIssue TalonIssueWindow::placedIssue() const {
    TalonIssue issue = issueBy(m_fdb.CurrentUser);
    issue.dtBeg = dtBeg->date();
    issue.dtEnd = dtEnd->date();
    issue.carrier = *KontragentBox->CARRIERS()._id;
    issue.poligon = *PoligonBox->Poligon()._ID;
    if (m_storedRegion) issue.region = *m_storedRegion;
    return issue;
}

void TalonIssueWindow::previewTalons(reports::Report& report, const TalonIssue& issue, int minNom, int maxNom,
                                     bool industrial, const TalonPrintTexts& texts) {
    try {
        setTalonsReport(m_fdb, report, issue, minNom, maxNom, industrial, texts);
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
