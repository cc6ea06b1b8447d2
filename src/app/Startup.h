#pragma once
#include <QStringList>

namespace vorlan::app {

// The program from the command line to the end of the message loop. Returns the exit code.
int RunProgram(int argc, char** argv);

} // namespace vorlan::app
