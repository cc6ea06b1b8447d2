#pragma once
// The act register's command flows, apart from its window: each asks what it must, runs the logic
// command with a progress box or busy notice, and shows what stopped it. The register only wires its
// buttons and menu items to them and reopens its list.
//
// The group command: the group-print window chooses the acts and the job (print their weighing acts,
// renumber them and make talons, or copy them to the dump sites); the job then runs over the acts the
// register lists.

#include "db/Statement.h"
#include "frame/WindowContext.h"

#include <QDate>
#include <QList>

#include <optional>

class QWidget;

namespace vorlan::db {
class DataSet;
}
namespace vorlan::session {
class TFDB;
}
namespace vorlan::widgets {
class DataGrid;
}

namespace vorlan::acts {

enum class GroupJobKind { Print, Renumber, CopyDumps };

struct GroupJob {
    db::Statement filter; // the chosen acts, without "Where": it replaces the register's filters
    GroupJobKind kind = GroupJobKind::Print;
    int printForm = 0; // the weighing act's form when printing
};

// Opens the group-print window on the register's period (renumbering offered only to the users
// allowed it; a register that shows deleted acts prints them at most). Nothing when cancelled.
std::optional<GroupJob> chooseGroupJob(const frame::WindowContext& context, QWidget* parent,
                                       const QDate& from, const QDate& to, bool deletedActs);

// Runs the job over the acts of the list's `rows` (a renumbering after its question), the progress
// and the busy notice over `grid`; shows what stopped it and the printed document in a preview.
void runGroupJob(const frame::WindowContext& context, const GroupJob& job, db::DataSet& acts,
                 const QList<int>& rows, widgets::DataGrid& grid, QWidget* parent);

struct ActRecord;

// Aligning a column: after the question, the column's field of every listed act takes the current
// act's value. False when nothing ran (no such column, or the answer was "Нет").
bool alignColumn(session::TFDB& fdb, db::DataSet& acts, widgets::DataGrid& grid, int column, QWidget* parent);

// Dispatch of the listed acts: one row each in the landfills' queue (at most 250, after the
// question), and the marking for KESTRA with its history rows.
void sendActsToPoligon(session::TFDB& fdb, const db::DataSet& acts, const QList<int>& rows,
                       widgets::DataGrid& grid, QWidget* parent);
void markActsForDispatch(session::TFDB& fdb, const db::DataSet& acts, const QList<int>& rows,
                         widgets::DataGrid& grid, QWidget* parent);

// Storing an edited act. A save refused because another user changed the act since it was read
// leaves nothing written; the act is re-read so that the operator sees its new state (Conflict).
enum class EditOutcome { Saved, Conflict, Failed };
EditOutcome storeEditedAct(db::DataSet& acts, const ActRecord& act, QWidget* parent);
// Re-reads the current act after it was stored, so that the list shows what the database made of it.
void refreshStoredAct(db::DataSet& acts, QWidget* parent);

} // namespace vorlan::acts
