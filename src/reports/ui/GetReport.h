#pragma once
#include <QDate>
#include <QString>

class QWidget;

namespace vorlan::reports {

class Report;
class TemplateStore;

// Loads the version of `ReportName` in force on `Fdate` into `report`; on failure shows
// "Документ не найден", or the template's error when the stored bytes do not load, and returns false.
bool GetReport(TemplateStore& store, const QString& reportName, Report& report, const QDate& fdate,
               QWidget* parent = nullptr);

} // namespace vorlan::reports
