#pragma once
// The change history of one act: the statement of the history window and how it shows the old and
// new values of a change.

#include "db/Statement.h"

#include <QString>
#include <QVariant>

namespace vorlan::acts {

// The history rows of the act `AKTind` in the order of their change, with the user's name and, for
// changes of the landfill, carrier and waste source, the names instead of the identifiers (a
// sub-contractor as "SUB_FNAME (FNAME)" when sub-contractors are visible). Fields: IND, EDITDATE,
// PRICHINA, USERNAME, FTYPE, NEW_VALUE, OLD_VALUE.
db::Statement DocHistoryStatement(qint64 AKTind, bool subContractorVisible);

// The text shown for an old or new value of a change of kind FTYPE: a tariff change shows the
// tariff's caption, a date change "dd.mm.yyyy hh:nn" from the stored "yyyy-mm-dd hh:nn..." text, any
// other change the value as stored. A value that does not read as its kind is shown as stored.
QString HistoryValueText(int FTYPE, const QVariant& value);

} // namespace vorlan::acts
