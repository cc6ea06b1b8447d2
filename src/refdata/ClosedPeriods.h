#pragma once
// The closed periods of the landfills (table closedperiod): the statements of their list, optionally
// of one landfill, and what every row gets or must have before it is stored. Periods are deleted for
// good; nothing compares their dates.

#include "db/TableStatements.h"

#include <QDate>

#include <optional>

namespace vorlan::db {
class DataSet;
}

namespace vorlan::refdata {

db::TableStatements closedPeriodStatements(std::optional<int> poligon);
// Before every post: an empty first or last day becomes `today`; a row without a landfill is refused
// (db::DbError "Не выбран полигон"), dates unchanged.
void prepareClosedPeriod(db::DataSet& row, const QDate& today);

} // namespace vorlan::refdata
