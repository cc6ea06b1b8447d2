#pragma once
// The printed vehicle card: the card code of a registry row, its round-trip check, the report
// variables and the region logos.

#include "talons/TalonCodes.h"

#include <QImage>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace vorlan::db {
class DataSet;
}

namespace vorlan::vehicles {

// The fields of one registry row that the card needs.
struct ReestrRow {
    int IND = 0;
    int CARRIER = 0;
    std::array<std::optional<int>, 4> POLIGON; // POLIGON1..POLIGON4
    std::array<QString, 4> PNAME;              // PNAME1..PNAME4
    QString GOS_NOMER;
    QString CARRIER_NAME;
    int REGION = 0;
    int TARIF = 0;
    QString SUBCARRIERNAME; // the counterparty as the list shows it
    QVariant BEGINFROM, ENDTO, RFID_ID;
    int SEND_TO_KESTRA = 0;
};
// The current row of the registry list.
ReestrRow ReestrRowOf(const db::DataSet& list);

// Version 0, the card number, plate, counterparty, region, tariff and the four landfills (0 where
// a landfill is not set).
talons::TRFIDData CardDataOf(const ReestrRow& row);
// PNAME1, then a line for each further landfill that is set ("\r\n" between them).
QString CardPoligonNames(const ReestrRow& row);
// True when `code` reads back to the card number, plate and counterparty of `card`.
bool CardCodeReadsBack(const talons::TRFIDData& card, const QString& code);

// The report variables of one card.
struct CardVariables {
    QString GOS_NOMER;    // FormatGosNomer of the plate
    QString CARRIER_NAME; // the counterparty's FNAME
    QString POLIGONs;     // CardPoligonNames
    QString BARC;         // the card code
};
CardVariables CardVariablesOf(const ReestrRow& row, const QString& code);

// The logo of the card: "LOGO27" for users of region 27, "LOGO63" otherwise.
QString LogoResourceName(int userRegion);
// The logo picture drawn at the given width (the height keeps the picture's proportions).
QImage LogoImage(int userRegion, int width = 600);
// The picture of a card's back for the "RFID" field.
QImage CardBackImage(int width);

} // namespace vorlan::vehicles
