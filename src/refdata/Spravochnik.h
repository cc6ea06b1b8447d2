#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace vorlan::refdata {

// One entry of a reference list: the common currency of caches, choosers and selection boxes.
struct CachSpravochnik {
    int32_t id = 0;
    QString name;
    QString dop; // an extra column some lists carry

    bool operator==(const CachSpravochnik&) const = default;
};
using arraySpravochnik = QList<CachSpravochnik>;

// One counterparty of the counterparty cache.
struct TCarrierCach {
    int32_t IND = 0;
    QString FNAME;
    QString SUB_FNAME;

    bool operator==(const TCarrierCach&) const = default;
};
using CarrierCachArray = QList<TCarrierCach>;

// One waste type of the waste type cache.
struct TFKKO {
    int64_t IND = 0;
    int64_t FKKO = 0; // catalogue code, column CODFKKO
    QString Fname;
    int32_t CLASSOP = 0;

    bool operator==(const TFKKO&) const = default;
};
using FKKOCachArray = QList<TFKKO>;

// The regions the program serves, in the order 27, 63.
const arraySpravochnik& RegionList();
// Name of a region of the list, empty for any other id.
QString RegionName(int id);

// Name lookups on the loaded caches; they never touch the database.
// Empty when the id is absent; with withParent a sub-contractor reads "SUB_FNAME (FNAME)".
QString CarrierNameByID(const CarrierCachArray& cache, int id, bool withParent);
// Name of the first entry with that id, empty when absent.
QString PoligonNameByID(const arraySpravochnik& cache, int id);
// Position of the first entry with that id, or -1.
int PoligonIndexByID(const arraySpravochnik& cache, int id);

} // namespace vorlan::refdata
