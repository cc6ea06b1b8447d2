#pragma once
// Schema versions. A database made by this program records in its version table (one row) the number
// of the last upgrade step it has; an operator's database made before this program, by the system it
// replaces, has no such table and counts as version 0. The upgrade runs the numbered steps above the
// stored version in order, each in its own transaction together with the new version number, so that a
// step that fails leaves the steps before it applied and the version at the last good one. Every step is
// idempotent (it looks before it creates), never drops or rewrites stored rows, and keeps an object the
// database already has in its own form unless the program depends on the difference; where it replaces
// a unique index it first checks every stored row and stops, changing nothing, when rows conflict.
#include "db/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vorlan::db {

class Database;
class Transaction;

// The version table: one row, ID 1, with the version in VERSION.
inline constexpr char kSchemaVersionTable[] = "SCHEMA_VERSION";

struct UpgradeStep {
    int version = 0; // the version the database has once the step is applied
    QString title;   // what it does, as printed and shown in the progress
    // Does the work inside `tx` (throws to fail the step; nothing of it is then committed).
    std::function<void(Database&, Transaction&)> apply;
};

// The program's steps in order, numbered 1, 2, ... without gaps.
const QList<UpgradeStep>& upgradeSteps();
// The version this program needs and knows: the number of its last step.
int currentSchemaVersion();

// The stored version: 0 without the version table or its row.
int readSchemaVersion(Database& db);
// Creates the version table when it is missing and stores `version` (a new database: the current one).
void writeSchemaVersion(Database& db, int version);

// A step stopped before changing anything: stored rows do not satisfy the unique form of an index the
// program needs. The message names the index and lists the conflicting rows (the first kListedRows of
// them), which are left as they are for the administrator to resolve.
class UpgradeConflict : public DbError {
public:
    static constexpr int kListedRows = 50;
    UpgradeConflict(const QString& index, const QStringList& columns, const QList<QStringList>& rows,
                    bool more);
    const QString& index() const { return m_index; }
    const QStringList& columns() const { return m_columns; }
    // Every conflicting row found (its values in the order of columns()), rows of one key together.
    const QList<QStringList>& rows() const { return m_rows; }
    // More conflicting keys exist than were read.
    bool more() const { return m_more; }

private:
    QString m_index;
    QStringList m_columns;
    QList<QStringList> m_rows;
    bool m_more;
};

struct UpgradeOutcome {
    int from = 0;        // the version before
    int to = 0;          // the version after
    QStringList applied; // "N. title" of every step applied
    bool stopped = false;
};

// Runs the steps above the stored version. `beforeStep` is called before each one (with its place among
// the steps still to run and their number) and may stop the run there by returning false: the steps
// done stay. A failing step throws (DbError, UpgradeConflict); the steps before it stay applied.
// Two upgrades at once take turns at each step: the second finds it done and skips it.
UpgradeOutcome
upgradeSchema(Database& db,
              const std::function<bool(const UpgradeStep&, int index, int count)>& beforeStep = {},
              const QList<UpgradeStep>& steps = upgradeSteps());

// The line printed and shown at the end: "Схема базы данных обновлена до версии N", or that the
// database needed nothing.
QString upgradeSummary(const UpgradeOutcome& outcome);

} // namespace vorlan::db
