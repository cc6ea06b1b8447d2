#pragma once
// The baseline of the list benchmarks: a statement prepared, opened and fetched row by row through the
// raw Firebird API into its message buffer, summing the first column so the loop cannot be optimised
// away. Returns nanoseconds (-1 when the sum shows nothing was read) and the row count.

#include "db/Database.h"
#include "db/FbClient.h"
#include "db/Transaction.h"

#include <QDate>
#include <QElapsedTimer>
#include <QString>

#include <cstring>
#include <ibase.h>
#include <vector>

namespace vorlan::bench {

inline qint64 rawFetch(db::Database& database, const QString& sql, long* rows) {
    using namespace Firebird;
    db::FbStatus st;
    db::Transaction tx(database, db::TransactionMode::ReadCommittedRead);
    QElapsedTimer t;
    t.start();
    IStatement* stmt = database.attachment()->prepare(&st, tx.handle(), 0, sql.toUtf8().constData(), 3,
                                                      IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = stmt->getOutputMetadata(&st);
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    const unsigned indOffset = meta->getOffset(&st, 0);
    IResultSet* rs = stmt->openCursor(&st, tx.handle(), nullptr, nullptr, meta, 0);
    long n = 0;
    qint64 sum = 0;
    while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
        qint64 ind;
        std::memcpy(&ind, buf.data() + indOffset, 8);
        sum += ind;
        ++n;
    }
    rs->close(&st);
    meta->release();
    stmt->free(&st);
    tx.commit();
    *rows = n;
    return sum == 0 && n > 0 ? -1 : t.nsecsElapsed();
}

// The period parameters written as literals, for the raw baseline that binds nothing.
inline QString withPeriodLiterals(QString sql, const QDate& from, const QDate& to) {
    return sql
        .replace(QStringLiteral(":DT1"),
                 u'\'' + from.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" 00:00:00'"))
        .replace(QStringLiteral(":DT2"),
                 u'\'' + to.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" 23:59:59.999'"));
}

} // namespace vorlan::bench
