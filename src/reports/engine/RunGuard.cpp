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
    if (ms % 1000 == 0) return QStringLiteral("%1 с").arg(ms / 1000);
    return QStringLiteral("%1 с").arg(QString::number(ms / 1000.0, 'g', 3).replace(u'.', u','));
}

QString megabytesText(qint64 bytes) {
    return QStringLiteral("%1 МБ").arg(QString::number(double(bytes) / (1024.0 * 1024.0), 'g', 4));
}

} // namespace

RunGuard::RunGuard() = default;

RunGuard::~RunGuard() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

qint64 RunGuard::residentMemory() {
    // Linux: the second number of /proc/self/statm is the resident set in pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return -1;
    bool ok = false;
    const qint64 pages = fields.at(1).toLongLong(&ok);
    return ok ? pages * qint64(sysconf(_SC_PAGESIZE)) : -1;
}

qint64 RunGuard::sinceStart() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
        .count();
}

void RunGuard::begin(const ReportLimits& limits, QJSEngine* js, IQueryRunner* runner,
                     IPreparationObserver* observer) {
    const qint64 memory = residentMemory();
    {
        std::lock_guard lock(mutex_);
        limits_ = limits;
        js_ = js;
        runner_ = runner;
        observer_ = observer;
        start_ = std::chrono::steady_clock::now();
        lastStep_ = start_;
        memoryBase_ = memory;
        trip_ = Trip::None;
        scriptSince_ = -1;
        querySince_ = -1;
        active_ = true;
        if (stop_) cut(Trip::Stopped);
        if (!thread_.joinable()) thread_ = std::thread([this] { watch(); });
    }
    wake_.notify_all();
}

RunGuard::Trip RunGuard::end() {
    std::lock_guard lock(mutex_);
    active_ = false;
    if (js_) js_->setInterrupted(false);
    js_ = nullptr;
    runner_ = nullptr;
    observer_ = nullptr;
    scriptSince_ = -1;
    querySince_ = -1;
    return trip_;
}

bool RunGuard::watching() const {
    std::lock_guard lock(mutex_);
    return active_;
}

void RunGuard::requestStop() {
    stop_ = true;
    wake_.notify_all();
}

void RunGuard::cut(Trip trip) {
    Trip none = Trip::None;
    trip_.compare_exchange_strong(none, trip);
    if (js_) js_->setInterrupted(true);
}

void RunGuard::checkpoint() {
    if (stop_ && trip_ == Trip::None) {
        std::lock_guard lock(mutex_);
        if (active_) cut(Trip::Stopped);
    }
    const Trip tripped = trip_;
    if (tripped != Trip::None) {
        ReportError error;
        error.message = message(tripped);
        throw ReportException(error);
    }
    idle();
}

void RunGuard::idle() {
    if (!observer_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastStep_ < kStepInterval) return;
    lastStep_ = now;
    observer_->step();
}

QString RunGuard::message(Trip trip) const {
    switch (trip) {
    case Trip::None:
        break;
    case Trip::Stopped:
        return QStringLiteral("подготовка документа остановлена");
    case Trip::ScriptTime:
        return QStringLiteral("скрипт выполняется дольше %1 и прерван").arg(secondsText(limits_.scriptMs));
    case Trip::QueryTime:
        return QStringLiteral("запрос выполняется дольше %1 и отменен").arg(secondsText(limits_.queryMs));
    case Trip::PreparationTime:
        return QStringLiteral("подготовка документа идет дольше %1 и прервана")
            .arg(secondsText(limits_.preparationMs));
    case Trip::Memory:
        return QStringLiteral("подготовка документа заняла больше %1 памяти и прервана")
            .arg(megabytesText(limits_.memoryGrowthBytes));
    }
    return {};
}

// Polls while a run is watched; sleeps otherwise. A query keeps being cancelled
// while it runs: a cancel that falls between two fetches finds nothing to stop.
void RunGuard::watch() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!active_) {
            wake_.wait(lock);
            continue;
        }
        const qint64 now = sinceStart();
        const qint64 script = scriptSince_;
        const qint64 query = querySince_;
        if (stop_)
            cut(Trip::Stopped);
        else if (script >= 0 && now - script > limits_.scriptMs)
            cut(Trip::ScriptTime);
        else if (query >= 0 && now - query > limits_.queryMs)
            cut(Trip::QueryTime);
        else if (now > limits_.preparationMs)
            cut(Trip::PreparationTime);
        else if (memoryBase_ >= 0) {
            const qint64 memory = residentMemory();
            if (memory >= 0 && memory - memoryBase_ > limits_.memoryGrowthBytes) cut(Trip::Memory);
        }
        if (trip_ != Trip::None && querySince_ >= 0 && runner_) runner_->cancel();
        wake_.wait_for(lock, kPollInterval);
    }
}

} // namespace vorlan::reports
