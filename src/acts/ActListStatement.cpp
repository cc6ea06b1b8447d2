/*
 * Assembles the register's select as a fixed column head followed by filter fragments, each either
 * an "and(...)" condition or empty. The unnamed helpers build shared pieces: the carrier name, the
 * landfill/region/carrier scope, the period binding and the three-state checkbox conditions. The
 * scope is used both for the list itself and for the matching-talons derived table.
 * RefreshAktListStatement collects the fragments and drops the empty ones. For matching talons it
 * splices a derived table of matching INDs into the head's from clause.
 */
#include "acts/ActListStatement.h"
#include "acts/ActStatements.h"

#include "acts/Tarif.h"
#include "db/InList.h"
#include "refdata/CarrierFilter.h"
#include "refdata/SelectionRecords.h"

#include <QDateTime>
#include <QStringList>

namespace vorlan::acts {

namespace {

QString carrierName(bool subContractorVisible) {
    return subContractorVisible
               ? QStringLiteral("iif(C.SUB_FNAME>'',C.SUB_FNAME||' ('||C.FNAME||')',C.FNAME)")
               : QStringLiteral("C.FNAME");
}

QString selectHead(bool subContractorVisible) {
    // The head ends in a line break. Its " from SCAN_DATA D " text is exactly what the
    // matching-talons splice looks for, so changing its spacing or alias silently disables that
    // filter.
    return QStringLiteral(
               "select "
               "D.IND,D.FDATETIME,D.FIO,D.GOS_NOMER,D.BRUTTO,D.TARA,D.VOLUME,D.COMPACTING,D.AKT_NUM,D.TALON,"
               "D.CARRIER,D.REGION,D.OPTIONS,D.INFO,D.POLIGON_COMMENT,D.POLIGON,D.INFAFROM,D.IN_DATETIME,D."
               "KEY_PART2,"
               "P.FNAME as POLIGONName,") +
           carrierName(subContractorVisible) +
           QStringLiteral(
               " as CARRIERName,D.DATAKEY,D.BRUTTO-D.TARA as "
               "VES,D.AVG_VES,P1.COORD_X,P1.COORD_Y,D.GPS_STATUS,D.TARIF,"
               "(select first 1 IND from AVTO_LOG where "
               "(AKT_ID=D.IND)and(coalesce(FOTO1,FOTO2,FOTO3,FOTO4,FOTO5,FOTO6) is "
               "not null)) as "
               "AVTO_EXISTS,D.VER,D.USERID,D.KEY_GUID,D.VESY_ID,D.GARBAGE_SOURCE,D.P_USERID,PU.USERNAME,"
               "D.IS_SORT,D.SEND_TO_KESTRA from SCAN_DATA D left join POLIGONS_REG P on P.ind=D.UR_NAME_ID "
               "left join "
               "CARRIERS C on C.ind=D.CARRIER left join POLIGONS P1 on P1.ind=D.POLIGON left join USERS PU "
               "on "
               "PU.IND=D.P_USERID \n");
}

// The landfill box, else the user's landfill filter (digits and commas only), for any alias.
QString matchingPoligonCondition(const QString& alias, const ActFilter& f, const session::TCurrentUser& u) {
    // A filled landfill box wins over the user's filter; an empty POLIGON_FILTER passes no id list
    // at all rather than an empty one.
    const QString list =
        !f.poligonList.isEmpty()
            ? f.poligonList
            : refdata::GetSQLINstring(std::nullopt, u.POLIGON_FILTER.isEmpty()
                                                        ? std::optional<refdata::IdList>()
                                                        : refdata::ParseIdList(u.POLIGON_FILTER));
    return refdata::PoligonFilterSQL(alias, list);
}

QString regionCondition(const QString& alias, const session::TCurrentUser& u) {
    // For alias D and region 5 this gives "and(D.REGION in (5))"; a user of all regions adds
    // nothing.
    return u.REGION > 0 ? QStringLiteral("and(%1.REGION in (%2))").arg(alias).arg(u.REGION) : QString();
}

// The conditions of the matching-talons search for one alias: landfill box or filter, region, carrier box.
QString matchingScope(const QString& alias, const ActFilter& f, const session::TCurrentUser& u, bool sub) {
    // Used with alias M inside the derived table and with D on the outer list, so both sides see
    // the same scope.
    return matchingPoligonCondition(alias, f, u) + regionCondition(alias, u) +
           refdata::CarrierFilterSQL(alias, f.carrierList, sub);
}

// The live acts of the period (under the landfill box or filter, the region and the carrier box) that
// share month, year, talon, carrier and landfill with another act. One pass counts the acts per group
// with a window over the narrow keys (nulls group together, as in a grouping); the list then reads
// those acts by their key, in key order so that the reads follow the table's storage, instead of the
// server sorting the list's wide rows.
QString matchingActs(const ActFilter& f, const session::TCurrentUser& u, bool sub) {
    // The derived table reuses :DT1 and :DT2, so the single bindPeriod call on the list binds them
    // for both.
    return QStringLiteral(
               "(select IND from (select M.IND,count(*) over (partition by "
               "extract(month from M.FDATETIME),extract(year from M.FDATETIME),M.TALON,M.CARRIER,"
               "M.POLIGON) as MATCHES from SCAN_DATA M where (M.DEL=0)and(M.FDATETIME between :DT1 "
               "and :DT2)") +
           matchingScope(QStringLiteral("M"), f, u, sub) +
           QStringLiteral(") where MATCHES>1 order by IND) G");
}

void bindPeriod(Statement& s, const ActFilter& f) {
    s.params.append({QStringLiteral("DT1"), QDateTime(f.from, QTime(0, 0))});
    // The end bound is the last millisecond of `to`, which makes that day inclusive.
    s.params.append({QStringLiteral("DT2"), QDateTime(f.to, QTime(23, 59, 59, 999))});
}

QString threeState(Qt::CheckState state, const QString& checked, const QString& unchecked) {
    if (state == Qt::Checked) return checked;
    if (state == Qt::Unchecked) return unchecked;
    // A partially checked box adds no condition.
    return {};
}

} // namespace

QString KestraStateCondition(const QList<int>& items, const QString& alias) {
    QStringList parts;
    // Item 1 maps to 6, 2 to 48 and 3 to 384. Items {1,3} give
    // "and((BIN_AND(D.SEND_TO_KESTRA,6)>0)or(BIN_AND(D.SEND_TO_KESTRA,384)>0))", so any checked
    // state matches.
    const int bits[] = {6, 48, 384}; // waiting 2|4, sent 16|32, failed 128|256
    for (int item = 1; item <= 3; ++item)
        if (items.contains(item))
            parts << QStringLiteral("(BIN_AND(%1.SEND_TO_KESTRA,%2)>0)").arg(alias).arg(bits[item - 1]);
    return parts.isEmpty() ? QString() : QStringLiteral("and(") + parts.join(QStringLiteral("or")) + u')';
}

int KestraListMask(const QList<int>& items) {
    int mask = 0;
    for (int item = 4; item <= 8; ++item)
        if (items.contains(item)) mask |= 1 << (item - 4);
    return mask;
}

db::TableStatements RefreshAktListStatement(const ActFilter& f, const session::TCurrentUser& u, bool sub) {
    db::TableStatements out;
    // The deletion statement receives the user's IND, which it records as the act's author.
    out.remove = ActDeleteSql(u.IND);
    out.update = ActUpdateSql();
    out.insert = ActInsertSql();
    // The refresh applies the same deleted-state condition, so a row that no longer fits the
    // list's deleted state is not returned on refresh.
    const QString df = f.showDeleted ? QStringLiteral("and(D.DEL=1)") : QStringLiteral("and(D.DEL=0)");
    const QString head = selectHead(sub);
    out.refresh = head + QStringLiteral(" Where (D.ind=:OLD_IND)") + df;
    Statement& s = out.select;
    // The print condition replaces every filter, including the period, region and tariff rights,
    // and binds only its own parameters.
    if (!f.printFilter.isEmpty()) {
        s.sql = head + QStringLiteral("Where ") + f.printFilter;
        s.params = f.printParams;
        return out;
    }
    QStringList lines{QStringLiteral("Where (D.FDATETIME between :DT1 and :DT2)") + df};
    bindPeriod(s, f);
    lines << regionCondition(QStringLiteral("D"), u);
    // A user bound to one landfill sees only that landfill, whatever the box or filter holds.
    const int ownPoligon = u.Poligon._ID.value_or(0);
    if (ownPoligon > 0)
        lines << QStringLiteral("and(D.POLIGON=%1)").arg(ownPoligon);
    else
        lines << matchingPoligonCondition(QStringLiteral("D"), f, u);
    // This carrier condition also takes the user's own carrier, unlike the one in matchingScope.
    lines << refdata::CarrierFilterSQL(QStringLiteral("D"), u.Carrier, f.carrierList, sub);
    if (f.matchingTalons)
        lines << QStringLiteral("and(D.DEL=0)") + matchingScope(QStringLiteral("D"), f, u, sub);
    lines << threeState(f.noCarrier, QStringLiteral("and(BIN_AND(D.OPTIONS,8)>0)"),
                        QStringLiteral("and(BIN_AND(D.OPTIONS,8)=0)"));
    lines << threeState(f.noPoligon, QStringLiteral("and(BIN_AND(D.OPTIONS,4)>0)"),
                        QStringLiteral("and(BIN_AND(D.OPTIONS,4)=0)"));
    // The new-driver box has two states; unchecked adds nothing.
    if (f.newDriver) lines << QStringLiteral("and(BIN_AND(D.OPTIONS,16)>0)");
    lines << threeState(f.sorting, QStringLiteral("and(D.IS_SORT=1)"), QStringLiteral("and(D.IS_SORT=0)"));
    if (!f.tarifs.isEmpty())
        lines << QStringLiteral("and(D.TARIF in (") + db::joinIds(f.tarifs) + QStringLiteral("))");
    if (!f.gpsStates.isEmpty())
        lines << QStringLiteral("and(D.GPS_STATUS in (") + db::joinIds(f.gpsStates) + QStringLiteral("))");
    lines << KestraStateCondition(f.kestraItems);
    const int mask = KestraListMask(f.kestraItems);
    if (mask > 0)
        lines << QStringLiteral("and(exists (select * from REESTR_AVTO R where "
                                "(R.ind=D.CARD_ID)and(BIN_AND(R.SEND_TO_KESTRA,%1)>0)))")
                     .arg(mask);
    // Adds the tariff restriction of the user's rights, possibly nothing.
    lines << GetTarifSQL(u.RIGHTS, QStringLiteral("D"));
    // Dropping the empty fragments keeps the joined text free of blank lines.
    lines.removeAll(QString());
    QString from = head;
    if (f.matchingTalons)
        from.replace(QStringLiteral(" from SCAN_DATA D "),
                     QStringLiteral(" from ") + matchingActs(f, u, sub) +
                         QStringLiteral(" inner join SCAN_DATA D on D.IND=G.IND "));
    s.sql = from + lines.join(u'\n');
    return out;
}

} // namespace vorlan::acts
