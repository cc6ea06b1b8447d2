/*
 * Reads, checks, saves and converts the [Connection] settings, and encodes and decodes the stored
 * database password. load() first checks the file as a whole with checkSettingsFile, then reads
 * each key through one of two lambdas that check it with settingsValueProblem or a range; a
 * refused value keeps its default and adds a line to problems. save() narrows the file's mode with
 * restrictSettingsFile before writing. toParams() decodes the password and picks the path and
 * client library used to connect.
 */
#include "db/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlan::db {

const QString ConnectionSettings::kDefaultServerPath = QStringLiteral("E:\\BASE_garbage.FDB");
const QString ConnectionSettings::kDefaultUser = QStringLiteral("SYSDBA");
// "masterkey", the server's SYSDBA password as the installer sets it.
const QString ConnectionSettings::kDefaultPasswordEncoded =
    QStringLiteral("6D9B691737498645726B657990200B058");

namespace {
// Value of one hexadecimal digit in either case, -1 for any other character.
int hexDigit(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}
bool isHex(const QString& s) {
    for (QChar c : s)
        if (hexDigit(c) < 0) return false;
    // An empty string counts as hexadecimal.
    return true;
}
} // namespace

QString decodeStoredPassword(const QString& e) {
    const int length = int(e.size());
    // The last 8 characters are the mask, so shorter text holds nothing.
    if (length < 8) return {};
    bool ok = false;
    const quint32 mask = e.right(8).toUInt(&ok, 16);
    if (!ok) return {};
    QString w = e;
    int count = 0;
    // Positions are 1-based and walked downward, so removing a filler never shifts a position not
    // yet visited; the last one met, the lowest marked, sets count. Bits above 31 cannot be
    // tested.
    for (int k = length - 7; k >= 1; --k) {
        if (k < 32 && (mask & (quint32(1) << k))) {
            // A non-hexadecimal count digit is taken as 0.
            count = std::max(0, hexDigit(e[k - 1]));
            w.remove(k - 1, 1);
        }
    }
    QString out;
    for (int i = 1; i <= count; ++i) {
        // Each character is two hex digits at 1-based pair i, e.g. "41" gives code 65.
        if (2 * i > w.size()) break; // a malformed text yields what it holds
        bool good = false;
        const int code = w.mid(2 * i - 2, 2).toInt(&good, 16);
        if (!good) break;
        out += QChar(code);
    }
    return out;
}

