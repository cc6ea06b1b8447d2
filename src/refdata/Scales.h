#pragma once
// The landfills' scales (table VESY): the statements of their list, one scale as its dialog enters it,
// and what a scale must be to be stored. Scales are deleted softly (DEL = 1); the scales of landfill 84
// are never listed.

#include "db/TableStatements.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vorlan::db {
class DataSet;
}

namespace vorlan::refdata {

inline constexpr int kScaleNameLength = 100; // NAME
inline constexpr int kUnlistedScalesPoligon = 84;

struct Scale {
    std::optional<int> poligon; // POLIGON; none while no landfill is chosen
    QString name;               // NAME
    QDateTime verified;         // POVER
};

db::TableStatements scaleStatements();
// A new scale's verification date: a year (365 days) after `now`.
QDateTime nextVerification(const QDateTime& now);
// Why the scale cannot be stored, in Russian, the name checked first; empty when it can.
QString scaleProblem(const Scale& scale);
// Sets the fields of the row being inserted.
void writeScale(db::DataSet& list, const Scale& scale);
// Before a row of the list is posted (rows entered in the grid too): refused (db::DbError with the
// problem) when it is not a scale that may be stored.
void checkScaleRow(db::DataSet& list);

} // namespace vorlan::refdata
