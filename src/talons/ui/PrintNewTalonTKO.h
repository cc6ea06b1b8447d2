#pragma once
// The issue of municipal talons: a range of numbers for one counterparty, landfill, tariff and
// period is written in blocks (the operator may stop between blocks; blocks written stay) and printed.
#include "talons/ui/TalonIssueWindow.h"

class QComboBox;
class QSpinBox;

namespace vorlan::talons {

class TPrintTalonTKOForm : public TalonIssueWindow {
    Q_OBJECT

public:
    explicit TPrintTalonTKOForm(const frame::WindowContext& context, QWidget* parent = nullptr);

    // Presets the window from a range of the journal, `region` the range's stored region.
    void presetRange(int minN, int maxN, const QDate& fdate, const QDate& fdateEnd, int poligon,
                     const QString& poligonName, int carrier, const QString& carrierName, int region);

    // "Распечатать": checks, generates the range, prints it.
    void Button1Click();
    // The last press's outcome (tests).
    const GenerateOutcome& lastOutcome() const { return m_outcome; }

private:
    QComboBox* m_tarifBox = nullptr;
    QSpinBox* m_spinEdit1 = nullptr;
    QSpinBox* m_spinEdit2 = nullptr;
    QPushButton* m_stopButton = nullptr;

    bool validate();

    TNewTalonData CurrentKey;
    int CurrentNomer = 0;
    GenerateOutcome m_outcome;
    bool m_stop = false;
};

} // namespace vorlan::talons
