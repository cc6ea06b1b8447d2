#pragma once
// Subcommands of vorlan-cli. Each takes the arguments after its name and returns the exit status.
#include <QStringList>

#include <functional>

namespace vorlan::session {
class TFDB;
}

namespace vorlan::cli {
int runInitDb(const QStringList& args);
int runDemoDb(const QStringList& args);
int runCheckDb(const QStringList& args);
int runDecode(const QStringList& args);
int runPrint(const QStringList& args);
int runPrintAct(const QStringList& args);

// One line on standard error.
void printErr(const QString& s);
// Opens an existing database file (a mistyped path must not create one) and runs `work` on it; database
// errors are printed. Returns work's status, or 1 when the file or the connection fails.
int RunOnExistingDatabase(const QString& path, const std::function<int(session::TFDB&)>& work);

} // namespace vorlan::cli
