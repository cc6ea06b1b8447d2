/*
 * Opens, creates, reconnects and closes a single Firebird attachment, and checks a local file path
 * before the engine sees it. attach builds the connection parameter buffer and either creates or
 * attaches the database; a local file also gets a LocalFileLock held for as long as the attachment
 * lasts. m_wantOpen records that a connection is wanted, so attachment() can call restore() to
 * reconnect after it was lost, and m_generation counts every change of handle. close, drop and the
 * destructor let go of both the handle and the lock.
 */
#include "db/Database.h"

#include "db/EmbeddedEnvironment.h"
#include "db/FbClient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <climits>
#include <ibase.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlan::db {

using namespace Firebird;

void rethrowAsDbError() {
    // Must be called inside a catch block: an FbException is passed to rethrowFb, and any other
    // exception propagates unchanged.
    try {
        throw;
    } catch (const FbException& e) {
        rethrowFb(e);
    }
}

QString ConnectionParams::databaseName() const {
    if (host.isEmpty() || path.isEmpty()) return path;
    // For example, host "srv", port 3050 and path "/data/a.fdb" give "srv/3050:/data/a.fdb";
    // without a port it is "srv:/data/a.fdb".
    const QString server = port > 0 ? QStringLiteral("%1/%2").arg(host).arg(port) : host;
    return server + u':' + path;
}

namespace {

// The path as a reader can see it: control characters shown as \xNN.
QString visiblePath(const QString& path) {
    QString out;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

// The folders from the root down to `dir` that do not exist yet, outermost first.
QStringList missingFolders(const QString& dir) {
    QStringList missing;
    // For example, for "/a/b/c" when only "/a" exists, the result is ["/a/b", "/a/b/c"]; the loop
    // stops at the root, whose parent is itself.
    for (QString d = QDir::cleanPath(dir); !d.isEmpty() && !QFileInfo::exists(d);) {
        missing.prepend(d);
        const QString parent = QFileInfo(d).path();
        if (parent == d) break;
        d = parent;
    }
    return missing;
}

} // namespace

void checkLocalDatabasePath(const QString& path) {
    if (path.isEmpty()) throw DbError(QStringLiteral("Не указан путь к базе данных"));
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw DbError(QStringLiteral("Путь к базе данных \"%1\" содержит недопустимый символ (код %2)")
                              .arg(visiblePath(path))
                              .arg(c.unicode()));
    // A trailing slash is refused before stat, which might otherwise resolve the path to a folder.
    if (path.endsWith(u'/'))
        throw DbError(QStringLiteral("Путь к базе данных %1 указывает на папку, а нужен файл").arg(path));
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray name = QFile::encodeName(absolute);
    // The length is checked on the encoded absolute name, which is what stat receives.
    if (name.size() >= PATH_MAX)
        throw DbError(QStringLiteral("Слишком длинный путь к базе данных: %1").arg(path));
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw DbError(QStringLiteral("Путь к базе данных %1 указывает на папку, а нужен файл").arg(path));
        return;
    }
    switch (errno) {
    case ELOOP:
        throw DbError(
            QStringLiteral("Путь к базе данных %1 не ведёт к файлу: в нём петля символических ссылок "
                           "(или слишком длинная их цепочка)")
                .arg(path));
    case ENAMETOOLONG:
        throw DbError(QStringLiteral("Слишком длинный путь к базе данных: %1").arg(path));
    case ENOTDIR:
        throw DbError(QStringLiteral("Путь к базе данных %1 не ведёт к файлу: часть пути не является папкой")
                          .arg(path));
    // A missing file is accepted, since it may be created, unless the path is a symbolic link that
    // points nowhere.
    case ENOENT:
        if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            throw DbError(
                QStringLiteral("Путь к базе данных %1 — символическая ссылка на несуществующий файл")
                    .arg(path));
        return;
    default:
        return; // no access and the like: the engine reports it with the file's name
    }
}

Database::Database(ConnectionParams params) : m_params(std::move(params)) {}

Database::~Database() {
    try {
        // close can throw through FbException paths; a destructor must not.
        close();
    } catch (...) {
    }
}

bool Database::isOpen() const {
    return m_attachment != nullptr;
}

IAttachment* Database::attachment() {
    // A connection that was lost but is still wanted is restored here; restore gives up after
    // m_reconnectWaitMs, and then this throws.
    if (!m_attachment && m_wantOpen) restore();
    if (!m_attachment) throw DbError(QStringLiteral("Нет соединения с базой данных"));
    return m_attachment;
}

void Database::releaseFileLock() {
    if (!m_fileLock) return;
    // A lock file made for a database that is not there (a failed creation) goes with it.
    if (!QFileInfo::exists(m_params.path)) m_fileLock->removeFile();
    m_fileLock.reset();
}

