#pragma once
#include "db/Database.h"

#include <QString>
#include <QStringList>

namespace vorlan::db {

// Decodes a stored database password: the password's characters as pairs of hexadecimal digits,
// with filler digits at the positions marked in the trailing 8-digit mask; the filler at the
// lowest marked position gives the number of characters. Shorter than 8 characters: empty.
QString decodeStoredPassword(const QString& encoded);
// Produces a text that decodeStoredPassword turns back into `password` (at most 15 characters,
// each with a code below 256). `seed` picks the filler positions and digits; 0 means random.
QString encodeStoredPassword(const QString& password, quint32 seed = 0);
// True when `encoded` is well formed (hexadecimal mask, enough characters for its count).
bool isValidStoredPassword(const QString& encoded);

// The settings file as a whole, before any value is read: a file larger than kMaxSettingsFileSize, one
// that is not text (NUL or other control bytes), or that cannot be read is not used (`usable` false)
// and said so in `problems`; text that is not UTF-8 is read but reported.
struct SettingsFileCheck {
    bool usable = true;
    QStringList problems;
};
constexpr qint64 kMaxSettingsFileSize = 1024 * 1024;
SettingsFileCheck checkSettingsFile(const QString& iniPath);

// The reason a text value of the settings file is refused (empty: accepted): longer than `maxLength`
// characters, or holding a control character.
QString settingsValueProblem(const QString& value, int maxLength);

// Makes the settings file closed to other users (mode 0600) before a secret is written into it: a
// missing file is created empty with that mode, an existing one (or the file a link points to) is
// narrowed. False when that fails.
bool restrictSettingsFile(const QString& iniPath);

// Connection settings, read from section [Connection] of the program's settings file. Every key
// has a default; a key with a bad value (out of range, too long, a control character) keeps the default
// and is reported in `problems`, and so is a file that cannot be used at all (checkSettingsFile).
struct ConnectionSettings {
    static const QString kDefaultServerPath;      // "E:\BASE_garbage.FDB"
    static const QString kDefaultUser;            // "SYSDBA"
    static const QString kDefaultPasswordEncoded; // the encoded default password of the server

    QString host;                            // Host: empty = local file through the embedded engine
    int port = 0;                            // Port: 0 = the server's default
    QString serverPath = kDefaultServerPath; // ServerPath: the database's path on the server
    QString localPath;                       // LocalPath: default BASE_garbage.FDB in the user's data folder
    QString user = kDefaultUser;             // User
    QString passwordEncoded = kDefaultPasswordEncoded; // PasswordEncoded
    QString clientLibrary;                             // ClientLibrary: empty = findClientLibrary
    int reconnectWaitMs = 5000;                        // ReconnectWaitMs
    QStringList problems;                              // "key: reason" for every rejected value

    static ConnectionSettings load(const QString& iniPath);
    void save(const QString& iniPath) const;
    static QString defaultLocalPath();

    ConnectionParams toParams(const QString& mainDir) const;
};

// Where the client library is taken from: a copy in the program's folder first, then the system's.
QString findClientLibrary(const QString& mainDir);

} // namespace vorlan::db
