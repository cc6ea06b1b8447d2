#pragma once
// Program modules handed out through the database (table UPDATE_PROGRAMM): a new build of a module
// replaces the bytes (MDATA) and the CRC-32 (F_CRC) of the module rows of the same file name, letter
// case ignored. Rows are created elsewhere; a file whose name no row has changes nothing.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vorlan::session {

class TFDB;

struct ModuleFile {
    QString name;     // the file's name without its folder, in upper case
    QByteArray bytes; // the whole file
    quint32 crc = 0;  // CRC-32 of the bytes, as zlib computes it
};

// Reads the whole file. A file that cannot be read throws (std::runtime_error, in Russian).
ModuleFile readModuleFile(const QString& path);
// Stores the module over the rows of its name in one commit and returns their names as stored (empty:
// no row has that name, nothing changed). A database error throws; nothing is written then.
QStringList uploadModule(TFDB& fdb, const ModuleFile& module);

} // namespace vorlan::session
