#pragma once
// The act register's write statements: soft deletion, the update of an act's editable columns and the
// insertion of a new act (plain, or updating the act with the same key).

#include <QString>

namespace vorlan::acts {

QString ActDeleteSql();
QString ActUpdateSql();
QString ActInsertSql();
// The insertion that updates the act with the same DATAKEY instead (used for one insertion at a time).
QString ActInsertOrUpdateSql();

} // namespace vorlan::acts
