/*
 * Loads a report through the template store and, when loading fails, shows the store's error text
 * to the user and returns false.
 */
#include "reports/ui/GetReport.h"

#include "reports/TemplateStore.h"
#include "widgets/MessageBox.h"

namespace vorlan::reports {

bool GetReport(TemplateStore& store, const QString& reportName, Report& report, const QDate& fdate,
               QWidget* parent) {
    QString error;
    if (store.LoadReport(reportName, report, fdate, &error)) return true;
    widgets::ShowMessage(error, parent);
    return false;
}

} // namespace vorlan::reports
