#pragma once

// Watches one load or preparation of a report from a thread of its own. A
// script evaluation or a template query that runs past its time, a preparation
// past its time, the program's memory growing past its limit, or a stop asked
// for (the "Стоп" window, a signal) interrupt the script engine and cancel the
// running query; the run then fails with the reason.

#include "reports/engine/ReportLimits.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class QJSEngine;

namespace vorlan::reports {

class IQueryRunner;
class IPreparationObserver;

class RunGuard {
public:
    enum class Trip { None, Stopped, ScriptTime, QueryTime, PreparationTime, Memory };

    RunGuard();
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    // Starts watching a run of `js` (and of `runner`'s queries) under `limits`;
    // `observer` (may be null) gets its steps from checkpoint() and idle().
    void begin(const ReportLimits& limits, QJSEngine* js, IQueryRunner* runner,
               IPreparationObserver* observer);
    // Stops watching; the script engine runs again. Returns why the run was cut
    // short (None when it was not).
    Trip end();
    bool watching() const;

    // Stops the run in progress, or the next one; stays until clearStop(). Any thread.
    void requestStop();
    void clearStop() { m_stop = false; }
    bool stopRequested() const { return m_stop; }

    Trip trip() const { return m_trip.load(); }
    // An observer watches the run (read on the running thread).
    bool observed() const { return m_observer != nullptr; }
    // Throws ReportException with the reason when the run is cut short; gives the
    // observer a step now and then. Called between bands and rows.
    void checkpoint();
    // The observer's step, at most every few tens of milliseconds.
    void idle();
    // The reason as the run's error message.
    QString message(Trip trip) const;

    // Brackets of one script evaluation and of one template query.
    void scriptStarted() { m_scriptSince = sinceStart(); }
    void scriptFinished() { m_scriptSince = -1; }
    void queryStarted() { m_querySince = sinceStart(); }
    void queryFinished() { m_querySince = -1; }

    // Resident memory of the program in bytes; -1 where it cannot be read.
    static qint64 residentMemory();

private:
    qint64 sinceStart() const;
    void watch();
    void cut(Trip trip); // with m_mutex held

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_quit = false;
    bool m_active = false;

    ReportLimits m_limits;
    QJSEngine* m_js = nullptr;
    IQueryRunner* m_runner = nullptr;
    IPreparationObserver* m_observer = nullptr;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastStep;
    qint64 m_memoryBase = -1;

    std::atomic<bool> m_stop{false};
    std::atomic<Trip> m_trip{Trip::None};
    std::atomic<qint64> m_scriptSince{-1}; // ms since the run's start, -1 outside a script
    std::atomic<qint64> m_querySince{-1};
};

} // namespace vorlan::reports
