/*
 * Municipal talon journal whose rows are ranges of talon numbers. It adds three range columns:
 * first number, last number, and a count with a summed yellow footer. The grid also shows a filter
 * row. The issue button opens the municipal issue window on the period's whole months, and the
 * reprint button hands the current range to that window. A double-click on a cell opens the detail
 * of the range.
 */
#include "talons/ui/TalonsTKOList.h"

#include "talons/ui/ListAktInDetail.h"
#include "talons/ui/PrintNewTalonTKO.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QLabel>

namespace vorlan::talons {

TTalonsTKOListForm::TTalonsTKOListForm(const frame::WindowContext& context, QWidget* parent)
    : TalonJournalWindow(
          context,
          {"TalonsTKOListForm", QStringLiteral("Распечатать диапазон еще раз"), 1200, &talonsTkoListStatement,
           [](widgets::DataGrid& grid) {
               grid.addColumn(QStringLiteral("MINN"), QStringLiteral("Номера талонов|C"), 80);
               grid.addColumn(QStringLiteral("MAXN"), QStringLiteral("Номера талонов|По"), 80);
               widgets::GridColumn& count =
                   grid.addColumn(QStringLiteral("FCOUNT"), QStringLiteral("Номера талонов|Итого, шт."), 90);
               count.footer = widgets::FooterKind::Sum;
               count.footerColor = QColor(Qt::yellow);
               grid.setFilterRowVisible(true);
           }},
          parent) {
    m_rePrintButton->setEnabled(false); // the rights enable it, as the issue button
    // The detail opens only from a double-click on a cell, and it acts on the current row rather
    // than on the clicked cell's data.
    connect(grid(), &widgets::DataGrid::cellDoubleClicked, this, &TTalonsTKOListForm::DBGridEh1DblClick);
}

void TTalonsTKOListForm::PrintNewButtonClick() {
    TPrintTalonTKOForm form(context(), this);
    form.presetPeriod(periodStart(), periodEnd());
    widgets::ExecDialog(form);
}

void TTalonsTKOListForm::RePrintButtonClick() {
    if (!hasCurrentRow()) {
        widgets::ShowMessage(QStringLiteral("Укажите даипазон который надо распечатать"), this);
        return;
    }
    const auto v = [this](const char* field) { return currentValue(field); };
    TPrintTalonTKOForm form(context(), this);
    // A range is reprinted by its first and last number; the period, landfill, counterparty and
    // region all come from the same row.
    form.presetRange(v("MINN").toInt(), v("MAXN").toInt(), v("FDATE").toDate(), v("FDATE_END").toDate(),
                     v("POLIGON").toInt(), v("POLIGONNAME").toString(), v("CARRIER").toInt(),
                     v("CARRIERNAME").toString(), v("REGION").toInt());
    widgets::ExecDialog(form);
}

void TTalonsTKOListForm::DBGridEh1DblClick() {
    // Without a current row the double-click does nothing, not even a message.
    if (!hasCurrentRow()) return;
    const auto v = [this](const char* field) { return currentValue(field); };
    const QDate fdate = v("FDATE").toDate();
    // The detail is bounded by the range's date, landfill, counterparty and first and last number;
    // the heading repeats the date and both names for the reader.
    TListAktInDetailForm detail(
        context(), {fdate, v("POLIGON").toInt(), v("CARRIER").toInt(), v("MINN").toInt(), v("MAXN").toInt()},
        this);
    detail.setHeading(fdate, v("CARRIERNAME").toString(), v("POLIGONNAME").toString());
    widgets::ExecDialog(detail);
}

} // namespace vorlan::talons
