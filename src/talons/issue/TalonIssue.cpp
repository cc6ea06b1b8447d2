/*
 * Builds and runs the talon issue statements. For municipal talons, generateTalonsTko encodes each
 * number and groups the numbers with talonBlocks; each block goes to the database as one execute
 * block of upserts, is committed on its own, and is retried when another issue holds the same
 * numbers. For industrial talons, issuePromTalons first upserts the numbering row of landfill,
 * region and year so that concurrent issues queue on it; it then reads the next number, writes
 * each talon with tariff 7 and its FKKO_LIST, records LAST_NOMER and commits. The journal and
 * range-detail statements only read, and the period check is shared with the windows through
 * issuePeriodError.
 */
#include "talons/issue/TalonIssue.h"

#include "db/DbError.h"
#include "db/InList.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "refdata/SelectionRecords.h"
#include "session/SchemaCheck.h"
#include "session/TFDB.h"
#include "talons/DayCount.h"
#include "talons/TextHelpers.h"

#include <stdexcept>

namespace vorlan::talons {

namespace {

constexpr int kPromTarif = TNewTalonData::kTarifWithWasteTypes;
// An issue that waits for the numbering row gives up after this many lock timeouts, and after this
// many conflicts with issues that committed first.
constexpr int kNumberingWaits = 3;
// issuePromTalons counts these two limits separately; writeTalonBlock uses only the conflict
// limit.
constexpr int kNumberingConflicts = 100;

// The column list is left open: each caller appends its own further columns (FKKO_LIST) or the
// closing parenthesis, then its VALUES list and kMatching.
const QString kUpsertHead =
    QStringLiteral("UPDATE OR INSERT INTO TALONS (DATAKEY,FDATE,CARRIER,POLIGON,FDATE_END,TALON,NOMER,USERID,"
                   "REGION,TARIF,PRINTDATE");
// The upsert key: a row with the same start date, carrier, landfill, number and region is updated
// instead of inserted, so writing a number again replaces its code and PRINTDATE. The leading
// blank separates it from the VALUES list; writePromTalons trims it because a line break precedes
// it there.
const QString kMatching = QStringLiteral(" matching (FDATE,CARRIER,POLIGON,NOMER,REGION)");

// The TALON text: the number zero-padded to six characters, e.g. 42 gives "000042"; a number of
// six or more digits stays as it is.
QString sixDigits(int nomer) {
    return PadZeroLeft(QString::number(nomer), 6);
}

// The parameters shared by both write paths; the callers add DATAKEY or K<i>, TARIF, TALON, NOMER
// and FKKO_LIST themselves.
db::Params issueParams(const TalonIssue& issue) {
    return {{QStringLiteral("FDATE"), issue.dtBeg},     {QStringLiteral("CARRIER"), issue.carrier},
            {QStringLiteral("POLIGON"), issue.poligon}, {QStringLiteral("FDATE_END"), issue.dtEnd},
            {QStringLiteral("USERID"), issue.userId},   {QStringLiteral("REGION"), issue.region}};
}

// The period overlap and the region of both journals; the landfill and counterparty lists are ids
// built by the program.
QString journalPeriodCondition(const QString& alias) {
    // A talon is listed when its validity FDATE..FDATE_END meets DT1..DT2. For example, a talon
    // valid 01.03–31.03 is listed for 15.03–20.04 but not for 01.04–30.04. The alias is "T." or
    // empty, and the "and(...)" clauses that follow are appended right after it.
    return QStringLiteral("(%1FDATE <= :DT2 and %1FDATE_END >= :DT1)").arg(alias);
}

// Writes talons minNom..maxNom of an industrial issue with `q` (one statement each), inside the
// caller's transaction.
int writePromTalons(db::Query& q, const TalonIssue& issue, int minNom, int maxNom) {
    // The key carries no number; issuedTalonCode adds n for each talon.
    TNewTalonData key = issueKey(issue);
    // Tariff 7 is written as a literal, and printTalonsStatement and the numbering query select
    // industrial talons by it.
    q.setSql(kUpsertHead +
             QStringLiteral(",FKKO_LIST) VALUES (:DATAKEY,:FDATE,:CARRIER,:POLIGON,:FDATE_END,"
                            ":TALON,:NOMER,:USERID,:REGION,7,CURRENT_TIMESTAMP,:FKKO_LIST)\r\n") +
             kMatching.trimmed());
    int written = 0;
    for (int n = minNom; n <= maxNom; ++n) {
        const QString code = issuedTalonCode(key, n);
        // A number whose code could not be made is neither written nor counted, so written can be
        // smaller than maxNom - minNom + 1.
        if (code.isEmpty()) continue;
        for (const auto& [name, value] : issueParams(issue))
            q.bind(name, value);
        q.bind(QStringLiteral("DATAKEY"), code);
        q.bind(QStringLiteral("TALON"), sixDigits(n));
        q.bind(QStringLiteral("NOMER"), n);
        // The same ordered waste-type list is stored with every talon of the issue.
        q.bind(QStringLiteral("FKKO_LIST"), fkkoListText(issue.fkko));
        q.execute();
        ++written;
    }
    return written;
}

// Talons are never written for a period the window would have refused.
void checkPeriod(const TalonIssue& issue) {
    // Today is the workstation's date, so the five-year limit on the start is measured from it, as
    // in the window.
    const QString error = issuePeriodError(issue.dtBeg, issue.dtEnd, QDate::currentDate());
    if (!error.isEmpty()) throw std::invalid_argument(error.toStdString());
}

} // namespace

QDate earliestIssueStart() {
    return QDate(2000, 1, 1);
}

QDate latestIssueStart(const QDate& today) {
    return today.addYears(5);
}

QDate latestIssueEnd(const QDate& start) {
    return start.addYears(1);
}

// Checks run in this order: validity, start bounds, end not before start, end within a year; the
// first failure gives the message. Example with today 10.05.2025, start 01.01.2025, end
// 15.01.2026: the start lies within 01.01.2000..10.05.2030 and the end is after the start, but the
// end is later than 01.01.2026, so the one-year message is returned.
QString issuePeriodError(const QDate& start, const QDate& end, const QDate& today) {
    const auto text = [](const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); };
    // A null QDate is invalid too, so an unset control gives this message before any range check.
    if (!start.isValid() || !end.isValid()) return QStringLiteral("Укажите период действия талонов.");
    if (start < earliestIssueStart() || start > latestIssueStart(today))
        return QStringLiteral("Начало периода %1 вне допустимых дат: с %2 по %3.")
            .arg(text(start), text(earliestIssueStart()), text(latestIssueStart(today)));
    if (end < start)
        return QStringLiteral("Конец периода %1 раньше его начала %2.").arg(text(end), text(start));
    if (end > latestIssueEnd(start))
        return QStringLiteral("Талоны выдаются не больше чем на год: конец периода %1 позже %2.")
            .arg(text(end), text(latestIssueEnd(start)));
    return {};
}

