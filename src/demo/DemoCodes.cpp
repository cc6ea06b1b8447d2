// The codes printed on demo vehicle cards and talons, made by the program's own encoders.
#include "demo/DemoCodes.h"

#include "demo/DemoData.h"
#include "talons/DayCount.h"
#include "talons/TalonCodes.h"

namespace vorlan::demo {

using namespace db;

// Fills both encoder hooks of the demo options. Without them the generator writes its own
// placeholder codes instead.
void installDemoCodes(DemoOptions& options) {
    options.cardCode = [](const DemoOptions::Card& c) {
        talons::TRFIDData card;
        card.IND = c.ind;
        card.KontragentID = c.carrier;
        card.Region = qint16(c.region);
        card.Tarif = qint16(c.tarif);
        card.GosNomer = c.plate;
        // All four slots are copied, and a vehicle with fewer landfills passes 0 in the unused
        // ones.
        for (int i = 0; i < 4; ++i)
            card.Poligon[size_t(i)] = qint16(c.poligons[i]);
        return card.EncodeToString();
    };
    options.talonCode = [](const DemoOptions::Talon& t) {
        talons::TNewTalonData talon;
        // Cleared first, so the fields not set below carry their reset values into the code.
        talon.clear();
        talon.KontragentID = t.carrier;
        talon.PoligonID = t.poligon;
        talon.Region = qint16(t.region);
        talon.TARIF = quint16(t.tarif);
        // Both dates are encoded as day counts taken at midnight.
        talon.TalonDT = talons::DayCountOf(t.from, QTime(0, 0));
        talon.TalonDTend = talons::DayCountOf(t.to, QTime(0, 0));
        talon.Talon = t.number;
        talon.FKKO = t.fkko;
        return talon.EncodeToString();
    };
}

} // namespace vorlan::demo
