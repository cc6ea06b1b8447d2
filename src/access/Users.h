#pragma once
// The user administration without its window: the statements of the user list with its filters, one
// user as the dialog edits him and his checks, storing a new or edited user, the rights applied to many
// users, the last administrator kept, the operator card's code and the start of the program as a user.

#include "db/TableStatements.h"
#include "db/TextColumns.h"

#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

namespace vorlan::db {
class DataSet;
}
namespace vorlan::session {
class TFDB;
}

namespace vorlan::access {

// ---- names offered in the window
// The interface types in order of their value: "Администратор", "Оператор", ...
QStringList interfaceNames();
// The name of an interface type; empty outside 0 to 3.
QString interfaceName(int type);
// The login states offered in the grid: 0 "ДА", 2 "НЕТ", 3 "Virtual" (1 is a deleted user).
QStringList loginStateKeys();
QStringList loginStateNames();

// ---- the letter strip
// One cell per character; cells 1 to 28 filter by their letter, 29 "*" and 30 "©" by none, 31 shows
// or hides deleted users.
const QString& letterStrip();
inline constexpr int kAllLettersCell = 29;
inline constexpr int kShowDeletedCell = 31;
// Cell k (1 to 31) of a strip whose widest letter "Ш" is letterWidth wide: letterWidth + 8 wide, 2
// between cells, 3 before the first.
QRect letterCellRect(int k, int letterWidth, int height);
// The cell under x, 0 when none.
int letterCellAt(int x, int letterWidth);

// ---- the list
struct UserListFilter {
    bool showDel = false;
    int letterCell = kAllLettersCell; // 1 to 30
    int poligonId = 0;                // 0: every landfill
    db::Statement rightsFilter;       // conditions on U.RIGHTS, empty: none
};
db::TableStatements userListStatements(const UserListFilter& filter);
// Before every post of the list: USERID := 0, and the last active administrator is kept (throws).
void userBeforePost(session::TFDB& fdb, db::DataSet& list);
// Whether a user who is an active administrator now (interface 0, login allowed) would leave the
// database without one: interfaceAfter and delAfter are his values after the change.
bool leavesNoAdministrator(session::TFDB& fdb, int ind, int interfaceAfter, int delAfter);
// Throws the message when leavesNoAdministrator.
void keepAnAdministrator(session::TFDB& fdb, int ind, int interfaceAfter, int delAfter);

// ---- one user as the dialog edits him
inline constexpr int kLoginLength = 70;
inline constexpr int kPasswordLength = 30;
inline constexpr int kEmailLength = 70;
inline constexpr int kPhoneLength = 50;
inline constexpr int kCommentLength = 300;
// The lengths of the text columns of USERS.
const db::TextColumns& userTextColumns();

struct UserFields {
    int interfaceId = -1;         // -1: none chosen
    bool interfaceEnabled = true; // the choice may be changed
    int region = 0;               // 0: none
    int poligonId = 0;            // 0: none
    QString poligonName;
    int carrierId = 0; // 0: none
    QString carrierName;
    QString fio, position, login, password, email, phone, comment;
    bool resetPassword = false; // "Сбросить пароль"
    bool copyRights = false; // "Скопировать права с пользователя на котором стоит курсор"
};

struct UserCheck {
    QString warning; // shown, and the checks go on
    QString error;   // keeps the dialog open
};
// The checks of the dialog in their order; trims the login, the password and the e-mail in place.
UserCheck checkUserFields(UserFields& fields);

// The user of the list's current row.
UserFields userFieldsOf(const db::DataSet& list);
// The fields of a new row: `rights` the rights copied, or empty.
void writeNewUser(db::DataSet& list, const UserFields& fields, const QString& rights);
// The fields of the current row after the dialog: an edit always reopens the login.
void writeEditedUser(db::DataSet& list, const UserFields& fields);

// ---- rights of many users
// Saving as the template of an interface type: every user of the type, deleted or not.
db::Statement rightsTemplateStatement(const QString& rights, int interfaceId);
// Applying to all users of the type from the individual tab (USERID := 0 as well).
db::Statement rightsForAllStatement(const QString& rights, int interfaceId);
// The group tab's change of one user's rights: `selected` added or taken away.
QString groupRightsChange(const QString& rights, const QString& selected, bool add);

// ---- the operator card and the program started as a user
// "u1 " + IND + " " + POLIGONID + " " + the login in lower case in code letters + "|".
QString operatorCardCode(int ind, int poligonId, const QString& userName);

// The variable that hands the password digest to the copy of the program started as a user: the
// environment of a process is readable by its owner only, its command line by everyone.
inline constexpr char kAutoLoginVariable[] = "VORLAN_AUTOLOGIN";
QStringList userProcessArguments();
QProcessEnvironment userProcessEnvironment(const QString& digest);
// Starts `program` as the user with the digest, without waiting; false when it could not start.
bool startProgramAsUser(const QString& program, const QString& digest, qint64* pid = nullptr);
// The digest handed to this process (empty when none); the variable is removed, so that copies this
// one starts do not inherit it.
QString takeAutoLoginDigest();

} // namespace vorlan::access
