#pragma once
// Checks the column lengths a record keeps (db::TextColumns) against the schema of a real database,
// so that a field never allows more than its column holds after the schema changes.
#include "db/Database.h"
#include "db/Query.h"
#include "db/TextColumns.h"
#include "db/Transaction.h"

#include <gtest/gtest.h>

namespace vorlan::testing {

inline void expectSchemaLengths(db::Database& database, const db::TextColumns& columns) {
    db::Transaction tx(database, db::TransactionMode::ReadCommittedRead);
    db::Query q(database, tx,
                "select F.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS R join RDB$FIELDS F on "
                "F.RDB$FIELD_NAME=R.RDB$FIELD_SOURCE where R.RDB$RELATION_NAME=:T and R.RDB$FIELD_NAME=:C");
    ASSERT_FALSE(columns.lengths.isEmpty()) << columns.table.toStdString();
    for (const auto& [column, length] : columns.lengths) {
        q.bind("T", columns.table);
        q.bind("C", column);
        const QVariant declared = q.scalar();
        EXPECT_FALSE(declared.isNull()) << columns.table.toStdString() << "." << column.toStdString()
                                        << " is a text column of the schema";
        EXPECT_EQ(declared.toInt(), length) << columns.table.toStdString() << "." << column.toStdString();
        EXPECT_EQ(columns.lengthOf(column.toLower()), length) << "found whatever the case";
    }
    EXPECT_EQ(columns.lengthOf(QStringLiteral("NO_SUCH_COLUMN")), 0);
}

} // namespace vorlan::testing
