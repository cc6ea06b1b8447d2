#pragma once
// The monthly weight limits of the counterparties at the landfills, "Лимиты загрузок полигонов по
// перевозчикам" (menu "Справочники" → "Лимиты"), and the dialog of a limit, "Весовой лимит".

#include "frame/ListWindow.h"
#include "refdata/WeightLimits.h"

#include <QDialog>

class QLabel;
class QSpinBox;

namespace vorlan::widgets {
class DateBox;
}

namespace vorlan::refdata {

class IPoligonInterface;
class TCARRIERSSelectBox;
class TPoligonSelectBox;

class TNewLimitForm : public QDialog {
    Q_OBJECT
public:
    explicit TNewLimitForm(IPoligonInterface* selection, QWidget* parent = nullptr);
    // Presets the counterparty, the landfill and the limit (and the months, when `monthOnly`: then only
    // the limit may change).
    void showLimit(const WeightLimit& limit, const QString& carrierName, const QString& poligonName,
                   bool monthOnly);
    WeightLimit limit() const;
    void accept() override; // refused, with a message, while no counterparty or landfill is chosen

private:
    widgets::DateBox* m_from;
    widgets::DateBox* m_to;
    QLabel* m_fromLabel;
    QLabel* m_toLabel;
    TCARRIERSSelectBox* m_carrier;
    TPoligonSelectBox* m_poligon;
    QSpinBox* m_norm;
};

class TListLimitForm : public frame::ListWindow {
    Q_OBJECT
public:
    explicit TListLimitForm(const frame::WindowContext& context, QWidget* parent = nullptr);

protected:
    db::TableStatements statements() const override;
    void openEditor(bool inserting) override;

private:
    TPoligonSelectBox* m_poligons;
    TCARRIERSSelectBox* m_carriers;
};

} // namespace vorlan::refdata
