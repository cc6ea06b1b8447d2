#pragma once
#include <QString>
#include <QStringList>

namespace vorlan::db {

class Database;

// Splits a script into statements: ";" ends a statement unless "SET TERM x ;" changed the terminator
// (as isql does for trigger bodies). Terminators inside literals and comments do not count.
QStringList splitSqlScript(const QString& script);

// The program's schema (every table, sequence, trigger and index) and the landfill station's.
QString schemaScript();
QString stationDataScript();

// Runs every statement of the script, committing each one.
void runScript(Database& db, const QString& script);
// The schema of the current version, with that version stored in its version table.
void installSchema(Database& db);

// A new database for the program: the schema, the administrator (IND 1, "admin", no password yet, so
// that the first login sets it) and the default report templates.
void initializeNewDatabase(Database& db);

} // namespace vorlan::db
