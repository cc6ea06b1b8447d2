#include "db/ConnectionSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>

namespace vorlan::db {

const QString ConnectionSettings::kDefaultServerPath = QStringLiteral("E:\\BASE_garbage.FDB");
const QString ConnectionSettings::kDefaultUser = QStringLiteral("SYSDBA");
// "masterkey", the server's SYSDBA password as the installer sets it.
const QString ConnectionSettings::kDefaultPasswordEncoded = QStringLiteral("6D9B691737498645726B657990200B058");

namespace {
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
    return true;
}
} // namespace

QString DecodeStoredPassword(const QString& e) {
    const int L = int(e.size());
    if (L < 8) return {};
    bool ok = false;
    const quint32 mask = e.right(8).toUInt(&ok, 16);
    if (!ok) return {};
    QString w = e;
    int count = 0;
    for (int k = L - 7; k >= 1; --k) {
        if (k < 32 && (mask & (quint32(1) << k))) {
            count = std::max(0, hexDigit(e[k - 1]));
            w.remove(k - 1, 1);
        }
    }
    QString out;
    for (int i = 1; i <= count; ++i) {
        if (2 * i > w.size()) break; // a malformed text yields what it holds
        bool good = false;
        const int code = w.mid(2 * i - 2, 2).toInt(&good, 16);
        if (!good) break;
        out += QChar(code);
    }
    return out;
}

QString EncodeStoredPassword(const QString& password, quint32 seed) {
    const int count = int(password.size());
    if (count > 15) return {};
    for (QChar c : password)
        if (c.unicode() > 255) return {};
    QRandomGenerator rng = seed ? QRandomGenerator(seed) : QRandomGenerator::securelySeeded();
    const int payload = 2 * count;
    const int total = std::max(payload + 1, 25); // 25 body characters + 8 mask digits = 33 as usual
    if (total > 31) return {};
    const int fillers = total - payload;
    // Choose the filler positions 1..total.
    QList<int> positions;
    while (positions.size() < fillers) {
        const int p = 1 + int(rng.bounded(total));
        if (!positions.contains(p)) positions.append(p);
    }
    std::sort(positions.begin(), positions.end());
    QString hex;
    for (QChar c : password) hex += QStringLiteral("%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
    QString body;
    quint32 mask = 0;
    int next = 0;
    for (int k = 1; k <= total; ++k) {
        if (positions.contains(k)) {
            mask |= quint32(1) << k;
            const int digit = (k == positions.first()) ? count : int(rng.bounded(16));
            body += QString::number(digit, 16).toUpper();
        } else {
            body += hex[next++];
        }
    }
    return body + QStringLiteral("%1").arg(mask, 8, 16, QChar(u'0')).toUpper();
}

bool IsValidStoredPassword(const QString& e) {
    if (e.size() < 8 || e.size() > 39 || !isHex(e)) return false;
    const quint32 mask = e.right(8).toUInt(nullptr, 16);
    const int L = int(e.size());
    int removed = 0, count = -1;
    for (int k = L - 7; k >= 1; --k)
        if (k < 32 && (mask & (quint32(1) << k))) {
            ++removed;
            count = hexDigit(e[k - 1]);
        }
    if (count < 0) return false;
    return 2 * count <= L - removed;
}

QString ConnectionSettings::defaultLocalPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.local/share");
    return dir + QStringLiteral("/vorlan/BASE_garbage.FDB");
}

ConnectionSettings ConnectionSettings::load(const QString& iniPath) {
    ConnectionSettings s;
    s.localPath = defaultLocalPath();
    if (!QFileInfo::exists(iniPath)) return s;
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        s.problems << QStringLiteral("%1: файл настроек не читается").arg(iniPath);
        return s;
    }
    ini.beginGroup(QStringLiteral("Connection"));
    auto text = [&](const char* key, QString& target) {
        if (ini.contains(QLatin1String(key))) target = ini.value(QLatin1String(key)).toString().trimmed();
    };
    auto integer = [&](const char* key, int& target, int lo, int hi) {
        if (!ini.contains(QLatin1String(key))) return;
        bool ok = false;
        const int v = ini.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
        if (ok && v >= lo && v <= hi) target = v;
        else s.problems << QStringLiteral("%1: неверное значение \"%2\"").arg(QLatin1String(key), ini.value(QLatin1String(key)).toString());
    };
    text("Host", s.host);
    integer("Port", s.port, 0, 65535);
    text("ServerPath", s.serverPath);
    text("LocalPath", s.localPath);
    text("User", s.user);
    text("ClientLibrary", s.clientLibrary);
    integer("ReconnectWaitMs", s.reconnectWaitMs, 0, 600000);
    if (ini.contains(QStringLiteral("PasswordEncoded"))) {
        const QString v = ini.value(QStringLiteral("PasswordEncoded")).toString().trimmed();
        if (IsValidStoredPassword(v)) s.passwordEncoded = v;
        else s.problems << QStringLiteral("PasswordEncoded: неверное значение");
    }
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
    p.path = host.isEmpty() ? localPath : serverPath;
    p.user = user;
    p.password = DecodeStoredPassword(passwordEncoded);
    p.clientLibrary = clientLibrary.isEmpty() ? FindClientLibrary(mainDir) : clientLibrary;
    return p;
}

QString FindClientLibrary(const QString& mainDir) {
    const QString dir = mainDir.endsWith(u'/') ? mainDir : mainDir + u'/';
    for (const char* candidate : {"firebird/lib/libfbclient.so", "firebird/libfbclient.so", "libfbclient.so"}) {
        const QString path = dir + QLatin1String(candidate);
        if (!mainDir.isEmpty() && QFileInfo::exists(path)) return path;
    }
    return QStringLiteral("libfbclient.so.2"); // resolved by the system's library search
}

} // namespace vorlan::db
