/*
 * Builds the texts of the lookup-cache selects, the by-id name lookups and the counterparty data
 * set's statements. Each cache select starts from its non-deleted rows and gains one line for each
 * filter that applies, joined by line feeds, so region 27 adds the line "and(REGION=27)". Ids,
 * kinds and regions go into the text only as numbers produced by QString::number.
 */
#include "refdata/RefDataStatements.h"
#include "refdata/Domain.h"

#include <QStringList>

namespace vorlan::refdata {

namespace {

QString regionLine(int region) {
    return QStringLiteral("and(REGION=") + QString::number(region) + QLatin1Char(')');
}

// Rebuilds the filter from its parsed numbers, so " 3, 4" becomes "3,4". Any item that is not a
// decimal integer throws ConversionError out of ParseIdList, and no statement is made.
QString numbersOnly(const QString& idText) {
    QStringList parts;
    for (const int id : ParseIdList(idText))
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

db::Statement nameByIdSql(const char* table, int id) {
    return {QStringLiteral("select FNAME from ") + QLatin1String(table) + QStringLiteral(" where ind=") +
                QString::number(id),
            {}};
}

db::Statement statementOfLines(const QStringList& lines) {
    return {lines.join(QLatin1Char('\n')), {}};
}

} // namespace

db::Statement PoligonCachSQL(int region, const QString& poligonFilter, const TSelectPoligon& userPoligon) {
    QStringList lines{QStringLiteral("select IND,FNAME from POLIGONS where (DEL=0)")};
    if (region > 0) lines.append(regionLine(region));
    if (!poligonFilter.isEmpty())
        lines.append(QStringLiteral("and(ind in (") + numbersOnly(poligonFilter) + QStringLiteral("))"));
    // The user's own landfill narrows the list further; no id, or an id of 0 or less, adds no
    // line.
    if (userPoligon._ID && *userPoligon._ID > 0)
        lines.append(QStringLiteral("and(ind=") + QString::number(*userPoligon._ID) + QLatin1Char(')'));
    lines.append(QStringLiteral("order by FNAME"));
    return statementOfLines(lines);
}

db::Statement CarrierCachSQL(int region) {
    QStringList lines{QStringLiteral("select IND,FNAME,SUB_FNAME from CARRIERS where (DEL=0)")};
    if (region > 0) lines.append(regionLine(region));
    lines.append(QStringLiteral("order by FNAME"));
    return statementOfLines(lines);
}

db::Statement GarbageSourceCachSQL(int region) {
    QStringList lines{QStringLiteral("Select IND,FNAME from GARBAGE_SOURCE WHERE (DEL=0)")};
    if (region > 0) lines.append(regionLine(region));
    lines.append(QStringLiteral("order by FNAME"));
    return statementOfLines(lines);
}

db::Statement FKKOCachSQL() {
    return {QStringLiteral("SELECT IND,FNAME,CODFKKO,CLASSOP FROM FKKO"), {}};
}

db::Statement CarrierByIDSQL(int id) {
    return nameByIdSql("CARRIERS", id);
}

db::Statement PoligonByIDSQL(int id) {
    return nameByIdSql("POLIGONS", id);
}

db::Statement GarbageSourceByIDSQL(int id) {
    return nameByIdSql("GARBAGE_SOURCE", id);
}

db::TableStatements ProprietorFilterSQL(int16_t ftype, const TSelectCARRIERS& userCarrier, int region,
                                        bool subContractorVisible) {
    const QString kind = QString::number(ftype);
    // With sub-contractors shown, a row that has a sub-contractor name reads "SUB_FNAME (FNAME)"
    // under the FNAME alias, so the grid's column name stays the same.
    const QString name = subContractorVisible
                             ? QStringLiteral("iif(SUB_FNAME>'',SUB_FNAME||' ('||FNAME||')',FNAME)")
                             : QStringLiteral("FNAME");
    QString select = QStringLiteral("Select IND,") + name +
                     QStringLiteral(" as FNAME,FTYPE from CARRIERS where (Ftype=") + kind +
                     QStringLiteral(")and(DEL=0)");
    if (userCarrier._id && *userCarrier._id > 0)
        select += QStringLiteral("and(IND=") + QString::number(*userCarrier._id) + QLatin1Char(')');
    if (region > 0) select += regionLine(region);
    // With sub-contractors hidden, only rows whose SUB_IND is 0 are selected.
    if (!subContractorVisible) select += QStringLiteral("and(SUB_IND=0)");

    // The kind and region are written into the insert, so a new counterparty always gets the kind
    // and region this set was built for; only its name is a parameter.
    const QString insert = QStringLiteral("insert into CARRIERS (Fname,Ftype,Region) values (:Fname,") +
                           kind + QLatin1Char(',') + QString::number(region) +
                           QStringLiteral(") RETURNING ind");
    db::TableStatements s;
    s.select = {select.trimmed(), {}};
    s.insert = insert;
    s.update = QStringLiteral("Update CARRIERS set Fname=:Fname where ind=:ind");
    // Deleting only marks the row with del=1, and the refresh finds only rows that still have
    // del=0.
    s.remove = QStringLiteral("Update CARRIERS set del=1 where ind=:ind");
    s.refresh = QStringLiteral("select ind,Fname,Ftype,Region from CARRIERS where (ind=:ind)and(del=0)");
    return s;
}

bool ProprietorNeedsRequery(const db::Statement& current, const db::Statement& next) {
    // Comparing trimmed texts keeps a change in surrounding blanks alone from forcing a requery; a
    // change in the parameters still forces one.
    return current.sql.trimmed() != next.sql.trimmed() || current.params != next.params;
}

db::Statement SubContractorsStatement() {
    return {QStringLiteral("select IND from CARRIERS where SUB_FNAME>''"), {}};
}

db::Statement LandfillOperatorsStatement(int poligonId) {
    return {
        QStringLiteral("Select IND,USERNAME from USERS WHERE (INTERFASEID=:TYPE)and(POLIGONID=:POLIGONID)"),
        {{QStringLiteral("TYPE"), int(InterfaceLandfillOperator)}, {QStringLiteral("POLIGONID"), poligonId}}};
}

} // namespace vorlan::refdata
