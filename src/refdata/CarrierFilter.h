#pragma once

#include "refdata/SelectionRecords.h"

#include <QString>

namespace vorlan::refdata {

// The condition that limits rows of a table (alias "D" for acts, "R" for vehicles) to counterparties.
//  - a user bound to a counterparty (userCarrier._id > 0) sees that counterparty and its sub-contractors;
//  - otherwise with sub-contractors visible the chosen entries match exactly (idList);
//  - otherwise the chosen counterparties match together with their sub-contractors;
//  - with nothing chosen there is no condition (empty text).
// idList is the GetSQLINstring of the window's counterparty box; a list longer than one IN takes is
// split (db::inListSql). A window that does not apply the user's binding passes an empty TSelectCARRIERS.
QString CarrierFilterSQL(const QString& alias, const TSelectCARRIERS& userCarrier, const QString& idList,
                         bool subContractorVisible);

// Same without the user's binding.
QString CarrierFilterSQL(const QString& alias, const QString& idList, bool subContractorVisible);

// "and(D.POLIGON in (list))" for a non-empty list (split as above), empty otherwise.
QString PoligonFilterSQL(const QString& alias, const QString& idList);

} // namespace vorlan::refdata
