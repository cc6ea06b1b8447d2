#pragma once
// Ends a long command cleanly on SIGTERM or SIGINT. The database client library installs handlers
// of its own for these signals when it attaches, and they leave the process running; so a command
// creates this after its connection is open. The first signal calls the stop function (on a thread
// of its own: it stops the report's script or query) and the command returns with a message; a
// second signal ends the process at once, or, for a command that stops promptly and must commit
// what it has done, calls the stop function again.

#include <QString>

#include <functional>
#include <mutex>
#include <thread>

namespace vorlan::cli {

class SignalStop {
public:
    enum class SecondSignal { EndsAtOnce, StopsAgain };
    explicit SignalStop(SecondSignal second = SecondSignal::EndsAtOnce);
    ~SignalStop(); // the previous handlers return
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    // What a signal does; called at once when one has come already.
    void onSignal(std::function<void()> stop);
    // The signal that came, 0 when none.
    int signal() const;
    // "Печать прервана: получен сигнал SIGTERM" and the like.
    QString message() const;
    // The exit status for the signal that came: 128 + its number.
    int exitStatus() const { return 128 + signal(); }

private:
    void wait();

    std::mutex m_mutex;
    std::function<void()> m_stop;
    bool m_fired = false;
    std::thread m_thread;
};

} // namespace vorlan::cli
