#pragma once
// The register's group command without a window: the condition of the group-print dialog and the
// two jobs that store acts (renumbering with talon linking, copies of dump-site acts to the next
// month), each over the listed acts in list order.
#include "db/Statement.h"
#include "session/CurrentUser.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace vorlan::session {
class TFDB;
}

namespace vorlan::acts {

using db::Statement;

// The accounting choices of the dialog ("ВСЕ", "Учтено", "Отклонено").
enum class AccountingChoice { All = 0, Counted = 1, Rejected = 2 };

// What the group-print dialog holds.
struct GroupPrintSettings {
    QDate from, to;         // DT1, DT2 (both days inclusive)
    QString poligonList;    // the landfill box's id list (GetSQLINstring), empty for all
    QString carrierList;    // the carrier box's id list, empty for all
    QStringList vehicles;   // the chosen plates
    QStringList drivers;    // the chosen drivers
    int garbageSource = -1; // -1: "= ВСЕ ="
    Qt::CheckState sorting = Qt::PartiallyChecked;
    AccountingChoice noPoligon = AccountingChoice::Counted;
    AccountingChoice noCarrier = AccountingChoice::Counted;
    QList<int> tarifs;        // ticked tariff codes
    QList<int> gpsStates;     // ticked GPS_STATUS values
    bool deletedActs = false; // the register shows deleted acts: the group is of those, else of live ones
};

// The group-print condition over SCAN_DATA aliased "D", without the word "Where"; the period, plates
// and drivers are bound. A carrier user's carrier stands for the carrier box.
Statement groupPrintFilter(const GroupPrintSettings& settings, const session::TCurrentUser& user,
                           bool subContractorVisible);
// The values of a list of SQL string literals ('a','b''c') as the list dialogs build it.
QStringList sqlStringListValues(const QString& literals);

// "Select Count(*) from SCAN_DATA D where " + the condition.
Statement groupPrintCountStatement(const Statement& filter);

// Whether the dialog offers "Копирование Свалок" and the renumbering box to this user.
bool groupCopyAllowed(int userInd);
bool groupRenumberAllowed(int userInd);

// The act number of SCAN_DATA row `alias` as a number: its integer value when the text (trimmed) is
// all digits, else null. The index SCAN_DATA_AKT_NUM_VALUE holds the same expression.
QString actNumberValueSql(const QString& alias);
// The act number a text reads as: its integer value, 0 when it reads as none.
qint64 actNumberValue(const QString& aktNum);

// A renumbering or copy run refused because another run works on one of its landfill months.
class GroupRunBusy : public std::runtime_error {
public:
    GroupRunBusy(const QString& poligonName, const QDate& month);
};

struct GroupJobOutcome {
    int done = 0;         // acts handled
    bool stopped = false; // `progress` asked to stop
    QString error;        // the message that stopped the run (acts handled before it stay stored)
};
// `progress(done)` follows each act and returns false to stop there.
using GroupProgress = std::function<bool(int done)>;

// Gives each listed live act its number (an act with a number keeps it, written back as a decimal
// number; one without gets the next number after the numeric maximum of its landfill's month) and the
// talon of the same number. No number of a landfill month is given twice, also when acts arrive during
// the run. The run holds the landfill months of its acts until it ends: while another run holds one
// of them it does not start (GroupRunBusy, nothing changed). Each act is committed on its own; a
// database error is thrown on.
GroupJobOutcome renumberActs(session::TFDB& fdb, const QList<qint64>& inds,
                             const GroupProgress& progress = {});

// A random integer from 0 to bound-1.
using RandomBelow = std::function<int(int bound)>;

// Copies each listed live act one calendar month forward, moved by up to two hours, with masses moved
// by multiples of 20 kg within 100 kg, the vehicle card's code as key, an act number that the landfill
// uses neither on the source day nor on the copy's day, and an operator of the source day at the
// landfill. A vehicle without a card stops the run with its message; the copies made before stay. Each
// copy is committed on its own. The run holds the landfill months of its acts and of their copies as
// renumbering does (GroupRunBusy).
GroupJobOutcome copyDumpActs(session::TFDB& fdb, const QList<qint64>& inds,
                             const GroupProgress& progress = {}, const RandomBelow& random = {});

} // namespace vorlan::acts
