#include "integrations/GpsCheck.h"

#include "acts/ActCodes.h"
#include "db/DataSet.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "integrations/API_Wialon.h"
#include "session/TFDB.h"

#include <QStringList>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace vorlan::integrations {

namespace {

// Reads the columns of one row through `value(name)`, which gives a null QVariant for a missing column.
template <typename ValueOf> GpsAct readAct(const ValueOf& value) {
    GpsAct a;
    a.IND = value("IND").toLongLong();
    a.FDATETIME = value("FDATETIME").toDateTime();
    a.GOS_NOMER = value("GOS_NOMER").toString();
    a.COORD_X = value("COORD_X").toDouble();
    a.COORD_Y = value("COORD_Y").toDouble();
    a.OPTIONS = value("OPTIONS").toInt();
    a.KEY_GUID = value("KEY_GUID").toString();
    a.AKT_NUM = value("AKT_NUM").toString();
    a.VES = value("VES").toInt();
    a.CARRIER = value("CARRIER").toInt();
    a.FIO = value("FIO").toString();
    a.POLIGONName = value("POLIGONName").toString();
    return a;
}

} // namespace

QList<GpsAct> gpsActsOf(const db::DataSet& acts, const QList<int>& rows) {
    QList<GpsAct> list;
    list.reserve(rows.size());
    for (const int row : rows) {
        if (row < 0 || row >= acts.recordCount()) continue;
        list << readAct([&](const char* name) {
            const int i = acts.fieldIndex(QLatin1String(name));
            return i < 0 ? QVariant() : acts.value(row, i);
        });
    }
    return list;
}

GpsAct gpsActOf(const db::Query& row) {
    return readAct([&](const char* name) {
        const int i = row.fieldIndex(QLatin1String(name));
        return i < 0 ? QVariant() : row.value(i);
    });
}

db::Statement gpsResultStatement(qint64 ind, int code, bool sent, int userId) {
    QStringList lines;
    lines << QStringLiteral("Execute block as begin Update SCAN_DATA SET GPS_STATUS=:CODE");
    if (sent) lines << QStringLiteral(",OPTIONS=BIN_OR(OPTIONS,%1)").arg(acts::OPT_TRACK_SENT);
    lines << QStringLiteral(
                 "where IND=:IND;\r\nINSERT INTO SCAN_DATA_HISTORY (SCANIND,FTYPE,USERID,NEW_VALUE) "
                 "values (:IND,%1,:USERID,:NEW_VALUE);end")
                 .arg(acts::HIST_WIALON);
    return {lines.join(u'\n'),
            {{QStringLiteral("CODE"), code},
             {QStringLiteral("IND"), ind},
             {QStringLiteral("USERID"), userId},
             // As a number, as the code stands in the history's text column: a text value would
             // declare the block's input by its length and prepare the block again whenever the
             // code's number of digits changes.
             {QStringLiteral("NEW_VALUE"), code}}};
}

namespace {

// Sets or clears the act's bit 512 (sent to the tracking server).
db::Statement trackMarkStatement(qint64 ind, bool on) {
    return {on ? QStringLiteral("update SCAN_DATA set OPTIONS=BIN_OR(OPTIONS,%1) where IND=:IND")
                     .arg(acts::OPT_TRACK_SENT)
               : QStringLiteral("update SCAN_DATA set OPTIONS=BIN_AND(OPTIONS,%1) where IND=:IND")
                     .arg(~acts::OPT_TRACK_SENT),
            {{QStringLiteral("IND"), ind}}};
}

struct GpsResult {
    qint64 ind;
    int code;
    bool sent;
    int userId;
};

// Stores the acts' results through two statements prepared once for the run (with and without bit
// 512). Results are kept and written together, `commitEvery` at a time, each group in one short
// transaction (no act stays locked while the server is asked about the next ones); an act sent to the
// tracking server is written and committed at once, with the results before it, so that a run killed
// after it never sends it again. A failed statement leaves no change of its own (the server undoes a
// failed statement), so the acts written before it are committed before the error goes on.
class ResultWriter {
public:
    ResultWriter(session::TFDB& fdb, int commitEvery)
        : m_fdb(fdb), m_commitEvery(std::max(1, commitEvery)), m_sent(fdb.database(), fdb.EditTransaction()),
          m_unsent(fdb.database(), fdb.EditTransaction()), m_mark(fdb.database(), fdb.EditTransaction()) {}
    ~ResultWriter() {
        try {
            flush();
        } catch (...) { // an error of the run is on its way already
        }
    }

