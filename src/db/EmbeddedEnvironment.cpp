#include "db/EmbeddedEnvironment.h"

#include "db/DbError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vorlan::db {

namespace {

QString errnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// A file descriptor closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Opens the directory `name` (relative to `at`) without following a link in its last component and
// checks that it belongs to this user and that nobody else may write it (`strict`: nor read or enter it).
Fd openOwnDirectory(int at, const QByteArray& name, bool strict, QString* why) {
    Fd dir(::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid()) {
        const int err = errno;
        *why = err == ELOOP ? QStringLiteral("это символическая ссылка, а не папка") : errnoText(err);
        return {};
    }
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0) {
        *why = errnoText(errno);
        return {};
    }
    if (st.st_uid != ::geteuid()) {
        *why = QStringLiteral("папка принадлежит другому пользователю (uid %1)").arg(st.st_uid);
        return {};
    }
    if (st.st_mode & (strict ? 077 : 022)) {
        *why = QStringLiteral("у других пользователей есть доступ к папке (права %1)")
                   .arg(st.st_mode & 07777, 4, 8, QChar(u'0'));
        return {};
    }
    return dir;
}

// Makes the folder `path` (mode 0700) unless it exists and opens it when it is this user's own folder
// that nobody else can write; closes it to the others as well.
Fd makeOwnDirectory(const QString& path, QString* why) {
    if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST) {
        *why = errnoText(errno);
        return {};
    }
    Fd dir = openOwnDirectory(AT_FDCWD, native(path), false, why);
    if (dir.valid() && ::fchmod(dir.get(), 0700) != 0) {
        *why = errnoText(errno);
        return {};
    }
    return dir;
}

QByteArray tempName(const char* name) {
    return QByteArray(name) + ".new-" + QByteArray::number(qint64(::getpid()));
}

// Makes `name` in `dir` a symbolic link to `target`, unless it already is one. Whatever else lies under
// the name is replaced by renaming a new link over it, never followed.
QString placeLink(int dir, const char* name, const QByteArray& target) {
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlinkat(dir, name, buf, sizeof buf);
        if (n == target.size() && std::memcmp(buf, target.constData(), size_t(n)) == 0) return {};
    }
    const QByteArray tmp = tempName(name);
    ::unlinkat(dir, tmp.constData(), 0);
    if (::symlinkat(target.constData(), dir, tmp.constData()) != 0)
        return QStringLiteral("%1: %2").arg(QLatin1String(name), errnoText(errno));
    if (::renameat(dir, tmp.constData(), dir, name) != 0) {
        const int err = errno;
        ::unlinkat(dir, tmp.constData(), 0);
        return QStringLiteral("%1: %2").arg(QLatin1String(name), errnoText(err));
    }
    return {};
}

// Removes whatever lies under `name` in `dir` unless it is a folder (a link is removed, not followed).
void removeEntry(int dir, const char* name) {
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) ::unlinkat(dir, name, 0);
}

// The contents of the regular file `name` in `dir` that this user owns, up to `limit` bytes; nothing for
// a link or anything else.
std::optional<QByteArray> readOwnFile(int dir, const char* name, qint64 limit) {
    Fd fd(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size > limit)
        return std::nullopt;
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd.get(), data.data() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        done += n;
    }
    return data;
}

// Writes `data` to a new file in `dir` and renames it to `name`: a link or file planted under the
// name is replaced, never written through.
QString writeNewFile(int dir, const char* name, const QByteArray& data, mode_t mode) {
    const QByteArray tmp = tempName(name);
    ::unlinkat(dir, tmp.constData(), 0);
    Fd fd(::openat(dir, tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid()) return QStringLiteral("%1: %2").arg(QLatin1String(name), errnoText(errno));
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd.get(), data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = errno;
            ::unlinkat(dir, tmp.constData(), 0);
            return QStringLiteral("%1: %2").arg(QLatin1String(name), errnoText(err));
        }
        done += n;
    }
    fd.reset();
    if (::renameat(dir, tmp.constData(), dir, name) != 0) {
        const int err = errno;
        ::unlinkat(dir, tmp.constData(), 0);
        return QStringLiteral("%1: %2").arg(QLatin1String(name), errnoText(err));
    }
    return {};
}

// Classic keeps each process's sorts in 8 MB of memory and spills the rest to temporary files; the
// register's grouping over a month of acts needs more, so each process may use 64 MB (the server
// modes' own default).
const QByteArray kFirebirdConf = "# written by Vorlan: embedded engine shared by several local processes\n"
                                 "ServerMode = Classic\n"
                                 "TempCacheLimit = 67108864\n";

