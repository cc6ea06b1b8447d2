#pragma once
// Loading the lookup caches and the name lookups that read the database.
#include "refdata/SelectionRecords.h"

#include <cstdint>

namespace vorlan::session {

class TFDB;

// Each loads its cache of the data module for the current user (region, landfill filter and binding).
void LoadPoligonCach(TFDB& fdb);
void LoadCarrierCach(TFDB& fdb);
void LoadRegionCach(TFDB& fdb);
void LoadGarbageSourceCach(TFDB& fdb);
void LoadFKKOCach(TFDB& fdb);
// The caches the selection boxes and lists read: landfills, carriers, regions and waste sources.
void LoadLookupCaches(TFDB& fdb);

// _id := id, no list, the name read from the table (empty when there is no such row).
void CarrierByID(TFDB& fdb, int id, refdata::TSelectCARRIERS& value);
void PoligonByID(TFDB& fdb, int id, refdata::TSelectPoligon& value);
void GarbageSourceByID(TFDB& fdb, int id, refdata::TSelectGarbageSource& value);

// (Re)queries the shared counterparty data set for one kind; nothing happens when its statement
// would not change.
void ProprietorFilter(TFDB& fdb, int16_t ftype);

} // namespace vorlan::session
