/*
 * Turns chosen rows of the register into ListedAct values and builds the statements that send
 * those acts out. Queuing checks the count against kMaxActsToPoligon, then hands one Logs insert
 * per act to a single execEdit call. Marking for KESTRA runs in two steps. Acts are first filtered
 * by KestraMarkFlags on their listed value. Each remaining act then gets its own execute block.
 * The block recomputes the flags from the stored value on the server and adds a history row only
 * when it changed the act.
 */
#include "acts/ActDispatch.h"

#include "acts/ActCodes.h"
#include "db/DataSet.h"
#include "session/TFDB.h"

#include <stdexcept>

namespace vorlan::acts {

QList<ListedAct> ListedActs(const db::DataSet& acts, const QList<int>& rows) {
    QList<ListedAct> listed;
    const int ind = acts.fieldIndex(QStringLiteral("IND"));
    const int poligon = acts.fieldIndex(QStringLiteral("POLIGON"));
    const int kestra = acts.fieldIndex(QStringLiteral("SEND_TO_KESTRA"));
    // Without IND no act can be named, so the list is empty; POLIGON and SEND_TO_KESTRA are
    // optional and otherwise stay at their defaults.
    if (ind < 0) return listed;
    listed.reserve(rows.size());
    for (const int row : rows) {
        // Row numbers outside the data set are skipped, so the result can be shorter than `rows`.
        if (row < 0 || row >= acts.recordCount()) continue;
        ListedAct act;
        act.IND = acts.value(row, ind).toLongLong();
        if (poligon >= 0) act.POLIGON = acts.value(row, poligon);
        // A null SEND_TO_KESTRA reads as 0 through toInt.
        if (kestra >= 0) act.SEND_TO_KESTRA = acts.value(row, kestra).toInt();
        listed << act;
    }
    return listed;
}

std::optional<QString> PoligonQueueRefusal(int count) {
    if (count <= 0) return QStringLiteral("Пожалуйста, выберите хотя бы один акт");
    // Exactly kMaxActsToPoligon acts (250) are accepted; 251 are refused.
    if (count > kMaxActsToPoligon) return QStringLiteral("Пожалуйста, выберите менее 250 актов");
    return std::nullopt;
}

QString PoligonQueueQuestion(int count) {
    return QStringLiteral("Отправить ") + QString::number(count) + QStringLiteral(" акт(ов) ");
}

QString PoligonQueueColumns() {
    return QStringLiteral("IND,DATAKEY,FDATETIME,FIO,GOS_NOMER,BRUTTO,TARA,VOLUME,COMPACTING,AKT_NUM,TALON,"
                          "CARRIER,POLIGON,KEY_PART2,REGION,POLIGON_COMMENT,AVG_VES,RAION,TARIF,P_USERID,VER,"
                          "EDITDATE,USERID,PRINTDATE,DEL,VESY_ID,UR_NAME_ID,GARBAGE_SOURCE,IS_SORT");
}

db::Statement PoligonQueueStatement(const ListedAct& act) {
    // FILTERID is bound to the act's POLIGON, so an act with no landfill writes a null FILTERID.
    return {QStringLiteral("Insert into Logs (TABLEID,FTYPE,FINDEX,FILTERID,SQLs) values "
                           "('SCAN_DATA','R',:FINDEX,:FILTERID,:SQLS)"),
            {{QStringLiteral("FINDEX"), act.IND},
             {QStringLiteral("FILTERID"), act.POLIGON},
             {QStringLiteral("SQLS"), PoligonQueueColumns()}}};
}

void QueueActsToPoligon(session::TFDB& fdb, const QList<ListedAct>& acts) {
    if (const std::optional<QString> refusal = PoligonQueueRefusal(int(acts.size())))
        throw std::invalid_argument(refusal->toStdString());
    QList<db::Statement> rows;
    rows.reserve(acts.size());
    for (const ListedAct& act : acts)
        rows << PoligonQueueStatement(act);
    // All rows go to execEdit in one call, which is what keeps the queue all-or-nothing.
    fdb.execEdit(rows);
}

int KestraMarkFlags(int SEND_TO_KESTRA) {
    int flags = 0;
    // Worked values: 0 gives 6; 128 gives 2; 384 gives 6; 130 (failed channel 1, waiting channel
    // 1) gives 2; 16 (sent on channel 1) gives 0 and is not marked.
    if (SEND_TO_KESTRA == 0 || (SEND_TO_KESTRA & KST_ERROR_1)) flags |= KST_PENDING_1;
    if (SEND_TO_KESTRA == 0 || (SEND_TO_KESTRA & KST_ERROR_2)) flags |= KST_PENDING_2;
    return flags;
}

db::Statement MarkForKestraStatement(qint64 IND, int userId) {
    // KestraMarkFlags on the stored value (a null one is never marked, as 0). The act and the user are
    // numbers the program holds.
    const QString ind = QString::number(IND);
    // The SQL repeats KestraMarkFlags on the stored value: 0 becomes 6, bit 128 adds 2 and bit 256
    // adds 4. The where clause (384 = 128|256) keeps the update to never-marked or failed acts.
    // row_count=1 writes the history row only when the update changed the act. IND and userId are
    // numbers turned into text.
    return {QStringLiteral("execute block as begin\r\n"
                           "Update SCAN_DATA SET SEND_TO_KESTRA="
                           "iif(coalesce(SEND_TO_KESTRA,0)=0,6,"
                           "iif(bin_and(SEND_TO_KESTRA,128)>0,2,0)+iif(bin_and(SEND_TO_KESTRA,256)>0,4,0))"
                           " where (IND=") +
                ind +
                QStringLiteral(")and(coalesce(SEND_TO_KESTRA,0)=0 OR bin_and(SEND_TO_KESTRA,384)>0);\r\n"
                               "if (row_count=1) then INSERT INTO SCAN_DATA_HISTORY (SCANIND,FTYPE,USERID) "
                               "values (") +
                ind + u',' + QString::number(HIST_KESTRA) + u',' + QString::number(userId) +
                QStringLiteral(");end"),
            {}};
}

void MarkActsForKestra(session::TFDB& fdb, const QList<ListedAct>& acts, int userId) {
    for (const ListedAct& act : acts)
        if (KestraMarkFlags(act.SEND_TO_KESTRA) != 0) fdb.execEdit(MarkForKestraStatement(act.IND, userId));
}

} // namespace vorlan::acts
