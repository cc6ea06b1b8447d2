/*
 * Builds the statements of the closedperiod list and checks a row before it is posted. Each listed
 * row carries its landfill's name through a left join on Poligons. The landfill filter is optional
 * and is bound as a parameter, not written into the text.
 */
#include "refdata/ClosedPeriods.h"

#include "db/DataSet.h"
#include "db/DbError.h"

namespace vorlan::refdata {

db::TableStatements closedPeriodStatements(std::optional<int> poligon) {
    db::TableStatements s;
    s.select.sql = QStringLiteral("select c.ind,c.poligon,c.begindt, c.enddt, p.fname as poligonname from "
                                  "closedperiod c left join Poligons P on P.ind=C.poligon  where (1=1)");
    // Without a landfill the list holds every period; with one, its id goes in as the POLIGON
    // parameter.
    if (poligon) {
        s.select.sql += QStringLiteral("and(C.POLIGON=:POLIGON)");
        s.select.params = {{QStringLiteral("POLIGON"), *poligon}};
    }
    s.refresh = QStringLiteral("select c.ind,c.poligon,c.begindt, c.enddt, p.fname as poligonname from "
                               "closedperiod c left join Poligons P on P.ind=C.poligon where c.ind=:ind");
    s.insert = QStringLiteral(
        "insert into closedperiod (poligon, begindt, enddt) values (:poligon,:begindt,:enddt) returning ind");
    s.remove = QStringLiteral("delete from closedperiod where ind=:ind");
    s.update = QStringLiteral(
        "update closedperiod set poligon=:poligon,begindt=:begindt,enddt=:enddt where ind=:ind");
    s.refreshAfterPost = true; // the landfill's name of a row whose landfill was chosen in the grid
    return s;
}

void prepareClosedPeriod(db::DataSet& row, const QDate& today) {
    bool chosen = false;
    // A value that does not convert to an integer counts as no landfill, and so does any id of 0
    // or less.
    if (row.fieldValue(QStringLiteral("poligon")).toInt(&chosen) <= 0 || !chosen)
        throw db::DbError(QStringLiteral("Не выбран полигон"));
    for (const char* field : {"begindt", "enddt"})
        if (!row.fieldValue(QLatin1String(field)).toDate().isValid())
            row.setFieldValue(QLatin1String(field), today);
}

} // namespace vorlan::refdata
