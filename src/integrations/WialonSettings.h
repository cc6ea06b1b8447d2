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

// The values used when config.ini does not name them (no token).
WialonSettings defaultWialonSettings();

// Reads section [Wialon] of the file; a missing key keeps its default. A trailing "/" of the
// addresses is dropped. A file that holds a token and is open to other users is narrowed to mode 0600.
WialonSettings loadWialonSettings(const QString& iniPath);

} // namespace vorlan::integrations
