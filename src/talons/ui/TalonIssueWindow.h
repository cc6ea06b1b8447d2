#pragma once
// What the issue windows of municipal and industrial talons share: the period (this month when the
// window opens; the end typed or picked from the start to a year after it), the counterparty and landfill
// boxes as the first rows of the form, the print button at the bottom right, and the preview of the talons
// written.
#include "frame/WindowContext.h"
#include "talons/issue/TalonIssue.h"

#include <QDialog>

#include <memory>
#include <optional>

class QFormLayout;
class QHBoxLayout;
class QPushButton;

namespace vorlan::refdata {
class IPoligonInterface;
class TCARRIERSSelectBox;
class TPoligonSelectBox;
} // namespace vorlan::refdata
namespace vorlan::widgets {
class DateBox;
}
namespace vorlan::reports {
class Report;
class TemplateStore;
} // namespace vorlan::reports

namespace vorlan::talons {

struct TalonPrintTexts;

class TalonIssueWindow : public QDialog {
    Q_OBJECT

public:
    ~TalonIssueWindow() override;

    void presetPeriod(const QDate& beg, const QDate& end);

protected:
    widgets::DateBox* m_dtBeg = nullptr;
    widgets::DateBox* m_dtEnd = nullptr;
    refdata::TCARRIERSSelectBox* m_kontragentBox = nullptr;
    refdata::TPoligonSelectBox* m_poligonBox = nullptr;
    QPushButton* m_button1 = nullptr;

    // `carrierKind`: the counterparties offered (0 municipal, 1 industrial waste).
    TalonIssueWindow(const frame::WindowContext& context, const char* objectName, const QString& title,
                     int carrierKind, QWidget* parent);

    // The form below the landfill row, for the window's own rows.
    QFormLayout* formRows() const { return m_form; }
    // A button left of the print button.
    void addButton(QPushButton* button);

    // A reprint's landfill, counterparty and stored region: the talons are written again under the
    // region they have, so that a user of all regions replaces their codes instead of adding a second
    // set of the numbers under region 0.
    void presetPlace(int poligon, const QString& poligonName, int carrier, const QString& carrierName,
                     int region);
    // True when talons may be issued for the period, else its message (the end at most a year after
    // the start, see issuePeriodError).
    bool checkPeriod();
    // True when a counterparty and a landfill are chosen, else the message for the one missing.
    bool checkPlace(const QString& noCarrier, const QString& noPoligon);
    // The current user's issue for the window's period, counterparty and landfill (and the stored
    // region of a reprint).
    TalonIssue placedIssue() const;
    // Hands the loaded talon template the talons minNom..maxNom of the issue and shows its preview;
    // errors as messages.
    void previewTalons(reports::Report& report, const TalonIssue& issue, int minNom, int maxNom,
                       bool industrial, const TalonPrintTexts& texts);

    session::TFDB& m_fdb;
    reports::TemplateStore* m_store;

private:
    refdata::IPoligonInterface* m_selection; // the context's
    QFormLayout* m_form = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    std::optional<int> m_storedRegion;
};

} // namespace vorlan::talons
