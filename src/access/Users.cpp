/*
 * Builds the SQL, checks and field values behind the user administration window, without any
 * widgets. userListStatements turns a UserListFilter into the list's select, refresh, update,
 * insert and soft-delete statements. userFieldsOf, checkUserFields and writeNewUser or
 * writeEditedUser carry one user from a row, through the dialog's checks, back into the row. Every
 * post passes through userBeforePost, which asks the database through leavesNoAdministrator
 * whether the change would leave no active administrator. The last helpers build the operator card
 * code and start a detached copy of the program, handing it a password digest through an
 * environment variable that takeAutoLoginDigest reads once and removes.
 */
#include "access/Users.h"

#include "access/Login.h"
#include "access/RightsData.h"
#include "db/DataSet.h"
#include "db/NoPasswordHash.h"
#include "session/TFDB.h"
#include "talons/TextHelpers.h"

#include <QProcess>
#include <QRegularExpression>

#include <stdexcept>

namespace vorlan::access {

namespace {

// Shared head of the select and refresh statements. LASTACCESS falls back to EDITDATE when null,
// and the left joins keep users without a landfill or carrier, whose joined names are then null.
// The trailing space lets refresh append its where clause directly.
const QString kListHead = QStringLiteral(
    "Select U.IND,USERNAME,U.DEL,VISIBLE,INTERFASEID,U.USERID,U.RIGHTS,coalesce(U.LASTACCESS,U.EDITDATE) as "
    "LASTACCESS,PROGVERSION,HASH,Email,U.NTEL,U.COMENT,U.IP_ADRESS,\r\nU.REALFIO,U.DOLGNOST,U.POLIGON_FILTER,"
    "U.CARRIERID,U.POLIGONID,P.FNAME as POLIGONName,C.FNAME as CARRIERName, U.REGION from USERS U left join "
    "POLIGONS P on P.ind=U.POLIGONID left join CARRIERS C on C.ind=U.CARRIERID ");

// Marker stored in PROGVERSION for a user who has not yet entered the program; the grid colours
// such rows.
const QString kNoProgram = QStringLiteral("NOPROG");

// A null or missing value gives an empty string.
QString field(const db::DataSet& list, const char* name) {
    return list.fieldValue(QLatin1String(name)).toString();
}

// A null value gives 0, so callers cannot tell a null id from 0.
int intField(const db::DataSet& list, const char* name) {
    return list.fieldValue(QLatin1String(name)).toInt();
}

} // namespace

// The position in the list is the stored INTERFASEID value, 0 to 3; the grid pairs these names
// with keys "0" to "3" by position.
QStringList interfaceNames() {
    return {QStringLiteral("Администратор"), QStringLiteral("Оператор"),
            QStringLiteral("Представитель перевозчика"), QStringLiteral("Оператор полигона")};
}

QString interfaceName(int type) {
    // QStringList::value returns an empty string for any index outside 0 to 3, including -1, which
    // is how callers detect an unknown interface.
    return interfaceNames().value(type);
}

QStringList loginStateKeys() {
    // Paired by position with loginStateNames.
    return {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3")};
}

QStringList loginStateNames() {
    return {QStringLiteral("ДА"), QStringLiteral("НЕТ"), QStringLiteral("Virtual")};
}

const QString& letterStrip() {
    // Built once; its size is the number of cells letterCellAt checks.
    static const QString strip = QStringLiteral("АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЭЮЯ*©Х");
    return strip;
}

// Example: letterWidth 10 gives cells 18 wide, so cell 1 spans x 3 to 20 and cell 2 starts at 3 +
// 20 = 23.
QRect letterCellRect(int k, int letterWidth, int height) {
    const int width = letterWidth + 8;
    return {3 + (k - 1) * (width + 2), 0, width, height};
}

// A linear scan over every cell, using height 1 because only the horizontal extent matters. With
// letterWidth 10, x 21 and 22 fall in the gap between cells 1 and 2 and give 0.
int letterCellAt(int x, int letterWidth) {
    for (int k = 1; k <= letterStrip().size(); ++k) {
        const QRect cell = letterCellRect(k, letterWidth, 1);
        if (x >= cell.left() && x <= cell.right()) return k;
    }
    return 0;
}

db::TableStatements userListStatements(const UserListFilter& filter) {
    db::TableStatements s;
    // The base condition is always present, so every later filter can start with "and".
    s.select.sql = kListHead + (filter.showDel ? QStringLiteral("\r\nwhere (1=1)")
                                               : QStringLiteral("\r\nwhere (U.del<>1)"));
    // Only cells 1 to 28 add a letter condition; cells 29 and 30 leave the list unfiltered by
    // name. The letter is bound as a parameter.
    if (filter.letterCell >= 1 && filter.letterCell <= 28) {
        s.select.sql += QStringLiteral("\r\nand(USERNAME Starting With :LETTER)");
        s.select.params.append({QStringLiteral("LETTER"), QString(letterStrip()[filter.letterCell - 1])});
    }
    // The landfill id is an int, so it is formatted directly into the SQL; 0 or less means no
    // condition.
    if (filter.poligonId > 0) s.select.sql += QStringLiteral("\r\nand(U.POLIGONID=%1)").arg(filter.poligonId);
    // The caller's rights conditions and their parameters are appended together, keeping names and
    // values in step.
    if (!filter.rightsFilter.sql.isEmpty()) {
        s.select.sql += QStringLiteral("\r\n") + filter.rightsFilter.sql;
        s.select.params += filter.rightsFilter.params;
    }
    s.refresh = kListHead + QStringLiteral("Where U.ind=:ind");
    s.update = QStringLiteral(
        "UPDATE USERS SET USERNAME=:USERNAME,HASH=:HASH,INTERFASEID=:INTERFASEID,PROGVERSION=:PROGVERSION,"
        "Email=:Email,NTEL=:NTEL,USERID=:USERID,COMENT=:COMENT,DEL=:DEL,VISIBLE=:VISIBLE,RIGHTS=:RIGHTS,"
        "LASTACCESS=:LASTACCESS,REALFIO=:REALFIO,DOLGNOST=:DOLGNOST,POLIGON_FILTER=:POLIGON_FILTER,"
        "CARRIERID=:CARRIERID,POLIGONID=:POLIGONID,REGION=:REGION  WHERE ind=:ind");
    s.insert = QStringLiteral(
        "insert into USERS (USERNAME,HASH,INTERFASEID,USERID,Email,NTEL,PROGVERSION,COMENT,REALFIO,DOLGNOST,"
        "RIGHTS,DEL,CARRIERID,POLIGONID,REGION) values (:USERNAME,:HASH,:INTERFASEID,:USERID,:Email,:NTEL,"
        ":PROGVERSION,:COMENT,:REALFIO,:DOLGNOST,:RIGHTS,:DEL,:CARRIERID,:POLIGONID,:REGION) returning IND");
    // Deleting only marks the row with del=1, so the record stays and reappears when deleted users
    // are shown.
    s.remove = QStringLiteral("Update USERS set del=1,USERID=:USERID where ind=:ind");
    // After a post the row is read back through the refresh statement, so its joined landfill and
    // carrier names match the ids just stored.
    s.refreshAfterPost = true;
    return s;
}

bool leavesNoAdministrator(session::TFDB& fdb, int ind, int interfaceAfter, int delAfter) {
    // A user who stays interface 0 with DEL 0 cannot reduce the number of administrators, so no
    // query is needed.
    if (interfaceAfter == 0 && delAfter == 0) return false;
    QVariantList counts;
    // A single read returns two counts: whether this user is an active administrator now, and how
    // many other active administrators exist.
    fdb.read(
        {QStringLiteral("select (select count(*) from USERS where IND=:IND and INTERFASEID=0 and DEL=0), "
                        "(select count(*) from USERS where IND<>:IND and INTERFASEID=0 and DEL=0) "
                        "from RDB$DATABASE"),
         {{QStringLiteral("IND"), ind}}},
        [&](const db::Query& q) {
            counts = {q.value(0), q.value(1)};
        });
    // Example: user 5 is the only active administrator, so the counts are 1 and 0 and the result
    // is true. If the read yields no row, counts stays empty and the result is false.
    return counts.size() == 2 && counts[0].toInt() > 0 && counts[1].toInt() == 0;
}

void keepAnAdministrator(session::TFDB& fdb, int ind, int interfaceAfter, int delAfter) {
    if (leavesNoAdministrator(fdb, ind, interfaceAfter, delAfter))
        throw std::runtime_error(
            "Это последний действующий администратор: его нельзя удалить, закрыть ему вход или сменить "
            "ему интерфейс — базой некому будет управлять.");
}

void userBeforePost(session::TFDB& fdb, db::DataSet& list) {
    // USERID is reset to 0 on every post, inserts included.
    list.setFieldValue(QStringLiteral("USERID"), 0);
    // Only edits are checked, because inserting a row cannot remove an existing administrator. The
    // values checked are the row's new INTERFASEID and DEL.
    if (list.state() == db::DataSet::State::Edit)
        keepAnAdministrator(fdb, intField(list, "IND"), intField(list, "INTERFASEID"), intField(list, "DEL"));
}

const db::TextColumns& userTextColumns() {
    // Built once; maps each text column of USERS to its length.
    static const db::TextColumns columns{QStringLiteral("USERS"),
                                         {{QStringLiteral("USERNAME"), 100},
                                          {QStringLiteral("HASH"), 40},
                                          {QStringLiteral("RIGHTS"), 8000},
                                          {QStringLiteral("PROGVERSION"), 30},
                                          {QStringLiteral("REALFIO"), 150},
                                          {QStringLiteral("DOLGNOST"), 150},
                                          {QStringLiteral("EMAIL"), 100},
                                          {QStringLiteral("NTEL"), 50},
                                          {QStringLiteral("COMENT"), 500},
                                          {QStringLiteral("POLIGON_FILTER"), 1000},
                                          {QStringLiteral("IP_ADRESS"), 100},
                                          {QStringLiteral("SERVER_IP"), 100}}};
    return columns;
}

UserCheck checkUserFields(UserFields& f) {
    UserCheck check;
    // Interface type 3 needs a specific landfill. This check and the next two return before the
    // trimming below, so on those errors the fields come back untrimmed.
    if (f.interfaceId == 3 && f.poligonId <= 0) {
        check.error = QStringLiteral("Необходимо указать конкретный Полигон");
        return check;
    }
    // A missing interface is only an error while the choice can still be changed; userFieldsOf
    // disables the choice for an unknown stored type.
    if (f.interfaceId < 0 && f.interfaceEnabled) {
        check.error = QStringLiteral("Необходимо указать интерфейс под которым будет работать пользователь");
        return check;
    }
    if (f.region <= 0) {
        check.error = QStringLiteral("Необходимо указать регион для пользователя");
        return check;
    }
    f.login = f.login.trimmed();
    f.password = f.password.trimmed();
    f.email = f.email.trimmed();
    static const QRegularExpression mail(
        QStringLiteral("([a-z0-9_-]+\\.)*[a-z0-9_-]+@[a-z0-9_-]+(\\.[a-z0-9_-]+)*\\.[a-z]{2,6}"));
    // An empty e-mail is allowed. A bad one only sets the warning, so later checks still run, and
    // the result may carry both a warning and an error.
    if (!f.email.isEmpty()) {
        const QRegularExpressionMatch m = mail.match(f.email.toLower());
        // The pattern is unanchored and matched against the lower-cased address, so a matching
        // part anywhere in the text is enough.
        if (!m.hasMatch() || m.capturedLength() == 0)
            check.warning = QStringLiteral("Email пользователя указан не верно");
    }
    // A missing full name is reported before a missing login. The trimmed password is not checked
    // here.
    if (f.fio.isEmpty())
        check.error = QStringLiteral("Необходимо указать ФИО пользователя");
    else if (f.login.isEmpty())
        check.error = QStringLiteral("Необходимо указать все параметры");
    return check;
}

UserFields userFieldsOf(const db::DataSet& list) {
    UserFields f;
    f.login = field(list, "USERNAME");
    f.phone = field(list, "NTEL");
    f.email = field(list, "EMAIL");
    f.comment = field(list, "COMENT");
    f.position = field(list, "DOLGNOST");
    f.fio = field(list, "REALFIO");
    const QVariant type = list.fieldValue(QStringLiteral("INTERFASEID"));
    // A null interface becomes -1, "none chosen".
    f.interfaceId = type.isNull() ? -1 : type.toInt();
    // A stored type outside 0 to 3, for example 7, disables the choice and becomes -1.
    // writeEditedUser then leaves the stored value unchanged.
    f.interfaceEnabled = !interfaceName(f.interfaceId).isEmpty();
    if (!f.interfaceEnabled) f.interfaceId = -1;
    f.carrierId = intField(list, "CARRIERID");
    f.carrierName = field(list, "CARRIERNAME");
    f.poligonId = intField(list, "POLIGONID");
    f.poligonName = field(list, "POLIGONNAME");
    f.region = intField(list, "REGION");
    return f;
}

void writeNewUser(db::DataSet& list, const UserFields& f, const QString& rights) {
    list.setFieldValue(QStringLiteral("RIGHTS"), rights);
    list.setFieldValue(QStringLiteral("USERNAME"), f.login);
    list.setFieldValue(QStringLiteral("NTEL"), f.phone);
    list.setFieldValue(QStringLiteral("EMAIL"), f.email);
    list.setFieldValue(QStringLiteral("COMENT"), f.comment);
    list.setFieldValue(QStringLiteral("DOLGNOST"), f.position);
    list.setFieldValue(QStringLiteral("REALFIO"), f.fio);
    // Every new user starts as not yet having entered the program.
    list.setFieldValue(QStringLiteral("PROGVERSION"), kNoProgram);
    list.setFieldValue(QStringLiteral("DEL"), 0);
    // Negative ids and regions are stored as 0, meaning none.
    list.setFieldValue(QStringLiteral("CARRIERID"), qMax(f.carrierId, 0));
    list.setFieldValue(QStringLiteral("POLIGONID"), qMax(f.poligonId, 0));
    list.setFieldValue(QStringLiteral("REGION"), qMax(f.region, 0));
    // The hash is computed from both login and password; a reset stores db::NoPasswordHash
    // instead.
    list.setFieldValue(QStringLiteral("HASH"), f.resetPassword ? QString::fromLatin1(db::NoPasswordHash)
                                                               : getHash_U(f.login, f.password));
    list.setFieldValue(QStringLiteral("INTERFASEID"), f.interfaceId);
}

void writeEditedUser(db::DataSet& list, const UserFields& f) {
    list.setFieldValue(QStringLiteral("NTEL"), f.phone);
    list.setFieldValue(QStringLiteral("USERNAME"), f.login);
    list.setFieldValue(QStringLiteral("EMAIL"), f.email);
    // A reset marks the user as not yet in the program again. A new password clears PROGVERSION.
    // With neither, both HASH and PROGVERSION keep their stored values.
    if (f.resetPassword) {
        list.setFieldValue(QStringLiteral("PROGVERSION"), kNoProgram);
        list.setFieldValue(QStringLiteral("HASH"), QString::fromLatin1(db::NoPasswordHash));
    } else if (!f.password.isEmpty()) {
        list.setFieldValue(QStringLiteral("HASH"), getHash_U(f.login, f.password));
        list.setFieldValue(QStringLiteral("PROGVERSION"), QString());
    }
    // Saving an edited user always sets DEL to 0.
    list.setFieldValue(QStringLiteral("DEL"), 0);
    list.setFieldValue(QStringLiteral("REALFIO"), f.fio);
    list.setFieldValue(QStringLiteral("DOLGNOST"), f.position);
    list.setFieldValue(QStringLiteral("COMENT"), f.comment);
    // Skipped when the stored interface is unknown, so that value is kept.
    if (f.interfaceEnabled) list.setFieldValue(QStringLiteral("INTERFASEID"), f.interfaceId);
    list.setFieldValue(QStringLiteral("CARRIERID"), qMax(f.carrierId, 0));
    list.setFieldValue(QStringLiteral("POLIGONID"), qMax(f.poligonId, 0));
    list.setFieldValue(QStringLiteral("REGION"), qMax(f.region, 0));
}

db::Statement rightsTemplateStatement(const QString& rights, int interfaceId) {
    // Matches every user of the type whatever their DEL value, and leaves USERID unchanged.
    return {QStringLiteral("Update USERS set RIGHTS=:RIGHTS where INTERFASEID=:INTERFASEID"),
            {{QStringLiteral("RIGHTS"), rights}, {QStringLiteral("INTERFASEID"), interfaceId}}};
}

db::Statement rightsForAllStatement(const QString& rights, int interfaceId) {
    // Same set of users as rightsTemplateStatement, but also resets USERID to 0.
    return {QStringLiteral("Update USERS set RIGHTS=:RIGHTS,USERID=0 where (INTERFASEID=:INTERFASEID)"),
            {{QStringLiteral("RIGHTS"), rights}, {QStringLiteral("INTERFASEID"), interfaceId}}};
}

QString groupRightsChange(const QString& rights, const QString& selected, bool add) {
    // Parses the rights string, adds or removes the selected rights, and returns the result in
    // serialized form.
    TrightData data;
    data.Create(rights);
    if (add)
        data.ConcatWith(selected);
    else
        data.SubtractWith(selected);
    return data.GetString();
}

QString operatorCardCode(int ind, int poligonId, const QString& userName) {
    // Example: ind 12 and landfill 4 give "u1 12 4 " followed by the code form of the lower-cased
    // login and a closing "|".
    return QStringLiteral("u1 %1 %2 ").arg(ind).arg(poligonId) + talons::TranslitToCode(userName.toLower()) +
           QStringLiteral("|");
}

QStringList userProcessArguments() {
    return {QStringLiteral("\\noupdate")};
}

QProcessEnvironment userProcessEnvironment(const QString& digest) {
    // Starts from a copy of this process's environment, so the child inherits everything else.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kAutoLoginVariable), digest);
    return env;
}

bool startProgramAsUser(const QString& program, const QString& digest, qint64* pid) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(userProcessArguments());
    process.setProcessEnvironment(userProcessEnvironment(digest));
    // Detached, so this call does not wait for the child. The pid is written only when it is
    // non-null.
    return process.startDetached(pid);
}

QString takeAutoLoginDigest() {
    // qEnvironmentVariable returns an empty string when the variable is unset. This must run
    // before this process starts any copies, or they inherit the digest.
    const QString digest = qEnvironmentVariable(kAutoLoginVariable);
    qunsetenv(kAutoLoginVariable);
    return digest;
}

} // namespace vorlan::access
