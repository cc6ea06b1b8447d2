#pragma once
#include <QString>
#include <QStringList>

namespace vorlan::app {

// The command line: "\noupdate" (accepted, changes nothing) and "\autologin" followed by a password
// digest. Parameters are compared exactly (case-sensitive, with the backslash) one by one; the parameter
// after "\autologin" is taken as the digest and still examined as a switch itself.
struct CommandLine {
    bool NoUpdate = false;
    QString AutoLoginHash;
};

CommandLine ParseCommandLine(const QStringList& arguments); // without the program name

// The command line of this run, with the digest a copy of the program that started this one handed
// over in its environment (access::kAutoLoginVariable) when the command line names none. The variable
// is removed either way, so that a copy this one starts does not log in with it.
CommandLine readCommandLine(const QStringList& arguments);

} // namespace vorlan::app
