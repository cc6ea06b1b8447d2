#pragma once
// A throw-away database for tests: embedded in a temporary folder, or on the Firebird server named by
// VORLAN_TEST_SERVER (host) with VORLAN_TEST_PASSWORD (default "masterkey") when that is set.
#include "db/Database.h"
#include "db/Schema.h"
#include "demo/DemoData.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

namespace vorlan::testing {

// Each test program keeps the embedded engine's locks in a folder of its own, so a test program that
// hangs or is killed never holds a lock that another one waits for. Child processes inherit it.
inline const bool kOwnLockFolder = [] {
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK",
                QFile::encodeName(QDir::tempPath() + QStringLiteral("/vorlan-test-lock-%1").arg(getpid())));
    return true;
}();

inline bool usingServer() {
    return !qEnvironmentVariableIsEmpty("VORLAN_TEST_SERVER");
}

inline db::ConnectionParams testParams(const QString& name) {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vorlan-test-XXXXXX"));
    static QAtomicInt counter;
    db::ConnectionParams p;
    p.forcedWrites = false; // throw-away files need no write-through
    const QString file =
        QStringLiteral("%1-%2-%3.fdb").arg(name).arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
    if (usingServer()) {
        p.host = qEnvironmentVariable("VORLAN_TEST_SERVER");
        p.path = QDir::tempPath() + u'/' + file;
        p.user = QStringLiteral("SYSDBA");
        p.password = qEnvironmentVariable("VORLAN_TEST_PASSWORD", QStringLiteral("masterkey"));
    } else {
        p.path = dir.path() + u'/' + file;
    }
    return p;
}

// Creates a database with the program's schema; drops it when the object goes.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& name = QStringLiteral("db"), bool withSchema = true)
        : params(testParams(name)), db(std::make_unique<db::Database>(params)) {
        db->create();
        if (withSchema) db::installSchema(*db);
    }
    ~ScratchDatabase() {
        try {
            if (!db->isOpen()) db->open();
            db->drop();
        } catch (...) {
        }
    }
    db::ConnectionParams params;
    std::unique_ptr<db::Database> db;
};

// A scratch database filled with demo data (`acts` acts over `months` months, no gate photos).
// The demo data paints its photos, so the test program needs a GUI application.
inline ScratchDatabase* newDemoDatabase(const QString& name, int acts, int months = 3) {
    auto* demo = new ScratchDatabase(name);
    demo::DemoOptions o;
    o.acts = acts;
    o.months = months;
    o.photoEvery = 0;
    demo::createDemoData(*demo->db, o);
    return demo;
}

} // namespace vorlan::testing
