#include "cli/Commands.h"

#include <cstdio>

namespace vorlan::cli {
int runDecode(const QStringList&) {
    std::fprintf(stderr, "decode: not available in this build\n");
    return 2;
}
} // namespace vorlan::cli
