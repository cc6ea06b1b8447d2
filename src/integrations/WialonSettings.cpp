/*
 * Provides the default settings of the tracking server, reads them from section [Wialon] of an INI
 * file, and checks them before use. loadWialonSettings starts from defaultWialonSettings, so a
 * missing key keeps its default, and normalizes both addresses with address();
 * wialonSettingsProblem is a separate check run on the result.
 */
#include "integrations/WialonSettings.h"

#include <QFile>
#include <QSettings>

#include <algorithm>
#include <utility>

namespace vorlan::integrations {

WialonSettings defaultWialonSettings() {
    // The token is left empty; it is what loadWialonSettings keeps when the file has no Token key.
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

// The rule of hasControlCharacter, applied to UTF-16 units.
bool hasControl(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c == u'\x7F'; });
}

} // namespace

QString wialonSettingsProblem(const WialonSettings& settings) {
    // Every setting is checked for control characters first, in this order, and only the first bad
    // key is named; no value goes into the message.
    const std::pair<const char*, const QString*> values[] = {{"BaseUrl", &settings.baseUrl},
                                                             {"Token", &settings.token},
                                                             {"OperateAs", &settings.operateAs},
                                                             {"FotoUrl", &settings.fotoUrl}};
    for (const auto& [key, value] : values)
        if (hasControl(*value))
            return QStringLiteral("В настройке %1 раздела [Wialon] недопустимый символ (перевод строки или "
                                  "другой управляющий символ)")
                .arg(QLatin1String(key));
    const QString& base = settings.baseUrl;
    const qsizetype schemeEnd = base.indexOf(QStringLiteral("://"));
    const QString scheme = schemeEnd < 0 ? QString() : base.left(schemeEnd).toLower();
    const QString authority = schemeEnd < 0 ? QString() : base.mid(schemeEnd + 3).section(u'/', 0, 0);
    // Refused: another scheme, an empty authority or one that starts with a port, a blank
    // anywhere, user info with "@", a query or a fragment.
    const bool supported = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
                           !authority.isEmpty() && !authority.startsWith(u':') && !base.contains(u' ') &&
                           !authority.contains(u'@') && !base.contains(u'?') && !base.contains(u'#');
    if (!supported)
        return QStringLiteral("Адрес сервера Wialon (BaseUrl) не поддерживается: \"%1\". Нужен адрес вида "
                              "http://сервер или https://сервер[:порт], без имени пользователя и пароля")
            .arg(authority.contains(u'@') ? scheme + QStringLiteral("://…@") + authority.section(u'@', -1)
                                          : base);
    return {};
}

WialonSettings loadWialonSettings(const QString& iniPath) {
    WialonSettings s = defaultWialonSettings();
    const QSettings ini(iniPath, QSettings::IniFormat);
    // Keys are read as "Wialon/<key>", with the current default as the fallback.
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
    // Only when a token was read and a group or other bit is set; just those bits are cleared and
    // the owner's stay, so rw-r--r-- becomes rw-------.
    if (!s.token.isEmpty() && (QFile::permissions(iniPath) & kOthers))
        QFile::setPermissions(iniPath, QFile::permissions(iniPath) & ~kOthers);
    return s;
}

} // namespace vorlan::integrations
