#include "app/CommandLine.h"

namespace vorlan::app {

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine c;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("\\noupdate"))
            c.NoUpdate = true;
        else if (arguments[i] == QLatin1String("\\autologin"))
            c.AutoLoginHash = arguments.value(i + 1);
    }
    return c;
}

} // namespace vorlan::app
