/*
 * Turns the current registry row into the data and report variables of a printed vehicle card and
 * draws the card's pictures. ReestrRowOf reads the row once and everything else works on that
 * copy. CardDataOf builds the coded card, CardCodeReadsBack checks a generated code by parsing it
 * back, and CardVariablesOf gives the text fields. The logo and card-back pictures are SVG
 * resources rendered at a requested width.
 */
#include "vehicles/VehicleCard.h"

#include "db/DataSet.h"
#include "refdata/Domain.h"
#include "talons/DecodeError.h"
#include "talons/TextHelpers.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// The pictures live in the library's own resource file; a static library must register it itself.
static void initVehicleResources() {
    // The static local runs its initialiser only once, so the resource is registered on the first
    // picture and skipped afterwards.
    static const bool done = [] {
        Q_INIT_RESOURCE(vehicles);
        return true;
    }();
    (void)done;
}

namespace vorlan::vehicles {

namespace {

std::optional<int> optionalInt(const QVariant& v) {
    // A null field, such as an unset landfill, becomes nullopt rather than 0.
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toInt();
}

QImage renderSvg(const QString& resource, int width) {
    initVehicleResources();
    QSvgRenderer svg(resource);
    // An unreadable or absent resource gives a null image.
    if (!svg.isValid()) return {};
    const QSize natural = svg.defaultSize();
    // The height keeps the SVG's proportions with integer arithmetic: a 300x100 picture drawn at
    // width 600 gets height 200; with no natural width the image comes out square.
    const int height = natural.width() > 0 ? width * natural.height() / natural.width() : width;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are undefined, so it is cleared to transparent before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p);
    return image;
}

} // namespace

ReestrRow ReestrRowOf(const db::DataSet& list) {
    ReestrRow row;
    const auto field = [&](const char* name) { return list.fieldValue(QLatin1String(name)); };
    row.IND = field("IND").toInt();
    row.CARRIER = field("CARRIER").toInt();
    static const char* const poligons[] = {"POLIGON1", "POLIGON2", "POLIGON3", "POLIGON4"};
    static const char* const names[] = {"PNAME1", "PNAME2", "PNAME3", "PNAME4"};
    // The four landfill columns are read by index so that POLIGON[i] and PNAME[i] stay paired.
    for (int i = 0; i < 4; ++i) {
        row.POLIGON[size_t(i)] = optionalInt(field(poligons[i]));
        row.PNAME[size_t(i)] = field(names[i]).toString();
    }
    row.GOS_NOMER = field("GOS_NOMER").toString();
    row.CARRIER_NAME = field("CARRIER_NAME").toString();
    row.REGION = field("REGION").toInt();
    row.TARIF = field("TARIF").toInt();
    row.SUBCARRIERNAME = field("SUBCARRIERNAME").toString();
    row.BEGINFROM = field("BEGINFROM");
    row.ENDTO = field("ENDTO");
    row.RFID_ID = field("RFID_ID");
    row.SEND_TO_KESTRA = field("SEND_TO_KESTRA").toInt();
    return row;
}

talons::TRFIDData CardDataOf(const ReestrRow& row) {
    talons::TRFIDData card;
    card.Ver = 0;
    card.IND = row.IND;
    card.GosNomer = row.GOS_NOMER;
    card.KontragentID = row.CARRIER;
    // Region and tariff are narrowed to the card's 16-bit fields.
    card.Region = qint16(row.REGION);
    card.Tarif = qint16(row.TARIF);
    for (size_t i = 0; i < 4; ++i)
        card.Poligon[i] = qint16(row.POLIGON[i].value_or(0));
    return card;
}

QString CardPoligonNames(const ReestrRow& row) {
    // The first name is taken even when landfill 1 is unset; further names are added only where
    // their landfill is set, so landfills 1 and 3 give "P1\r\nP3".
    QString names = row.PNAME[0];
    for (size_t i = 1; i < 4; ++i)
        if (row.POLIGON[i]) names += QStringLiteral("\r\n") + row.PNAME[i];
    return names;
}

bool CardCodeReadsBack(const talons::TRFIDData& card, const QString& code) {
    talons::TRFIDData back;
    try {
        back.ParseKey(code);
    } catch (const talons::DecodeError&) {
        return false;
    }
    // Only number, plate and counterparty are compared; region, tariff and landfills are not
    // checked.
    return back.IND == card.IND && back.GosNomer == card.GosNomer && back.KontragentID == card.KontragentID;
}

CardVariables CardVariablesOf(const ReestrRow& row, const QString& code) {
    return {talons::FormatGosNomer(row.GOS_NOMER), row.CARRIER_NAME, CardPoligonNames(row), code};
}

QString LogoResourceName(int userRegion) {
    return userRegion == refdata::RegionKhabarovsk ? QStringLiteral("LOGO27") : QStringLiteral("LOGO63");
}

QImage LogoImage(int userRegion, int width) {
    return renderSvg(QStringLiteral(":/vehicles/") + LogoResourceName(userRegion) + QStringLiteral(".svg"),
                     width);
}

QImage CardBackImage(int width) {
    return renderSvg(QStringLiteral(":/vehicles/CardBack.svg"), width);
}

} // namespace vorlan::vehicles
