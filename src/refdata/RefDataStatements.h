#pragma once

#include "db/Statement.h"
#include "db/TableStatements.h"
#include "refdata/SelectionRecords.h"

#include <QString>

#include <cstdint>

namespace vorlan::refdata {

// Statements that load the lookup caches. A region of 0 or less means all regions. Lines are
// separated by "\n".

// Landfills the user may see: region, the user's landfill filter (comma-separated ids) and
// the user's own landfill. The filter text is rebuilt from its numbers, so nothing but digits
// and commas reaches the statement; a non-numeric item throws ConversionError.
db::Statement PoligonCachSQL(int region, const QString& poligonFilter, const TSelectPoligon& userPoligon);
db::Statement CarrierCachSQL(int region);
db::Statement GarbageSourceCachSQL(int region);
db::Statement FKKOCachSQL();

// Name of one row by its id (empty result: no such row).
db::Statement CarrierByIDSQL(int id);
db::Statement PoligonByIDSQL(int id);
db::Statement GarbageSourceByIDSQL(int id);

// The statements of the shared counterparty data set for one counterparty kind: the select (text
// trimmed), the insert of that kind and region, and the fixed rename, soft delete and refresh.
db::TableStatements ProprietorFilterSQL(int16_t ftype, const TSelectCARRIERS& userCarrier, int region,
                                        bool subContractorVisible);

// The data set is queried again only when its select statement changes (compared trimmed).
bool ProprietorNeedsRequery(const db::Statement& current, const db::Statement& next);

// The counterparties that are sub-contractors (IND).
db::Statement SubContractorsStatement();
// The landfill operators of a landfill (IND, USERNAME).
db::Statement LandfillOperatorsStatement(int poligonId);

} // namespace vorlan::refdata