TalonIssue issueBy(const session::TCurrentUser& user) {
    TalonIssue issue;
    issue.userId = user.IND;
    // A negative region is stored as 0, the same as no region.
    issue.region = user.REGION > 0 ? user.REGION : 0;
    return issue;
}

TNewTalonData issueKey(const TalonIssue& issue) {
    TNewTalonData key;
    key.clear();
    // The dates become day counts. TARIF and Region are narrowed to 16 bits, so a tariff of -1
    // (none selected) becomes 65535.
    key.TalonDT = DateToDayCount(issue.dtBeg);
    key.TalonDTend = DateToDayCount(issue.dtEnd);
    key.KontragentID = issue.carrier;
    key.PoligonID = issue.poligon;
    key.TARIF = quint16(issue.tarif);
    key.Region = qint16(issue.region);
    key.FKKO = issue.fkko;
    key.klass_othod = issue.klassOthod;
    return key;
}

// Each type adds "Пром.Кл.<CLASSOP> - <Fname>;", so two types give two such parts joined without a
// separator; an empty list gives an empty text.
QString klassOthodText(const QList<refdata::TFKKO>& types) {
    QString text;
    for (const refdata::TFKKO& t : types)
        text +=
            QStringLiteral("Пром.Кл.") + QString::number(t.CLASSOP) + QStringLiteral(" - ") + t.Fname + u';';
    return text;
}

// Keeps the list's order and any repeated ids. An id the cache no longer holds is dropped, and
// when an id appears twice in the cache, the first entry wins.
QList<refdata::TFKKO> fkkoFromList(const QString& list, const refdata::FKKOCachArray& cache) {
    QList<refdata::TFKKO> types;
    for (qint32 id : fkkoListIds(list)) {
        for (const refdata::TFKKO& t : cache) {
            if (t.IND == id) {
                types.append(t);
                break;
            }
        }
    }
    return types;
}

