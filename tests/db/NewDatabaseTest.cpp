// A new database gets the default report template of every template key from the library itself,
// whatever folder the program runs in.
#include "support/TestDatabase.h"

#include "db/DefaultTemplates.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorlan::db;
using vorlan::testing::ScratchDatabase;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(NewDatabase, GetsEveryDefaultTemplateCompiledIn) {
    // Nothing beside the program is looked at: the work folder is an empty one.
    QTemporaryDir elsewhere;
    const QString workFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    ScratchDatabase scratch(QStringLiteral("newdb"), false);
    initializeNewDatabase(*scratch.db);
    QDir::setCurrent(workFolder);

    // Every file of data/templates, none left out of the build's list.
    const QDir source(QStringLiteral(VORLAN_SOURCE_DIR "/data/templates"));
    const QStringList files = source.entryList({QStringLiteral("*.vrt")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(QDir(defaultTemplatesDir()).entryList({QStringLiteral("*.vrt")}, QDir::Files, QDir::Name),
              files);

    Transaction tx(*scratch.db, TransactionMode::ReadCommittedRead);
    // The schema's own row (ID -1, the rights tree) is no template file.
    Query q(*scratch.db, tx,
            "select KNAME, FILENAME, REPORT, CRC32 from REPORT_TEMPLATE where ID <> -1 order by FILENAME");
    q.execute();
    QStringList stored;
    while (q.next()) {
        const QString file = q.value("FILENAME").toString();
        stored << file;
        const QByteArray bytes = fileBytes(source.filePath(file));
        EXPECT_EQ(q.value("KNAME").toString() + QStringLiteral(".vrt"), file);
        EXPECT_EQ(q.value("REPORT").toByteArray(), bytes) << file.toStdString();
        EXPECT_EQ(q.value("CRC32").toLongLong(), qint64(crc32Of(bytes))) << file.toStdString();
    }
    EXPECT_EQ(stored, files);
}
