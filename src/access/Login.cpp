/*
 * Checks a login against the users table and prepares the session's current user. The password
 * digest is MD5 over the upper-cased user name followed by the password. CheckLogin runs one
 * select, sorts the found user into an outcome by its DEL state, the no-password marker and its
 * interface, and fills TFDB::CurrentUser only on success. It commits the select transaction before
 * recording the last access. When the outcome asks for a new password, CheckLogin leaves only the
 * user's IND in CurrentUser; CheckNewPassword then validates the entry and SetNewPassword stores
 * its digest.
 */
#include "access/Login.h"

#include "db/NoPasswordHash.h"
#include "db/Query.h"
#include "refdata/Domain.h"
#include "session/TFDB.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace vorlan::access {

// Only the name is upper-cased, so user names match in any case and passwords do not; for user
// "ivan" and password "Secret" the hashed bytes are "IVANSecret" in UTF-8, and the digest is
// upper-case hex.
QString getHash_U(const QString& userName, const QString& password) {
    const QByteArray bytes = (userName.toUpper() + password).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Ok, NeedsNewPassword and Failed give an empty text; callers must act on those outcomes by other
// means.
QString LoginMessage(LoginOutcome outcome) {
    switch (outcome) {
    case LoginOutcome::EmptyLogin:
        return QStringLiteral("Необходимо указать логин");
    case LoginOutcome::WrongNameOrPassword:
        return QStringLiteral("Не верно указано ИМЯ ПОЛЬЗОВАТЕЛЯ или ПАРОЛЬ");
    case LoginOutcome::LoginNotAllowed:
        return QStringLiteral("Вход в программу под данным пользователем невозможен");
    case LoginOutcome::LoginClosed:
        return QStringLiteral("Вход в программу закрыт");
    case LoginOutcome::PasswordSetupUnavailable:
        return QStringLiteral("Установка пароля не доступна");
    case LoginOutcome::Ok:
    case LoginOutcome::NeedsNewPassword:
    case LoginOutcome::Failed:
        return {};
    }
    return {};
}

namespace {
// Closed (2) and virtual (3) users are admitted by the statement so that they get their own messages.
const char kLoginSelect[] =
    "Select first 1 "
    "U.REALFIO,U.IND,U.INTERFASEID,U.RIGHTS,U.LASTACCESS,U.PROGVERSION,U.POLIGON_FILTER,U.REGION, "
    "U.DEL,U.HASH,U.USERNAME,U.SERVER_IP,U.EMAIL,U.IP_ADRESS,U.CARRIERID,U.POLIGONID,C.FNAME as "
    "C_NAME,P.FNAME as "
    "P_NAME from users U left join CARRIERS C on C.IND = U.CARRIERID left join POLIGONS P on P.IND = "
    "U.POLIGONID "
    "where (U.del in (0,2,3))\n";

// The user of a login and password digest, or (no login) of a digest alone.
db::Statement loginStatement(const QString& digest, const QString& login) {
    db::Statement s{QString::fromLatin1(kLoginSelect), {{QStringLiteral("DIGEST"), digest}}};
    if (login.isEmpty()) {
        // Without a login, the digest alone identifies the user; "first 1" takes a single row if
        // several share it.
        s.sql += QStringLiteral("and(HASH=:DIGEST)");
        return s;
    }
    // Both sides are upper-cased, so a login matches USERNAME in any case. A user whose HASH is
    // the no-password marker and whose PROGVERSION is 'NOPROG' matches with any digest.
    s.sql +=
        QStringLiteral("and(Upper(USERNAME)=:LOGIN)and((HASH=:DIGEST)or((HASH=:NOPASSWORD)and(PROGVERSION='"
                       "NOPROG')))");
    s.params.append({QStringLiteral("LOGIN"), login.toUpper()});
    s.params.append({QStringLiteral("NOPASSWORD"), QString::fromLatin1(db::NoPasswordHash)});
    return s;
}

// What a login stores about the session: when, from which server, and the digest kept as it was.
db::Statement lastAccessStatement(int userInd, const QString& serverHost, const QString& storedHash) {
    // Clears PROGVERSION, so after this update the 'NOPROG' condition in loginStatement no longer
    // holds for the user.
    return {
        QStringLiteral("Update users set LASTACCESS=:LASTACCESS,PROGVERSION=:PROGVERSION,SERVER_IP=:SERVER_"
                       "IP,IP_ADRESS=:IP_ADRESS,HASH=:HASH where ind=:ind"),
        {{QStringLiteral("LASTACCESS"), QDateTime::currentDateTime()},
         {QStringLiteral("PROGVERSION"), QStringLiteral("")},
         {QStringLiteral("SERVER_IP"), serverHost},
         {QStringLiteral("IP_ADRESS"), QStringLiteral("")},
         {QStringLiteral("HASH"), storedHash},
         {QStringLiteral("ind"), userInd}}};
}

void fillCurrentUser(session::TCurrentUser& u, const db::Query& q, const QString& digest) {
    u.IND = q.value("IND").toInt();
    u.USERNAME = q.value("USERNAME").toString();
    u.HASH = digest;
    u.INTERFASEID = uint8_t(q.value("INTERFASEID").toInt());
    u.RIGHTS = q.value("RIGHTS").toString();
    u.REALFIO = q.value("REALFIO").toString();
    u.EMAIL = q.value("EMAIL").toString();
    // Carrier and Poligon are reset first, so no field of a previous user survives.
    u.Carrier = {};
    u.Carrier._id = q.value("CARRIERID").toInt();
    u.Carrier.Name = q.value("C_NAME").toString();
    u.Poligon = {};
    u.Poligon._ID = q.value("POLIGONID").toInt();
    u.Poligon.Poligonname = q.value("P_NAME").toString();
    u.POLIGON_FILTER = q.value("POLIGON_FILTER").toString();
    u.REGION = q.value("REGION").toInt();
}
} // namespace

LoginResult CheckLogin(session::TFDB& fdb, const QString& digest, const QString& login,
                       const QString& serverHost) {
    db::Query q(fdb.database(), fdb.SelectTransaction());
    q.setStatement(loginStatement(digest, login));
    q.execute();
    LoginResult result;
    // No matching row leaves the result as default-constructed.
    if (!q.next()) {
        q.close();
        fdb.SelectTransaction().commit();
        return result;
    }
    result.userInd = q.value("IND").toInt();
    const int del = q.value("DEL").toInt();
    const QString storedHash = q.value("HASH").toString();
    // Closed and virtual users are checked before anything else. Example: DEL 0 with the
    // no-password marker and a login gives NeedsNewPassword.
    if (del == 2)
        result.outcome = LoginOutcome::LoginClosed;
    else if (del == 3)
        result.outcome = LoginOutcome::LoginNotAllowed;
    else if (storedHash == QLatin1String(db::NoPasswordHash)) {
        // Only IND is stored, so a later SetNewPassword can find the user without the session
        // being logged in.
        fdb.CurrentUser.IND = result.userInd;
        result.outcome =
            login.isEmpty() ? LoginOutcome::PasswordSetupUnavailable : LoginOutcome::NeedsNewPassword;
    } else if (q.value("INTERFASEID").toInt() == refdata::InterfaceLandfillOperator) {
        result.outcome = LoginOutcome::LoginNotAllowed;
    } else {
        result.outcome = LoginOutcome::Ok;
        fillCurrentUser(fdb.CurrentUser, q, digest);
    }
    // The select transaction is committed on every path before any edit runs.
    q.close();
    fdb.SelectTransaction().commit();

    // Only a successful login by name records the access; a digest-only login leaves the user's
    // row untouched.
    if (result.outcome == LoginOutcome::Ok && !login.isEmpty()) {
        fdb.execEdit(lastAccessStatement(result.userInd, serverHost, storedHash));
    }
    return result;
}

QString CheckNewPassword(const QString& password, const QString& confirmation) {
    // Length is checked first, so a short, mismatched pair reports the length; size() counts
    // UTF-16 units.
    if (password.size() < 5) return QStringLiteral("Пароль должен состоять минимум из 5 символов");
    if (password != confirmation) return QStringLiteral("Пароль и подтверждение пароля должны совпадать");
    return {};
}

void SetNewPassword(session::TFDB& fdb, int userInd, const QString& login, const QString& password) {
    // getHash_U upper-cases the login, so any spelling of its case yields the digest CheckLogin
    // will later compare.
    fdb.execEdit(QStringLiteral("Update Users SET HASH=:HASH,USERID=IND where ind=:IND"),
                 {{"HASH", getHash_U(login, password)}, {"IND", userInd}});
}

} // namespace vorlan::access
