/*
 * Provides the grid tests with a scratch database holding GRID_T and six fixed rows, plus a helper
 * that saves screenshots on demand. GridDatabase creates the table and fills it when constructed,
 * and fill() can reset the rows after a test edits them. Set pairs a read transaction and a write
 * transaction with a DataSet configured with select, update, insert and delete statements. openSet
 * builds a Set and opens its data, and scalar reads a single value in a transaction of its own.
 */
#pragma once
// Shared pieces of the grid tests: a small table in a throw-away database and screenshots on demand.

#include "support/TestDatabase.h"

#include "db/DataSet.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QDir>
#include <QWidget>

#include <memory>

namespace vorlan::testing {

// Saves a picture of the widget when VORLAN_SHOT_DIR names a folder (for looking at the widgets).
inline void saveShot(QWidget& widget, const QString& name) {
    // When the variable is unset or empty, nothing is grabbed or saved.
    const QString dir = qEnvironmentVariable("VORLAN_SHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    widget.grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// GRID_T: a few rows covering texts (Cyrillic, different case, null), numbers, dates, keys and flags.
inline constexpr const char* kGridTable =
    "create table GRID_T (IND integer not null primary key, NAME varchar(60), QTY double precision, "
    "MASS integer, WHEN_AT timestamp, KIND integer, FLAG smallint, PRICE numeric(15,3))";

// Row 5 is null in every column except IND.
inline constexpr const char* kGridRows[] = {
    "insert into GRID_T values (1, 'Борисов', 1.25, 300, '01.12.2024 08:15:00', 1, 1, 10.500)",
    "insert into GRID_T values (2, 'алексеев', 2.5, 100, '02.12.2024 23:59:59', 2, 0, 3.000)",
    "insert into GRID_T values (3, 'Ёлкин', 0.125, 200, '01.12.2024 00:00:00', 1, 0, null)",
    "insert into GRID_T values (4, 'Елисеев', 12.3456, 100, '03.12.2024 12:00:00', 3, 1, 7.250)",
    "insert into GRID_T values (5, null, null, null, null, null, null, null)",
    "insert into GRID_T values (6, 'Андреев', 1.0, 300, '02.12.2024 10:30:00', 2, 1, 1.125)",
};

inline constexpr const char* kGridSelect =
    "select IND,NAME,QTY,MASS,WHEN_AT,KIND,FLAG,PRICE from GRID_T order by IND";

class GridDatabase {
public:
    GridDatabase() : scratch(QStringLiteral("grid")) {
        scratch.db->executeImmediate(QString::fromLatin1(kGridTable));
        fill();
    }
    void fill() {
        // Deleting first means fill() can run again without clashing with existing primary keys.
        scratch.db->executeImmediate(QStringLiteral("delete from GRID_T"));
        for (const char* row : kGridRows)
            scratch.db->executeImmediate(QString::fromUtf8(row));
    }
    db::Database& db() { return *scratch.db; }

    // A data set over GRID_T with its edit statements.
    struct Set {
        // The order of declaration matters: data is built after read and write, which it receives,
        // and is destroyed before them.
        db::Transaction read, write;
        db::DataSet data;
        explicit Set(db::Database& db)
            : read(db, db::TransactionMode::ReadCommittedRead),
              write(db, db::TransactionMode::ReadCommittedWriteNoWait), data(db, read, write) {
            data.setSelect({QString::fromLatin1(kGridSelect), {}});
            // The update leaves WHEN_AT and PRICE as they are.
            data.setUpdateSql(QStringLiteral(
                "update GRID_T set NAME=:NAME,QTY=:QTY,MASS=:MASS,KIND=:KIND,FLAG=:FLAG where IND=:IND"));
            // The new IND is the current maximum plus one and is returned to the data set; with
            // the six fixed rows the first insert gets 7. Only NAME and MASS are set, so the other
            // columns stay null.
            data.setInsertSql(QStringLiteral("insert into GRID_T (IND,NAME,MASS) values ((select "
                                             "coalesce(max(IND),0)+1 from GRID_T),:NAME,:MASS) "
                                             "returning IND"));
            data.setDeleteSql(QStringLiteral("delete from GRID_T where IND=:IND"));
        }
    };
    std::unique_ptr<Set> openSet() {
        auto set = std::make_unique<Set>(db());
        set->data.open();
        return set;
    }
    QVariant scalar(const QString& sql) {
        db::Transaction tx(db(), db::TransactionMode::ReadCommittedRead);
        db::Query q(db(), tx, sql);
        return q.scalar();
    }

    // When GridDatabase is destroyed, ScratchDatabase's destructor drops the database file.
    ScratchDatabase scratch;
};

} // namespace vorlan::testing
