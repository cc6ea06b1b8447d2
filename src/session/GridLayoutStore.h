#pragma once
// Per-user grid layouts in USER_REPORT: one row per (user, layout number). Layout number 1 is the
// act register's grid.

#include <QByteArray>

namespace vorlan::session {

class TFDB;

// Writes the layout of the current user under the number `id` (inserted or replaced). Database
// errors are raised to the caller; otherwise true.
bool SetColumnsToTemplate(TFDB& fdb, int id, const QByteArray& setting);

// Reads the current user's layout number `id`; false (and `setting` untouched) when there is none.
bool GetColumnsFromTemplate(TFDB& fdb, int id, QByteArray& setting);

} // namespace vorlan::session