// Each row becomes its own UPDATE OR INSERT inside one execute block, so the block is written or
// fails as a whole. Codes are bound as K0, K1, ...; TALON and NOMER are put into the text from the
// row's number. For example, row 0 with number 51 gives ":K0,...,'000051',51".
Statement talonBlockStatement(const TalonIssue& issue, const QList<TalonRow>& rows) {
    Statement s;
    s.params = issueParams(issue);
    s.params.append({QStringLiteral("TARIF"), issue.tarif});
    QString body;
    for (int i = 0; i < rows.size(); ++i) {
        const QString key = QStringLiteral("K%1").arg(i);
        body += kUpsertHead +
                QStringLiteral(") VALUES (:%1,:FDATE,:CARRIER,:POLIGON,:FDATE_END,'%2',%3,:USERID,"
                               ":REGION,:TARIF,CURRENT_TIMESTAMP)")
                    .arg(key, sixDigits(rows[i].nomer))
                    .arg(rows[i].nomer) +
                kMatching + u';';
        s.params.append({key, rows[i].code});
    }
    // The upserts are joined with ';' inside begin..end. An empty row list would give a block with
    // no statements, which generateTalonsTko never sends.
    s.sql = QStringLiteral("execute block as begin ") + body + QStringLiteral(" end");
    return s;
}

namespace {

// Writes one block of talons and commits it. A block that meets talons of the same numbers which
// another issue is writing waits for that issue (the talon's unique identity), then is written again
// and replaces their codes, as if it had come after it.
void writeTalonBlock(session::TFDB& fdb, db::Transaction& tx, const Statement& block) {
    // Only "held by another" conflicts are retried, each time by running the whole block again
    // after the rollback; the 100th conflict is thrown.
    for (int conflicts = 0;;) {
        try {
            db::Query q(fdb.database(), tx);
            q.setStatement(block);
            q.execute();
            tx.commit();
            return;
        } catch (const db::DbError& e) {
            // The same transaction serves the next attempt and the later blocks, so it is rolled
            // back before anything else.
            tx.rollback();
            // A lock timeout means the other writer held the rows longer than the engine's lock
            // timeout. It is not retried; the operator gets a message with that time in seconds,
            // and the gds code is kept.
            if (e.gdsCode() == db::gds::lock_timeout)
                throw db::DbError(
                    QStringLiteral("Талоны с этими номерами выдает другая программа дольше %1 с. "
                                   "Повторите выдачу талонов позже.")
                        .arg(db::kLockTimeoutSeconds),
                    e.gdsCode());
            if (!db::isHeldByAnotherCode(e.gdsCode()) || ++conflicts >= kNumberingConflicts) throw;
        } catch (...) {
            tx.rollback();
            throw;
        }
    }
}

} // namespace

// One write-wait transaction serves every block, and writeTalonBlock commits each block, so a
// failure in a later block leaves the earlier blocks in place.
GenerateOutcome generateTalonsTko(session::TFDB& fdb, const TalonIssue& issue, int from, int to,
                                  const std::function<bool(int lastNomer)>& progress,
                                  const TalonEncoder& encode) {
    checkPeriod(issue);
    GenerateOutcome outcome;
    TNewTalonData key = issueKey(issue);
    const QList<TalonBlock> blocks = talonBlocks(from, to);
    db::Transaction tx(fdb.database(), db::TransactionMode::ReadCommittedWriteWait);
    for (const TalonBlock& block : blocks) {
        QList<TalonRow> rows;
        for (int n = block.from; n <= block.to; ++n) {
            const QString code = issuedTalonCode(key, n, encode);
            // Numbers whose code comes back empty are left out of the block and out of written.
            if (!code.isEmpty()) rows.append({n, code});
        }
        // A block with no codable number writes nothing, but it still counts as a block and moves
        // lastNomer.
        if (!rows.isEmpty()) writeTalonBlock(fdb, tx, talonBlockStatement(issue, rows));
        outcome.written += int(rows.size());
        outcome.lastNomer = block.to;
        ++outcome.blocks;
        // progress is asked after every block. A false answer stops the loop only while numbers
        // remain, so a false after the last block still ends with stopped false.
        if (progress && !progress(block.to) && block.to < to) {
            outcome.stopped = true;
            break;
        }
    }
    return outcome;
}

