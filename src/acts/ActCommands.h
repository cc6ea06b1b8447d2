#pragma once
// The register's commands that store acts, without a window: the window asks the operator, calls
// these and shows what they report (errors arrive as exceptions).

#include "acts/ActRecord.h"
#include "talons/KeyData.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>

namespace vorlan::db {
class DataSet;
}
namespace vorlan::session {
class TFDB;
}

namespace vorlan::acts {

// The card code of the registered vehicle with this plate and carrier admitted to the landfill;
// nothing when there is none.
std::optional<QString> FindCardQRCode(session::TFDB& fdb, const QString& gosNomer, int poligon, int carrier);
// The key of an act whose vehicle has no card: the moment of entry.
QString KeyWithoutCard(const QDateTime& now);

// The region a new act is stored under: the user's own region, or for a user of all regions (0 or
// less) the landfill's (POLIGONS.REGION).
int newActRegion(session::TFDB& fdb, int poligon);
// The region an edited act is stored under: the user's own region, or for a user of all regions the
// act's own, which a save never moves.
int editedActRegion(int userRegion, int actRegion);

// Throws session::SchemaOutdated when the database lacks what storing an act needs (the act identity
// index, the trigger that names the landfill).
void requireActSchema(session::TFDB& fdb);

// The IND of the stored act the key would store again; null when there is none or the act is never
// checked (copies).
QVariant FindSameAct(session::TFDB& fdb, const talons::TKeyData& key);

// Appends the act to the register's data set and posts it (the row is re-read by the data set when it
// refreshes after a post). With `sameInd` the insertion updates that stored act instead. On an error
// the append is cancelled and the error thrown on.
void InsertAct(db::DataSet& acts, const ActRecord& act, const QVariant& sameInd = {});
// Whether an insertion failed because the act is stored already (its identity index).
bool IsDuplicateAct(const std::exception& e);

// Stores the edited columns of `act` into the data set's current act. On an error (db::SaveConflict
// when another user changed or deleted the act since it was read) the edit is cancelled and the
// error thrown on.
void StoreEditedAct(db::DataSet& acts, const ActRecord& act);

// The acts (IND) among the data set's rows whose `column` differs from `value`.
QList<qint64> ActsToAlign(const db::DataSet& acts, const QString& column, const QVariant& value);

struct AlignOutcome {
    int done = 0;         // listed acts handled (those that already held the value are left alone)
    bool stopped = false; // `progress` asked to stop
};
// Writes `value` into `column` of the listed acts in statements of `chunk` acts, each committed on
// its own; `progress(done)` follows each chunk and returns false to stop there. A database error is
// thrown on; the chunks committed before it stay.
AlignOutcome AlignColumnValues(session::TFDB& fdb, const QString& column, const QVariant& value,
                               const QList<qint64>& inds, const std::function<bool(int done)>& progress = {},
                               int chunk = 200);

} // namespace vorlan::acts
