#include "acts/ActStatements.h"

namespace vorlan::acts {

namespace {

constexpr char kColumns[] =
    "(INFO,OPTIONS,FDATETIME,FIO,GOS_NOMER,BRUTTO,TARA,AKT_NUM,TALON,CARRIER,POLIGON,INFAFROM,DATAKEY,KEY_PART2,"
    "REGION,TARIF,USERID,GARBAGE_SOURCE)values (:INFO,:OPTIONS,:FDATETIME,:FIO,:GOS_NOMER,:BRUTTO,:TARA,:AKT_NUM,"
    ":TALON,:CARRIER,:POLIGON,:INFAFROM,:DATAKEY,:KEY_PART2,:REGION,:TARIF,:USERID,:GARBAGE_SOURCE)";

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
    return QStringLiteral("INSERT INTO SCAN_DATA ") + QLatin1String(kColumns) + QStringLiteral(" RETURNING IND");
}

QString ActInsertOrUpdateSql() {
    return QStringLiteral("UPDATE OR INSERT INTO SCAN_DATA ") + QLatin1String(kColumns) +
           QStringLiteral(" MATCHING (DATAKEY) RETURNING IND");
}

} // namespace vorlan::acts
