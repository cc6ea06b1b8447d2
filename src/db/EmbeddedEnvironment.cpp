#include "db/EmbeddedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace vorlan::db {

QString systemFirebirdRoot() {
    const QString overridden = qEnvironmentVariable("VORLAN_FIREBIRD_SYSTEM_ROOT");
    if (!overridden.isEmpty()) return overridden;
    for (const char* c : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
                          "/usr/lib/firebird/3.0", "/usr/lib64/firebird", "/opt/firebird"}) {
        if (QFileInfo::exists(QString::fromLatin1(c) + "/plugins")) return QString::fromLatin1(c);
    }
    return {};
}

void prepareEmbeddedEnvironment() {
    if (!qEnvironmentVariableIsEmpty("FIREBIRD")) return;
    const QString system = systemFirebirdRoot();
    if (system.isEmpty()) return;

    const QString root = QDir::tempPath() + QStringLiteral("/vorlan-firebird-%1").arg(getuid());
    QDir().mkpath(root);
    for (const char* entry : {"plugins", "UDF", "firebird.msg", "plugins.conf", "databases.conf", "lib",
                              "fbtrace.conf"}) {
        const QString target = system + u'/' + QLatin1String(entry);
        const QString link = root + u'/' + QLatin1String(entry);
        if (QFileInfo::exists(target) && !QFileInfo(link).isSymLink()) {
            QFile::remove(link);
            QFile::link(target, link);
        }
    }
    // The character set module must lie in the root's own intl folder: a copy of the system's module
    // (one reached through a linked folder is not accepted by the engine) and its configuration.
    QDir().mkpath(root + QStringLiteral("/intl"));
    for (const char* file : {"libfbintl.so", "fbintl.conf"}) {
        const QString from = system + QStringLiteral("/intl/") + QLatin1String(file);
        const QString to = root + QStringLiteral("/intl/") + QLatin1String(file);
        if (QFileInfo(to).size() != QFileInfo(from).size()) {
            QFile::remove(to);
            QFile::copy(from, to);
        }
    }

    // Every process that opens a database file embedded must use the same server mode.
    QFile conf(root + QStringLiteral("/firebird.conf"));
    const QByteArray wanted = "# written by Vorlan: embedded engine shared by several local processes\n"
                              "ServerMode = Classic\n";
    if (!conf.open(QIODevice::ReadOnly) || conf.readAll() != wanted) {
        conf.close();
        if (conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) conf.write(wanted);
    }
    conf.close();
    qputenv("FIREBIRD", QFile::encodeName(root));

    // The lock directory of this user's processes: the engine makes its files readable by their
    // owner only, so processes of one user share a file through it.
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lock = root + QStringLiteral("/lock");
        QDir().mkpath(lock);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
    }
}

} // namespace vorlan::db
