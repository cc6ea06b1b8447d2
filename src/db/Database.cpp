#include "db/Database.h"

#include "db/FbClient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <ibase.h>

namespace vorlan::db {

using namespace Firebird;

void rethrowAsDbError() {
    try {
        throw;
    } catch (const FbException& e) {
        rethrowFb(e);
    }
}

QString ConnectionParams::databaseName() const {
    if (host.isEmpty() || path.isEmpty()) return path;
    const QString server = port > 0 ? QStringLiteral("%1/%2").arg(host).arg(port) : host;
    return server + u':' + path;
}

Database::Database(ConnectionParams params) : m_params(std::move(params)) {}

Database::~Database() {
    try {
        close();
    } catch (...) {
    }
}

bool Database::isOpen() const { return m_attachment != nullptr; }

IAttachment* Database::attachment() {
    if (!m_attachment && m_wantOpen) restore();
    if (!m_attachment) throw DbError(QStringLiteral("Нет соединения с базой данных"));
    return m_attachment;
}

void Database::attach(bool createFile) {
    FbClient& fb = FbClient::instance(m_params.clientLibrary);
    FbStatus st;
    const QByteArray name = m_params.isLocal() ? QFileInfo(m_params.path).absoluteFilePath().toUtf8()
                                               : m_params.databaseName().toUtf8();
    fbCall([&] {
        IXpbBuilder* dpb = fb.util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        struct Dispose {
            IXpbBuilder* b;
            ~Dispose() { b->dispose(); }
        } guard{dpb};
        if (!m_params.user.isEmpty()) dpb->insertString(&st, isc_dpb_user_name, m_params.user.toUtf8().constData());
        if (!m_params.password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, m_params.password.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, m_params.charset.toUtf8().constData());
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        if (createFile) {
            dpb->insertInt(&st, isc_dpb_page_size, 8192);
            dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
            dpb->insertInt(&st, isc_dpb_force_write, m_params.forcedWrites ? 1 : 0);
            m_attachment = fb.provider()->createDatabase(&st, name.constData(), dpb->getBufferLength(&st),
                                                         dpb->getBuffer(&st));
        } else {
            m_attachment = fb.provider()->attachDatabase(&st, name.constData(), dpb->getBufferLength(&st),
                                                         dpb->getBuffer(&st));
        }
    });
    ++m_generation;
    m_wantOpen = true;
}

void Database::open(bool createIfMissing, const std::function<void(Database&)>& onCreated) {
    if (m_attachment) return;
    if (m_params.isLocal() && createIfMissing && !QFileInfo::exists(m_params.path)) {
        create();
        if (onCreated) onCreated(*this);
        return;
    }
    if (m_params.isLocal() && m_params.path.isEmpty()) throw DbError(QStringLiteral("Не указан путь к базе данных"));
    try {
        attach(false);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Не удалось открыть базу данных %1: %2").arg(m_params.databaseName(), e.message()),
                      e.gdsCode(), e.connectionLost());
    }
}

void Database::create() {
    if (m_attachment) throw DbError(QStringLiteral("База данных уже открыта"));
    if (m_params.isLocal()) QDir().mkpath(QFileInfo(m_params.path).absolutePath());
    try {
        attach(true);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Не удалось создать базу данных %1: %2").arg(m_params.databaseName(), e.message()),
                      e.gdsCode());
    }
}

void Database::close() {
    if (!m_attachment) return;
    FbStatus st;
    IAttachment* att = m_attachment;
    m_attachment = nullptr;
    m_wantOpen = false;
    ++m_generation;
    try {
        att->detach(&st);
    } catch (const FbException&) {
        // The server may already be gone; the handle is released below either way.
        att->release();
    }
}

void Database::drop() {
    if (!m_attachment) return;
    call([&] {
        FbStatus st;
        m_attachment->dropDatabase(&st); // releases the handle on success
        m_attachment = nullptr;
        m_wantOpen = false;
        ++m_generation;
    });
}

bool Database::restore() {
    if (m_attachment) {
        // The old handle is dead; let it go without waiting on the server.
        m_attachment->release();
        m_attachment = nullptr;
        ++m_generation;
    }
    QDeadlineTimer deadline(m_reconnectWaitMs);
    for (;;) {
        try {
            attach(false);
            return true;
        } catch (const DbError&) {
            if (deadline.hasExpired()) return false;
            QThread::msleep(std::min<qint64>(250, std::max<qint64>(1, deadline.remainingTime())));
        }
    }
}

void Database::executeImmediate(const QString& sql) {
    call([&] {
        FbStatus st;
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_nowait};
        ITransaction* tra = attachment()->startTransaction(&st, sizeof tpb, tpb);
        try {
            attachment()->execute(&st, tra, 0, sql.toUtf8().constData(), 3, nullptr, nullptr, nullptr, nullptr);
            tra->commit(&st);
        } catch (...) {
            try {
                tra->rollback(&st);
            } catch (...) {
                tra->release();
            }
            throw;
        }
    });
}

} // namespace vorlan::db
