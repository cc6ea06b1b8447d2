#pragma once
#include "app/CommandLine.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace vorlan::db {
struct ConnectionParams;
}

namespace vorlan::app {

// The program from the command line to the end of the message loop. Returns the exit code.
int RunProgram(int argc, char** argv);

// The same once the application object exists, with the settings file found from `mainDir` (the
// program's folder, with a trailing slash): settings, connection, login, the schema version check
// (SchemaVersionCheck.h), lookups, main window.
// Bad settings are shown in one warning box (the defaults are used); a failed connection is shown in an
// error box that names the server, the database and the reason, and the program ends with status 1.
int StartProgram(const CommandLine& commandLine, const QString& mainDir);

// The warning box text for bad settings (empty when there are none).
QString SettingsProblemsText(const QString& configPath, const QStringList& problems);
// The error box text for a failed connection: what was being opened and why it failed.
QString ConnectionFailureText(const db::ConnectionParams& params, const QString& reason);

// The SELECT statement of the data set behind the grid that holds `focus` (empty outside a data grid):
// what Ctrl+Shift+S shows.
QString SelectSqlOf(QWidget* focus);

} // namespace vorlan::app
