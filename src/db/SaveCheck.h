#pragma once
// Optimistic saving of an edited row. An update statement of the form
//   update TABLE set COL=:PARAM, ... where KEY=:KEYPARAM
// writes back every column it names, so a save after another session's committed change would undo
// that change silently. Before the update, the row is locked and its columns are read again in the
// same transaction; when any column the update writes differs from what the row held when it was
// read, the save is refused.
#include "db/DbError.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

namespace vorlan::db {

struct UpdateShape {
    QString table;
    QString keyColumn;
    QString keyParam;
    QList<QPair<QString, QString>> assignments; // column and the parameter that sets it
};
// The shape of an update statement; none when the text is not one plain single-row update by key.
std::optional<UpdateShape> parseUpdateShape(const QString& sql);

// "select C1,C2,... from TABLE where KEY=:KEYPARAM" over the given columns, "with lock" when asked.
QString lockedRowSql(const UpdateShape& shape, const QStringList& columns, bool lock);

// Codes of a row that another transaction holds (no-wait lock conflict, update conflict).
bool isLockConflictCode(long gdsCode);

// Whether two values of one column are the same stored value (nulls equal each other only; numbers
// compare by value whatever their type).
bool sameStoredValue(const QVariant& a, const QVariant& b);

// The refusal of a save whose row another user changed, deleted or holds locked. Its message is the
// operator's; the edit stays in the row.
class SaveConflict : public DbError {
public:
    enum class Kind { Changed, Deleted, Locked };
    explicit SaveConflict(Kind kind, long gdsCode = 0);
    Kind kind() const { return m_kind; }
    static QString messageOf(Kind kind);

private:
    Kind m_kind;
};

} // namespace vorlan::db
