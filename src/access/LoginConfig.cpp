/*
 * Reads and writes the [Database] section of config.ini that holds the login conveniences, and
 * picks where that file lives. LoadLoginConfig runs db::checkSettingsFile first, then takes each
 * name only when db::settingsValueProblem finds nothing wrong with it, and collects the reason for
 * every value it leaves out in problems. SaveLoginConfig narrows the file's mode before it writes
 * a digest. RememberLogin reorders or extends the list that the caller then passes to
 * SaveLoginConfig, and ConfigFilePath gives the path that both use.
 */
#include "access/LoginConfig.h"

#include "db/ConnectionSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vorlan::access {

namespace {
const QString kSection = QStringLiteral("Database");
QString userKey(int i) {
    return QStringLiteral("user%1").arg(i);
}
} // namespace

constexpr int kMaxNameLength = 255;
constexpr int kMaxUsers = 1000;

// True for exactly 32 characters, each a digit or a letter A–F in either case; a 31-character
// value fails on the length check before any character is looked at.
bool isDigest(const QString& v) {
    if (v.size() != 32) return false;
    for (const QChar ch : v)
        if (!ch.isDigit() && !(ch.toUpper() >= u'A' && ch.toUpper() <= u'F')) return false;
    return true;
}

LoginConfig LoadLoginConfig(const QString& iniPath) {
    LoginConfig c;
    // A missing file is not a problem: the defaults come back with problems empty.
    if (!QFileInfo::exists(iniPath)) return c;
    const db::SettingsFileCheck check = db::checkSettingsFile(iniPath);
    c.problems << check.problems;
    if (!check.usable) return c;
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return c; // an unreadable file: every key keeps its default
    ini.beginGroup(kSection);
    // A name: taken when it is short and plain, else reported and left out.
    auto name = [&](const QString& key, QString* target) {
        const QString v = ini.value(key).toString();
        const QString problem = db::settingsValueProblem(v, kMaxNameLength);
        if (problem.isEmpty())
            *target = v;
        else
            c.problems << QStringLiteral("%1: %2").arg(key, problem);
        // The result tells the user loop whether the value was taken, so a bad entry is skipped
        // while later keys are still read.
        return problem.isEmpty();
    };
    name(QStringLiteral("DefUser"), &c.DefUser);
    const QString noForm = ini.value(QStringLiteral("NoForm")).toString().trimmed();
    c.NoForm =
        noForm == QLatin1String("1") || noForm.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    // Pass is read only while NoForm is on; with NoForm off a stored digest is ignored and the
    // file's mode is left alone.
    if (c.NoForm && ini.contains(QStringLiteral("Pass"))) {
        const QString pass = ini.value(QStringLiteral("Pass")).toString().trimmed();
        if (isDigest(pass))
            c.Pass = pass;
        else
            c.problems << QStringLiteral("Pass: неверное значение");
        // A file written by an older version may hold the digest open to everybody.
        db::restrictSettingsFile(iniPath);
    }
    // The numbering must be unbroken: with user0, user1 and user3 present, only two keys are read.
    // A bad userN is reported but does not stop the loop. At most kMaxUsers keys are read.
    for (int i = 0; i < kMaxUsers && ini.contains(userKey(i)); ++i) {
        QString user;
        if (name(userKey(i), &user)) c.users << user;
    }
    return c;
}

void SaveLoginConfig(const QString& iniPath, const QString& loginText, const QString& digest, bool noForm,
                     const QStringList& users) {
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    // Closed to other users before the digest goes in: QSettings keeps the mode of the file it replaces.
    // A file that cannot be closed (another user's) does not get the digest.
    const bool remember = noForm && db::restrictSettingsFile(iniPath);
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(kSection);
    ini.setValue(QStringLiteral("DefUser"), loginText);
    if (remember)
        ini.setValue(QStringLiteral("Pass"), digest);
    else
        ini.remove(QStringLiteral("Pass"));
    // NoForm is written as 1 only when the digest was actually stored, so a file whose mode could
    // not be narrowed is saved with the flag off.
    ini.setValue(QStringLiteral("NoForm"), remember ? 1 : 0);
    for (int i = 0; i < users.size(); ++i)
        ini.setValue(userKey(i), users[i]);
    // Saving 2 names over a list of 3 removes user2. Because the loader stops at the first missing
    // number, no older key beyond it is read again.
    ini.remove(userKey(int(users.size())));
    ini.endGroup();
    ini.sync();
}

void RememberLogin(QStringList& users, int selectedIndex, const QString& typed) {
    if (selectedIndex >= 0 && selectedIndex < users.size()) {
        // The other entries shift down by one: [a, b, c] with index 2 becomes [c, a, b], and
        // nothing is appended.
        users.move(selectedIndex, 0);
        return;
    }
    for (const QString& u : users)
        if (u.compare(typed, Qt::CaseInsensitive) == 0) return;
    users.append(typed);
}

QString ConfigFilePath(const QString& mainDir) {
    const QFileInfo dir(mainDir);
    // The program folder is used only when it is given, is a directory and can be written.
    if (!mainDir.isEmpty() && dir.isDir() && dir.isWritable())
        return QDir(mainDir).filePath(QStringLiteral("config.ini"));
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The fallback applies when Qt reports no configuration location.
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/vorlan/config.ini");
}

} // namespace vorlan::access
