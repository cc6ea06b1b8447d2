// upload-module: stores a new build of a program module over the module rows of its file name, as the
// main menu's "Залить обновление" does, for the administrator's scripts.
#include "cli/Commands.h"

#include "session/ModuleUpload.h"
#include "session/TFDB.h"

#include <cstdio>

namespace vorlan::cli {
namespace {

struct UploadOptions {
    QString db;
    QString file;
};

int upload(session::TFDB& fdb, const UploadOptions& o) {
    session::ModuleFile module;
    try {
        // A module file that cannot be read ends the command with status 1 and the exception's
        // text.
        module = session::readModuleFile(o.file);
    } catch (const std::exception& e) {
        printErr(QString::fromUtf8(e.what()));
        return 1;
    }
    // Names of the module rows that the upload replaced; empty when no row matched the file's
    // name.
    const QStringList replaced = session::uploadModule(fdb, module);
    if (replaced.isEmpty()) {
        printErr(QStringLiteral("Модуля %1 в базе нет: ничего не заменено").arg(module.name));
        return 1;
    }
    // One line per replaced row, each with the same size and CRC of the one uploaded file.
    for (const QString& name : replaced)
        std::printf("%s: %lld bytes, CRC-32 %u\n", qPrintable(name),
                    static_cast<long long>(module.bytes.size()), static_cast<unsigned>(module.crc));
    return 0;
}

std::function<int()> readUpload(const QCommandLineParser& parser) {
    UploadOptions o{parser.value(QStringLiteral("db")), parser.positionalArguments().value(0)};
    // o is copied into the outer lambda; the inner one refers to that copy, which lives while the
    // outer call runs.
    return [o] { return runOnExistingDatabase(o.db, [&](session::TFDB& fdb) { return upload(fdb, o); }); };
}

} // namespace

CommandSpec uploadModuleCommand() {
    return {QStringLiteral("upload-module"),
            QStringLiteral("Store a new build of a program module over the module of its file name."),
            {{QStringLiteral("db"), QStringLiteral("DATABASE"), QStringLiteral("The database file."),
              OptionSpec::Required}},
            {{QStringLiteral("FILE"),
              QStringLiteral("The module file; its name (case ignored) names the module.")}},
            false,
            readUpload};
}

} // namespace vorlan::cli
