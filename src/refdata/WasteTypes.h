#pragma once
// The waste-type catalogue (table FKKO): the statements of its list, one type as its dialog edits it,
// and what a type must be to be stored. Types are deleted for good; only rows with IND >= 0 are listed.

#include "db/TableStatements.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vorlan::db {
class DataSet;
}

namespace vorlan::refdata {

inline constexpr int kWasteTypeNameLength = 250; // FNAME
inline constexpr int kWasteTypeCodeLength = 11;  // CODFKKO, digits only

struct WasteType {
    QString name;                   // FNAME
    QString code;                   // CODFKKO
    std::optional<int> hazardClass; // CLASSOP: 3, 4 or 5; none when not chosen (or stored outside 3-5)
};

db::TableStatements wasteTypeStatements();
// The hazard classes offered, in order: "3", "4", "5".
QStringList hazardClasses();
// The type of the list's current row; a stored class outside 3-5 reads as none chosen.
WasteType wasteTypeOf(const db::DataSet& list);
// Sets the fields of the row being edited or inserted.
void writeWasteType(db::DataSet& list, const WasteType& type);
// Why the type cannot be stored, in Russian; empty when it can.
QString wasteTypeProblem(const WasteType& type);

} // namespace vorlan::refdata
