/*
 * Guards one run at a time with a watcher thread, created by the first begin() and reused for
 * later runs. While a run is active, the watcher polls every 10 ms. It compares the run's age, the
 * open script or query bracket and memory growth since begin() against the limits. On the first
 * limit crossed it records a trip, interrupts the script engine and cancels the query. The running
 * thread calls checkpoint() between steps, which turns a trip into a ReportException. It then
 * calls end(), which clears the interrupt and reports the trip.
 */
#include "reports/engine/RunGuard.h"

#include "reports/engine/DataSource.h"
#include "reports/engine/PreparationObserver.h"
#include "reports/engine/ReportError.h"

#include <QFile>
#include <QJSEngine>

#include <unistd.h>

namespace vorlan::reports {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr auto kStepInterval = std::chrono::milliseconds(40);

QString secondsText(int ms) {
    // 30000 gives "30 с"; 1500 gives "1,5 с", with up to three significant digits and a comma as
    // the decimal mark.
    if (ms % 1000 == 0) return QStringLiteral("%1 с").arg(ms / 1000);
    return QStringLiteral("%1 с").arg(QString::number(ms / 1000.0, 'g', 3).replace(u'.', u','));
}

QString megabytesText(qint64 bytes) {
    // Binary megabytes to four significant digits: 268435456 bytes gives "256 МБ".
    return QStringLiteral("%1 МБ").arg(QString::number(double(bytes) / (1024.0 * 1024.0), 'g', 4));
}

} // namespace

RunGuard::RunGuard() = default;

RunGuard::~RunGuard() {
    {
        std::lock_guard lock(m_mutex);
        // Quit is set under the lock so the watcher sees it when woken, whether it was sleeping
        // between runs or polling.
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

qint64 RunGuard::residentMemory() {
    // Linux: the second number of /proc/self/statm is the resident set in pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return -1;
    bool ok = false;
    const qint64 pages = fields.at(1).toLongLong(&ok);
    // For example, 5000 pages at 4096 bytes each give 20480000 bytes.
    return ok ? pages * qint64(sysconf(_SC_PAGESIZE)) : -1;
}

qint64 RunGuard::sinceStart() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start)
        .count();
}

void RunGuard::begin(const ReportLimits& limits, QJSEngine* js, IQueryRunner* runner,
                     IPreparationObserver* observer) {
    // Read before locking, so the mutex is not held during the file read; growth is measured from
    // this value.
    const qint64 memory = residentMemory();
    {
        std::lock_guard lock(m_mutex);
        m_limits = limits;
        m_js = js;
        m_runner = runner;
        m_observer = observer;
        m_start = std::chrono::steady_clock::now();
        m_lastStep = m_start;
        m_memoryBase = memory;
        m_trip = Trip::None;
        m_scriptSince = -1;
        m_querySince = -1;
        m_active = true;
        // A stop asked for before this run cuts it at once.
        if (m_stop) cut(Trip::Stopped);
        if (!m_thread.joinable()) m_thread = std::thread([this] { watch(); });
    }
    m_wake.notify_all();
}

RunGuard::Trip RunGuard::end() {
    std::lock_guard lock(m_mutex);
    m_active = false;
    // Clears an earlier interrupt so scripts can run again after a cut.
    if (m_js) m_js->setInterrupted(false);
    m_js = nullptr;
    m_runner = nullptr;
    m_observer = nullptr;
    m_scriptSince = -1;
    m_querySince = -1;
    // The trip stays recorded until the next begin() resets it.
    return m_trip;
}

bool RunGuard::watching() const {
    std::lock_guard lock(m_mutex);
    return m_active;
}

void RunGuard::requestStop() {
    m_stop = true;
    m_wake.notify_all();
}

void RunGuard::cut(Trip trip) {
    Trip none = Trip::None;
    // Only the first reason is kept; a later trip does not overwrite it.
    m_trip.compare_exchange_strong(none, trip);
    if (m_js) m_js->setInterrupted(true);
}

void RunGuard::checkpoint() {
    if (m_stop && m_trip == Trip::None) {
        std::lock_guard lock(m_mutex);
        // Cuts only inside a run; outside one, the stop waits for begin().
        if (m_active) cut(Trip::Stopped);
    }
    const Trip tripped = m_trip;
    if (tripped != Trip::None) {
        ReportError error;
        error.message = message(tripped);
        throw ReportException(error);
    }
    idle();
}

void RunGuard::idle() {
    if (!m_observer) return;
    const auto now = std::chrono::steady_clock::now();
    // Limits the observer to one step per 40 ms.
    if (now - m_lastStep < kStepInterval) return;
    m_lastStep = now;
    m_observer->step();
}

QString RunGuard::message(Trip trip) const {
    switch (trip) {
    case Trip::None:
        break;
    case Trip::Stopped:
        return QStringLiteral("подготовка документа остановлена");
    case Trip::ScriptTime:
        return QStringLiteral("скрипт выполняется дольше %1 и прерван").arg(secondsText(m_limits.scriptMs));
    case Trip::QueryTime:
        return QStringLiteral("запрос выполняется дольше %1 и отменен").arg(secondsText(m_limits.queryMs));
    case Trip::PreparationTime:
        return QStringLiteral("подготовка документа идет дольше %1 и прервана")
            .arg(secondsText(m_limits.preparationMs));
    case Trip::Memory:
        return QStringLiteral("подготовка документа заняла больше %1 памяти и прервана")
            .arg(megabytesText(m_limits.memoryGrowthBytes));
    }
    return {};
}

// Polls while a run is watched; sleeps otherwise. A query keeps being cancelled
// while it runs: a cancel that falls between two fetches finds nothing to stop.
void RunGuard::watch() {
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_active) {
            m_wake.wait(lock);
            continue;
        }
        const qint64 now = sinceStart();
        const qint64 script = m_scriptSince;
        const qint64 query = m_querySince;
        // Only one limit is tested per poll, in this order of priority. Memory is skipped when
        // begin() could not read a baseline.
        if (m_stop)
            cut(Trip::Stopped);
        else if (script >= 0 && now - script > m_limits.scriptMs)
            cut(Trip::ScriptTime);
        else if (query >= 0 && now - query > m_limits.queryMs)
            cut(Trip::QueryTime);
        else if (now > m_limits.preparationMs)
            cut(Trip::PreparationTime);
        else if (m_memoryBase >= 0) {
            const qint64 memory = residentMemory();
            if (memory >= 0 && memory - m_memoryBase > m_limits.memoryGrowthBytes) cut(Trip::Memory);
        }
        if (m_trip != Trip::None && m_querySince >= 0 && m_runner) m_runner->cancel();
        // Releases the lock while waiting; a notify wakes it early.
        m_wake.wait_for(lock, kPollInterval);
    }
}

} // namespace vorlan::reports
