/*
 * Builds the SQL conditions that narrow a query by counterparty or by landfill. Each text starts
 * with "and(" so it can be appended to a where clause, or is empty when there is no condition.
 */
#include "refdata/CarrierFilter.h"

#include "db/InList.h"

namespace vorlan::refdata {

namespace {

// An empty alias gives the bare column, "CARRIER"; alias "D" gives "D.CARRIER".
QString column(const QString& alias, const QString& column) {
    return alias.isEmpty() ? column : alias + QLatin1Char('.') + column;
}

} // namespace

QString CarrierFilterSQL(const QString& alias, const TSelectCARRIERS& userCarrier, const QString& idList,
                         bool subContractorVisible) {
    const QString carrier = column(alias, QStringLiteral("CARRIER"));
    // The user's binding wins over idList, and an id of 0 or less counts as none. For id 7 and
    // alias "D" the text is "and(Exists (select * from CARRIERS where (IND=D.CARRIER)and(IND=7 or
    // SUB_IND=7)))".
    if (userCarrier._id && *userCarrier._id > 0) {
        const QString id = QString::number(*userCarrier._id);
        return QStringLiteral("and(Exists (select * from CARRIERS where (IND=") + carrier +
               QStringLiteral(")and(IND=") + id + QStringLiteral(" or SUB_IND=") + id + QStringLiteral(")))");
    }
    if (idList.isEmpty()) return {};
    if (subContractorVisible)
        return QStringLiteral("and(") + db::inIdListSql(carrier, idList) + QStringLiteral(")");
    // A row matches when its counterparty is in the list or has SUB_IND in it, so the chosen
    // counterparties bring their sub-contractors along.
    return QStringLiteral("and(Exists (select * from CARRIERS where (IND=") + carrier +
           QStringLiteral(")and(") + db::inIdListSql(QStringLiteral("IND"), idList) + QStringLiteral(" or ") +
           db::inIdListSql(QStringLiteral("SUB_IND"), idList) + QStringLiteral(")))");
}

QString CarrierFilterSQL(const QString& alias, const QString& idList, bool subContractorVisible) {
    return CarrierFilterSQL(alias, TSelectCARRIERS{}, idList, subContractorVisible);
}

QString PoligonFilterSQL(const QString& alias, const QString& idList) {
    if (idList.isEmpty()) return {};
    return QStringLiteral("and(") + db::inIdListSql(column(alias, QStringLiteral("POLIGON")), idList) +
           QStringLiteral(")");
}

} // namespace vorlan::refdata
