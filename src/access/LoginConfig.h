#pragma once
// The login conveniences kept in section [Database] of config.ini: the last login name, the
// remembered digest, the "remember" flag and the list of login names offered in the login box.
#include <QString>
#include <QStringList>

namespace vorlan::access {

struct LoginConfig {
    QString DefUser;
    QString Pass;         // filled only when NoForm is on
    bool NoForm = false;  // "Запомнить данные"
    QStringList users;    // "user0", "user1", ... up to the first missing number
    QStringList problems; // "key: reason" for every value (or the whole file) not taken
};

// Reads the section. A file that cannot be used (db::checkSettingsFile) gives the defaults; a value
// that is too long or holds a control character, or a digest that is not 32 hexadecimal digits, is
// not taken; each is reported in `problems`. A file that holds the digest and is open to other users
// is narrowed to mode 0600.
LoginConfig LoadLoginConfig(const QString& iniPath);

// Writes the login box text as typed, the flag, the list (entry i under "user" + i, then the key just past
// the end removed) and the digest. The digest is a password equivalent: it is stored only while
// "Запомнить данные" is ticked and removed otherwise, and a file that gets it is closed to other users
// (mode 0600) before it is written, so it is never readable by them.
void SaveLoginConfig(const QString& iniPath, const QString& loginText, const QString& digest, bool noForm,
                     const QStringList& users);

// Updates the drop-down list before it is saved: a selected entry moves to the top; otherwise a typed text
// that matches no entry (ignoring case) is appended.
void RememberLogin(QStringList& users, int selectedIndex, const QString& typed);

// config.ini in the program's folder, or in the user's configuration folder when the program's folder
// cannot be written (an installed program).
QString ConfigFilePath(const QString& mainDir);

} // namespace vorlan::access
