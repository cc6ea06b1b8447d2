#pragma once
// One act: a row of SCAN_DATA with the names the lists join to it. Read from a data set's current
// row or a query's row; written to a data set's fields or to a statement's parameters by column.

#include "db/Statement.h"
#include "db/TextColumns.h"
#include "talons/KeyData.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace vorlan::db {
class DataSet;
class Query;
} // namespace vorlan::db

namespace vorlan::acts {

struct ActRecord {
    QVariant IND; // null for an act not stored yet
    QString DATAKEY, KEY_PART2, KEY_GUID;
    QVariant CARD_ID;
    QDateTime FDATETIME, IN_DATETIME;
    QString FIO, GOS_NOMER;
    int BRUTTO = 0, TARA = 0;
    std::optional<double> VOLUME, COMPACTING;
    int AVG_VES = 0;
    QString AKT_NUM, TALON;
    std::optional<int> CARRIER, POLIGON;
    QVariant UR_NAME_ID;
    int REGION = 0;
    int TARIF = 0;
    QVariant GARBAGE_SOURCE;
    int OPTIONS = 0;
    QString INFO, POLIGON_COMMENT;
    int INFAFROM = 0;
    QVariant GPS_STATUS;
    int SEND_TO_KESTRA = 0;
    int IS_SORT = 0;
    QString VER;
    int VESY_ID = 0;
    QVariant P_USERID, USERID;
    int DEL = 0;
    // Joined by the act list and the print statement: the legal entity's name and the operator's.
    QString POLIGONName, USERNAME;

    // The value of a column by its name (a null value for a null text), invalid for a name that is
    // no column of the record.
    QVariant column(const QString& name) const;
};

// The lengths of the record's stored text columns (SCAN_DATA), for the fields that write them.
const db::TextColumns& actTextColumns();

// Reads a record from a row; `field` gives a column's value, nothing for a column the row does not
// have (its member keeps its default).
ActRecord ReadActRecord(const std::function<std::optional<QVariant>(const QString&)>& field);
ActRecord ActRecordOf(const db::DataSet& acts); // the current row
ActRecord ActRecordOf(const db::Query& q);      // the current row of an open cursor

// The columns each store writes.
// What a key gives an act, written on entry and on editing alike.
const QStringList& ActKeyColumns();
// A new act: the key columns, its key and code payload, and where it came from.
const QStringList& ActInsertColumns();
// An edited act: the key columns, the operator and the sorting mark.
const QStringList& ActEditColumns();
// Every stored column but IND and the ones the database keeps (EDITDATE, PRINTDATE, RAION).
const QStringList& ActAllColumns();

// Writes those columns of the record into the data set's current (edited or appended) row.
void WriteActFields(const ActRecord& act, const QStringList& columns, db::DataSet& acts);
// The record's values for those columns as statement parameters, in the same order.
db::Params ActParams(const ActRecord& act, const QStringList& columns);

// The act a key stores: its values, texts never null (an empty text rather than none), in `region`.
ActRecord ActRecordFromKey(const talons::TKeyData& key, int region);

} // namespace vorlan::acts
