#pragma once
// The rule tree a new database starts with: every control of the program's windows that rights
// switch, grouped by window, with the state the window's design gives it as the default, so that an
// administrator shapes a user's rights by ticking rules instead of typing a rights string.

#include "access/RightsTree.h"

namespace vorlan::db {
class Database;
}

namespace vorlan::access {

RightsTree defaultRightsTree();
// Stores the tree as the rights editor's stored tree of the database (replacing one stored before).
void installRightsTree(db::Database& db, const RightsTree& tree);
// Stores the default tree where the database has none (an operator's database brought up to date);
// a tree stored before, by an administrator or by another copy at the same moment, is kept. True when
// it stored one.
bool installMissingRightsTree(db::Database& db);

} // namespace vorlan::access
