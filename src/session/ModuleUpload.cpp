/*
 * Reads a module file whole, with its upper-cased file name and CRC-32, then writes those bytes
 * and that checksum over every UPDATE_PROGRAMM row whose name matches, ignoring case. The matching
 * names are selected first on the same shared write transaction as the update. The select, the
 * update and the commit run as one unit, rolled back together on any exception.
 */
#include "session/ModuleUpload.h"

#include "db/DefaultTemplates.h"
#include "db/Query.h"
#include "session/TFDB.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace vorlan::session {

ModuleFile readModuleFile(const QString& path) {
    QFile file(path);
    const auto fail = [&] {
        throw std::runtime_error(
            QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, file.errorString()).toStdString());
    };
    if (!file.open(QIODevice::ReadOnly)) fail();
    ModuleFile module;
    module.bytes = file.readAll();
    // A short read shows up either as a device error or as fewer bytes than the file's size. Both
    // are reported as unreadable, so a truncated module is never returned.
    if (file.error() != QFileDevice::NoError || module.bytes.size() != file.size()) fail();
    // Upper case here matches the Upper(NAMEMODUL) comparisons in uploadModule.
    module.name = QFileInfo(path).fileName().toUpper();
    module.crc = db::crc32Of(module.bytes);
    return module;
}

QStringList uploadModule(TFDB& fdb, const ModuleFile& module) {
    const db::Params name = {{QStringLiteral("NAMEMODUL"), module.name}};
    QStringList replaced;
    // The transaction belongs to TFDB and is shared with other callers. Rolling back before
    // rethrowing leaves no half-done select or update pending on it.
    db::Transaction& tx = fdb.EditTransaction();
    try {
        db::Query rows(fdb.database(), tx);
        rows.setStatement(
            {QStringLiteral("select NAMEMODUL from UPDATE_PROGRAMM where Upper(NAMEMODUL)=:NAMEMODUL"),
             name});
        rows.execute();
        while (rows.next())
            replaced << rows.value(0).toString();
        rows.close();
        db::Query update(fdb.database(), tx);
        update.setStatement({QStringLiteral("Update UPDATE_PROGRAMM set MDATA=:MDATA,F_CRC=:F_CRC where "
                                            "Upper(NAMEMODUL)=:NAMEMODUL"),
                             {{QStringLiteral("MDATA"), module.bytes},
                              {QStringLiteral("F_CRC"), qint64(module.crc)},
                              name.constFirst()}});
        update.execute();
        tx.commit();
    } catch (...) {
        tx.rollback();
        throw;
    }
    return replaced;
}

} // namespace vorlan::session
