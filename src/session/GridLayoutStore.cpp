/*
 * Stores and reads one user's saved grid setting per report in USER_REPORT, keyed by the current
 * user's id and the report id.
 */
#include "session/GridLayoutStore.h"

#include "db/Query.h"
#include "session/TFDB.h"

namespace vorlan::session {

bool SetColumnsToTemplate(TFDB& fdb, int id, const QByteArray& setting) {
    // UPDATE OR INSERT matching the user and report keeps one row per pair, so saving again
    // overwrites the earlier setting.
    fdb.execEdit(QStringLiteral("UPDATE OR INSERT INTO USER_REPORT (USERID,REPORTID,SETTING) values "
                                "(:USERID,:REPORTID,:SETTING) matching (USERID,REPORTID)"),
                 {{QStringLiteral("USERID"), fdb.CurrentUser.IND},
                  {QStringLiteral("REPORTID"), id},
                  {QStringLiteral("SETTING"), setting}});
    return true;
}

bool GetColumnsFromTemplate(TFDB& fdb, int id, QByteArray& setting) {
    QList<QByteArray> found;
    fdb.read({QStringLiteral("Select SETTING FROM USER_REPORT WHERE (USERID=:USERID)and(REPORTID=:REPORTID)"
                             "and(SETTING is not null)"),
              {{QStringLiteral("USERID"), fdb.CurrentUser.IND}, {QStringLiteral("REPORTID"), id}}},
             [&found](const db::Query& q) {
                 if (found.size() < 2) found.append(q.value(0).toByteArray());
             });
    // Zero rows and more than one row both count as not found; collecting stops at two because
    // that already decides the result.
    if (found.size() != 1) return false;
    setting = found.first();
    return true;
}

} // namespace vorlan::session
