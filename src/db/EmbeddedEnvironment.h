#pragma once
#include <QString>

#include <memory>

namespace vorlan::db {

// The private configuration root of the embedded engine: it runs the engine in Classic mode, so that
// several local processes of one user can open one database file at the same time, and holds the lock
// folder of those processes.
struct EmbeddedRoot {
    QString root;    // for FIREBIRD
    QString lockDir; // for FIREBIRD_LOCK
    QString error;   // not empty: nothing usable was prepared
};

// Builds or refreshes the root in a folder that only this user can reach, taking the first that fits:
// `runtimeDir`/vorlan-firebird when `runtimeDir` (XDG_RUNTIME_DIR) is a private folder of this user;
// `tempDir`/vorlan-firebird-<uid> when it is this user's own folder that nobody else can write (it is
// made 0700); else a fresh folder `tempDir`/vorlan-firebird-<uid>-XXXXXX. Entries are links to the
// system's files (a link that points elsewhere, or anything planted under an entry's name, is
// replaced without being followed), a copy of the character set module, and firebird.conf written
// to a new file and renamed into place.
EmbeddedRoot prepareEmbeddedRoot(const QString& systemRoot, const QString& runtimeDir,
                                 const QString& tempDir);

// True when `path` is a directory itself (not a link to one), owned by this user, with no access for
// anybody else. `why` receives the reason otherwise.
bool isPrivateDirectory(const QString& path, QString* why = nullptr);

// Points the client library at the private root (FIREBIRD) and its lock folder (FIREBIRD_LOCK, unless
// already set). Does nothing when FIREBIRD is already set (a copy started by the program inherits it)
// or no system installation is found. Must run before the client library is first used; FbClient
// calls it when the first connection of the process is to a local file. Returns an error text
// (empty: ready).
QString prepareEmbeddedEnvironment();

// The folder of the system's Firebird installation (plugins, intl, firebird.msg).
QString systemFirebirdRoot();

// The lock folder of this process's embedded engine: FIREBIRD_LOCK, else the engine's default.
QString embeddedLockDirectory();

// While alive, marks this process as a user of one local database file through its lock table, so
// that a process with another lock table (another operating-system user, or another FIREBIRD_LOCK)
// is refused instead of writing the same file unknowingly. The mark is a read lock (an open file
// description lock) on the companion file "<database>.vorlan-lock", at a byte offset derived from the
// lock folder's device and inode; a process that finds a lock at any other offset is refused.
class LocalFileLock {
public:
    // Throws DbError when the file is in use through another lock table or the companion file cannot
    // be opened. `databasePath` need not exist yet (a file about to be created).
    static std::unique_ptr<LocalFileLock> acquire(const QString& databasePath);
    ~LocalFileLock();
    LocalFileLock(const LocalFileLock&) = delete;
    LocalFileLock& operator=(const LocalFileLock&) = delete;

    const QString& path() const { return m_path; }
    // Removes the companion file (after the database file itself was deleted) and lets it go.
    void removeFile();

    // The companion file of a database file: its real path (links resolved) plus ".vorlan-lock".
    static QString companionPath(const QString& databasePath);

private:
    LocalFileLock(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd = -1;
    QString m_path;
};

} // namespace vorlan::db
