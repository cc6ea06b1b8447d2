#pragma once
// The commands of the GPS track check: gps-check and fake-gps-server.
#include "cli/Commands.h"

namespace vorlan::cli {

CommandSpec gpsCheckCommand();
CommandSpec fakeGpsServerCommand();

} // namespace vorlan::cli
