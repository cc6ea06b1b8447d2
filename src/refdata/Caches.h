#pragma once
// Loading the lookup caches and the name lookups that read the database.
#include "refdata/SelectionRecords.h"

#include <cstdint>

namespace vorlan::db {
class TFDB;
}

namespace vorlan::refdata {

// Each loads its cache of the data module for the current user (region, landfill filter and binding).
void LoadPoligonCach(db::TFDB& fdb);
void LoadCarrierCach(db::TFDB& fdb);
void LoadRegionCach(db::TFDB& fdb);
void LoadGarbageSourceCach(db::TFDB& fdb);
void LoadFKKOCach(db::TFDB& fdb);
// The caches the selection boxes and lists read: landfills, carriers, regions and waste sources.
void LoadLookupCaches(db::TFDB& fdb);

// _id := id, no list, the name read from the table (empty when there is no such row).
void CarrierByID(db::TFDB& fdb, int id, TSelectCARRIERS& value);
void PoligonByID(db::TFDB& fdb, int id, TSelectPoligon& value);
void GarbageSourceByID(db::TFDB& fdb, int id, TSelectGarbageSource& value);

// (Re)queries the shared counterparty data set for one kind; nothing happens when its statement
// would not change.
void ProprietorFilter(db::TFDB& fdb, int16_t Ftype);

} // namespace vorlan::refdata