// Fills the opened root `dir` (at `path`) from the system installation `system`.
QString populateRoot(int dir, const QString& system) {
    for (const char* entry :
         {"plugins", "UDF", "firebird.msg", "plugins.conf", "databases.conf", "lib", "fbtrace.conf"}) {
        const QString target = system + u'/' + QLatin1String(entry);
        if (!QFileInfo::exists(target)) {
            removeEntry(dir, entry);
            continue;
        }
        const QString error = placeLink(dir, entry, native(target));
        if (!error.isEmpty()) return error;
    }
    // The character set module must lie in the root's own intl folder: a copy of the system's module
    // (one reached through a linked folder is not accepted by the engine) and its configuration.
    if (::mkdirat(dir, "intl", 0700) != 0 && errno != EEXIST)
        return QStringLiteral("intl: %1").arg(errnoText(errno));
    QString why;
    const Fd intl = openOwnDirectory(dir, "intl", false, &why);
    if (!intl.valid()) return QStringLiteral("intl: %1").arg(why);
    for (const char* file : {"libfbintl.so", "fbintl.conf"}) {
        QFile from(system + QStringLiteral("/intl/") + QLatin1String(file));
        if (!from.exists()) continue;
        struct stat st {};
        if (::fstatat(intl.get(), file, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_size == from.size())
            continue;
        if (!from.open(QIODevice::ReadOnly))
            return QStringLiteral("%1: %2").arg(from.fileName(), from.errorString());
        const QString error = writeNewFile(intl.get(), file, from.readAll(), 0700);
        if (!error.isEmpty()) return error;
    }
    // Every process that opens a database file embedded must use the same server mode.
    if (readOwnFile(dir, "firebird.conf", 4096) != kFirebirdConf) {
        const QString error = writeNewFile(dir, "firebird.conf", kFirebirdConf, 0600);
        if (!error.isEmpty()) return error;
    }
    // The lock folder of this user's processes.
    if (::mkdirat(dir, "lock", 0700) != 0 && errno != EEXIST)
        return QStringLiteral("lock: %1").arg(errnoText(errno));
    if (!openOwnDirectory(dir, "lock", false, &why).valid()) return QStringLiteral("lock: %1").arg(why);
    return {};
}

quint64 mix(quint64 x) { // splitmix64: the same in every process and build
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// The byte offset in the companion file that stands for this process's lock table: from the lock
// folder's device and inode (its path when it does not exist), between 1 and 2^62.
off_t lockTableOffset() {
    const QString dir = embeddedLockDirectory();
    struct stat st {};
    if (::stat(native(dir).constData(), &st) != 0 && !qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        // The engine makes a missing lock folder at its first attachment; make it now so it has its identity.
        QDir().mkpath(QFileInfo(dir).absolutePath());
        ::mkdir(native(dir).constData(), 0700);
    }
    quint64 h = 0;
    if (::stat(native(dir).constData(), &st) == 0) {
        h = mix(mix(quint64(st.st_dev)) ^ quint64(st.st_ino));
    } else {
        for (char c : native(dir))
            h = mix(h ^ quint8(c));
    }
    return off_t(1 + h % ((quint64(1) << 62) - 1));
}

} // namespace

bool isPrivateDirectory(const QString& path, QString* why) {
    QString reason;
    const bool ok = !path.isEmpty() && openOwnDirectory(AT_FDCWD, native(path), true, &reason).valid();
    if (why) *why = path.isEmpty() ? QStringLiteral("путь не задан") : reason;
    return ok;
}

EmbeddedRoot prepareEmbeddedRoot(const QString& systemRoot, const QString& runtimeDir,
                                 const QString& tempDir) {
    QStringList failures;
    auto tryRoot = [&](const QString& path, Fd dir) -> EmbeddedRoot {
        const QString error = populateRoot(dir.get(), systemRoot);
        if (!error.isEmpty()) {
            failures << QStringLiteral("%1: %2").arg(path, error);
            return {};
        }
        return {path, path + QStringLiteral("/lock"), {}};
    };
    QString why;
    if (!runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir)) {
        if (isPrivateDirectory(runtimeDir, &why)) {
            const QString path = QDir::cleanPath(runtimeDir) + QStringLiteral("/vorlan-firebird");
            Fd dir = makeOwnDirectory(path, &why);
            if (dir.valid()) {
                EmbeddedRoot r = tryRoot(path, std::move(dir));
                if (!r.root.isEmpty()) return r;
            } else {
                failures << QStringLiteral("%1: %2").arg(path, why);
            }
        } else {
            failures << QStringLiteral("%1: %2").arg(runtimeDir, why);
        }
    }
    const QString base = QDir::cleanPath(QDir(tempDir).absolutePath());
    const QString fixed = base + QStringLiteral("/vorlan-firebird-%1").arg(::geteuid());
    Fd dir = makeOwnDirectory(fixed, &why);
    if (dir.valid()) {
        EmbeddedRoot r = tryRoot(fixed, std::move(dir));
        if (!r.root.isEmpty()) return r;
    } else {
        failures << QStringLiteral("%1: %2").arg(fixed, why);
    }
    // Someone else's folder (or a broken one) under the fixed name: a fresh folder of this process.
    QByteArray pattern = native(fixed + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data())) {
        const QString path = QFile::decodeName(pattern);
        Fd fresh = openOwnDirectory(AT_FDCWD, pattern, true, &why);
        if (fresh.valid()) {
            EmbeddedRoot r = tryRoot(path, std::move(fresh));
            if (!r.root.isEmpty()) return r;
        } else {
            failures << QStringLiteral("%1: %2").arg(path, why);
        }
    } else {
        failures << QStringLiteral("%1: %2").arg(QFile::decodeName(pattern), errnoText(errno));
    }
    EmbeddedRoot none;
    none.error = QStringLiteral("Не удалось подготовить папку встроенного сервера Firebird: %1")
                     .arg(failures.join(QStringLiteral("; ")));
    return none;
}

