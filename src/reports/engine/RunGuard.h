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
    void clearStop() { stop_ = false; }
    bool stopRequested() const { return stop_; }

    Trip trip() const { return trip_.load(); }
    // An observer watches the run (read on the running thread).
    bool observed() const { return observer_ != nullptr; }
    // Throws ReportException with the reason when the run is cut short; gives the
    // observer a step now and then. Called between bands and rows.
    void checkpoint();
    // The observer's step, at most every few tens of milliseconds.
    void idle();
    // The reason as the run's error message.
    QString message(Trip trip) const;

    // Brackets of one script evaluation and of one template query.
    void scriptStarted() { scriptSince_ = sinceStart(); }
    void scriptFinished() { scriptSince_ = -1; }
    void queryStarted() { querySince_ = sinceStart(); }
    void queryFinished() { querySince_ = -1; }

    // Resident memory of the program in bytes; -1 where it cannot be read.
    static qint64 residentMemory();

private:
    qint64 sinceStart() const;
    void watch();
    void cut(Trip trip); // with mutex_ held

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool quit_ = false;
    bool active_ = false;

    ReportLimits limits_;
    QJSEngine* js_ = nullptr;
    IQueryRunner* runner_ = nullptr;
    IPreparationObserver* observer_ = nullptr;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastStep_;
    qint64 memoryBase_ = -1;

    std::atomic<bool> stop_{false};
    std::atomic<Trip> trip_{Trip::None};
    std::atomic<qint64> scriptSince_{-1}; // ms since the run's start, -1 outside a script
    std::atomic<qint64> querySince_{-1};
};

} // namespace vorlan::reports
