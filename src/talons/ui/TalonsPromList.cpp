/*
 * Industrial talon journal built on TalonJournalWindow. It adds a single talon-number column keyed
 * by IND and shows only industrial counterparties in the filter. The issue window opens blank on
 * the period's whole months for a new issue, or preset from the current row for a reprint. After a
 * new issue the list is reread; a reprint leaves the list as it is.
 */
#include "talons/ui/TalonsPromList.h"

#include "refdata/ui/GarbageSelectBox.h"
#include "talons/ui/PrintNewTalonProm.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

namespace vorlan::talons {

TTalonsPromListForm::TTalonsPromListForm(const frame::WindowContext& context, QWidget* parent)
    : TalonJournalWindow(context,
                         {"TalonsPromListForm", QStringLiteral("Распечатать талон еще раз"), 1100,
                          &talonsPromListStatement,
                          [](widgets::DataGrid& grid) {
                              grid.addColumn(QStringLiteral("NOMER"), QStringLiteral("Номер талона"), 90);
                              grid.setKeyField(QStringLiteral("IND"));
                          }},
                         parent) {
    m_kontragentBox->setSType(1); // industrial-waste counterparties
}

void TTalonsPromListForm::PrintNewButtonClick() {
    TPrintTalonPromForm form(context(), this);
    form.presetPeriod(periodStart(), periodEnd());
    widgets::ExecDialog(form);
    // The issue window may have added talons, so the list is read again once it closes.
    refresh();
}

void TTalonsPromListForm::RePrintButtonClick() {
    if (!hasCurrentRow()) {
        widgets::ShowMessage(QStringLiteral("Укажите талон, который необходимо распечатать"), this);
        return;
    }
    const auto v = [this](const char* field) { return currentValue(field); };
    TPrintTalonPromForm form(context(), this);
    // Every stored field of the row goes to the window, so the reprint repeats the talon as
    // recorded, including its number, dates and waste code list.
    form.presetTalon(v("IND").toLongLong(), v("NOMER").toInt(), v("FDATE").toDate(), v("FDATE_END").toDate(),
                     v("POLIGON").toInt(), v("POLIGONNAME").toString(), v("CARRIER").toInt(),
                     v("CARRIERNAME").toString(), v("REGION").toInt(), v("FKKO_LIST").toString());
    widgets::ExecDialog(form);
}

} // namespace vorlan::talons
