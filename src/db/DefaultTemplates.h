#pragma once
#include <QString>

namespace vorlan::db {

class Database;
class Transaction;

// The folder with the default report template of every template key (data/templates): the resource
// folder ":/templates" compiled into the library.
QString defaultTemplatesDir();

// Stores every *.vrt file of `dir` as a template version: key = file name without extension, valid
// from 01.01.2018 to 31.12.2099 (a version without an end date is never chosen), with its CRC-32.
// Returns the number of templates stored.
int installDefaultTemplates(Database& db, const QString& dir);

// The same inside `tx`, for the keys of `dir` that have no row at all (the database's own versions of a
// key are kept as they are): the upgrade of an existing database. Returns the number stored.
int installMissingDefaultTemplates(Database& db, Transaction& tx, const QString& dir);

quint32 crc32Of(const QByteArray& bytes);

} // namespace vorlan::db
