// decode [--poligon N] TEXT: what a scanned text carries, as one JSON object on stdout.
#include "cli/Commands.h"

#include "talons/ScanDecode.h"

#include <QTextStream>
#include <cstdio>

namespace vorlan::cli {
int runDecode(const QStringList& args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    return talons::RunDecode(args, talons::KeyReadingContext::Workstation(), out, err);
}
} // namespace vorlan::cli
