#pragma once
// The issue of industrial talons: numbered by the system per landfill, region and year, with the
// waste types chosen from the waste type list; a reprint writes one talon again with everything but
// the buttons disabled.
#include "frame/WindowContext.h"
#include "refdata/Spravochnik.h"
#include "talons/issue/TalonIssue.h"

#include <QDialog>

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vorlan::refdata {
class FDBPoligonInterface;
class TCARRIERSSelectBox;
class TPoligonSelectBox;
class TSpravochikSelectBox;
} // namespace vorlan::refdata

namespace vorlan::talons {

class TPrintTalonPromForm : public QDialog {
    Q_OBJECT

public:
    explicit TPrintTalonPromForm(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TPrintTalonPromForm() override;

    void presetPeriod(const QDate& beg, const QDate& end);
    // A reprint of a stored talon: label "Номер", its number, dates, landfill, counterparty and the
    // waste types of its FKKO_LIST that still exist.
    void presetTalon(qint64 talonInd, int nomer, const QDate& fdate, const QDate& fdateEnd, int poligon,
                     const QString& poligonName, int carrier, const QString& carrierName,
                     const QString& fkkoList);

    void Button1Click();
    void KlassPromSprButtonClick();
    const PromOutcome& lastOutcome() const { return m_outcome; }

    QDateEdit* dtBeg = nullptr;
    QDateEdit* dtEnd = nullptr;
    refdata::TCARRIERSSelectBox* KontragentBox = nullptr;
    refdata::TPoligonSelectBox* PoligonBox = nullptr;
    refdata::TSpravochikSelectBox* KlassPromSpr = nullptr;
    QLabel* NumberLabel = nullptr; // "Количество" or "Номер"
    QSpinBox* SpinEdit1 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool validate();

    session::TFDB& m_fdb;
    reports::TemplateStore* m_store;
    std::unique_ptr<refdata::FDBPoligonInterface> m_selection;
    refdata::arraySpravochnik FKKOspr;
    TNewTalonData CurrentKey;
    int minNom = 1;
    int maxNom = 1;
    qint64 ind = 0;
    PromOutcome m_outcome;
};

} // namespace vorlan::talons
