#pragma once
// Printing an issued range: the talons read back from the database into the report's "Report" data
// set, the report's name and variables. Shared by the issue windows and the tests.
#include "talons/issue/TalonIssue.h"

#include <QString>

namespace vorlan::reports {
class Report;
}

namespace vorlan::session {
class TFDB;
}

namespace vorlan::talons {

inline constexpr char kTalonTemplateTKO[] = "E_TALON_NEW";
inline constexpr char kTalonTemplateProm[] = "E_TALON_PROM";

// What the printed talons show besides their numbers and codes.
struct TalonPrintTexts {
    QString tarif;      // "TARIF": the tariff caption (municipal talons)
    QString poligon;    // "POLIGON": the landfill box's text
    QString kantragent; // "KANTRAGENT": the counterparty's name
};

// Hands the loaded talon template its talons from..to of the issue (DATAKEY, TALON, in number order)
// and its variables: DT, DTEND, POLIGON, KANTRAGENT and, for municipal talons, TARIF, for industrial
// ones OTHOD1..OTHOD3 from the issue's klass_othod. The report's name is "Талоны с № from по to".
// Returns the number of talons handed in.
int setTalonsReport(session::TFDB& fdb, reports::Report& report, const TalonIssue& issue, int from, int to,
                    bool industrial, const TalonPrintTexts& texts);

} // namespace vorlan::talons