// from and to are put into the text as integers. For industrial talons, "(tarif=7)and" goes before
// the NOMER condition.
Statement printTalonsStatement(const TalonIssue& issue, int from, int to, bool industrial) {
    return {
        QStringLiteral("Select DATAKEY,TALON from TALONS where %1(NOMER between %2 and %3)"
                       "and(POLIGON=:POLIGON)and(CARRIER=:CARRIER)and(FDATE=:FDATE)and(FDATE_END=:FDATE_END)"
                       " order by NOMER")
            .arg(industrial ? QStringLiteral("(tarif=7)and") : QString())
            .arg(from)
            .arg(to),
        {{QStringLiteral("POLIGON"), issue.poligon},
         {QStringLiteral("CARRIER"), issue.carrier},
         {QStringLiteral("FDATE"), issue.dtBeg},
         {QStringLiteral("FDATE_END"), issue.dtEnd}}};
}

QString talonReportName(int from, int to) {
    return QStringLiteral("Талоны с № %1 по %2").arg(from).arg(to);
}

namespace {

// Reads the next number under the held numbering row and writes the talons, in `tx`; committed at the
// end, rolled back on any error.
PromOutcome issueInto(session::TFDB& fdb, db::Transaction& tx, const TalonIssue& issue, int count, int year) {
    try {
        db::Query q(fdb.database(), tx);
        // Holding the numbering row keeps every other issue of this landfill, region and year waiting
        // until this one has committed its talons.
        q.setStatement({QStringLiteral("UPDATE OR INSERT INTO TALON_NUMBERING (POLIGON,REGION,FYEAR) "
                                       "VALUES (:POLIGON,:REGION,:FYEAR) matching (POLIGON,REGION,FYEAR)"),
                        {{QStringLiteral("POLIGON"), issue.poligon},
                         {QStringLiteral("REGION"), issue.region},
                         {QStringLiteral("FYEAR"), year}}});
        q.execute();
        q.setStatement(
            {QStringLiteral("select max(nomer)+1 from TALONS where (POLIGON=:POLIGON)and(REGION=:REGION)"
                            "and(tarif=7)and(extract(YEAR from FDATE_END)=:FYEAR)"),
             {{QStringLiteral("POLIGON"), issue.poligon},
              {QStringLiteral("REGION"), issue.region},
              {QStringLiteral("FYEAR"), year}}});
        // max(nomer)+1 is null when the year (taken from FDATE_END) has no industrial talon of
        // this landfill and region, and numbering then starts at 1. For example, a highest number
        // of 120 and count 5 give 121..125.
        const std::optional<qint32> next = db::toInt32(q.scalar());
        PromOutcome outcome;
        outcome.minNom = next.value_or(1);
        outcome.maxNom = outcome.minNom + count - 1;
        // written counts only the numbers that got a code, while LAST_NOMER below is set to maxNom
        // in every case.
        outcome.written = writePromTalons(q, issue, outcome.minNom, outcome.maxNom);
        q.setStatement({QStringLiteral("update TALON_NUMBERING set LAST_NOMER=:LAST where (POLIGON=:POLIGON)"
                                       "and(REGION=:REGION)and(FYEAR=:FYEAR)"),
                        {{QStringLiteral("LAST"), outcome.maxNom},
                         {QStringLiteral("POLIGON"), issue.poligon},
                         {QStringLiteral("REGION"), issue.region},
                         {QStringLiteral("FYEAR"), year}}});
        q.execute();
        tx.commit();
        return outcome;
    } catch (...) {
        tx.rollback();
        throw;
    }
}

} // namespace

