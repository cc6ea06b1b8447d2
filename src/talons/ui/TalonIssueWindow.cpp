/*
 * Base of both issue windows. The constructor builds the period row, the counterparty and landfill
 * rows and the print button; subclasses append their own rows through formRows and their buttons
 * through addButton. A subclass's Button1Click uses the helpers in order: checkPeriod and
 * checkPlace, then placedIssue, its own write, then previewTalons. placedIssue reads the chosen
 * ids directly, so it relies on checkPlace having passed.
 */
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
    // The period opens as the current month: on 15 March, from 1 March to 31 March, the end being
    // the first of the next month minus a day.
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    m_dtBeg = dateEdit(this, "dtBeg", first);
    m_dtEnd = dateEdit(this, "dtEnd", first.addMonths(1).addDays(-1));
    m_dtBeg->setDateRange(earliestIssueStart(), latestIssueStart(today));
    // The end may run from the start to latestIssueEnd(start). The limit is applied now and again
    // each time a start date is committed, so the end cannot fall before the start.
    const auto limitEnd = [this](const QDate& start) { m_dtEnd->setDateRange(start, latestIssueEnd(start)); };
    limitEnd(m_dtBeg->date());
    connect(m_dtBeg, &widgets::DateBox::dateCommitted, this, limitEnd);
    m_kontragentBox = new refdata::TCARRIERSSelectBox(this);
    m_kontragentBox->setObjectName(QStringLiteral("KontragentBox"));
    // Both boxes share the context's selection interface.
    m_kontragentBox->setPoligonInterface(m_selection);
    m_kontragentBox->setSType(carrierKind);
    m_poligonBox = new refdata::TPoligonSelectBox(this);
    m_poligonBox->setObjectName(QStringLiteral("PoligonBox"));
    m_poligonBox->setPoligonInterface(m_selection);
    m_button1 = new QPushButton(QStringLiteral("Распечатать"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));

    auto* period = new QHBoxLayout;
    period->addWidget(m_dtBeg);
    period->addWidget(new QLabel(QStringLiteral("по"), this));
    period->addWidget(m_dtEnd);
    m_form = new QFormLayout;
    m_form->addRow(QStringLiteral("Период с"), period);
    m_form->addRow(QStringLiteral("Контрагент"), m_kontragentBox);
    m_form->addRow(QStringLiteral("Полигон"), m_poligonBox);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_button1);
    auto* rows = new QVBoxLayout(this);
    rows->addLayout(m_form);
    rows->addLayout(m_buttons);
    // The window's controls are set by the user's rights when it is first shown.
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QString());
}

TalonIssueWindow::~TalonIssueWindow() = default;

void TalonIssueWindow::addButton(QPushButton* button) {
    // Inserting at the print button's index puts the new button to its left, so the print button
    // stays rightmost after the stretch.
    m_buttons->insertWidget(m_buttons->indexOf(m_button1), button);
}

void TalonIssueWindow::presetPeriod(const QDate& beg, const QDate& end) {
    m_dtBeg->setDate(beg);
    m_dtEnd->setDate(end);
}

void TalonIssueWindow::presetPlace(int poligon, const QString& poligonName, int carrier,
                                   const QString& carrierName, int region) {
    // presetPlace is the only place the region is set, so once a reprint presets it, placedIssue
    // uses it for the rest of the window's life.
    m_storedRegion = region;
    m_poligonBox->Select(poligon, poligonName);
    m_kontragentBox->Select(carrier, carrierName);
}

bool TalonIssueWindow::checkPeriod() {
    // An empty message means the period is accepted.
    const QString error = issuePeriodError(m_dtBeg->date(), m_dtEnd->date(), QDate::currentDate());
    if (error.isEmpty()) return true;
    widgets::ShowMessage(error, this);
    return false;
}

bool TalonIssueWindow::checkPlace(const QString& noCarrier, const QString& noPoligon) {
    // An unset id and a negative id both count as nothing chosen.
    if (m_kontragentBox->CARRIERS()._id.value_or(-1) < 0) {
        widgets::ShowMessage(noCarrier, this);
        return false;
    }
    if (m_poligonBox->Poligon()._ID.value_or(-1) < 0) {
        widgets::ShowMessage(noPoligon, this);
        return false;
    }
    return true;
}

TalonIssue TalonIssueWindow::placedIssue() const {
    TalonIssue issue = issueBy(m_fdb.CurrentUser);
    issue.dtBeg = m_dtBeg->date();
    issue.dtEnd = m_dtEnd->date();
    // Dereferenced without a check, so this needs a prior checkPlace that returned true.
    issue.carrier = *m_kontragentBox->CARRIERS()._id;
    issue.poligon = *m_poligonBox->Poligon()._ID;
    // Only a reprint has a stored region; otherwise the region stays as issueBy set it for the
    // user.
    if (m_storedRegion) issue.region = *m_storedRegion;
    return issue;
}

void TalonIssueWindow::previewTalons(reports::Report& report, const TalonIssue& issue, int minNom, int maxNom,
                                     bool industrial, const TalonPrintTexts& texts) {
    try {
        // When the template cannot be filled, the error is shown and no preview opens.
        setTalonsReport(m_fdb, report, issue, minNom, maxNom, industrial, texts);
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
        return;
    }
    // A template that fails to prepare reports its own error text under the program caption.
    if (!report.prepare()) {
        widgets::ShowError(widgets::ProgramCaption(), report.errorString(), this);
        return;
    }
    // The preview is modal and lives only for this call.
    reports::ReportPreview preview(report.preparedDocument(), this);
    widgets::ExecDialog(preview);
}

} // namespace vorlan::talons
