#include "acts/GroupPrint.h"

#include "acts/Tarif.h"
#include "db/DbError.h"
#include "db/InList.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "refdata/CarrierFilter.h"
#include "refdata/Spravochnik.h"
#include "session/SchemaCheck.h"
#include "session/TFDB.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

#include <optional>

namespace vorlan::acts {

namespace {

// "and(D.<column> in (:<prefix>0,:<prefix>1,...))" with each value bound (split into several IN lists
// when there are more than one takes); empty for no values.
QString boundList(Statement& s, const QString& column, const QString& prefix, const QStringList& values) {
    if (values.isEmpty()) return {};
    const Statement in =
        db::boundInList(QStringLiteral("D.") + column, prefix, QVariantList(values.cbegin(), values.cend()));
    s.params += in.params;
    return QStringLiteral("and(") + in.sql + u')';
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
                             "where (IND=:IND)and(DEL=0)"),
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

// Numbers one act and links its talon, as one statement on the write transaction. An act with a
// number keeps it; one without takes the caller's candidate, or, when the caller knows no maximum of
// the act's landfill month (or guessed the act's landfill or month wrong), the month's numeric maximum
// plus one. A candidate that an act stored meanwhile carries sends the block back to the month's
// maximum as it is now, so that a number of a landfill month never repeats; that look-up goes by the
// number's index alone ("+ 0" keeps the landfill and time indexes out of it). Deleted acts are left
// alone (no row comes back).
QString renumberBlock() {
    return QStringLiteral(
               "execute block returns (NUM bigint, POL integer, MFIRST date, FULLREAD smallint) as "
               "declare variable TXT varchar(20); declare variable DT timestamp; "
               "declare variable DELETED smallint; "
               "declare variable D1 timestamp; declare variable D2 timestamp; "
               "begin "
               "  select trim(AKT_NUM), POLIGON, FDATETIME, DEL from SCAN_DATA where IND = :IND "
               "    into :TXT, :POL, :DT, :DELETED; "
               "  if (DT is null or DELETED is distinct from 0) then exit; "
               "  MFIRST = dateadd(1 - extract(day from DT) day to cast(DT as date)); "
               "  D1 = MFIRST; "
               "  D2 = dateadd(-1 millisecond to dateadd(1 month to D1)); "
               "  NUM = iif(TXT similar to '[0-9]{1,18}', cast(TXT as bigint), 0); "
               "  FULLREAD = 0; "
               "  if (NUM = 0) then "
               "  begin "
               "    if (:CANDIDATE is not null and :POLIGON is not distinct from POL "
               "        and :MONTH_FROM = MFIRST) then NUM = :CANDIDATE; "
               "    while (NUM = 0 or exists (select * from SCAN_DATA S where (%1 = :NUM) "
               "        and (S.POLIGON + 0 = :POL) and (S.FDATETIME + 0 between :D1 and :D2))) do "
               "    begin "
               "      if (FULLREAD = 0) then "
               "      begin "
               "        select coalesce(max(%1), 0) + 1 from SCAN_DATA S "
               "          where (S.POLIGON = :POL) and (S.FDATETIME between :D1 and :D2) into :NUM; "
               "        FULLREAD = 1; "
               "      end "
               "      else NUM = NUM + 1; "
               "    end "
               "  end "
               "  update SCAN_DATA set AKT_NUM = :NUM, TALON = :NUM, USERID = :USERID where IND = :IND; "
               "  suspend; "
               "end")
        .arg(actNumberValueSql(QStringLiteral("S")));
}

struct ActPlace {
    int poligon = 0;
    QDate month; // its first day
};

// The landfill and month of each listed act, read a block of acts at a time.
QHash<qint64, ActPlace> placesOf(session::TFDB& fdb, const QList<qint64>& inds) {
    QHash<qint64, ActPlace> places;
    constexpr qsizetype kBlock = 500;
    for (qsizetype from = 0; from < inds.size(); from += kBlock) {
        QStringList ids;
        for (const qint64 ind : inds.mid(from, kBlock))
            ids << QString::number(ind);
        fdb.read({QStringLiteral("select IND,POLIGON,FDATETIME from SCAN_DATA where IND in (%1)")
                      .arg(ids.join(u',')),
                  {}},
                 [&](const db::Query& q) {
                     const QDate day = q.value(2).toDate();
                     places.insert(q.value(0).toLongLong(),
                                   {q.value(1).toInt(), QDate(day.year(), day.month(), 1)});
                 });
    }
    return places;
}

using LandfillMonth = QPair<int, QDate>; // landfill, first day of the month

// Holds the ACT_NUMBERING rows of the landfill months a run works on, in a transaction of its own that
// lives as long as the run and is never committed: the rows are locks, not data, and a killed run
// lets go of them with its connection. A row another run holds is waited for a few seconds (so that
// the engine clears a holder that died), then refuses this run.
class LandfillMonthHold {
public:
    LandfillMonthHold(session::TFDB& fdb, QList<LandfillMonth> months)
        : m_tx(fdb.database(), db::TransactionMode::ReadCommittedWriteWait) {
        session::requireSchemaObjects(fdb, {&session::kActNumberingTable});
        std::sort(months.begin(), months.end()); // one order for every run: no deadlock between two
        months.erase(std::unique(months.begin(), months.end()), months.end());
        db::Query q(fdb.database(), m_tx);
        for (const auto& [poligon, month] : months) {
            q.setStatement({QStringLiteral("UPDATE OR INSERT INTO ACT_NUMBERING (POLIGON,FMONTH) "
                                           "VALUES (:POLIGON,:FMONTH) MATCHING (POLIGON,FMONTH)"),
                            {{QStringLiteral("POLIGON"), poligon}, {QStringLiteral("FMONTH"), month}}});
            try {
                q.execute();
            } catch (const db::DbError& e) {
                if (!db::isHeldByAnotherCode(e.gdsCode())) throw;
                throw GroupRunBusy(refdata::PoligonNameByID(fdb.PoligonCach, poligon), month);
            }
        }
    }

private:
    db::Transaction m_tx; // rolled back when the run ends
};

// The landfill months of the listed acts, and with `ahead` the `ahead` months after each.
QList<LandfillMonth> monthsOf(const QHash<qint64, ActPlace>& places, int ahead = 0) {
    QList<LandfillMonth> months;
    for (const ActPlace& place : places)
        for (int k = 0; k <= ahead; ++k)
            months.append({place.poligon, place.month.addMonths(k)});
    return months;
}

} // namespace

GroupRunBusy::GroupRunBusy(const QString& poligonName, const QDate& month)
    : std::runtime_error(
          QStringLiteral("Акты полигона «%1» за %2 сейчас перенумеровывает или копирует другая "
                         "программа.\r\nПовторите, когда она закончит.")
              .arg(poligonName, month.toString(QStringLiteral("MM.yyyy")))
              .toStdString()) {}

Statement groupPrintFilter(const GroupPrintSettings& f, const session::TCurrentUser& u, bool sub) {
    Statement s;
    s.sql = QStringLiteral("(D.FDATETIME between :DT1 and :DT2)");
    s.params = dayBounds(f.from, f.to);
    s.sql += f.deletedActs ? QStringLiteral("and(D.DEL=1)") : QStringLiteral("and(D.DEL=0)");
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
        s.sql += QStringLiteral("and(D.TARIF in (") + db::joinIds(f.tarifs) + QStringLiteral("))");
    if (!f.gpsStates.isEmpty())
        s.sql += QStringLiteral("and(D.GPS_STATUS in (") + db::joinIds(f.gpsStates) + QStringLiteral("))");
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

QString actNumberValueSql(const QString& alias) {
    return QStringLiteral(
               "iif(trim(%1.AKT_NUM) similar to '[0-9]{1,18}', cast(trim(%1.AKT_NUM) as bigint), null)")
        .arg(alias);
}

qint64 actNumberValue(const QString& aktNum) {
    bool ok = false;
    const qint64 value = aktNum.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

GroupJobOutcome renumberActs(session::TFDB& fdb, const QList<qint64>& inds, const GroupProgress& progress) {
    GroupJobOutcome outcome;
    // The last number given in each landfill month: the next act there takes the one after it, and the
    // month's maximum is read only when the run first numbers an act there or when a number it would
    // give arrived meanwhile.
    QHash<QPair<int, QDate>, qint64> last;
    const QHash<qint64, ActPlace> places = placesOf(fdb, inds);
    const LandfillMonthHold hold(fdb, monthsOf(places));
    db::Transaction& tx = fdb.EditTransaction();
    db::Query q(fdb.database(), tx);
    const QString block = renumberBlock();
    for (const qint64 ind : inds) {
        const ActPlace place = places.value(ind);
        const auto known = last.constFind({place.poligon, place.month});
        q.setStatement(
            {block,
             {{QStringLiteral("IND"), ind},
              {QStringLiteral("USERID"), fdb.CurrentUser.IND},
              {QStringLiteral("POLIGON"), place.poligon},
              {QStringLiteral("MONTH_FROM"), place.month},
              {QStringLiteral("CANDIDATE"), known == last.cend() ? QVariant() : QVariant(*known + 1)}}});
        try {
            q.execute();
            if (q.next()) {
                const qint64 number = q.value(0).toLongLong();
                const QPair<int, QDate> month{q.value(1).toInt(), q.value(2).toDate()};
                const bool fullRead = q.value(3).toInt() == 1;
                if (fullRead)
                    last.insert(month, number);
                else if (const auto it = last.find(month); it != last.end())
                    *it = std::max(*it, number); // a number kept above the run's own ones
            }
            q.close();
            tx.commit();
        } catch (...) {
            tx.rollback();
            throw;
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
    // A copy lands one month on, or two when the shift of its time crosses the month's last day.
    const LandfillMonthHold hold(fdb, monthsOf(placesOf(fdb, inds), 2));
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
            // The number is free when no act of the landfill has it, as a number ("000123" is 123), on
            // the source day nor on the day the copy lands on: two copies of one day never share one.
            db::Params taken = day;
            taken.append({QStringLiteral("ND1"), QDateTime(when.date(), QTime(0, 0))});
            taken.append({QStringLiteral("ND2"), QDateTime(when.date(), QTime(23, 59, 59, 999))});
            const QString takenSql =
                QStringLiteral(
                    "select count(*) from SCAN_DATA S where (%1=:NUM)and(S.POLIGON+0=:POLIGON)and"
                    "((S.FDATETIME+0 between :DT1 and :DT2)or(S.FDATETIME+0 between :ND1 and :ND2))")
                    .arg(actNumberValueSql(QStringLiteral("S")));
            qint64 number = cardInd * 100 + when.time().minute();
            for (;;) {
                db::Params probe = taken;
                probe.append({QStringLiteral("NUM"), number});
                if (fdb.readValue({takenSql, probe}).toInt() == 0) break;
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
