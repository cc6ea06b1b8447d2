#include "cli/Commands.h"

#include "db/DbError.h"
#include "session/TFDB.h"

#include <QFileInfo>
#include <cstdio>

namespace vorlan::cli {

void printErr(const QString& s) {
    std::fprintf(stderr, "%s\n", qPrintable(s));
}

int RunOnExistingDatabase(const QString& path, const std::function<int(session::TFDB&)>& work) {
    try {
        db::checkLocalDatabasePath(path); // a loop of links or a folder: said so, not "not found"
    } catch (const db::DbError& e) {
        printErr(e.message());
        return 1;
    }
    if (!QFileInfo::exists(path)) {
        printErr(QStringLiteral("Файл %1 не найден").arg(path));
        return 1;
    }
    db::ConnectionParams params;
    params.path = QFileInfo(path).absoluteFilePath();
    session::TFDB fdb(params);
    if (!fdb.ConnectDatabase()) {
        printErr(fdb.lastError());
        return 1;
    }
    try {
        const int status = work(fdb);
        fdb.Disconnect();
        return status;
    } catch (const db::DbError& e) {
        printErr(e.message());
        return 1;
    }
}

} // namespace vorlan::cli
