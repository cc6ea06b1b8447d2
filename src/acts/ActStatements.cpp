/*
 * Builds the SQL text and parameters for storing, soft-deleting, finding and bulk-editing acts in
 * SCAN_DATA, and for looking up a vehicle's card code. Both insert statements share one column
 * list and one matching placeholder list. Parameters bound by name therefore serve the plain
 * insert and the insert-or-update keyed by IND alike. IdentityOf decides how an act is recognised,
 * and SameActStatement turns that into a duplicate lookup. AlignColumnStatement writes one
 * whitelisted column across many rows at once.
 */
#include "acts/ActStatements.h"

#include "acts/ActCodes.h"
#include "db/InList.h"
#include "talons/DayCount.h"

namespace vorlan::acts {

namespace {

// Must name the same columns in the same order as kValues. IND is absent, so a plain insert leaves
// it to the database and reads it back through RETURNING.
constexpr char kColumns[] =
    "INFO,OPTIONS,FDATETIME,FIO,GOS_NOMER,BRUTTO,TARA,AKT_NUM,TALON,CARRIER,POLIGON,INFAFROM,"
    "DATAKEY,KEY_PART2,REGION,TARIF,USERID,GARBAGE_SOURCE";
constexpr char kValues[] =
    ":INFO,:OPTIONS,:FDATETIME,:FIO,:GOS_NOMER,:BRUTTO,:TARA,:AKT_NUM,:TALON,:CARRIER,:POLIGON,"
    ":INFAFROM,:DATAKEY,:KEY_PART2,:REGION,:TARIF,:USERID,:GARBAGE_SOURCE";

} // namespace

// Deletion only sets the DEL mark and records the user; the row stays. The user id is written into
// the text, while IND is bound.
QString ActDeleteSql(int userId) {
    return QStringLiteral("Update SCAN_DATA SET DEL=1,USERID=%1 WHERE IND=:IND").arg(userId);
}
// DEL=0 in the SET list means saving an act through this statement also clears a deletion mark.
QString ActUpdateSql() {
    return QStringLiteral(
        "Update SCAN_DATA SET P_USERID=:P_USERID,USERID=:USERID,INFO=:INFO,OPTIONS=:OPTIONS,FIO=:FIO,"
        "GOS_NOMER=:GOS_NOMER,BRUTTO=:BRUTTO,TARA=:TARA,REGION=:REGION,AKT_NUM=:AKT_NUM,TALON=:TALON,"
        "CARRIER=:CARRIER,POLIGON=:POLIGON,FDATETIME=:FDATETIME,TARIF=:TARIF,GARBAGE_SOURCE=:GARBAGE_SOURCE,"
        "IS_SORT=:IS_SORT,SEND_TO_KESTRA=:SEND_TO_KESTRA,DEL=0 where ind=:IND");
}
QString ActInsertSql() {
    return QStringLiteral("INSERT INTO SCAN_DATA (%1)values (%2) RETURNING IND")
        .arg(QLatin1String(kColumns), QLatin1String(kValues));
}

// Updates the row whose IND matches and inserts one otherwise, returning IND in both cases.
QString ActInsertOrUpdateSql() {
    return QStringLiteral(
               "UPDATE OR INSERT INTO SCAN_DATA (IND,%1)values (:IND,%2) MATCHING (IND) RETURNING IND")
        .arg(QLatin1String(kColumns), QLatin1String(kValues));
}

ActIdentity IdentityOf(const talons::TKeyData& key) {
    // Copies and keys starting with 'X' are never checked for duplicates. Otherwise an empty
    // second key part marks a hand-entered act.
    if (HasOption(key.Options, OPT_COPY) || key.DataKey.startsWith(u'X')) return ActIdentity::Unchecked;
    return key.KeyPart2.isEmpty() ? ActIdentity::HandEntry : ActIdentity::ScannedCode;
}

std::optional<Statement> SameActStatement(const talons::TKeyData& key) {
    // A null key is bound as an empty text, since comparing DATAKEY with a null parameter never
    // matches.
    const QString dataKey = key.DataKey.isNull() ? QStringLiteral("") : key.DataKey;
    switch (IdentityOf(key)) {
    case ActIdentity::ScannedCode:
        return Statement{
            QStringLiteral(
                "Select first 1 ind from SCAN_DATA where (DATAKEY=:DATAKEY)and(KEY_PART2=:KEY_PART2)"),
            {{QStringLiteral("DATAKEY"), dataKey}, {QStringLiteral("KEY_PART2"), key.KeyPart2}}};
    // Hand entries have no second key part, so the scan time converted from its day count tells
    // two entries with the same key apart. Neither lookup excludes rows marked deleted.
    case ActIdentity::HandEntry:
        return Statement{QStringLiteral("Select first 1 ind from SCAN_DATA where "
                                        "(DATAKEY=:DATAKEY)and(KEY_PART2='')and(FDATETIME=:FDATETIME)"),
                         {{QStringLiteral("DATAKEY"), dataKey},
                          {QStringLiteral("FDATETIME"), talons::DayCountToDateTime(key.DTScan)}}};
    case ActIdentity::Unchecked:
        break;
    }
    return std::nullopt;
}

// The landfill matches when it equals any of the vehicle's four landfill columns; of several
// matching registry rows, only one is returned.
Statement CardCodeStatement(const QString& gosNomer, int poligon, int carrier) {
    return Statement{
        QStringLiteral("select first 1 QRCODE from REESTR_AVTO where (GOS_NOMER=:GOS)and(CARRIER=:CARRIER)"
                       "and(:POLIGON in (POLIGON1,POLIGON2,POLIGON3,POLIGON4))"),
        {{QStringLiteral("GOS"), gosNomer},
         {QStringLiteral("CARRIER"), carrier},
         {QStringLiteral("POLIGON"), poligon}}};
}

// USERID is also left out, because AlignColumnStatement writes it on every row itself.
const QStringList& AlignableColumns() {
    // The columns the register's update statement writes, but its key and the deletion mark.
    static const QStringList columns = {
        QStringLiteral("P_USERID"),  QStringLiteral("INFO"),           QStringLiteral("OPTIONS"),
        QStringLiteral("FIO"),       QStringLiteral("GOS_NOMER"),      QStringLiteral("BRUTTO"),
        QStringLiteral("TARA"),      QStringLiteral("REGION"),         QStringLiteral("AKT_NUM"),
        QStringLiteral("TALON"),     QStringLiteral("CARRIER"),        QStringLiteral("POLIGON"),
        QStringLiteral("FDATETIME"), QStringLiteral("TARIF"),          QStringLiteral("GARBAGE_SOURCE"),
        QStringLiteral("IS_SORT"),   QStringLiteral("SEND_TO_KESTRA"),
    };
    return columns;
}

std::optional<Statement> AlignColumnStatement(const QString& column, const QVariant& value,
                                              const QList<qint64>& inds, int userId) {
    const QString name = column.toUpper();
    // The name is pasted into the SQL text, so only listed columns are accepted, in any letter
    // case. An empty IND list also yields nothing.
    if (!AlignableColumns().contains(name) || inds.isEmpty()) return std::nullopt;
    QStringList ids;
    ids.reserve(inds.size());
    for (const qint64 ind : inds)
        ids << QString::number(ind);
    // Rows already holding the value are left alone: they keep their EDITDATE and get no history row.
    return Statement{
        QStringLiteral("update SCAN_DATA set %1=:VAL, USERID=:USERID where (%2)and(%1 is distinct from :VAL)")
            .arg(name, db::inListSql(QStringLiteral("IND"), ids)),
        {{QStringLiteral("VAL"), value}, {QStringLiteral("USERID"), userId}}};
}

} // namespace vorlan::acts
