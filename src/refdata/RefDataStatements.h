#pragma once

#include "db/Statement.h"
#include "refdata/SelectionRecords.h"

#include <QString>

#include <cstdint>

namespace vorlan::refdata {

// Statements that load the lookup caches. A region of 0 or less means all regions. Lines are
// separated by "\n".

// Landfills the user may see: region, the user's landfill filter (comma-separated ids) and
// the user's own landfill. The filter text is rebuilt from its numbers, so nothing but digits
// and commas reaches the statement; a non-numeric item throws ConversionError.
QString PoligonCachSQL(int region, const QString& poligonFilter, const TSelectPoligon& userPoligon);
QString CarrierCachSQL(int region);
QString GarbageSourceCachSQL(int region);
QString FKKOCachSQL();

// Name of one row by its id (empty result: no such row).
QString CarrierByIDSQL(int id);
QString PoligonByIDSQL(int id);
QString GarbageSourceByIDSQL(int id);

// The fixed statements of the shared counterparty data set.
inline constexpr char ProprietorUpdateSQL[] = "Update CARRIERS set Fname=:Fname where ind=:ind";
inline constexpr char ProprietorDeleteSQL[] = "Update CARRIERS set del=1 where ind=:ind";
inline constexpr char ProprietorRefreshSQL[] =
    "select ind,Fname,Ftype,Region from CARRIERS where (ind=:ind)and(del=0)";

// The select and insert statements of the shared counterparty data set for one counterparty kind.
struct ProprietorStatements {
    QString select; // already trimmed
    QString insert;
};
ProprietorStatements ProprietorFilterSQL(int16_t ftype, const TSelectCARRIERS& userCarrier, int region,
                                         bool subContractorVisible);

// The data set is queried again only when its select statement changes (compared trimmed).
bool ProprietorNeedsRequery(const QString& currentSelect, const QString& newSelect);

// The counterparties that are sub-contractors (IND).
db::Statement SubContractorsStatement();
// The landfill operators of a landfill (IND, USERNAME).
db::Statement LandfillOperatorsStatement(int poligonId);

} // namespace vorlan::refdata
