#include "acts/ActStatements.h"

#include "acts/ActCodes.h"
#include "talons/DayCount.h"

namespace vorlan::acts {

namespace {

constexpr char kColumns[] =
    "INFO,OPTIONS,FDATETIME,FIO,GOS_NOMER,BRUTTO,TARA,AKT_NUM,TALON,CARRIER,POLIGON,INFAFROM,"
    "DATAKEY,KEY_PART2,REGION,TARIF,USERID,GARBAGE_SOURCE";
constexpr char kValues[] =
    ":INFO,:OPTIONS,:FDATETIME,:FIO,:GOS_NOMER,:BRUTTO,:TARA,:AKT_NUM,:TALON,:CARRIER,:POLIGON,"
    ":INFAFROM,:DATAKEY,:KEY_PART2,:REGION,:TARIF,:USERID,:GARBAGE_SOURCE";

} // namespace

QString ActDeleteSql() {
    return QStringLiteral("Update SCAN_DATA SET DEL=1 WHERE IND=:IND");
}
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

QString ActInsertOrUpdateSql() {
    return QStringLiteral(
               "UPDATE OR INSERT INTO SCAN_DATA (IND,%1)values (:IND,%2) MATCHING (IND) RETURNING IND")
        .arg(QLatin1String(kColumns), QLatin1String(kValues));
}

ActIdentity IdentityOf(const talons::TKeyData& key) {
    if (HasOption(key.Options, OPT_COPY) || key.DataKey.startsWith(u'X')) return ActIdentity::Unchecked;
    return key.KeyPart2.isEmpty() ? ActIdentity::HandEntry : ActIdentity::ScannedCode;
}

std::optional<Statement> SameActStatement(const talons::TKeyData& key) {
    const QString dataKey = key.DataKey.isNull() ? QStringLiteral("") : key.DataKey;
    switch (IdentityOf(key)) {
    case ActIdentity::ScannedCode:
        return Statement{
            QStringLiteral(
                "Select first 1 ind from SCAN_DATA where (DATAKEY=:DATAKEY)and(KEY_PART2=:KEY_PART2)"),
            {{QStringLiteral("DATAKEY"), dataKey}, {QStringLiteral("KEY_PART2"), key.KeyPart2}}};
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

} // namespace vorlan::acts
