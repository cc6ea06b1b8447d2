#include "acts/GroupPrint.h"

#include "acts/Tarif.h"
#include "db/Query.h"
#include "refdata/CarrierFilter.h"
#include "session/TFDB.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>

#include <optional>

namespace vorlan::acts {

namespace {

QString joinInts(const QList<int>& values) {
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(u',');
}

// "and(D.<column> in (:<prefix>0,:<prefix>1,...))" with each value bound; empty for no values.
QString boundList(Statement& s, const QString& column, const QString& prefix, const QStringList& values) {
    if (values.isEmpty()) return {};
    QStringList names;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString name = prefix + QString::number(i);
        names << u':' + name;
        s.params.append({name, values[i]});
    }
    return QStringLiteral("and(D.%1 in (%2))").arg(column, names.join(u','));
}

QString accounting(AccountingChoice choice, int bit) {
    switch (choice) {
    case AccountingChoice::Counted:
        return QStringLiteral("and(BIN_AND(D.OPTIONS,%1)=0)").arg(bit);
    case AccountingChoice::Rejected:
        return QStringLiteral("and(BIN_AND(D.OPTIONS,%1)>0)").arg(bit);
    case AccountingChoice::All:
        break;
    }
    return {};
}

struct ActRow {
    QDateTime when;
    QString aktNum, gos;
    int carrier = 0, poligon = 0, brutto = 0, tara = 0;
};

std::optional<ActRow> readAct(session::TFDB& fdb, qint64 ind) {
    std::optional<ActRow> act;
    fdb.read({QStringLiteral("select FDATETIME,AKT_NUM,GOS_NOMER,CARRIER,POLIGON,BRUTTO,TARA from SCAN_DATA "
                             "where IND=:IND"),
              {{QStringLiteral("IND"), ind}}},
             [&](const db::Query& q) {
                 act = ActRow{q.value(0).toDateTime(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toInt(),      q.value(4).toInt(),    q.value(5).toInt(),
                              q.value(6).toInt()};
             });
    return act;
}

db::Params dayBounds(const QDate& first, const QDate& last) {
    return {{QStringLiteral("DT1"), QDateTime(first, QTime(0, 0))},
            {QStringLiteral("DT2"), QDateTime(last, QTime(23, 59, 59, 999))}};
}

// The highest act number of the landfill's month among the numbers that read as integers (a text
// maximum would put "99" above "100").
qint64 monthMaximum(session::TFDB& fdb, int poligon, const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    db::Params params = dayBounds(first, first.addMonths(1).addDays(-1));
    params.append({QStringLiteral("POLIGON"), poligon});
    const QVariant max = fdb.readValue(
        {QStringLiteral("select max(cast(trim(AKT_NUM) as bigint)) from SCAN_DATA where (POLIGON=:POLIGON)"
                        "and(FDATETIME between :DT1 and :DT2)and(trim(AKT_NUM) similar to '[0-9]{1,18}')"),
         params});
    return max.isNull() ? 0 : max.toLongLong();
}

} // namespace

Statement groupPrintFilter(const GroupPrintSettings& f, const session::TCurrentUser& u, bool sub) {
    Statement s;
    s.sql = QStringLiteral("(D.FDATETIME between :DT1 and :DT2)");
    s.params = dayBounds(f.from, f.to);
    if (u.REGION > 0) s.sql += QStringLiteral("and(D.REGION in (%1))").arg(u.REGION);
    s.sql += boundList(s, QStringLiteral("GOS_NOMER"), QStringLiteral("GOS"), f.vehicles);
    s.sql += boundList(s, QStringLiteral("FIO"), QStringLiteral("FIO"), f.drivers);
    if (f.garbageSource != -1) s.sql += QStringLiteral("and(D.GARBAGE_SOURCE=%1)").arg(f.garbageSource);
    const int ownCarrier = u.Carrier._id.value_or(0);
    const QString carriers = ownCarrier > 0 ? QString::number(ownCarrier) : f.carrierList;
    s.sql += refdata::CarrierFilterSQL(QStringLiteral("D"), carriers, sub);
    s.sql += refdata::PoligonFilterSQL(QStringLiteral("D"), f.poligonList);
    if (f.sorting == Qt::Checked) s.sql += QStringLiteral("and(D.IS_SORT=1)");
    if (f.sorting == Qt::Unchecked) s.sql += QStringLiteral("and(D.IS_SORT=0)");
    s.sql += GetTarifSQL(u.RIGHTS, QStringLiteral("D"));
    s.sql += accounting(f.noCarrier, 8);
    s.sql += accounting(f.noPoligon, 4);
    if (!f.tarifs.isEmpty())
        s.sql += QStringLiteral("and(D.TARIF in (") + joinInts(f.tarifs) + QStringLiteral("))");
    if (!f.gpsStates.isEmpty())
        s.sql += QStringLiteral("and(D.GPS_STATUS in (") + joinInts(f.gpsStates) + QStringLiteral("))");
    return s;
}

QStringList sqlStringListValues(const QString& literals) {
    QStringList values;
    QString current;
    bool inside = false;
    for (qsizetype i = 0; i < literals.size(); ++i) {
        const QChar c = literals[i];
        if (!inside) {
            if (c == u'\'') inside = true;
            continue;
        }
        if (c == u'\'') {
            if (i + 1 < literals.size() && literals[i + 1] == u'\'') {
                current += c;
                ++i;
                continue;
            }
            values << current;
            current.clear();
            inside = false;
            continue;
        }
        current += c;
    }
    return values;
}

Statement groupPrintCountStatement(const Statement& filter) {
    return {QStringLiteral("Select Count(*) from SCAN_DATA D where ") + filter.sql, filter.params};
}

bool groupCopyAllowed(int userInd) {
    // The operator's own rule: these users copy dump-site acts.
    static const QList<int> kCopyUsers = {1, 6, 8, 14, 21};
    return kCopyUsers.contains(userInd);
}

bool groupRenumberAllowed(int userInd) {
    return userInd == 6;
}

qint64 actNumberValue(const QString& aktNum) {
    bool ok = false;
    const qint64 value = aktNum.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

GroupJobOutcome renumberActs(session::TFDB& fdb, const QList<qint64>& inds, const GroupProgress& progress) {
    GroupJobOutcome outcome;
    // The maximum of each landfill's month is read once, when the run first numbers an act there, and
    // then counts on with the run's own numbers: reading it again for every act would read the whole
    // month each time.
    QHash<QPair<int, int>, qint64> maxima;
    for (const qint64 ind : inds) {
        const std::optional<ActRow> act = readAct(fdb, ind);
        if (act) {
            qint64 number = actNumberValue(act->aktNum);
            if (number == 0) {
                const QDate day = act->when.date();
                const QPair<int, int> month{act->poligon, day.year() * 12 + day.month()};
                auto it = maxima.find(month);
                if (it == maxima.end()) it = maxima.insert(month, monthMaximum(fdb, act->poligon, day));
                number = ++*it;
            }
            const QString text = QString::number(number);
            fdb.execEdit({QStringLiteral("update SCAN_DATA set AKT_NUM=:NUM, TALON=:NUM, USERID=:USERID "
                                         "where IND=:IND"),
                          {{QStringLiteral("NUM"), text},
                           {QStringLiteral("USERID"), fdb.CurrentUser.IND},
                           {QStringLiteral("IND"), ind}}});
        }
        ++outcome.done;
        if (progress && !progress(outcome.done)) {
            outcome.stopped = outcome.done < inds.size();
            break;
        }
    }
    return outcome;
}

GroupJobOutcome copyDumpActs(session::TFDB& fdb, const QList<qint64>& inds, const GroupProgress& progress,
                             const RandomBelow& random) {
    const RandomBelow below =
        random ? random : [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
    GroupJobOutcome outcome;
    for (const qint64 ind : inds) {
        const std::optional<ActRow> act = readAct(fdb, ind);
        if (act) {
            const QDateTime moved = act->when.addMonths(1).addSecs(qint64(below(240) - 120) * 60);
            // Stored to the minute.
            const QDateTime when(moved.date(), QTime(moved.time().hour(), moved.time().minute()));
            QString code;
            qint64 cardInd = 0;
            fdb.read(
                {QStringLiteral("select first 1 QRCODE,IND from REESTR_AVTO where (GOS_NOMER=:GOS)and"
                                "(CARRIER=:CARRIER)and(:POLIGON in (POLIGON1,POLIGON2,POLIGON3,POLIGON4))"),
                 {{QStringLiteral("GOS"), act->gos},
                  {QStringLiteral("CARRIER"), act->carrier},
                  {QStringLiteral("POLIGON"), act->poligon}}},
                [&](const db::Query& q) {
                    code = q.value(0).toString();
                    cardInd = q.value(1).toLongLong();
                });
            if (code.isEmpty()) {
                outcome.error =
                    QStringLiteral("Для машины ") + act->gos + QStringLiteral(" не удалось найти карту");
                break;
            }
            // The operator and the free act number come from the source day at the landfill.
            db::Params day = dayBounds(act->when.date(), act->when.date());
            day.append({QStringLiteral("POLIGON"), act->poligon});
            const QVariant op = fdb.readValue(
                {QStringLiteral(
                     "select first 1 P_USERID from SCAN_DATA where (FDATETIME between :DT1 and :DT2)"
                     "and(POLIGON=:POLIGON)"),
                 day});
            const int operatorId = op.isNull() ? -1 : op.toInt();
            qint64 number = cardInd * 100 + when.time().minute();
            for (;;) {
                db::Params taken = day;
                taken.append({QStringLiteral("NUM"), QString::number(number)});
                if (fdb.readValue(
                           {QStringLiteral("select count(*) from SCAN_DATA where (FDATETIME between :DT1 "
                                           "and :DT2)and(POLIGON=:POLIGON)and(AKT_NUM=:NUM)"),
                            taken})
                        .toInt() == 0)
                    break;
                ++number;
            }
            const int brutto = act->brutto + 20 * ((below(210) - 100) / 20);
            const int tara = act->tara + 20 * ((below(210) - 100) / 20);
            fdb.execEdit(
                {QStringLiteral(
                     "INSERT INTO SCAN_DATA "
                     "(DATAKEY,FDATETIME,FIO,GOS_NOMER,BRUTTO,TARA,AKT_NUM,TALON,CARRIER,"
                     "POLIGON,REGION,TARIF,USERID,P_USERID,INFAFROM) Select cast(:KEY as varchar(200)),"
                     "cast(:DT as timestamp),FIO,GOS_NOMER,cast(:BRUTTO as integer),cast(:TARA as integer),"
                     "cast(:NUM as varchar(20)),TALON,CARRIER,POLIGON,REGION,TARIF,cast(:USERID as integer),"
                     "cast(:PUSER as integer),IND from SCAN_DATA S where IND=:IND"),
                 {{QStringLiteral("KEY"), code},
                  {QStringLiteral("DT"), when},
                  {QStringLiteral("BRUTTO"), brutto},
                  {QStringLiteral("TARA"), tara},
                  {QStringLiteral("NUM"), QString::number(number)},
                  {QStringLiteral("USERID"), fdb.CurrentUser.IND},
                  {QStringLiteral("PUSER"), operatorId},
                  {QStringLiteral("IND"), ind}}});
        }
        ++outcome.done;
        if (progress && !progress(outcome.done)) {
            outcome.stopped = outcome.done < inds.size();
            break;
        }
    }
    return outcome;
}

} // namespace vorlan::acts
