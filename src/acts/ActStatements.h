#pragma once
// The act register's write statements: soft deletion, the update of an act's editable columns, the
// insertion of a new act (plain, or updating the same act already stored), and how an act about to be
// stored is found again among the stored ones.

#include "acts/ActListStatement.h"
#include "talons/KeyData.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace vorlan::acts {

// Soft deletion; the deleting user becomes the act's author, so that the record information shows who
// deleted it.
QString ActDeleteSql(int userId);
QString ActUpdateSql();
QString ActInsertSql();
// The insertion that updates the stored act whose IND the new row carries instead (used for one
// insertion at a time, after the operator agreed to update the act found by SameActStatement).
QString ActInsertOrUpdateSql();

// How an act is known again. A vehicle with a card keys all its acts by the card's code, so the key
// alone is not the act; the unique index SCAN_DATA_IDX3 holds the same identity.
enum class ActIdentity {
    ScannedCode, // the key and the scanned code's payload (KEY_PART2)
    HandEntry,   // the key and the time of weighing (KEY_PART2 empty)
    Unchecked,   // copies (OPTIONS bit 32) and keys beginning with "X": always stored as new acts
};
ActIdentity IdentityOf(const talons::TKeyData& key);

// The statement that finds the stored act (first column IND) the key would store again; none when
// the act is never checked.
std::optional<Statement> SameActStatement(const talons::TKeyData& key);

// The card code (QRCODE) of the registered vehicle with this plate and carrier admitted to the landfill.
Statement CardCodeStatement(const QString& gosNomer, int poligon, int carrier);

// The columns a column alignment may write.
const QStringList& AlignableColumns();
// Writes `value` into `column` of the acts listed (by IND) that hold another value, as user `userId`;
// none for a column that is not alignable or an empty list.
std::optional<Statement> AlignColumnStatement(const QString& column, const QVariant& value,
                                              const QList<qint64>& inds, int userId);

} // namespace vorlan::acts
