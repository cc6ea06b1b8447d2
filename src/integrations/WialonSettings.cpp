#include "integrations/WialonSettings.h"

#include <QFile>
#include <QSettings>

namespace vorlan::integrations {

WialonSettings defaultWialonSettings() {
    WialonSettings s;
    s.baseUrl = QStringLiteral("http://gps.vorlan-tko.ru");
    s.operateAs = QStringLiteral("VorlanTech");
    s.fotoUrl = QStringLiteral("http://foto.vorlan-tko.ru");
    return s;
}

namespace {

QString address(QString text) {
    text = text.trimmed();
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

} // namespace

WialonSettings loadWialonSettings(const QString& iniPath) {
    WialonSettings s = defaultWialonSettings();
    const QSettings ini(iniPath, QSettings::IniFormat);
    const auto value = [&ini](const char* key, const QString& fallback) {
        return ini.value(QStringLiteral("Wialon/") + QLatin1String(key), fallback).toString();
    };
    s.baseUrl = address(value("BaseUrl", s.baseUrl));
    s.token = value("Token", s.token).trimmed();
    s.operateAs = value("OperateAs", s.operateAs).trimmed();
    s.fotoUrl = address(value("FotoUrl", s.fotoUrl));
    // The token is a password: a file that holds it is closed to other users.
    constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (!s.token.isEmpty() && (QFile::permissions(iniPath) & kOthers))
        QFile::setPermissions(iniPath, QFile::permissions(iniPath) & ~kOthers);
    return s;
}

} // namespace vorlan::integrations