// The first attempt runs in the session's edit transaction; any error other than a conflict with
// another holder is thrown as it is. Only after such a conflict does the waiting path start, in a
// separate transaction of write-wait mode.
PromOutcome issuePromTalons(session::TFDB& fdb, const TalonIssue& issue, int count, int year,
                            const std::function<void()>& waiting) {
    checkPeriod(issue);
    session::requireSchemaObjects(fdb, {&session::kTalonNumberingTable});
    try {
        return issueInto(fdb, fdb.EditTransaction(), issue, count, year);
    } catch (const db::DbError& e) {
        if (!db::isHeldByAnotherCode(e.gdsCode())) throw;
    }
    // Another issue holds the row: wait for it with the engine's lock timeout, which also clears a
    // holder that died. A holder that commits first leaves an update conflict: then again.
    if (waiting) waiting();
    db::Transaction tx(fdb.database(), db::TransactionMode::ReadCommittedWriteWait);
    // Timeouts and conflicts are counted separately. The third lock timeout gives up with a
    // message showing three times the lock timeout in seconds, and the 100th conflict with an
    // issue that committed first is thrown.
    int timeouts = 0, conflicts = 0;
    for (;;) {
        try {
            return issueInto(fdb, tx, issue, count, year);
        } catch (const db::DbError& e) {
            if (e.gdsCode() == db::gds::lock_timeout) {
                if (++timeouts < kNumberingWaits) continue;
                throw db::DbError(
                    QStringLiteral("Номер талона занят другой программой дольше %1 с. Повторите "
                                   "выдачу талонов позже.")
                        .arg(kNumberingWaits * db::kLockTimeoutSeconds),
                    e.gdsCode());
            }
            if (!db::isHeldByAnotherCode(e.gdsCode()) || ++conflicts >= kNumberingConflicts) throw;
        }
    }
}

// Reuses writePromTalons for the single number. The upsert matches the existing row and replaces
// its code and PRINTDATE without holding the numbering row or touching LAST_NOMER. If the number's
// code fails, written is 0 and nothing is written.
PromOutcome reprintPromTalon(session::TFDB& fdb, const TalonIssue& issue, int nomer) {
    checkPeriod(issue);
    db::Transaction& tx = fdb.EditTransaction();
    try {
        db::Query q(fdb.database(), tx);
        PromOutcome outcome{nomer, nomer, writePromTalons(q, issue, nomer, nomer)};
        tx.commit();
        return outcome;
    } catch (...) {
        tx.rollback();
        throw;
    }
}

// Municipal rows are those with tariff below 4 or without a waste class. The user's region is put
// into the text as an integer, and the box lists go through db::inIdListSql.
Statement talonsTkoListStatement(const TalonJournalFilter& filter, const session::TCurrentUser& user) {
    QString where = QStringLiteral("((T.TARIF<4) or (T.KLASS_OTHOD=0)) and ") +
                    journalPeriodCondition(QStringLiteral("T."));
    if (user.REGION > 0) where += QStringLiteral("and(T.REGION=%1)").arg(user.REGION);
    if (!filter.poligonList.isEmpty())
        where +=
            QStringLiteral("and(%1)").arg(db::inIdListSql(QStringLiteral("T.POLIGON"), filter.poligonList));
    if (!filter.carrierList.isEmpty())
        where +=
            QStringLiteral("and(%1)").arg(db::inIdListSql(QStringLiteral("T.CARRIER"), filter.carrierList));
    // A run of consecutive numbers of one (FDATE, CARRIER, POLIGON) group keeps the same difference
    // between its number and its place in the group: that difference names the range.
    const QString sql = QStringLiteral(
        "with K as (select T.IND, T.FDATE, T.FDATE_END, T.CARRIER, T.POLIGON, T.NOMER, T.PRINTDATE, "
        "T.USERID, T.REGION, "
        "T.NOMER - row_number() over (partition by T.FDATE, T.CARRIER, T.POLIGON order by T.NOMER, T.IND) as "
        "RUN_KEY "
        "from TALONS T where %1), "
        "R as (select K.*, min(K.NOMER) over (partition by K.FDATE, K.CARRIER, K.POLIGON, K.RUN_KEY) as "
        "MINN, "
        "count(*) over (partition by K.FDATE, K.CARRIER, K.POLIGON, K.RUN_KEY) as FCOUNT, "
        "row_number() over (partition by K.FDATE, K.CARRIER, K.POLIGON, K.RUN_KEY order by K.NOMER desc, "
        "K.IND desc) "
        "as RUN_LAST from K) "
        "select R.FDATE, R.FDATE_END, C.fname||IIF(C.SUB_FNAME>'',' ('||C.SUB_FNAME||')','') as CARRIERName, "
        "P.FNAME as POLIGONName, R.MINN, R.NOMER as MAXN, R.FCOUNT, R.CARRIER, R.POLIGON, R.PRINTDATE, "
        "U.USERNAME, R.REGION "
        "from R left join CARRIERS C on C.IND=R.CARRIER left join POLIGONS P on P.IND=R.POLIGON "
        "left join USERS U on U.IND=R.USERID where R.RUN_LAST=1 "
        "order by R.FDATE, R.FDATE_END, P.FNAME, R.MINN, R.CARRIER");
    // %1 takes the assembled condition; only DT1 and DT2 are bound.
    return {sql.arg(where), {{QStringLiteral("DT1"), filter.dt1}, {QStringLiteral("DT2"), filter.dt2}}};
}

