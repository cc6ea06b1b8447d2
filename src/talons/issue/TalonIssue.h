#pragma once
// Issue of talons without a window: the statements of the two talon journals and the range detail,
// the generation of municipal talon ranges in blocks, and the numbered issue of industrial talons.
#include "db/Statement.h"
#include "refdata/Spravochnik.h"
#include "session/CurrentUser.h"
#include "talons/IssueCodes.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace vorlan::session {
class TFDB;
}

namespace vorlan::talons {

using db::Statement;

// One issue: what the issue window's controls hold, and who issues.
struct TalonIssue {
    QDate dtBeg, dtEnd; // FDATE, FDATE_END
    int carrier = 0;    // CARRIERS.IND
    int poligon = 0;    // POLIGONS.IND
    int tarif = -1;     // the selected tariff code, -1 when none could be selected
    int region = 0;     // the user's region (0 when none)
    int userId = 0;     // the user's IND
    QList<qint32> fkko; // industrial talons: the chosen waste types in order
    QString klassOthod; // industrial talons: "Пром.Кл.<class> - <name>;" per chosen type
};

// The period an issue may carry: the start from 01.01.2000 to five years after today, the end from the
// start to a year after it.
QDate earliestIssueStart();
QDate latestIssueStart(const QDate& today);
QDate latestIssueEnd(const QDate& start);
// Empty when talons may be issued for the period, else the message for the operator.
QString issuePeriodError(const QDate& start, const QDate& end, const QDate& today);

// The issue with the user's IND and region (a region of 0 or less is 0).
TalonIssue issueBy(const session::TCurrentUser& user);

// The code record of an issue (CurrentKey): dates, ids, region, tariff and waste types; no number.
TNewTalonData issueKey(const TalonIssue& issue);

// klass_othod of the chosen waste types, in order.
QString klassOthodText(const QList<refdata::TFKKO>& types);
// The waste types of a stored FKKO_LIST that the cache still holds, in order.
QList<refdata::TFKKO> fkkoFromList(const QString& list, const refdata::FKKOCachArray& cache);

// One written block of municipal talons: the numbers with their codes.
struct TalonRow {
    int nomer = 0;
    QString code;
};
// The block's "update or insert" statements as one execute block, every value bound; the talons are
// matched on (FDATE, CARRIER, POLIGON, NOMER, REGION) and PRINTDATE is the moment of writing.
Statement talonBlockStatement(const TalonIssue& issue, const QList<TalonRow>& rows);

struct GenerateOutcome {
    int written = 0;      // talons written (numbers whose code failed are skipped)
    int lastNomer = 0;    // the last number of the last block written
    int blocks = 0;       // blocks written, each committed on its own
    bool stopped = false; // `progress` asked to stop before the range was done
};
// Writes the municipal talons from..to of the issue in blocks cut at multiples of 50, each block
// committed on its own; `progress(lastNomer)` follows every block and returns false to stop there
// (the blocks written stay). A talon is stored once: another issue writing the same numbers at the same
// moment is waited for, and this one then replaces its codes. A database error is thrown on; blocks
// committed before it stay. A period
// that issuePeriodError refuses is thrown on (std::invalid_argument) before anything is written; so
// are the issue and the reprint of industrial talons.
GenerateOutcome generateTalonsTko(session::TFDB& fdb, const TalonIssue& issue, int from, int to,
                                  const std::function<bool(int lastNomer)>& progress = {},
                                  const TalonEncoder& encode = {});

// The talons to print (DATAKEY, TALON) of numbers from..to of the issue, in number order;
// `industrial` limits it to tariff 7.
Statement printTalonsStatement(const TalonIssue& issue, int from, int to, bool industrial);

// Report name of a printed range.
QString talonReportName(int from, int to);

// Industrial talons: the numbers written by one issue.
struct PromOutcome {
    int minNom = 0;
    int maxNom = 0;
    int written = 0;
};
// Issues `count` new industrial talons numbered after the highest number of the landfill, region and
// `year` (by FDATE_END; 1 when the year has none). The number is read and the talons written in one
// transaction that first holds the landfill/region/year numbering row, so two issues at the same
// moment never share a number. An issue that finds the row held calls `waiting` (the window says so)
// and waits for it with the engine's lock timeout, which also clears a holder that died; after a few
// such waits it gives up with a message. A database without the numbering table gets
// session::SchemaOutdated and nothing written.
PromOutcome issuePromTalons(session::TFDB& fdb, const TalonIssue& issue, int count, int year,
                            const std::function<void()>& waiting = {});
// Writes industrial talon `nomer` of the issue again (a reprint: new code, same number).
PromOutcome reprintPromTalon(session::TFDB& fdb, const TalonIssue& issue, int nomer);

// The filter rows of the two journals.
struct TalonJournalFilter {
    QDate dt1, dt2;      // the period; talons valid at some day of it are listed
    QString poligonList; // landfill ids of the box, empty for all
    QString carrierList; // counterparty ids of the box, empty for all
};

// The municipal journal: issued talons condensed into ranges of consecutive numbers per (FDATE,
// CARRIER, POLIGON), columns FDATE, FDATE_END, CARRIERName, POLIGONName, MINN, MAXN, FCOUNT, CARRIER,
// POLIGON, PRINTDATE, USERNAME, REGION (PRINTDATE, USERNAME and REGION of the range's last talon),
// ordered by first day, end day, landfill name and first number.
Statement talonsTkoListStatement(const TalonJournalFilter& filter, const session::TCurrentUser& user);

// The industrial journal: one row per talon (IND, FDATE, FDATE_END, CARRIERName, POLIGONName, NOMER,
// CARRIER, POLIGON, PRINTDATE, USERNAME, FKKO_LIST, REGION).
Statement talonsPromListStatement(const TalonJournalFilter& filter, const session::TCurrentUser& user);

// One range of the municipal journal.
struct TalonRange {
    QDate fdate;
    int poligon = 0;
    int carrier = 0;
    int minN = 0;
    int maxN = 0;
};
// The talons of a range (IND, TALON, FLAG1, FLAG2) in number order. FLAG1: an act carries the talon's
// code; FLAG2: an act of the counterparty and landfill dated in the talon's month carries its number.
Statement listAktInDetailStatement(const TalonRange& range);
// The range detail's deletion of one talon (for good).
Statement deleteTalonStatement(qint64 ind);

} // namespace vorlan::talons
