#pragma once
// The schema version check after the login. A database older than the program needs is upgraded by an
// administrator (interface type 0) who agrees, with the steps shown as they run; anyone else is told
// that an administrator must upgrade it, and the program ends. A database newer than the program knows
// is named in a warning and the program goes on: newer steps only add objects.
#include <QString>

namespace vorlan::session {
class TFDB;
}

namespace vorlan::app {

inline constexpr char kSchemaUpgradeCaption[] = "Обновление базы данных";

// The texts of the check, for a stored version and the one the program needs.
QString schemaUpgradeQuestion(int stored, int needed);
QString schemaUpgradeByAdministratorText(int stored, int needed);
QString schemaNewerText(int stored, int known);

// Runs the check for the user logged in on `fdb`; false when the program must end.
bool checkSchemaVersion(session::TFDB& fdb);

// Upgrades the database of `fdb` on a connection of its own, showing each step in a progress box whose
// "Стоп" ends the run before the next step, and tells what it did (or why it stopped) in a box.
void upgradeSchemaWithProgress(session::TFDB& fdb);

} // namespace vorlan::app
