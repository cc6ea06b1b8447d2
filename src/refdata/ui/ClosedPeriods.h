#pragma once
// The closed periods of the landfills, "Справочник закрытых периодов" (menu "Администрирование" →
// "Закрытые периоды"), edited in the grid.

#include "frame/ListWindow.h"

namespace vorlan::refdata {

class TPoligonSelectBox;

class TFCLOSEDPERIOD : public frame::ListWindow {
    Q_OBJECT
public:
    explicit TFCLOSEDPERIOD(const frame::WindowContext& context, QWidget* parent = nullptr);

protected:
    db::TableStatements statements() const override;
    // A new period of the landfill chosen in the filter, stored at once from today to today.
    void openEditor(bool inserting) override;

private:
    TPoligonSelectBox* m_poligon;
};

} // namespace vorlan::refdata
