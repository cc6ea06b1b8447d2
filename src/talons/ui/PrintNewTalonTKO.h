#pragma once
// The issue of municipal talons: a range of numbers for one counterparty, landfill, tariff and
// period is written in blocks (the operator may stop between blocks; blocks written stay) and printed.
#include "talons/ui/TalonIssueWindow.h"

#include <optional>

class QComboBox;
class QSpinBox;

namespace vorlan::talons {

class TPrintTalonTKOForm : public TalonIssueWindow {
    Q_OBJECT

public:
    explicit TPrintTalonTKOForm(const frame::WindowContext& context, QWidget* parent = nullptr);

    // Presets the window from a range of the journal. The range's talons are written again under their
    // stored region, so that a user of all regions replaces their codes instead of adding a second set
    // of the numbers under region 0.
    void presetRange(int minN, int maxN, const QDate& fdate, const QDate& fdateEnd, int poligon,
                     const QString& poligonName, int carrier, const QString& carrierName, int region);

    // "Распечатать": checks, generates the range, prints it.
    void Button1Click();
    // The last press's outcome (tests).
    const GenerateOutcome& lastOutcome() const { return m_outcome; }

    QComboBox* TarifBox = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QPushButton* StopButton = nullptr;

private:
    bool validate();

    TNewTalonData CurrentKey;
    int CurrentNomer = 0;
    std::optional<int> m_rangeRegion; // the stored region of a range preset for its reprint
    GenerateOutcome m_outcome;
    bool m_stop = false;
};

} // namespace vorlan::talons
