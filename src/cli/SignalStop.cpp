/*
 * Installs SIGTERM and SIGINT handlers for the lifetime of a SignalStop, records the first
 * signal's number and wakes a helper thread through a pipe, so the stop function runs on that
 * thread rather than in the handler. The handler and the thread share the namespace-level atomics
 * and pipe, so every instance uses the same slots. The constructor installs the handlers and
 * starts the thread. The destructor restores the previous handlers before it ends the thread and
 * closes the pipe. onSignal may be called before or after a signal arrives; the stop function runs
 * either way.
 */
#include "cli/SignalStop.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace vorlan::cli {
namespace {

// Number of the first signal, 0 until one comes; the handler's compare-exchange keeps later
// signals from replacing it.
std::atomic<int> g_signal{0};
std::atomic<bool> g_secondEndsAtOnce{true};
// Read end [0] is used by wait(), write end [1] by the handler and the destructor; -1 while
// closed.
int g_pipe[2] = {-1, -1};
struct sigaction g_previousTerm;
struct sigaction g_previousInt;

// Only async-signal-safe calls here: the waiting thread does the work.
void handleSignal(int sig) {
    int expected = 0;
    // A failed exchange means a signal was already recorded: in EndsAtOnce mode the process exits
    // with 128 + number (SIGINT, 2, gives 130); in StopsAgain mode it falls through and writes
    // another 1, so wait() calls the stop function again.
    if (!g_signal.compare_exchange_strong(expected, sig) && g_secondEndsAtOnce) _exit(128 + sig);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

SignalStop::SignalStop(SecondSignal second) {
    // Reset because the globals outlive earlier instances; otherwise signal() would report an old
    // signal.
    g_signal = 0;
    g_secondEndsAtOnce = second == SecondSignal::EndsAtOnce;
    // If the pipe cannot be made, no handlers are installed and no thread starts, so the
    // destructor returns at once and signal() stays 0.
    if (::pipe(g_pipe) != 0) return;
    ::fcntl(g_pipe[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(g_pipe[1], F_SETFD, FD_CLOEXEC);
    struct sigaction action {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts on other threads resume instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &g_previousTerm);
    ::sigaction(SIGINT, &action, &g_previousInt);
    m_thread = std::thread([this] { wait(); });
    // Named, so that one can tell that the signals are taken (the tests wait for it).
    pthread_setname_np(m_thread.native_handle(), "vorlan-signals");
}

SignalStop::~SignalStop() {
    if (!m_thread.joinable()) return;
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    ::sigaction(SIGINT, &g_previousInt, nullptr);
    // Restoring the handlers first means no later signal can write into the pipe while it is
    // closed; the zero byte tells wait() to return, and the join comes before close.
    const char byte = 0; // wakes the thread to end
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    m_thread.join();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void SignalStop::wait() {
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(g_pipe[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        // A 1 byte is a signal; end of file, a read error or the destructor's 0 byte ends the
        // thread.
        if (got <= 0 || byte == 0) return;
        // The mutex keeps this call from overlapping onSignal replacing m_stop.
        std::lock_guard lock(m_mutex);
        m_fired = true;
        if (m_stop) m_stop();
    }
}

void SignalStop::onSignal(std::function<void()> stop) {
    std::lock_guard lock(m_mutex);
    m_stop = std::move(stop);
    // A signal that came before any stop function was set is not lost: m_fired makes it run now.
    if (m_fired && m_stop) m_stop();
}

int SignalStop::signal() const {
    return g_signal.load();
}

QString SignalStop::message() const {
    const int sig = signal();
    const QString name = sig == SIGTERM  ? QStringLiteral("SIGTERM")
                         : sig == SIGINT ? QStringLiteral("SIGINT")
                                         : QString::number(sig);
    return QStringLiteral("Печать прервана: получен сигнал %1").arg(name);
}

} // namespace vorlan::cli
