/*
 * Saves and reads back one setting blob per current user (CurrentUser.IND) and report id in
 * USER_REPORT. Saving upserts the row matched on the user and report pair. Reading uses the
 * session's select transaction and commits it afterwards.
 */
#include "frame/GridLayoutStore.h"

#include "db/Query.h"
#include "session/TFDB.h"
#include "db/Transaction.h"

namespace vorlan::frame {

// Returns true whenever execEdit returns.
bool SetColumnsToTemplate(session::TFDB& fdb, int id, const QByteArray& setting) {
    fdb.execEdit(QStringLiteral("UPDATE OR INSERT INTO USER_REPORT (USERID,REPORTID,SETTING) values "
                                "(:USERID,:REPORTID,:SETTING) matching (USERID,REPORTID)"),
                 {{QStringLiteral("USERID"), fdb.CurrentUser.IND},
                  {QStringLiteral("REPORTID"), id},
                  {QStringLiteral("SETTING"), setting}});
    return true;
}

// Succeeds only when exactly one non-null setting exists; with none or several it returns false
// and leaves `setting` untouched.
bool GetColumnsFromTemplate(session::TFDB& fdb, int id, QByteArray& setting) {
    db::Transaction& tx = fdb.SelectTransaction();
    QList<QByteArray> found;
    {
        db::Query q(
            fdb.database(), tx,
            QStringLiteral("Select SETTING FROM USER_REPORT WHERE (USERID=:USERID)and(REPORTID=:REPORTID)"
                           "and(SETTING is not null)"));
        q.bind(QStringLiteral("USERID"), fdb.CurrentUser.IND);
        q.bind(QStringLiteral("REPORTID"), id);
        q.execute();
        // Reading stops at two rows, which is enough to tell one match from several.
        while (q.next() && found.size() < 2)
            found.append(q.value(0).toByteArray());
        q.close();
    }
    // Committed only after the query is closed at the end of the scope.
    tx.commit();
    if (found.size() != 1) return false;
    setting = found.first();
    return true;
}

} // namespace vorlan::frame
