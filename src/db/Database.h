#pragma once
#include <QString>
#include <functional>
#include <memory>

namespace Firebird {
class IAttachment;
}

namespace vorlan::db {

class LocalFileLock;

// Where and as whom to connect. An empty host means a local file opened by the embedded engine.
struct ConnectionParams {
    QString host;
    int port = 0; // 0: the server's default port
    QString path;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString charset = QStringLiteral("UTF8");
    QString clientLibrary;    // empty: the system's client library
    bool forcedWrites = true; // for new files: write through to disk at each commit

    bool isLocal() const { return host.isEmpty(); }
    // "host:path" (or "host/port:path") for a server, the path alone for a local file.
    QString databaseName() const;
};

// One attachment to a database. Restores itself after a lost connection: the statement that
// failed still reports its error, the next one runs on the new attachment.
class Database {
public:
    explicit Database(ConnectionParams params);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const ConnectionParams& params() const { return m_params; }

    // Attaches; a local file that does not exist is created when `createIfMissing` is set
    // (with `onCreated` run on the fresh database, e.g. to install the schema). A local path is checked
    // first (a loop of symbolic links, a folder, a control character give a clear DbError), and a local
    // file in use by a process with another lock table (another operating-system user) is refused.
    void open(bool createIfMissing = false, const std::function<void(Database&)>& onCreated = {});
    // Creates a new database file (fails when it exists) and stays attached to it. Folders it had to
    // make for the file are removed again when the creation fails.
    void create();
    void close();
    // Deletes the database file of the open attachment (tests and throw-away databases).
    void drop();
    bool isOpen() const;

    // Increases each time the attachment is replaced; transactions and statements compare it.
    quint64 generation() const { return m_generation; }
    Firebird::IAttachment* attachment();

    // How long a lost connection is retried before the error stands (milliseconds).
    int reconnectWaitMs() const { return m_reconnectWaitMs; }
    void setReconnectWaitMs(int ms) { m_reconnectWaitMs = ms; }

    // Runs `f`, turning Firebird errors into DbError; on a lost connection tries to reattach
    // (up to reconnectWaitMs) and then rethrows the original error.
    template <typename F> auto call(F&& f) -> decltype(f());

    // Reattaches after a lost connection; true when the new attachment is open.
    bool restore();

    // Executes a statement without parameters in its own write transaction and commits it.
    void executeImmediate(const QString& sql);

private:
    void attach(bool create);
    void releaseFileLock(); // after a failed first attachment or a close

    ConnectionParams m_params;
    Firebird::IAttachment* m_attachment = nullptr;
    quint64 m_generation = 0;
    int m_reconnectWaitMs = 5000;
    bool m_wantOpen = false;                   // opened by the caller and not closed: restore on demand
    std::unique_ptr<LocalFileLock> m_fileLock; // a local file: this process's mark on it while open
};

// Checks the path of a local database file before the engine sees it: empty, a control character, a
// folder (or a name ending in "/"), a loop of symbolic links or a link to nothing give a DbError that
// says so. A missing file passes (the caller creates it or the engine reports it).
void checkLocalDatabasePath(const QString& path);

} // namespace vorlan::db

#include "db/Database_impl.h"
