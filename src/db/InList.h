#pragma once
// Conditions that a value is one of a list. Firebird takes at most 1500 values in one IN list ("Too
// many values (more than 1500) in member list to match against"): a longer list is split into IN
// lists of at most that many values, joined by "or".

#include "db/Statement.h"

#include <QStringList>
#include <QVariantList>

namespace vorlan::db {

inline constexpr int kMaxInListValues = 1500;

// "<expression> in (:<prefix>0,:<prefix>1,...)" with each value bound under its name; a longer list
// than one IN takes gives "(<expression> in (...) or <expression> in (...))". Empty for no values.
Statement boundInList(const QString& expression, const QString& prefix, const QVariantList& values);

// The same over items the program wrote itself (integer identifiers), put into the text as they are.
QString inListSql(const QString& expression, const QStringList& items);
// The numbers as the program writes an id list: "3,4,7".
QString joinIds(const QList<int>& ids);
// The same over a comma-separated list of identifiers the program wrote ("3,4,7"); empty for an empty one.
QString inIdListSql(const QString& expression, const QString& idList);

} // namespace vorlan::db
