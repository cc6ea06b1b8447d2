#pragma once
// The monthly weight limits of a counterparty at a landfill (table VES_LIMIT): the statements of their
// list with its landfill and counterparty filter, one limit as its dialog enters it, what it must be to
// be stored, and the adding of one row per month of a range. Limits are deleted for good.

#include "db/TableStatements.h"

#include <QDate>
#include <QList>
#include <QString>

#include <exception>
#include <functional>

namespace vorlan::db {
class DataSet;
}

namespace vorlan::refdata {

struct LimitFilter {
    QString poligonList; // ids as the landfill box gives them ("3,4"); empty: every landfill
    QString carrierList; // the chosen counterparties only, without their sub-contractors
};

// A limit as the dialog holds it: the months `from` to `to` (their first days), each with `norm`.
struct WeightLimit {
    int carrier = 0; // 0: none chosen
    int poligon = 0; // 0: none chosen
    QDate from, to;
    int norm = 0; // VES_NORM, tonnes
};

db::TableStatements limitStatements(const LimitFilter& filter);
// The first days of the months from `from` to `to`; `from`'s month alone when it is after `to`.
QList<QDate> limitMonths(const QDate& from, const QDate& to);
// Why the limit cannot be stored, in Russian; empty when it can.
QString limitProblem(const WeightLimit& limit);
// The limit of the list's current row, its month as both ends.
WeightLimit limitOf(const db::DataSet& list);
// Appends and posts one row per month of the limit. A month the database refuses is given up, handed
// to `failed` and the next one tried. Returns the number of rows stored.
int addLimits(db::DataSet& list, const WeightLimit& limit,
              const std::function<void(const std::exception&)>& failed);

} // namespace vorlan::refdata
