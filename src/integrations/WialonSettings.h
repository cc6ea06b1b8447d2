#pragma once
// Where the tracking server is and how the program logs in: section [Wialon] of config.ini. The
// access token is a password: it is read from the file only, never logged, shown or written.

#include <QString>

namespace vorlan::integrations {

struct WialonSettings {
    QString baseUrl;   // BaseUrl: "http://host" (or https), no trailing slash
    QString token;     // Token: the access token; empty when not configured
    QString operateAs; // OperateAs: the account the program works as
    QString fotoUrl;   // FotoUrl: the photo service named inside imported messages
};

// Why the program cannot work with these settings, in Russian; empty when it can. The base address
// must be "http://host[:port]" or "https://host[:port]" (no user name or password in it), and no
// setting may hold a control character (a line break could end a request line); the token is never
// shown.
QString wialonSettingsProblem(const WialonSettings& settings);

// The values used when config.ini does not name them (no token).
WialonSettings defaultWialonSettings();

// Reads section [Wialon] of the file; a missing key keeps its default. A trailing "/" of the
// addresses is dropped. A file that holds a token and is open to other users is narrowed to mode 0600.
WialonSettings loadWialonSettings(const QString& iniPath);

} // namespace vorlan::integrations
