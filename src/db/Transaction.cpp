/*
 * Wraps a Firebird transaction handle that starts lazily. handle() and start() begin it on the
 * Database's current attachment, with a parameter block chosen by the mode. commit() and
 * rollback() end it and clear the handle. Each handle is stamped with the Database's generation,
 * so after the connection is replaced isActive() reports false. The stale handle is then only
 * released, never committed or rolled back, before a new one starts.
 */
#include "db/Transaction.h"

#include "db/Database.h"
#include "db/FbClient.h"

#include <ibase.h>

namespace vorlan::db {

using namespace Firebird;

Transaction::Transaction(Database& db, TransactionMode mode) : m_db(db), m_mode(mode) {}

// Uncommitted work is rolled back here. If the rollback throws, the handle is just released, so no
// exception leaves the destructor.
Transaction::~Transaction() {
    try {
        rollback();
    } catch (...) {
        release();
    }
}

// A handle stamped with an earlier generation belongs to a replaced attachment and counts as
// inactive even though it is not null.
bool Transaction::isActive() const {
    return m_handle && m_generation == m_db.generation();
}

void Transaction::release() {
    if (m_handle) m_handle->release();
    m_handle = nullptr;
}

void Transaction::start() {
    if (isActive()) return;
    release(); // a handle from a replaced attachment is dead
    // Parameter blocks, one per mode. In the wait block the lock-timeout item is followed by its
    // one-byte length and then the seconds, so kLockTimeoutSeconds has to fit in one byte.
    static const unsigned char readTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                            isc_tpb_rec_version};
    static const unsigned char writeTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                             isc_tpb_rec_version, isc_tpb_nowait};
    static const unsigned char waitTpb[] = {isc_tpb_version3,
                                            isc_tpb_write,
                                            isc_tpb_read_committed,
                                            isc_tpb_rec_version,
                                            isc_tpb_wait,
                                            isc_tpb_lock_timeout,
                                            1,
                                            kLockTimeoutSeconds};
    m_db.call([&] {
        FbStatus st;
        IAttachment* att = m_db.attachment();
        switch (m_mode) {
        case TransactionMode::ReadCommittedRead:
            m_handle = att->startTransaction(&st, sizeof readTpb, readTpb);
            break;
        case TransactionMode::ReadCommittedWriteNoWait:
            m_handle = att->startTransaction(&st, sizeof writeTpb, writeTpb);
            break;
        case TransactionMode::ReadCommittedWriteWait:
            m_handle = att->startTransaction(&st, sizeof waitTpb, waitTpb);
            break;
        }
        // Stamping the handle here is what lets isActive() tell it from a handle of a later
        // attachment.
        m_generation = m_db.generation();
    });
}

ITransaction* Transaction::handle() {
    start();
    return m_handle;
}

void Transaction::commit() {
    // With nothing live to commit, a stale handle is only released and the call returns without
    // error; rollback() below behaves the same way.
    if (!isActive()) {
        release();
        return;
    }
    m_db.call([&] {
        FbStatus st;
        m_handle->commit(&st); // a committed handle is released by the call
        m_handle = nullptr;
    });
}

void Transaction::rollback() {
    if (!isActive()) {
        release();
        return;
    }
    m_db.call([&] {
        FbStatus st;
        m_handle->rollback(&st);
        m_handle = nullptr;
    });
}

} // namespace vorlan::db
