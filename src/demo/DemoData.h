#pragma once
#include <QDate>
#include <QString>
#include <functional>

namespace vorlan::db {
class Database;
}

namespace vorlan::demo {

using db::Database;

struct DemoOptions {
    int acts = 20000; // acts over the last `months` months, up to today
    int months = 3;
    quint32 seed = 20261213; // same seed, same data
    QDate today = QDate::currentDate();
    QString templatesDir; // default report templates to load; empty: none
    int photoEvery = 20;  // one gate-log row with photos per this many acts
    std::function<void(const QString& step, int done, int total)> progress;

    // Codes printed on vehicle cards and talons; the program passes its real encoders. The defaults
    // make unique placeholder texts.
    struct Card {
        int ind, carrier, region, tarif;
        int poligons[4];
        QString plate;
    };
    struct Talon {
        int carrier, poligon, region, tarif;
        QDate from, to;
        QString number;
        QList<int> fkko; // waste types of an industrial talon
    };
    std::function<QString(const Card&)> cardCode;
    std::function<QString(const Talon&)> talonCode;
};

struct DemoSummary {
    int landfills = 0, carriers = 0, users = 0, vehicles = 0, acts = 0, gateRows = 0, talons = 0,
        templates = 0;
};

// Fills a database that has the schema and nothing else with realistic demo data: both regions,
// landfills with coordinates and legal entities, carriers with sub-contractors, users of every interface
// type (all without a password), vehicles with cards, scales, waste types, acts covering every flag,
// source, GPS and dispatch state, gate-log rows with JPEG photos, issued talons, limits, closed periods.
DemoSummary createDemoData(Database& db, const DemoOptions& options);

} // namespace vorlan::demo