QString encodeStoredPassword(const QString& password, quint32 seed) {
    const int count = int(password.size());
    // The count must fit the single hex digit that stores it, so at most 15 characters.
    if (count > 15) return {};
    for (QChar c : password)
        if (c.unicode() > 255) return {};
    QRandomGenerator rng = seed ? QRandomGenerator(seed) : QRandomGenerator::securelySeeded();
    const int payload = 2 * count;
    // Example: a 2-character password has a payload of 4 digits, total 25, so 21 fillers, and with
    // the 8 mask digits 33 characters.
    const int total = std::max(payload + 1, 25); // 25 body characters + 8 mask digits = 33 as usual
    if (total > 31) return {};
    const int fillers = total - payload;
    // Choose the filler positions 1..total.
    QList<int> positions;
    // Distinct random positions in 1..total until there are enough; at least one, since total
    // exceeds payload.
    while (positions.size() < fillers) {
        const int p = 1 + int(rng.bounded(total));
        if (!positions.contains(p)) positions.append(p);
    }
    std::sort(positions.begin(), positions.end());
    QString hex;
    for (QChar c : password)
        hex += QStringLiteral("%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
    QString body;
    quint32 mask = 0;
    int next = 0;
    for (int k = 1; k <= total; ++k) {
        if (positions.contains(k)) {
            // Bit k marks position k, the same numbering decodeStoredPassword tests.
            mask |= quint32(1) << k;
            // The lowest filler holds the count, the one decoding reads last; the others are
            // random digits.
            const int digit = (k == positions.first()) ? count : int(rng.bounded(16));
            body += QString::number(digit, 16).toUpper();
        } else {
            body += hex[next++];
        }
    }
    // The mask follows the body as 8 zero-padded upper-case hex digits.
    return body + QStringLiteral("%1").arg(mask, 8, 16, QChar(u'0')).toUpper();
}

bool isValidStoredPassword(const QString& e) {
    // At most 39 characters: 31 body positions plus the 8 mask digits.
    if (e.size() < 8 || e.size() > 39 || !isHex(e)) return false;
    const quint32 mask = e.right(8).toUInt(nullptr, 16);
    const int length = int(e.size());
    int removed = 0, count = -1;
    for (int k = length - 7; k >= 1; --k)
        if (k < 32 && (mask & (quint32(1) << k))) {
            ++removed;
            // Like the decoder, the lowest marked position gives the count; count stays -1 when no
            // bit is set.
            count = hexDigit(e[k - 1]);
        }
    if (count < 0) return false;
    // The pairs must fit in the characters left after the marked fillers are taken out (mask
    // digits included).
    return 2 * count <= length - removed;
}

SettingsFileCheck checkSettingsFile(const QString& iniPath) {
    SettingsFileCheck check;
    const QFileInfo info(iniPath);
    // A missing file is usable and reports nothing: the defaults simply apply.
    if (!info.exists()) return check;
    auto refuse = [&](const QString& why) {
        check.usable = false;
        check.problems << QStringLiteral("%1: %2; используются значения по умолчанию").arg(iniPath, why);
        // Each refusal marks the file unusable and returns at once, so it reports one reason.
        return check;
    };
    if (!info.isFile()) return refuse(QStringLiteral("это не обычный файл"));
    if (info.size() > kMaxSettingsFileSize)
        return refuse(QStringLiteral("файл настроек слишком велик (%1 байт, допустимо не больше %2)")
                          .arg(info.size())
                          .arg(kMaxSettingsFileSize));
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("файл настроек не читается (%1)").arg(file.errorString()));
    // Reading one byte past the limit catches a file that grew after its size was checked.
    const QByteArray data = file.read(kMaxSettingsFileSize + 1);
    if (data.size() > kMaxSettingsFileSize) return refuse(QStringLiteral("файл настроек слишком велик"));
    for (const char c : data) {
        const auto u = static_cast<unsigned char>(c);
        // Tab, line feed and carriage return are allowed; any other byte below 0x20, and 0x7f,
        // means it is not text.
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7f)
            return refuse(QStringLiteral("файл настроек не является текстом (в нём байт с кодом %1)").arg(u));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding is only done to learn whether the bytes are valid UTF-8; the text itself is
    // dropped.
    const QString text = utf8(data);
    Q_UNUSED(text);
    if (utf8.hasError())
        check.problems << QStringLiteral(
                              "%1: файл настроек не в кодировке UTF-8, значения с русскими буквами "
                              "прочитаны неверно")
                              .arg(iniPath);
    return check;
}

QString settingsValueProblem(const QString& value, int maxLength) {
    // Length is checked before characters, so an over-long value reports only its length.
    if (value.size() > maxLength)
        return QStringLiteral("слишком длинное значение (%1 символов, допустимо не больше %2)")
            .arg(value.size())
            .arg(maxLength);
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("недопустимый символ в значении (код %1)").arg(c.unicode());
    return {};
}

bool restrictSettingsFile(const QString& iniPath) {
    const QByteArray name = QFile::encodeName(iniPath);
    // O_EXCL creates the file only if it is missing, with mode 0600 from the start.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Any failure other than the file already existing returns false.
    if (errno != EEXIST) return false;
    struct stat st {};
    // stat follows a link, so the mode of the file it points to is checked and changed.
    if (::stat(name.constData(), &st) != 0) return false;
    // Group and other bits are cleared only if any are set, e.g. 0644 becomes 0600; an already
    // closed file is left unchanged.
    return (st.st_mode & 077) == 0 || ::chmod(name.constData(), st.st_mode & 0700) == 0;
}

QString ConnectionSettings::defaultLocalPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.local/share");
    return dir + QStringLiteral("/vorlan/BASE_garbage.FDB");
}

