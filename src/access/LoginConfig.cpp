#include "access/LoginConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vorlan::access {

namespace {
const QString kSection = QStringLiteral("Database");
QString userKey(int i) { return QStringLiteral("user%1").arg(i); }
} // namespace

LoginConfig LoadLoginConfig(const QString& iniPath) {
    LoginConfig c;
    if (!QFileInfo::exists(iniPath)) return c;
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return c; // an unreadable file: every key keeps its default
    ini.beginGroup(kSection);
    c.DefUser = ini.value(QStringLiteral("DefUser")).toString();
    const QString noForm = ini.value(QStringLiteral("NoForm")).toString().trimmed();
    c.NoForm = noForm == QLatin1String("1") || noForm.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    if (c.NoForm) c.Pass = ini.value(QStringLiteral("Pass")).toString();
    for (int i = 0; ini.contains(userKey(i)); ++i) c.users << ini.value(userKey(i)).toString();
    return c;
}

void SaveLoginConfig(const QString& iniPath, const QString& loginText, const QString& digest, bool noForm,
                     const QStringList& users) {
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(kSection);
    ini.setValue(QStringLiteral("DefUser"), loginText);
    if (noForm) ini.setValue(QStringLiteral("Pass"), digest);
    else ini.remove(QStringLiteral("Pass"));
    ini.setValue(QStringLiteral("NoForm"), noForm ? 1 : 0);
    for (int i = 0; i < users.size(); ++i) ini.setValue(userKey(i), users[i]);
    ini.remove(userKey(int(users.size())));
    ini.endGroup();
    ini.sync();
}

void RememberLogin(QStringList& users, int selectedIndex, const QString& typed) {
    if (selectedIndex >= 0 && selectedIndex < users.size()) {
        users.move(selectedIndex, 0);
        return;
    }
    for (const QString& u : users)
        if (u.compare(typed, Qt::CaseInsensitive) == 0) return;
    users.append(typed);
}

QString ConfigFilePath(const QString& mainDir) {
    const QFileInfo dir(mainDir);
    if (!mainDir.isEmpty() && dir.isDir() && dir.isWritable()) return QDir(mainDir).filePath(QStringLiteral("config.ini"));
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/vorlan/config.ini");
}

} // namespace vorlan::access
