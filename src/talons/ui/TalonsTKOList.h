#pragma once
// "Журнал талонов" of municipal talons: the talons valid in a period condensed into ranges of
// consecutive numbers, the issue of new ranges and the reprint of a range, and the range detail.
#include "talons/ui/TalonJournal.h"

namespace vorlan::talons {

class TTalonsTKOListForm : public TalonJournalWindow {
    Q_OBJECT

public:
    explicit TTalonsTKOListForm(const frame::WindowContext& context, QWidget* parent = nullptr);

    void PrintNewButtonClick() override;
    void RePrintButtonClick() override;
    void DBGridEh1DblClick();
};

} // namespace vorlan::talons
