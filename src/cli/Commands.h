#pragma once
// Subcommands of vorlan-cli. Each takes the arguments after its name and returns the exit status.
#include <QStringList>

namespace vorlan::db {
struct DemoOptions;
}

namespace vorlan::cli {
int runInitDb(const QStringList& args);
int runDemoDb(const QStringList& args);
int runCheckDb(const QStringList& args);
int runDecode(const QStringList& args);
int runPrint(const QStringList& args);
int runPrintAct(const QStringList& args);

// Gives the demo generator the real encoders of vehicle card and talon codes.
void installDemoCodes(db::DemoOptions& options);
} // namespace vorlan::cli
