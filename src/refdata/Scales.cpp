/*
 * Builds the statements of the VESY scales list, each scale carrying its landfill name from
 * POLIGONS, and checks a scale before it is stored. checkScaleRow reads the row back into a Scale
 * and hands it to scaleProblem, so rows entered in the grid and rows entered in the dialog meet
 * the same rule.
 */
#include "refdata/Scales.h"

#include "db/DataSet.h"
#include "db/DbError.h"

namespace vorlan::refdata {

db::TableStatements scaleStatements() {
    const QString head = QStringLiteral("select Y.IND,Y.POLIGON,Y.NAME,Y.POVER,P.FNAME from VESY Y left join "
                                        "POLIGONS P on P.ind=POLIGON where ");
    db::TableStatements s;
    s.select = {head + QStringLiteral("(Y.POLIGON<>%1)and(Y.del=0)").arg(kUnlistedScalesPoligon), {}};
    // The refresh finds a scale by IND whatever its DEL or landfill.
    s.refresh = head + QStringLiteral("Y.IND=:IND");
    s.insert =
        QStringLiteral("INSERT INTO VESY (POLIGON,NAME,POVER) VALUES (:POLIGON,:NAME,:POVER) RETURNING IND");
    s.remove = QStringLiteral("UPDATE VESY SET DEL=1 where ind=:IND");
    s.refreshAfterPost = true; // the landfill's name of a new scale
    return s;
}

QDateTime nextVerification(const QDateTime& now) {
    // Counts 365 days, not a calendar year: from 2024-01-10 it gives 2025-01-09, because 2024 has
    // a leap day.
    return now.addDays(365);
}

QString scaleProblem(const Scale& scale) {
    if (scale.name.trimmed().isEmpty()) return QStringLiteral("Пустое наименование.");
    if (!scale.poligon || *scale.poligon <= 0) return QStringLiteral("Необходимо указать полигон.");
    return {};
}

void writeScale(db::DataSet& list, const Scale& scale) {
    list.setFieldValue(QStringLiteral("POVER"), scale.verified);
    list.setFieldValue(QStringLiteral("NAME"), scale.name);
    list.setFieldValue(QStringLiteral("POLIGON"), scale.poligon ? QVariant(*scale.poligon) : QVariant());
}

void checkScaleRow(db::DataSet& list) {
    Scale scale;
    scale.name = list.fieldValue(QStringLiteral("NAME")).toString();
    bool ok = false;
    // An empty or non-numeric POLIGON leaves poligon unset, and scaleProblem refuses that.
    const int poligon = list.fieldValue(QStringLiteral("POLIGON")).toInt(&ok);
    if (ok) scale.poligon = poligon;
    const QString problem = scaleProblem(scale);
    if (!problem.isEmpty()) throw db::DbError(problem);
}

} // namespace vorlan::refdata