ConnectionSettings ConnectionSettings::load(const QString& iniPath) {
    ConnectionSettings s;
    // Set before anything is read, so a missing or unusable file still yields a local path.
    s.localPath = defaultLocalPath();
    if (!QFileInfo::exists(iniPath)) return s;
    const SettingsFileCheck check = checkSettingsFile(iniPath);
    s.problems << check.problems;
    if (!check.usable) return s;
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        s.problems << QStringLiteral("%1: файл настроек не читается").arg(iniPath);
        return s;
    }
    ini.beginGroup(QStringLiteral("Connection"));
    // A value with an unquoted comma reads as a list: it is taken back as written.
    auto raw = [&](const char* key) {
        const QVariant v = ini.value(QLatin1String(key));
        // Joined back with commas, e.g. Host=a,b reads as the list "a","b" and becomes "a,b"
        // again.
        return v.typeId() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString();
    };
    auto text = [&](const char* key, QString& target, int maxLength) {
        // An absent key keeps its default and is not reported.
        if (!ini.contains(QLatin1String(key))) return;
        // Trimmed before checking; an empty result is accepted here and caught after all keys are
        // read.
        const QString v = raw(key).trimmed();
        const QString problem = settingsValueProblem(v, maxLength);
        if (problem.isEmpty())
            target = v;
        else
            s.problems << QStringLiteral("%1: %2").arg(QLatin1String(key), problem);
    };
    auto integer = [&](const char* key, int& target, int lo, int hi) {
        if (!ini.contains(QLatin1String(key))) return;
        bool ok = false;
        const QString written = raw(key);
        const int v = written.trimmed().toInt(&ok);
        if (ok && v >= lo && v <= hi) {
            target = v;
            return;
        }
        // The written text is shown in the problem only when it is short and free of control
        // characters; otherwise "…" stands for it.
        const QString shown = settingsValueProblem(written, 40).isEmpty() ? written : QStringLiteral("…");
        s.problems << QStringLiteral("%1: неверное значение \"%2\"").arg(QLatin1String(key), shown);
    };
    constexpr int kPathLength = 4095; // PATH_MAX less the terminating zero
    text("Host", s.host, 255);
    integer("Port", s.port, 0, 65535);
    text("ServerPath", s.serverPath, kPathLength);
    text("LocalPath", s.localPath, kPathLength);
    text("User", s.user, 63); // the longest user name of Firebird 3
    text("ClientLibrary", s.clientLibrary, kPathLength);
    integer("ReconnectWaitMs", s.reconnectWaitMs, 0, 600000);
    if (ini.contains(QStringLiteral("PasswordEncoded"))) {
        const QString v = raw("PasswordEncoded").trimmed();
        // A malformed encoded password is refused and the default one kept.
        if (isValidStoredPassword(v))
            s.passwordEncoded = v;
        else
            s.problems << QStringLiteral("PasswordEncoded: неверное значение");
    }
    // An empty path or user would leave nothing to connect with, so the default comes back and the
    // problem is reported.
    if (s.serverPath.isEmpty()) {
        s.problems << QStringLiteral("ServerPath: пустое значение");
        s.serverPath = kDefaultServerPath;
    }
    if (s.localPath.isEmpty()) {
        s.problems << QStringLiteral("LocalPath: пустое значение");
        s.localPath = defaultLocalPath();
    }
    if (s.user.isEmpty()) {
        s.problems << QStringLiteral("User: пустое значение");
        s.user = kDefaultUser;
    }
    return s;
}

void ConnectionSettings::save(const QString& iniPath) const {
    // Its result is not checked: the values are written even if the mode cannot be narrowed.
    restrictSettingsFile(iniPath); // the encoded database password is a secret
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Connection"));
    ini.setValue(QStringLiteral("Host"), host);
    ini.setValue(QStringLiteral("Port"), port);
    ini.setValue(QStringLiteral("ServerPath"), serverPath);
    ini.setValue(QStringLiteral("LocalPath"), localPath);
    ini.setValue(QStringLiteral("User"), user);
    ini.setValue(QStringLiteral("PasswordEncoded"), passwordEncoded);
    ini.setValue(QStringLiteral("ClientLibrary"), clientLibrary);
    ini.setValue(QStringLiteral("ReconnectWaitMs"), reconnectWaitMs);
}

ConnectionParams ConnectionSettings::toParams(const QString& mainDir) const {
    ConnectionParams p;
    p.host = host;
    p.port = port;
    // Without a host the local file is opened; with one, the path on the server.
    p.path = host.isEmpty() ? localPath : serverPath;
    p.user = user;
    p.password = decodeStoredPassword(passwordEncoded);
    // An explicit ClientLibrary is used as written; an empty one is looked for beside the program.
    p.clientLibrary = clientLibrary.isEmpty() ? findClientLibrary(mainDir) : clientLibrary;
    return p;
}

QString findClientLibrary(const QString& mainDir) {
    // A trailing slash is added only when missing, so "dir" and "dir/" give the same paths.
    const QString dir = mainDir.endsWith(u'/') ? mainDir : mainDir + u'/';
    for (const char* candidate :
         {"firebird/lib/libfbclient.so", "firebird/libfbclient.so", "libfbclient.so"}) {
        const QString path = dir + QLatin1String(candidate);
        // With an empty mainDir no candidate is tried, since the paths would start at the root
        // folder.
        if (!mainDir.isEmpty() && QFileInfo::exists(path)) return path;
    }
    return QStringLiteral("libfbclient.so.2"); // resolved by the system's library search
}

} // namespace vorlan::db
