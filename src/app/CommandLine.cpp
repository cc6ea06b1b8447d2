/*
 * Reads the two switches from the argument list and, when no digest came with them, takes the one
 * handed over in the environment.
 */
#include "app/CommandLine.h"

#include "access/Users.h"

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

CommandLine readCommandLine(const QStringList& arguments) {
    CommandLine c = ParseCommandLine(arguments);
    // Taken before the check, so it is collected whatever the command line holds.
    const QString handed = access::takeAutoLoginDigest();
    // An "\autologin" at the end of the list yields an empty digest, which also lets the handed
    // one in.
    if (c.AutoLoginHash.isEmpty()) c.AutoLoginHash = handed;
    return c;
}

} // namespace vorlan::app
