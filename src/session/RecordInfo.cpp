/*
 * Builds and runs the query behind the record information window. RecordInfoStatement accepts only
 * a listed table and a numeric identifier, and composes the text from them. ReadRecordInfo runs it
 * through TFDB::read and turns the first row into a RecordInfo.
 */
#include "session/RecordInfo.h"

#include "session/TFDB.h"

#include <QDateTime>

namespace vorlan::session {

const QStringList& RecordInfoTables() {
    static const QStringList tables = {
        QStringLiteral("SCAN_DATA"),
        QStringLiteral("SCAN_DATA_HISTORY"),
        QStringLiteral("USERS"),
    };
    return tables;
}

std::optional<db::Statement> RecordInfoStatement(const QString& TableName, const QString& ID) {
    // The table name goes into the text, so it must be one the program knows; the identifier is bound.
    const QString table = TableName.trimmed().toUpper();
    if (!RecordInfoTables().contains(table)) return std::nullopt;
    bool number = false;
    // The identifier must parse as a 64-bit integer after trimming: " 42 " gives 42, while "4a" or
    // "" gives nothing. It is bound as :ID, never pasted into the text.
    const qint64 id = ID.trimmed().toLongLong(&number);
    if (!number) return std::nullopt;
    // History tables have no edit time column. A typed null keeps the result at two columns, so
    // ReadRecordInfo reads both tables the same way.
    const QString date = table.contains(QLatin1String("_HISTORY")) ? QStringLiteral("cast(null as timestamp)")
                                                                   : QStringLiteral("F.Editdate");
    return db::Statement{QStringLiteral("Select ") + date + QStringLiteral(",U.USERNAME from ") + table +
                             QStringLiteral(" F left join users U on U.ind=F.UserId where (F.UserId>0) and "
                                            "(F.ind=:ID)"),
                         {{QStringLiteral("ID"), id}}};
}

std::optional<RecordInfo> ReadRecordInfo(TFDB& fdb, const QString& TableName, const QString& ID) {
    const std::optional<db::Statement> statement = RecordInfoStatement(TableName, ID);
    if (!statement) return std::nullopt;
    std::optional<RecordInfo> info;
    fdb.read(*statement, [&](const db::Query& q) {
        // Only the first row is kept; any further matching rows are skipped.
        if (info) return;
        const QVariant date = q.value(0);
        // A null date (history tables) gives an empty EDITDATE. ID is the trimmed text as asked,
        // not the parsed number.
        info = RecordInfo{date.isNull() ? QString()
                                        : date.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                          q.value(1).toString(), ID.trimmed()};
    });
    return info;
}

} // namespace vorlan::session