    void store(const GpsResult& result) {
        m_pending.append(result);
        if (m_pending.size() >= m_commitEvery) flush();
    }
    // Writes the kept results and, with `markInd`, marks that act as sent (bit 512), in one commit.
    void flush(std::optional<qint64> markInd = std::nullopt) {
        const QList<GpsResult> group = std::exchange(m_pending, {});
        if (group.isEmpty() && !markInd) return;
        try {
            for (const GpsResult& r : group) {
                db::Query& q = r.sent ? m_sent : m_unsent;
                q.setStatement(gpsResultStatement(r.ind, r.code, r.sent, r.userId));
                q.execute();
            }
            if (markInd) {
                m_mark.setStatement(trackMarkStatement(*markInd, true));
                m_mark.execute();
            }
        } catch (...) {
            try {
                m_fdb.EditTransaction().commit();
            } catch (...) {
                m_fdb.EditTransaction().rollback();
            }
            throw;
        }
        m_fdb.EditTransaction().commit();
    }

private:
    session::TFDB& m_fdb;
    int m_commitEvery;
    QList<GpsResult> m_pending;
    db::Query m_sent;
    db::Query m_unsent;
    db::Query m_mark;
};

// Stores the results on a thread of its own, in the order they come, so that the server is asked
// about the next acts while the database stores the last ones. Only the storing thread uses the
// connection until `finish`. The first failed statement ends the storing (the results queued after it
// stay unstored); its error goes on from the next call.
class BackgroundWriter {
public:
    explicit BackgroundWriter(ResultWriter& writer) : m_writer(writer), m_thread([this] { run(); }) {}
    ~BackgroundWriter() { join(); }
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void store(const GpsResult& result) {
        const std::lock_guard lock(m_mutex);
        rethrowFailure();
        m_queue.push_back(result);
        m_ready.notify_one();
    }
    // Writes and commits every result handed over, and waits for it. Called before an act is sent to
    // the server, so that nothing is sent after a result that could not be stored.
    void storeAll(std::optional<qint64> markInd = std::nullopt) {
        std::unique_lock lock(m_mutex);
        m_flushWanted = true;
        m_markInd = markInd;
        m_ready.notify_one();
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_storing && !m_flushWanted; });
        rethrowFailure();
    }
    // Waits until every result is stored and committed.
    void finish() {
        join();
        rethrowFailure();
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_ready.wait(lock, [this] { return m_closing || m_flushWanted || !m_queue.empty(); });
            if (m_queue.empty() && !m_flushWanted) break; // closing, and everything handed over
            std::optional<GpsResult> r;
            if (!m_queue.empty()) {
                r = m_queue.front();
                m_queue.pop_front();
            } else {
                m_flushWanted = false;
            }
            const std::optional<qint64> mark = r ? std::nullopt : std::exchange(m_markInd, std::nullopt);
            if (!m_failed) {
                m_storing = true;
                lock.unlock();
                std::exception_ptr failure;
                try {
                    r ? m_writer.store(*r) : m_writer.flush(mark);
                } catch (...) {
                    failure = std::current_exception();
                }
                lock.lock();
                m_storing = false;
                if (failure) fail(failure);
            }
            m_idle.notify_all();
        }
        lock.unlock();
        std::exception_ptr failure;
        try {
            m_writer.flush();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !m_failed) fail(failure);
        m_idle.notify_all();
    }
    void fail(std::exception_ptr failure) {
        m_failed = true;
        m_failure = std::move(failure);
    }
    void join() {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
            m_ready.notify_one();
        }
        if (m_thread.joinable()) m_thread.join();
    }
    // The error goes on once; the storing stays ended.
    void rethrowFailure() {
        if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
    }

    ResultWriter& m_writer;
    std::mutex m_mutex;
    std::condition_variable m_ready, m_idle;
    std::deque<GpsResult> m_queue;
    bool m_storing = false;
    bool m_flushWanted = false;      // storeAll() waits for the results kept by the writer to be written
    std::optional<qint64> m_markInd; // and the act it marks as sent with them
    bool m_closing = false;
    bool m_failed = false;
    std::exception_ptr m_failure;
    std::thread m_thread; // last: starts once the rest is ready
};

} // namespace

GpsCheckOutcome checkGpsTracks(session::TFDB& fdb, TAPI_Wialon& api, const QList<GpsAct>& acts, int userId,
                               const std::function<bool(const GpsCheckOutcome&)>& progress, int commitEvery) {
    // Without a login every act would get code 0 and lose the result of an earlier run.
    if (api.settings().token.isEmpty())
        throw GpsCheckRefused(QStringLiteral("В настройках не указан ключ доступа к серверу Wialon"));
    if (!api.DoLogin()) throw GpsCheckRefused(api.loginFailure() + QStringLiteral(": треки не проверены"));

    GpsCheckOutcome outcome;
    ResultWriter writer(fdb, commitEvery);
    // A run that commits in groups stores in the background; a run that commits each act at once (a
    // window reloading each row) stores before it goes on.
    std::optional<BackgroundWriter> background;
    if (commitEvery > 1) background.emplace(writer);
    for (const GpsAct& act : acts) {
        api.PolygonX = act.COORD_X;
        api.PolygonY = act.COORD_Y;
        const int code = api.points(act.GOS_NOMER, act.FDATETIME.addSecs(-kTrackWindow),
                                    act.FDATETIME.addSecs(kTrackWindow));
        if (api.IdHTTP1->stopRequested()) { // the act keeps its earlier result
            outcome.stopped = true;
            break;
        }
        bool sent = false;
        if (code == acts::GPS_ON_POLIGON && (act.OPTIONS & acts::OPT_TRACK_SENT) == 0) {
            // The results so far and the act's mark are committed before the act goes out, and the
            // mark is taken back when the server refuses it: a run killed in between leaves the act
            // marked, so no later run sends it twice.
            if (background)
                background->storeAll(act.IND);
            else
                writer.flush(act.IND);
            sent = api.AddCarData(act.FDATETIME, act.POLIGONName, act.FIO, act.KEY_GUID, act.AKT_NUM,
                                  act.GOS_NOMER, act.VES, act.CARRIER);
            // A send ended by a stop may have reached the server: the act stays marked.
            if (!sent && !api.IdHTTP1->stopRequested()) fdb.execEdit(trackMarkStatement(act.IND, false));
        }
        if (background)
            background->store({act.IND, code, sent, userId});
        else
            writer.store({act.IND, code, sent, userId});
        ++outcome.done;
        ++outcome.counts[code];
        const bool goOn = !progress || progress(outcome);
        if (!goOn || api.IdHTTP1->stopRequested()) {
            outcome.stopped = outcome.done < acts.size();
            break;
        }
    }
    if (background)
        background->finish();
    else
        writer.flush();
    api.DoLogout();
    return outcome;
}

QString gpsCountsText(const QMap<int, int>& counts) {
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    return parts.join(QStringLiteral(", "));
}

} // namespace vorlan::integrations
