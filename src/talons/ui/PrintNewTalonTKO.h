#pragma once
// The issue of municipal talons: a range of numbers for one counterparty, landfill, tariff and
// period is written in blocks (the operator may stop between blocks; blocks written stay) and printed.
#include "frame/WindowContext.h"
#include "talons/issue/TalonIssue.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QPushButton;
class QSpinBox;

namespace vorlan::refdata {
class FDBPoligonInterface;
class TCARRIERSSelectBox;
class TPoligonSelectBox;
} // namespace vorlan::refdata

namespace vorlan::reports {
class TemplateStore;
}

namespace vorlan::talons {

class TPrintTalonTKOForm : public QDialog {
    Q_OBJECT

public:
    explicit TPrintTalonTKOForm(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TPrintTalonTKOForm() override;

    // Presets the window from a range of the journal.
    void presetRange(int minN, int maxN, const QDate& fdate, const QDate& fdateEnd, int poligon,
                     const QString& poligonName, int carrier, const QString& carrierName);
    void presetPeriod(const QDate& beg, const QDate& end);

    // "Распечатать": checks, generates the range, prints it.
    void Button1Click();
    // The last press's outcome (tests).
    const GenerateOutcome& lastOutcome() const { return m_outcome; }

    QDateEdit* dtBeg = nullptr;
    QDateEdit* dtEnd = nullptr;
    refdata::TCARRIERSSelectBox* KontragentBox = nullptr;
    refdata::TPoligonSelectBox* PoligonBox = nullptr;
    QComboBox* TarifBox = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* StopButton = nullptr;

private:
    bool validate();

    session::TFDB& m_fdb;
    reports::TemplateStore* m_store;
    std::unique_ptr<refdata::FDBPoligonInterface> m_selection;
    TNewTalonData CurrentKey;
    int CurrentNomer = 0;
    GenerateOutcome m_outcome;
    bool m_stop = false;
};

} // namespace vorlan::talons
