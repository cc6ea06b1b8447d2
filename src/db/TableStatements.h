#pragma once
// What a list's data set runs, built in one place by the list's logic unit: the select with its values
// bound, and the statements of one row, which take the row's fields by name (":OLD_X" is field X as
// it was before the edit). An empty row statement means the list cannot do that.

#include "db/Statement.h"

namespace vorlan::db {

struct TableStatements {
    Statement select;
    QString refresh; // one row again by its key, after a post
    QString insert;
    QString update;
    QString remove;
    bool refreshAfterPost = false; // read the posted row back through `refresh`
};

} // namespace vorlan::db
