#pragma once
#include <QString>

namespace vorlan::db {

// Points the client library at a private configuration root that runs the embedded engine in
// Classic mode, so that several local processes can open one database file at the same time,
// and at a lock directory that a normal user can write. Does nothing when FIREBIRD is already set.
// Must run before the client library is first used; FbClient calls it.
void prepareEmbeddedEnvironment();

// The folder of the system's Firebird installation (plugins, intl, firebird.msg).
QString systemFirebirdRoot();

} // namespace vorlan::db
