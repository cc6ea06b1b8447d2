#include "reports/ui/GetReport.h"

#include "reports/TemplateStore.h"
#include "widgets/MessageBox.h"

namespace vorlan::reports {

bool GetReport(TemplateStore& store, const QString& ReportName, Report& report, const QDate& Fdate,
               QWidget* parent) {
    QString error;
    if (store.LoadReport(ReportName, report, Fdate, &error)) return true;
    widgets::ShowMessage(error, parent);
    return false;
}

} // namespace vorlan::reports
