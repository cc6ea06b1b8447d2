#pragma once
// The act reports and the two specialised reports: what their parameter windows hold, the act-number
// check, the filter summary printed in the report header ("filters") and the script variables handed
// to each template. The windows only fill the settings; the templates' own queries select the rows.

#include "session/CurrentUser.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace vorlan::reports {
class Report;
}

namespace vorlan::acts {

// One script variable: its name, its value and whether it is SQL the program built itself (an
// identifier list, a quoted name list, a tariff condition) that a template may paste as {NAME}.
struct ReportVariable {
    QString name;
    QVariant value;
    bool sqlFragment = false;
};
using ReportVariables = QList<ReportVariable>;

// Sets the variables on a loaded template, in order.
void applyReportVariables(reports::Report& report, const ReportVariables& variables);
// The value of a variable by name (invalid when absent).
QVariant reportVariable(const ReportVariables& variables, const QString& name);

// The act-number field: digits separated by commas and blanks, never ending in a comma.
enum class NumActCheck { Ok, BadCharacters, LastComma };
NumActCheck checkNumAct(const QString& text);
// "Недопустимые символы в поле для номеров актов" / "Пожалуйста, уберите последнюю запятую в поле для
// номеров актов"; empty for Ok.
QString numActMessage(NumActCheck check);
// The act numbers of a checked field as a list of integers joined by ",", empty when none.
QString numActList(const QString& text);

// The three act report windows.
enum class ActReportKind {
    Acts,    // TReportFrm
    Prom,    // TReportFrmProm
    Changes, // TReportFrmIzmAct
};
inline constexpr int kReportForm1 = 0; // "Построить"
inline constexpr int kReportForm2 = 1; // "Форма №2"

// Everything the parameter window of an act report holds.
struct ActReportSettings {
    QDate from, to;
    QString poligonText = QStringLiteral("ВСЕ"); // the landfill box as shown
    QString poligonList;                         // its identifiers joined by ","
    QString carrierText = QStringLiteral("ВСЕ");
    QString carrierList;
    int talonFrom = 0, talonTo = 0;
    QString vehicleText, vehicleSql; // the vehicle box: chosen names, and them quoted as SQL literals
    QString driverText, driverSql;
    QString numAct; // act numbers as typed
    int massIndex = 0;
    QString massText = QStringLiteral("ВСЕ");
    int groupIndex = 0;
    bool hideDetails = false; // CheckBox1 ticked (it counts only while a grouping is chosen)
    int sortIndex = 0;
    int noPoligon = 1, noCarrier = 1;              // 0 "ВСЕ", 1 "Учтено", 2 "Отклонено"
    QString gpsText, gpsList;                      // the GPS check list: ticked captions and values
    QString tarifText, tarifList;                  // the tariff list (waste types for the industrial report)
    bool splitByEntity = false;                    // CheckBox2
    bool showDate = false;                         // CheckBox3
    Qt::CheckState sorting = Qt::PartiallyChecked; // CheckBox4
    bool onlyBadCar = false;                       // CheckBox5
    bool withoutFoto = false;                      // CheckBox6
    bool subContractorBoxVisible = false, subContractorBoxChecked = false; // CheckBox7
    // The change report only.
    bool itsHistory = false;
    QString userText, userList;
};

// What the report knows of the user and the session.
struct ReportUser {
    session::TCurrentUser user;
    bool subContractorVisible = false; // SubContractorVisible of the data module
};

// A template pastes each chosen list (plates, drivers, act numbers, counterparties, landfills, users)
// into one IN list, which takes at most db::kMaxInListValues values: the message refusing a report
// whose list is longer, naming the first such list; empty when every list fits.
QString actReportListsMessage(const ActReportSettings& s);

// The template key of a report and form.
QString actReportTemplateKey(ActReportKind kind, int form);
// The filter summary: bold marks "<b>" "</b>", line breaks CR LF, the tariff and GPS lines last.
QString actReportFilters(const ActReportSettings& s, ActReportKind kind, int form);
// The SQL grouping expression of a grouping index ("''" for none).
QString actReportGroupSql(int groupIndex, bool subContractorVisible);
// The script variables in the order they are set.
ReportVariables actReportVariables(const ActReportSettings& s, ActReportKind kind, int form,
                                   const ReportUser& user);

// The monthly limit report.
struct LimitReportSettings {
    QDate fromMonth, toMonth; // any day of each month
    QString poligonText = QStringLiteral("ВСЕ"), poligonList;
    QString carrierText = QStringLiteral("ВСЕ"), carrierList;
};
QString limitReportFilters(const LimitReportSettings& s);
ReportVariables limitReportVariables(const LimitReportSettings& s);

// The route legitimacy report.
struct LegitimateRouteSettings {
    QDate from, to;
    QString poligonText = QStringLiteral("ВСЕ"), poligonList;
    QString carrierText = QStringLiteral("ВСЕ"), carrierList;
    int srok = -1; // card term: -1 none, 0 not valid, 1 expired, 2 not yet valid
    bool withoutFoto = false;
    bool checkDuration = false;
    QString minutes = QStringLiteral("5");
    bool overLimit = false; // summary only
};
QString legitimateRouteFilters(const LegitimateRouteSettings& s);
ReportVariables legitimateRouteVariables(const LegitimateRouteSettings& s, const ReportUser& user);

} // namespace vorlan::acts

namespace vorlan::db {
struct Statement;
}

namespace vorlan::acts {

// The names the vehicle and driver list dialogs offer (a text column NAME).
db::Statement reportVehicleNames();
db::Statement reportDriverNames();
// The users the change report offers: IND, USERNAME.
db::Statement reportUserList();

} // namespace vorlan::acts
