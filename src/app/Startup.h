#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace vorlan::app {

// The program from the command line to the end of the message loop. Returns the exit code.
int RunProgram(int argc, char** argv);

// The SELECT statement of the data set behind the grid that holds `focus` (empty outside a data grid):
// what Ctrl+Shift+S shows.
QString SelectSqlOf(QWidget* focus);

} // namespace vorlan::app
