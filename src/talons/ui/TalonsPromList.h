#pragma once
// "Журнал талонов" of industrial talons: one row per talon valid in a period, the issue of new talons
// and the reprint of one talon.
#include "talons/ui/TalonJournal.h"

namespace vorlan::talons {

class TTalonsPromListForm : public TalonJournalWindow {
    Q_OBJECT

public:
    explicit TTalonsPromListForm(const frame::WindowContext& context, QWidget* parent = nullptr);

    void PrintNewButtonClick() override;
    void RePrintButtonClick() override;
};

} // namespace vorlan::talons
