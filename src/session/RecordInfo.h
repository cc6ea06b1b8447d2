#pragma once
// When a record was last stored and by whom, for the record information window: the statement and
// its reading, for the tables whose records keep their author.

#include "db/Statement.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vorlan::session {

class TFDB;

// What the window shows of one record.
struct RecordInfo {
    QString EDITDATE; // "dd.MM.yyyy hh:mm:ss"; empty for a history table
    QString USERNAME; // empty when the author is not a user any more
    QString ID;       // the record's identifier as asked
};

// The tables whose records keep their author (USERID) and identity (IND), with their edit time
// (EDITDATE) except the history tables.
const QStringList& RecordInfoTables();

// The statement for the record `ID` of `TableName`: the edit time (null for a table whose name holds
// "_HISTORY") and the author's name, for a record stored by a user (USERID > 0). Nothing when the table
// is not one of RecordInfoTables() (any letter case) or the identifier is not a whole number.
std::optional<db::Statement> RecordInfoStatement(const QString& TableName, const QString& ID);

// The record's information; nothing when the record does not exist, was not stored by a user, or the
// statement refuses the table or the identifier. A database error is thrown on.
std::optional<RecordInfo> ReadRecordInfo(TFDB& fdb, const QString& TableName, const QString& ID);

} // namespace vorlan::session
