#pragma once
// Dispatch of listed acts out of the program, without a window: the queue of the landfills' own
// systems (table Logs) and the marking for KESTRA (the waiting bits of SEND_TO_KESTRA with a history
// row). The window asks the operator, calls these and shows what they throw.

#include "db/Statement.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vorlan::db {
class DataSet;
}
namespace vorlan::session {
class TFDB;
}

namespace vorlan::acts {

// One listed act as the dispatch commands need it.
struct ListedAct {
    qint64 IND = 0;
    QVariant POLIGON;       // null when the act names no landfill
    int SEND_TO_KESTRA = 0; // null reads as 0, never marked
};
// The acts of the data set's rows `rows` (row numbers of the data set), in that order.
QList<ListedAct> ListedActs(const db::DataSet& acts, const QList<int>& rows);

// ---- the landfills' queue

// The most acts queued at once.
inline constexpr int kMaxActsToPoligon = 250;
// Why `count` listed acts cannot be queued ("Пожалуйста, выберите хотя бы один акт", "Пожалуйста,
// выберите менее 250 актов"); nothing when they can.
std::optional<QString> PoligonQueueRefusal(int count);
// The question before queuing.
QString PoligonQueueQuestion(int count);
// The columns of an act the landfill's system takes, as written into Logs.SQLs.
QString PoligonQueueColumns();
// One Logs row for the act: the landfill (FILTERID) takes the act (FINDEX) of SCAN_DATA.
db::Statement PoligonQueueStatement(const ListedAct& act);
// Queues the acts for their landfills, one Logs row each in list order, in one transaction: all rows
// are written or none. A count that PoligonQueueRefusal refuses throws std::invalid_argument with its
// message and writes nothing.
void QueueActsToPoligon(session::TFDB& fdb, const QList<ListedAct>& acts);

// ---- the marking for KESTRA

// The waiting bits an act with this SEND_TO_KESTRA is marked with: channel 1 (2) when it failed
// (128) or the act was never marked (0), channel 2 (4) likewise with 256; 0 when it is not marked.
// The stored value is replaced by these bits alone.
int KestraMarkFlags(int SEND_TO_KESTRA);
// Marks the act by the value stored when the statement runs (an act the receiving side changed
// meanwhile is marked by its new value, or left alone when that is no longer eligible) and, only when
// the act was changed, writes the history row of code 77 as user `userId`.
db::Statement MarkForKestraStatement(qint64 IND, int userId);
// Marks the acts whose listed value is eligible, in list order, each in a transaction of its own. A
// database error is thrown on; the acts marked before it stay marked.
void MarkActsForKestra(session::TFDB& fdb, const QList<ListedAct>& acts, int userId);

} // namespace vorlan::acts