// Lists talons with tariff above 3, one row each.
Statement talonsPromListStatement(const TalonJournalFilter& filter, const session::TCurrentUser& user) {
    QString sql =
        QStringLiteral(
            "Select T.IND, FDATE, FDATE_END, \r\n"
            "C.fname||IIF(C.SUB_FNAME>'',' ('||C.SUB_FNAME||')','') as CARRIERName, \r\n"
            "P.Fname as POLIGONName, Nomer, CARRIER, POLIGON, PRINTDATE, USERNAME, FKKO_LIST, T.REGION \r\n"
            "from talons T \r\n"
            "left join CARRIERS C on C.ind=T.CARRIER \r\n"
            "left join POLIGONS P on P.ind=T.POLIGON \r\n"
            "left join USERS U on U.ind=T.USERID \r\n"
            "Where (TARIF>3) and ") +
        journalPeriodCondition(QString());
    if (user.REGION > 0) sql += QStringLiteral("and(T.REGION=%1)").arg(user.REGION);
    // Only one landfill condition applies, chosen in this order: a user bound to a landfill sees
    // only that landfill whatever the box holds; otherwise the box's list is used; otherwise the
    // user's stored filter.
    if (user.Poligon._ID.value_or(0) > 0)
        sql += QStringLiteral("and(T.POLIGON=%1)").arg(*user.Poligon._ID);
    else if (!filter.poligonList.isEmpty())
        sql +=
            QStringLiteral("and(%1)").arg(db::inIdListSql(QStringLiteral("T.POLIGON"), filter.poligonList));
    else if (!user.POLIGON_FILTER.trimmed().isEmpty()) {
        // The user's landfill filter is stored text: only the numbers it holds reach the statement.
        const QString list = refdata::GetSQLINstring(std::nullopt, refdata::ParseIdList(user.POLIGON_FILTER));
        // A stored filter with no usable number adds no condition, so every landfill is listed.
        if (!list.isEmpty())
            sql += QStringLiteral("and(%1)").arg(db::inIdListSql(QStringLiteral("T.POLIGON"), list));
    }
    if (!filter.carrierList.isEmpty())
        sql +=
            QStringLiteral("and(%1)").arg(db::inIdListSql(QStringLiteral("T.CARRIER"), filter.carrierList));
    // "2" sorts by the second column, FDATE_END.
    sql += QStringLiteral(" order by T.FDATE,2,P.Fname,T.Nomer");
    return {sql, {{QStringLiteral("DT1"), filter.dt1}, {QStringLiteral("DT2"), filter.dt2}}};
}

// In FLAG2, cast(fdatetime as date) - extract(day from fdatetime) + 1 gives the first day of the
// scan's month (a scan of 17.03 gives 01.03), which is compared with T.FDATE. The range bounds are
// put into the text as integers.
Statement listAktInDetailStatement(const TalonRange& range) {
    // Both flags are existence tests: several acts scanning one talon still give one row per talon.
    return {QStringLiteral(
                "SELECT T.IND,T.TALON,"
                "iif(exists(select * from SCAN_DATA S where S.DATAKEY=T.DATAKEY),1,null) as FLAG1, "
                "iif((exists(select * from SCAN_DATA where (TALON=T.TALON) and (CARRIER=T.CARRIER) and "
                "(POLIGON=T.POLIGON) and (cast(fdatetime as date) - extract(day from fdatetime) + 1 = "
                "T.FDATE))),1,null) "
                "as FLAG2 FROM TALONS T Where (T.FDATE = :FDATE) and (T.NOMER between %1 and %2) "
                "and T.POLIGON=:POLIGON and T.CARRIER=:CARRIER order by T.NOMER")
                .arg(range.minN)
                .arg(range.maxN),
            {{QStringLiteral("FDATE"), range.fdate},
             {QStringLiteral("POLIGON"), range.poligon},
             {QStringLiteral("CARRIER"), range.carrier}}};
}

Statement deleteTalonStatement(qint64 ind) {
    return {QStringLiteral("Delete from TALONS where ind=:IND"), {{QStringLiteral("IND"), ind}}};
}

} // namespace vorlan::talons
