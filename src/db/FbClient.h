#pragma once
// Internal: the loaded Firebird client library and its master interfaces.
// Only the data layer includes this header; the rest of the program uses db/ types.
#include <firebird/Interface.h>

#include <QString>

namespace vorlan::db {

class FbClient {
public:
    // Loads the client library (a path or a bare name) once per process and returns it. When the first
    // connection of the process is to a local file (`forLocalFile`), the embedded engine's private root
    // is prepared before the library is loaded; a process that connects only to servers never makes it.
    // (The library reads its configuration root once: a local file opened after a server connection in
    // the same process runs on the system's configuration, whose engine keeps the file to itself.)
    // Throws DbError when the library or its entry point cannot be found, or the root cannot be made.
    static FbClient& instance(const QString& library = QString(), bool forLocalFile = false);

    Firebird::IMaster* master() const { return m_master; }
    Firebird::IProvider* provider() const { return m_provider; }
    Firebird::IUtil* util() const { return m_util; }
    const QString& libraryPath() const { return m_libraryPath; }

private:
    FbClient(const QString& library, bool forLocalFile);
    Firebird::IMaster* m_master = nullptr;
    Firebird::IProvider* m_provider = nullptr;
    Firebird::IUtil* m_util = nullptr;
    QString m_libraryPath;
};

// Runs `f` with a throwing status wrapper and turns a Firebird error into DbError.
class FbStatus {
public:
    FbStatus();
    ~FbStatus();
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &m_wrapper; }

private:
    Firebird::IStatus* m_status;
    Firebird::ThrowStatusWrapper m_wrapper;
};

[[noreturn]] void rethrowFb(const Firebird::FbException& e);

template <typename F> auto fbCall(F&& f) {
    try {
        return f();
    } catch (const Firebird::FbException& e) {
        rethrowFb(e);
    }
}

} // namespace vorlan::db
