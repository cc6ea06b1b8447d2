#pragma once
// The GPS track check of listed acts, without a window: for each act the vehicle's track of 30
// minutes either side of the act time is compared with the landfill's position, the result code is
// stored with a history row, and an act found at the landfill is sent into the track once (bit 512).
// The window (or the command line) lists the acts, shows the progress and what is thrown.

#include "db/Statement.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <stdexcept>

namespace vorlan::db {
class DataSet;
class Query;
} // namespace vorlan::db
namespace vorlan::session {
class TFDB;
}

namespace vorlan::integrations {

class TAPI_Wialon;

// Seconds either side of the act time that the track is loaded for.
inline constexpr int kTrackWindow = 1800;

// One listed act as the check needs it (columns of the register's list).
struct GpsAct {
    qint64 IND = 0;
    QDateTime FDATETIME;
    QString GOS_NOMER;
    double COORD_X = 0; // landfill latitude; 0 when the landfill has none
    double COORD_Y = 0; // landfill longitude
    int OPTIONS = 0;
    QString KEY_GUID;
    QString AKT_NUM;
    int VES = 0;
    int CARRIER = 0;
    QString FIO;
    QString POLIGONName;
};
// The acts of the data set's rows `rows`, in that order.
QList<GpsAct> gpsActsOf(const db::DataSet& acts, const QList<int>& rows);
// The act of a query row of the register's list.
GpsAct gpsActOf(const db::Query& row);

// Stores the code of one act, bit 512 when it was sent, and the history row of code 16 as `userId`,
// in one statement (its text depends only on `sent`, so it is prepared once per run).
db::Statement gpsResultStatement(qint64 ind, int code, bool sent, int userId);

// The check refused before any act was touched: no token configured, or the server refused the login.
class GpsCheckRefused : public std::runtime_error {
public:
    explicit GpsCheckRefused(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

struct GpsCheckOutcome {
    int done = 0;          // acts checked and stored
    bool stopped = false;  // `progress` asked to stop
    QMap<int, int> counts; // result code -> acts
};

// Logs in, checks the acts in order, logs out. `progress` follows each checked act (outcome.done acts
// so far, the last at index done - 1) and returns false to stop there. The stop check of the API's
// HTTP client ends the request in progress: that act keeps its earlier result (one being sent stays
// marked as sent) and the run stops as if `progress` had said so. The results are written and
// committed `commitEvery` acts at a time (1: each act at once, as a window that reloads its rows
// needs), each group in one short transaction, and when the run ends, is stopped or meets an error;
// with more than 1 they are stored on a second thread while the next acts are checked (so `progress`
// must not use the connection then), all of them stored when the call returns. An act is marked as
// sent (bit 512, committed) before it goes to the tracking server and unmarked when the server
// refuses it, so a run killed at any moment sends no act twice. Throws GpsCheckRefused (nothing
// written) when there is no token or the login fails; a database error is thrown on and ends the run,
// the acts stored before it keep their codes.
GpsCheckOutcome checkGpsTracks(session::TFDB& fdb, TAPI_Wialon& api, const QList<GpsAct>& acts, int userId,
                               const std::function<bool(const GpsCheckOutcome&)>& progress = {},
                               int commitEvery = 1);
// The commit interval of a run without a window (the command line, the benchmark).
inline constexpr int kHeadlessCommitEvery = 100;

// "33: 5, 3: 2" — the counts as one line, codes ascending.
QString gpsCountsText(const QMap<int, int>& counts);

} // namespace vorlan::integrations
