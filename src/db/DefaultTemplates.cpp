/*
 * Loads the report template files of a folder into REPORT_TEMPLATE. Both public entry points go
 * through storeTemplates. A fresh install stores every file and commits in its own transaction. An
 * upgrade stores only keys that have no row yet, inside the caller's transaction, which the caller
 * then commits. Each row keeps the file's bytes, their CRC-32 and the file name.
 */
#include "db/DefaultTemplates.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zlib.h>

namespace vorlan::db {

quint32 crc32Of(const QByteArray& bytes) {
    return quint32(::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                           uInt(bytes.size())));
}

QString defaultTemplatesDir() {
    return QStringLiteral(":/templates");
}

namespace {

// Stores the templates of `dir` inside `tx`; with `onlyMissing`, those whose key has no row yet.
int storeTemplates(Database& db, Transaction& tx, const QString& dir, bool onlyMissing) {
    if (dir.isEmpty()) return 0;
    // Sorted by name, so files are inserted in a stable order; a missing or empty folder yields no
    // files and returns 0.
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.vrt")}, QDir::Files, QDir::Name);
    Query ins(db, tx,
              "insert into REPORT_TEMPLATE (KNAME, INFO, REPORT, BEGINFROM, ENDTO, CRC32, FILENAME) "
              "values (:KNAME, :INFO, :REPORT, :BEGINFROM, :ENDTO, :CRC32, :FILENAME)");
    Query exists(db, tx, "select count(*) from REPORT_TEMPLATE where KNAME = :KNAME");
    int stored = 0;
    for (const QFileInfo& f : files) {
        if (onlyMissing) {
            exists.bind("KNAME", f.completeBaseName());
            // Any existing row for the key, whatever its dates, skips the file.
            if (exists.scalar().toInt() > 0) continue;
        }
        QFile file(f.absoluteFilePath());
        // A file that cannot be opened is skipped without an error and is not counted.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        ins.bind("KNAME", f.completeBaseName());
        ins.bind("INFO", QStringLiteral("Шаблон по умолчанию"));
        ins.bind("REPORT", bytes);
        ins.bind("BEGINFROM", QDate(2018, 1, 1));
        ins.bind("ENDTO", QDate(2099, 12, 31));
        // Widened so the unsigned checksum stays non-negative when it is bound.
        ins.bind("CRC32", qint64(crc32Of(bytes)));
        ins.bind("FILENAME", f.fileName());
        ins.execute();
        ++stored;
    }
    return stored;
}

} // namespace

int installDefaultTemplates(Database& db, const QString& dir) {
    Transaction tx(db, TransactionMode::ReadCommittedWriteNoWait);
    const int stored = storeTemplates(db, tx, dir, false);
    tx.commit();
    return stored;
}

int installMissingDefaultTemplates(Database& db, Transaction& tx, const QString& dir) {
    return storeTemplates(db, tx, dir, true);
}

} // namespace vorlan::db
