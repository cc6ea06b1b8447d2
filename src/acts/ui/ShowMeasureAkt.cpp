/*
 * Builds a weighing act's report from the template store. Depending on the flags, it then leaves
 * the report prepared, sends it to the default printer, or shows it in a modal preview.
 */
#include "acts/ui/ShowMeasureAkt.h"

#include "reports/engine/Report.h"
#include "reports/engine/ReportOutput.h"
#include "reports/engine/ui/ReportPreview.h"
#include "talons/TextHelpers.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

namespace vorlan::acts {

int PrintMeasureAkt(session::TFDB& fdb, reports::TemplateStore& store, reports::Report& report,
                    const TMeasure& ms, bool startPrint, bool onlyPrepare, QWidget* parent) {
    QString error;
    // The workstation's decimal separator is used when formatting; on failure, the error text is
    // shown.
    if (!PrepareMeasureAkt(fdb, store, report, ms, onlyPrepare, &error,
                           talons::WorkstationDecimalSeparator())) {
        widgets::ShowMessage(error, parent);
        return 0;
    }
    // The prepared document stays in `report` for the caller to collect, as the group print does.
    if (onlyPrepare) return 0;
    const auto document = report.preparedDocument();
    if (startPrint) {
        if (!reports::printToDefaultPrinter(*document, document->name(), &error))
            widgets::ShowMessage(error, parent);
        return 0;
    }
    reports::ReportPreview preview(document, parent);
    widgets::ExecDialog(preview);
    // Every path returns 0.
    return 0;
}

} // namespace vorlan::acts