void Database::attach(bool createFile) {
    // Control characters in host, path or user are refused, and the message shows them in \xNN
    // form.
    for (const QString& part : {m_params.host, m_params.path, m_params.user})
        for (const QChar c : part)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                throw DbError(QStringLiteral("Недопустимый символ (код %1) в параметрах подключения: %2")
                                  .arg(c.unicode())
                                  .arg(visiblePath(m_params.databaseName())));
    FbClient& fb = FbClient::instance(m_params.clientLibrary, m_params.isLocal());
    if (m_params.isLocal()) {
        checkLocalDatabasePath(m_params.path);
        // Before the engine opens the file: refused when a process with another lock table uses it.
        if (!m_fileLock && (createFile || QFileInfo::exists(m_params.path)))
            m_fileLock = LocalFileLock::acquire(QFileInfo(m_params.path).absoluteFilePath());
    }
    FbStatus st;
    const QByteArray name = m_params.isLocal() ? QFileInfo(m_params.path).absoluteFilePath().toUtf8()
                                               : m_params.databaseName().toUtf8();
    fbCall([&] {
        IXpbBuilder* dpb = fb.util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        // The builder is disposed on every exit from the lambda, including an exception thrown by
        // any insert or by the attach.
        struct Dispose {
            IXpbBuilder* b;
            ~Dispose() { b->dispose(); }
        } guard{dpb};
        if (!m_params.user.isEmpty())
            dpb->insertString(&st, isc_dpb_user_name, m_params.user.toUtf8().constData());
        if (!m_params.password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, m_params.password.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, m_params.charset.toUtf8().constData());
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        if (createFile) {
            // Page size, database character set and forced writes apply only when a file is
            // created.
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
    // The generation and the wish to stay open change only after a successful attach or create.
    ++m_generation;
    m_wantOpen = true;
}

void Database::open(bool createIfMissing, const std::function<void(Database&)>& onCreated) {
    if (m_attachment) return;
    if (m_params.isLocal()) checkLocalDatabasePath(m_params.path);
    // Only a local file can be created here; a remote database that is missing fails in attach.
    if (m_params.isLocal() && createIfMissing && !QFileInfo::exists(m_params.path)) {
        create();
        if (onCreated) onCreated(*this);
        return;
    }
    try {
        attach(false);
    } catch (const DbError& e) {
        // After a lost connection m_wantOpen is still true, and the lock is kept for the retry;
        // after a first failed open it is released.
        if (!m_wantOpen) releaseFileLock();
        throw DbError(QStringLiteral("Не удалось открыть базу данных %1: %2")
                          .arg(visiblePath(m_params.databaseName()), e.message()),
                      e.gdsCode(), e.connectionLost());
    }
}

void Database::create() {
    if (m_attachment) throw DbError(QStringLiteral("База данных уже открыта"));
    QStringList madeFolders;
    try {
        if (m_params.isLocal()) {
            checkLocalDatabasePath(m_params.path);
            const QString folder = QFileInfo(m_params.path).absolutePath();
            madeFolders = missingFolders(folder);
            // mkpath succeeds when the folder already exists, and then madeFolders is empty.
            if (!QDir().mkpath(folder))
                throw DbError(QStringLiteral("Не удалось создать папку %1").arg(folder));
        }
        attach(true);
    } catch (const DbError& e) {
        releaseFileLock();
        // Folders made for this file only: nothing is left behind by a failed creation.
        for (auto it = madeFolders.crbegin(); it != madeFolders.crend(); ++it)
            QDir().rmdir(*it);
        throw DbError(QStringLiteral("Не удалось создать базу данных %1: %2")
                          .arg(visiblePath(m_params.databaseName()), e.message()),
                      e.gdsCode());
    }
}

void Database::close() {
    if (!m_attachment) {
        m_wantOpen = false;
        m_fileLock.reset();
        return;
    }
    FbStatus st;
    IAttachment* att = m_attachment;
    // The handle is cleared before detach, so the object counts as closed even when detach throws.
    m_attachment = nullptr;
    m_wantOpen = false;
    ++m_generation;
    try {
        att->detach(&st);
    } catch (const FbException&) {
        // The server may already be gone; the handle is released below either way.
        att->release();
    }
    m_fileLock.reset();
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
    // The lock file is removed together with the dropped database.
    if (m_fileLock) m_fileLock->removeFile();
    m_fileLock.reset();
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
            // Retries every 250 ms at most, and at least 1 ms, until the deadline passes; false
            // means no connection.
            if (deadline.hasExpired()) return false;
            QThread::msleep(std::min<qint64>(250, std::max<qint64>(1, deadline.remainingTime())));
        }
    }
}

void Database::executeImmediate(const QString& sql) {
    call([&] {
        FbStatus st;
        // Each statement runs in its own short read-committed, no-wait write transaction, separate
        // from the read and write transactions.
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_nowait};
        ITransaction* tra = attachment()->startTransaction(&st, sizeof tpb, tpb);
        try {
            attachment()->execute(&st, tra, 0, sql.toUtf8().constData(), 3, nullptr, nullptr, nullptr,
                                  nullptr);
            tra->commit(&st);
        } catch (...) {
            try {
                // If the rollback fails too, the handle is released, and the original error is
                // rethrown in either case.
                tra->rollback(&st);
            } catch (...) {
                tra->release();
            }
            throw;
        }
    });
}

} // namespace vorlan::db