QString systemFirebirdRoot() {
    const QString overridden = qEnvironmentVariable("VORLAN_FIREBIRD_SYSTEM_ROOT");
    if (!overridden.isEmpty()) return overridden;
    for (const char* c : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
                          "/usr/lib/firebird/3.0", "/usr/lib64/firebird", "/opt/firebird"}) {
        if (QFileInfo::exists(QString::fromLatin1(c) + "/plugins")) return QString::fromLatin1(c);
    }
    return {};
}

QString prepareEmbeddedEnvironment() {
    if (!qEnvironmentVariableIsEmpty("FIREBIRD")) return {};
    const QString system = systemFirebirdRoot();
    if (system.isEmpty()) return {};
    const EmbeddedRoot r =
        prepareEmbeddedRoot(system, qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
    if (!r.error.isEmpty()) return r.error;
    qputenv("FIREBIRD", native(r.root));
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) qputenv("FIREBIRD_LOCK", native(r.lockDir));
    return {};
}

QString embeddedLockDirectory() {
    const QString dir = qEnvironmentVariable("FIREBIRD_LOCK");
    return dir.isEmpty() ? QStringLiteral("/tmp/firebird") : dir;
}

QString LocalFileLock::companionPath(const QString& databasePath) {
    const QFileInfo file(databasePath);
    QString real = file.canonicalFilePath(); // empty for a file that does not exist yet
    if (real.isEmpty()) {
        QString dir = QFileInfo(file.absolutePath()).canonicalFilePath();
        if (dir.isEmpty()) dir = file.absolutePath();
        real = dir + u'/' + file.fileName();
    }
    return real + QStringLiteral(".vorlan-lock");
}

std::unique_ptr<LocalFileLock> LocalFileLock::acquire(const QString& databasePath) {
    const QString path = companionPath(databasePath);
    const QByteArray name = native(path);
    // Readable by every user who can reach the folder: their processes must see the lock to be refused.
    Fd fd(::open(name.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (fd.valid())
        ::fchmod(fd.get(), 0644);
    else if (errno == EEXIST)
        fd = Fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        const int err = errno;
        throw DbError(
            QStringLiteral("Не удалось открыть файл блокировки %1 базы данных %2: %3. Он нужен, чтобы "
                           "две программы не писали в файл базы данных, не зная друг о друге: "
                           "разрешите создать его в папке базы данных или подключайтесь через "
                           "сервер Firebird.")
                .arg(path, databasePath,
                     err == ELOOP ? QStringLiteral("это символическая ссылка") : errnoText(err)));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw DbError(QStringLiteral("Файл блокировки %1 базы данных %2 не является обычным файлом")
                          .arg(path, databasePath));

    const off_t mine = lockTableOffset();
    struct flock mark {};
    mark.l_type = F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = mine;
    mark.l_len = 1;
    if (::fcntl(fd.get(), F_OFD_SETLK, &mark) != 0)
        throw DbError(QStringLiteral("Не удалось заблокировать файл %1: %2").arg(path, errnoText(errno)));
    // Registered first, checked second: of two processes that start together at least one sees the other.
    auto othersIn = [&](off_t start, off_t length) {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = start;
        probe.l_len = length; // 0: to the end of any file
        return ::fcntl(fd.get(), F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    };
    if (othersIn(0, mine) || othersIn(mine + 1, 0))
        throw DbError(
            QStringLiteral("База данных %1 уже открыта другой программой, у которой своя таблица блокировок "
                           "встроенного сервера Firebird (её запустил другой пользователь системы или она "
                           "работает с другой папкой блокировок). Две такие программы испортили бы данные "
                           "друг друга, поэтому файл не открыт. Работать с одной базой данных нескольким "
                           "пользователям можно только через сервер Firebird: укажите Host и ServerPath в "
                           "config.ini.")
                .arg(databasePath));
    return std::unique_ptr<LocalFileLock>(new LocalFileLock(fd.release(), path));
}

LocalFileLock::~LocalFileLock() {
    if (m_fd >= 0) ::close(m_fd);
}

void LocalFileLock::removeFile() {
    ::unlink(native(m_path).constData());
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

} // namespace vorlan::db
