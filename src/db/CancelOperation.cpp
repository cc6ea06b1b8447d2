/*
 * Cancels the statement that another thread is running on an open database's attachment, mapping
 * the client library's and the program's errors to false.
 */
#include "db/CancelOperation.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/FbClient.h"

#include <ibase.h>

namespace vorlan::db {

bool cancelOperation(Database& db) {
    if (!db.isOpen()) return false;
    try {
        FbStatus st;
        // fb_cancel_raise makes the running call fail; reaching here means the server accepted the
        // request.
        db.attachment()->cancelOperation(&st, fb_cancel_raise);
        return true;
    } catch (const Firebird::FbException&) {
        return false; // nothing to cancel
    } catch (const DbError&) {
        return false; // closed meanwhile
    }
}

} // namespace vorlan::db
