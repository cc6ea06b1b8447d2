#pragma once
// The login check and the password digest, without the dialog.
#include <QString>

namespace vorlan::session {
class TFDB;
}

namespace vorlan::access {

// MD5 of the UTF-8 bytes of the upper-case user name followed by the password, as 32 upper-case
// hexadecimal digits.
QString getHash_U(const QString& userName, const QString& password);

enum class LoginOutcome {
    Ok,
    EmptyLogin,               // "Необходимо указать логин"
    WrongNameOrPassword,      // no matching user
    LoginNotAllowed,          // landfill operators and virtual users
    LoginClosed,              // DEL 2
    NeedsNewPassword,         // first login: the user has no password yet
    PasswordSetupUnavailable, // the same, on the automatic login
    Failed,                   // the check itself failed (a database error, already reported)
};

// The message shown for an outcome (empty for Ok and NeedsNewPassword).
QString LoginMessage(LoginOutcome outcome);

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::WrongNameOrPassword;
    int userInd = -1; // the user found, when one was
};

// Looks the user up by digest and login (upper case; empty for the automatic login). On success fills
// fdb.CurrentUser (HASH := digest); on a first login sets only CurrentUser.IND. Name and digest are bound
// parameters. An interactive success writes LASTACCESS, PROGVERSION, SERVER_IP and IP_ADRESS back.
LoginResult CheckLogin(session::TFDB& fdb, const QString& digest, const QString& login,
                       const QString& serverHost);

// The check of a new password: an empty text when it may be stored, else the message.
QString CheckNewPassword(const QString& password, const QString& confirmation);
// Stores the digest of the new password for the user; USERID := the user's own IND.
void SetNewPassword(session::TFDB& fdb, int userInd, const QString& login, const QString& password);

} // namespace vorlan::access
