#pragma once
// Internal: the loaded Firebird client library and its master interfaces.
// Only the data layer includes this header; the rest of the program uses db/ types.
#include <firebird/Interface.h>

#include <QString>

namespace vorlan::db {

class FbClient {
public:
    // Loads the client library (a path or a bare name) once per process and returns it.
    // Throws DbError when the library or its entry point cannot be found.
    static FbClient& instance(const QString& library = QString());

    Firebird::IMaster* master() const { return m_master; }
    Firebird::IProvider* provider() const { return m_provider; }
    Firebird::IUtil* util() const { return m_util; }
    const QString& libraryPath() const { return m_libraryPath; }

private:
    explicit FbClient(const QString& library);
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
