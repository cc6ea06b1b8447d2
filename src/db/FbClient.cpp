/*
 * Loads the Firebird client library once per process and hands out its master, dispatcher and
 * utility interfaces. FbStatus borrows a status object from that master for each call, and
 * rethrowFb turns a Firebird exception into DbError. The singleton is built under a mutex on the
 * first successful instance() call, so the library name and the forLocalFile choice of that call
 * hold for the whole process, and later arguments are ignored. rethrowFb reads the status vector
 * to collect the gds codes and to learn whether any of them marks a lost connection.
 */
#include "db/FbClient.h"

#include "db/DbError.h"
#include "db/EmbeddedEnvironment.h"

#include <ibase.h>

#include <QLibrary>
#include <QMutex>
#include <memory>

namespace vorlan::db {

using namespace Firebird;

FbClient& FbClient::instance(const QString& library, bool forLocalFile) {
    static QMutex mutex;
    static std::unique_ptr<FbClient> client;
    QMutexLocker lock(&mutex);
    // When the constructor throws, client stays empty, so the next call tries again with its own
    // arguments.
    if (!client)
        client.reset(
            new FbClient(library.isEmpty() ? QStringLiteral("libfbclient.so.2") : library, forLocalFile));
    return *client;
}

FbClient::FbClient(const QString& library, bool forLocalFile) : m_libraryPath(library) {
    // The private configuration root must be in place before the library reads its configuration.
    if (forLocalFile) {
        const QString error = prepareEmbeddedEnvironment();
        if (!error.isEmpty()) throw DbError(error);
    }
    QLibrary lib(library);
    // Exports the library's external symbols so that libraries loaded later can resolve them.
    lib.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    if (!lib.load())
        throw DbError(QStringLiteral("Не удалось загрузить клиентскую библиотеку Firebird %1: %2")
                          .arg(library, lib.errorString()));
    using MasterFn = IMaster* (*)();
    auto fn = reinterpret_cast<MasterFn>(lib.resolve("fb_get_master_interface"));
    if (!fn)
        throw DbError(QStringLiteral("В библиотеке %1 нет функции fb_get_master_interface").arg(library));
    m_master = fn();
    m_provider = m_master->getDispatcher();
    m_util = m_master->getUtilInterface();
}

// Calls instance() without arguments. In a process that opens a local file, the first connection
// must therefore come before any FbStatus, or the library is loaded without the private root.
FbStatus::FbStatus() : m_status(FbClient::instance().master()->getStatus()), m_wrapper(m_status) {}
FbStatus::~FbStatus() {
    m_status->dispose();
}

void rethrowFb(const FbException& e) {
    IStatus* st = e.getStatus();
    char buf[2048] = {};
    // Given one byte less than the zero-filled buffer, so the text ends in a terminator.
    FbClient::instance().util()->formatStatus(buf, sizeof buf - 1, st);
    QList<long> codes;
    bool lost = false;
    const intptr_t* v = st->getErrors();
    // Walk the status vector: the first gds code is the error's code; any loss code marks the connection.
    while (v && *v != isc_arg_end) {
        const intptr_t kind = v[0];
        if (kind == isc_arg_gds) {
            codes.append(long(v[1]));
            lost = lost || isConnectionLossCode(long(v[1]));
            v += 2;
        } else if (kind == isc_arg_cstring) {
            v += 3;
        } else {
            v += 2;
        }
    }
    // The first gds code becomes the error's code, or 0 when the vector held none.
    throw DbError(QString::fromUtf8(buf), codes.value(0, 0), lost, codes);
}

} // namespace vorlan::db
