/*
 * Builds the VES_LIMIT list statements, with landfill and counterparty names and a month caption,
 * and stores a limit over a range of months as one row per month. limitOf reads a stored row back
 * as a one-month limit. addLimits expands a dialog's limit through limitMonths and appends and
 * posts each month on its own, so one refused month does not stop the rest.
 */
#include "refdata/WeightLimits.h"

#include "db/DataSet.h"
#include "db/InList.h"

namespace vorlan::refdata {

namespace {

// FDATE is the month's Russian name (a blank for any FMONTH outside 1-12), a space and the year,
// such as "Март 2024".
const QString kSelectHead = QStringLiteral(
    "Select V.IND,V.FYEAR,V.FMONTH,P.fname as POLIGONName,C.fname as CARRIERName,(Decode(V.FMONTH, "
    "1,'Январь',2,'Февраль',3,'Март',\r\n"
    "4,'Апрель',5,'Май',6,'Июнь',7,'Июль',8,'Август',9,'Сентябрь',10,'Октябрь',11,'Ноябрь',12,'Декабрь',' "
    "')\r\n"
    "||' '||FYEAR) as FDATE,V.VES_NORM,V.CARRIER,V.POLIGON from VES_LIMIT V \r\n"
    "  left join CARRIERS C on C.ind=V.CARRIER \r\n"
    "  left join POLIGONS P on P.ind=V.POLIGON ");

QDate firstOfMonth(const QDate& date) {
    return QDate(date.year(), date.month(), 1);
}

} // namespace

db::TableStatements limitStatements(const LimitFilter& filter) {
    QString sql = kSelectHead + QStringLiteral(" where (1=1)");
    if (!filter.poligonList.isEmpty())
        sql +=
            QStringLiteral("and(%1)").arg(db::inIdListSql(QStringLiteral("V.POLIGON"), filter.poligonList));
    if (!filter.carrierList.isEmpty())
        sql +=
            QStringLiteral("and(%1)").arg(db::inIdListSql(QStringLiteral("V.CARRIER"), filter.carrierList));
    // Orders by the second and third selected columns, FYEAR then FMONTH.
    sql += QStringLiteral(" order by 2,3 ");

    db::TableStatements s;
    s.select = {sql, {}};
    s.refresh = kSelectHead + QStringLiteral(" where V.ind=:ind");
    s.insert = QStringLiteral("INSERT INTO VES_LIMIT (CARRIER,POLIGON,FMONTH,FYEAR,VES_NORM) VALUES "
                              "(:CARRIER,:POLIGON,:FMONTH,:FYEAR,:VES_NORM) RETURNING IND");
    s.remove = QStringLiteral("DELETE FROM VES_LIMIT WHERE IND=:IND");
    s.update = QStringLiteral("UPDATE VES_LIMIT SET CARRIER=:CARRIER,POLIGON=:POLIGON,FMONTH=:FMONTH,"
                              "FYEAR=:FYEAR,VES_NORM=:VES_NORM where IND=:IND");
    s.refreshAfterPost = true; // the names and the month's caption of a stored row
    return s;
}

QList<QDate> limitMonths(const QDate& from, const QDate& to) {
    QList<QDate> months;
    // The isEmpty test makes sure the first month is always taken: from 2024-11-20 to 2025-01-05
    // gives 1 Nov, 1 Dec and 1 Jan.
    for (QDate month = firstOfMonth(from); months.isEmpty() || month <= to; month = month.addMonths(1))
        months.append(month);
    return months;
}

QString limitProblem(const WeightLimit& limit) {
    if (limit.carrier == 0) return QStringLiteral("Не выбран контрагент");
    if (limit.poligon == 0) return QStringLiteral("Не выбран полигон");
    return {};
}

WeightLimit limitOf(const db::DataSet& list) {
    WeightLimit limit;
    limit.carrier = list.fieldValue(QStringLiteral("CARRIER")).toInt();
    limit.poligon = list.fieldValue(QStringLiteral("POLIGON")).toInt();
    limit.from = QDate(list.fieldValue(QStringLiteral("FYEAR")).toInt(),
                       list.fieldValue(QStringLiteral("FMONTH")).toInt(), 1);
    // Both ends are the same month, so addLimits on this limit stores a single row.
    limit.to = limit.from;
    limit.norm = list.fieldValue(QStringLiteral("VES_NORM")).toInt();
    return limit;
}

int addLimits(db::DataSet& list, const WeightLimit& limit,
              const std::function<void(const std::exception&)>& failed) {
    int stored = 0;
    for (const QDate& month : limitMonths(limit.from, limit.to)) {
        try {
            list.append();
            list.setFieldValue(QStringLiteral("CARRIER"), limit.carrier);
            list.setFieldValue(QStringLiteral("POLIGON"), limit.poligon);
            list.setFieldValue(QStringLiteral("FMONTH"), month.month());
            list.setFieldValue(QStringLiteral("FYEAR"), month.year());
            list.setFieldValue(QStringLiteral("VES_NORM"), limit.norm);
            list.post();
            ++stored;
        } catch (const std::exception& e) {
            // A refused row that is still being inserted is cancelled, so the next month's append
            // does not run into it.
            if (list.isEditing()) list.cancel();
            // failed may be empty; the month is then dropped without notice, and only the returned
            // count shows it.
            if (failed) failed(e);
        }
    }
    return stored;
}

} // namespace vorlan::refdata
