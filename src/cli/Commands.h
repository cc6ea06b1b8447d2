#pragma once
// Subcommands of vorlan-cli. Each takes the arguments after its name and returns the exit status.
#include <QStringList>

namespace vorlan::cli {
int runInitDb(const QStringList& args);
int runDemoDb(const QStringList& args);
int runDecode(const QStringList& args);
} // namespace vorlan::cli
