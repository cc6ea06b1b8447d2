#pragma once
// Template part of Database::call.
#include "db/DbError.h"

namespace vorlan::db {
[[noreturn]] void rethrowAsDbError(); // converts the exception in flight into DbError (or rethrows it)

template <typename F> auto Database::call(F&& f) -> decltype(f()) {
    try {
        try {
            return f();
        } catch (...) {
            rethrowAsDbError();
        }
    } catch (const DbError& e) {
        if (e.connectionLost()) restore();
        throw;
    }
}
} // namespace vorlan::db
