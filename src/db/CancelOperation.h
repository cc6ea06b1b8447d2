#pragma once
// Stopping a statement that runs on another thread: the report engine's watchdog cancels a template
// query that runs too long or that the user stopped.

namespace vorlan::db {

class Database;

// Asks the server to stop the statement running on `db`'s attachment now; the call that runs it
// fails with "operation was cancelled". Meant for another thread than the one running the
// statement. False when the database is closed or nothing runs (then nothing happens: the next
// statement is not affected).
bool cancelOperation(Database& db);

} // namespace vorlan::db
