#pragma once
// The rights editor's tree of rules, without the window: its stored form, the turning of a rights
// string into rule states and back, the rights filter of the user list, and the edits of the tree.
// A node whose entries are empty is a group: it only structures the tree and takes no part in any
// rights string. The stored layout is described in docs/rights-tree.md.

#include "access/RightsData.h"
#include "db/Statement.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vorlan::session {
class TFDB;
}

namespace vorlan::access {

struct RightsNode {
    TrightData rule; // Text: the name; RightsClass: the entries; DefEnabled, isadmin, Enabled
    QList<RightsNode> children;

    bool isGroup() const { return rule.IsNull(); }
};
using RightsTree = QList<RightsNode>;
// A node by the indexes of it and its parents, from the top level down.
using NodePath = QList<int>;

// A name and an entries text are stored with a one-byte length.
inline constexpr int kRightsTextMax = 255;
// The REPORT_TEMPLATE row that holds the tree.
inline constexpr int kRightsTreeRow = -1;

// ---- stored form
// Why a rule cannot be stored (a name or entries text too long), in Russian; empty when it can.
QString ruleProblem(const QString& name, const QString& entries);
// The first rule of the tree that cannot be stored, as ruleProblem tells it; empty when all can.
QString rightsTreeProblem(const RightsTree& tree);
// The tree in its stored form. Every rule must pass ruleProblem (a longer text is cut).
QByteArray writeRightsTree(const RightsTree& tree);
// The tree read back (Enabled := DefEnabled); empty bytes give an empty tree, bytes that are not a
// stored tree give nothing.
std::optional<RightsTree> readRightsTree(const QByteArray& bytes);

// The stored form of the database's tree; empty when the row or its blob is missing.
QByteArray loadRightsTreeBytes(session::TFDB& fdb);
// The stored tree of the database; an empty tree when the row or its blob is missing. Throws a
// database error, and std::runtime_error when the blob is not a stored tree.
RightsTree loadRightsTree(session::TFDB& fdb);
// Stores the tree as the blob of its row (the row is made when missing). Throws when a rule cannot be
// stored (rightsTreeProblem) or on a database error.
void saveRightsTree(session::TFDB& fdb, const RightsTree& tree);
// The statement that stores bytes as the tree's row.
db::Statement saveRightsTreeStatement(const QByteArray& bytes);

// ---- rule states
void forEachRule(RightsTree& tree, const std::function<void(TrightData&)>& fn);
void forEachRule(const RightsTree& tree, const std::function<void(const TrightData&)>& fn);

// Shows `rights` as states: a rule is switched away from its default exactly when all its entries
// are in the string.
void SetRigths(RightsTree& tree, const QString& rights);
// The rights string of the states: the entries of every rule away from its default.
QString GetRight(const RightsTree& tree);
// The entries of every ticked rule (the group tab).
QString GetSelectedRight(const RightsTree& tree);
// The condition on the rights column `fieldsname` that the ticked rules make: every entry of a rule
// denied by default must be in the rights string, none of a rule allowed by default. An entry of a
// window section counts when the section's name and "(" stand before it and ")" after it (case
// respected); an entry of "all" counts anywhere (case ignored). The entries are bound values; the
// parameters are named RF1, RF2, ... Empty when nothing is ticked.
db::Statement GetSelectedRightasSQLFilter(const RightsTree& tree, const QString& fieldsname);
// Unticks every rule.
void ClearRights(RightsTree& tree);

// Whether a double-click switches the node: never a group, a super administrator's rule only for one.
bool canSwitchRule(const RightsNode& node, bool isAdmin);
// The group tab: each rule's state is kept in BackEnabled and unticked; back on the individual tab
// the states return.
void enterGroupTab(RightsTree& tree);
void leaveGroupTab(RightsTree& tree);
// The state column: "Разрешено"/"Запрещено" on the individual tab, "Выбрано"/"" on the group tab;
// empty for a group.
QString ruleStateText(const RightsNode& node, bool groupTab);

// ---- edits
RightsNode* nodeAt(RightsTree& tree, const NodePath& path);
const RightsNode* nodeAt(const RightsTree& tree, const NodePath& path);
// A new rule from the dialog's fields (entries parsed; Enabled false).
RightsNode makeRule(const QString& name, const QString& entries, bool defEnabled, bool superAdmin);
// Adds `node` as the last child of the selected node's parent (asChild false) or of the selected node
// (asChild true); at the top level when nothing is selected. The path of the new node.
NodePath addNode(RightsTree& tree, const NodePath& selected, bool asChild, RightsNode node);
// Removes the nodes with their children (a path under another removed one is skipped).
void removeNodes(RightsTree& tree, const QList<NodePath>& paths);
// Moves the nodes, in tree order, to be the last children of `target`. Refused (false, nothing moved)
// when the target is one of them or lies under one of them, or names no node.
bool moveNodes(RightsTree& tree, const QList<NodePath>& paths, const NodePath& target);

} // namespace vorlan::access
