#pragma once
// The issue of industrial talons: numbered by the system per landfill, region and year, with the
// waste types chosen from the waste type list; a reprint writes one talon again with everything but
// the buttons disabled.
#include "refdata/Spravochnik.h"
#include "talons/ui/TalonIssueWindow.h"

class QLabel;
class QSpinBox;

namespace vorlan::refdata {
class TSpravochikSelectBox;
} // namespace vorlan::refdata

namespace vorlan::talons {

class TPrintTalonPromForm : public TalonIssueWindow {
    Q_OBJECT

public:
    explicit TPrintTalonPromForm(const frame::WindowContext& context, QWidget* parent = nullptr);

    // A reprint of a stored talon: label "Номер", its number, dates, landfill, counterparty, stored
    // region and the waste types of its FKKO_LIST that still exist.
    void presetTalon(qint64 talonInd, int nomer, const QDate& fdate, const QDate& fdateEnd, int poligon,
                     const QString& poligonName, int carrier, const QString& carrierName, int region,
                     const QString& fkkoList);

    void Button1Click();
    void KlassPromSprButtonClick();
    const PromOutcome& lastOutcome() const { return m_outcome; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    refdata::TSpravochikSelectBox* m_klassPromSpr = nullptr;
    QLabel* m_numberLabel = nullptr; // "Количество" or "Номер"
    QSpinBox* m_spinEdit1 = nullptr;

    bool validate();

    refdata::arraySpravochnik FKKOspr;
    TNewTalonData CurrentKey;
    int minNom = 1;
    int maxNom = 1;
    qint64 ind = 0;
    PromOutcome m_outcome;
};

} // namespace vorlan::talons
