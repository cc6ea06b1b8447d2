/*
 * Carries out the register's storing commands against the session's database and the register's
 * data set. The lookups (card code, landfill region, stored act with the same key) each run one
 * read through the session. InsertAct and StoreEditedAct write a record's columns into the data
 * set's current row and post it. On any exception they cancel the row so the data set is not left
 * mid-append or mid-edit. Aligning a column first collects the INDs of the loaded rows that
 * differ, then writes the value in chunks, each through its own execEdit call, reporting after
 * each chunk.
 */
#include "acts/ActCommands.h"

#include "acts/ActStatements.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "session/SchemaCheck.h"
#include "session/TFDB.h"

namespace vorlan::acts {

std::optional<QString> FindCardQRCode(session::TFDB& fdb, const QString& gosNomer, int poligon, int carrier) {
    std::optional<QString> code;
    fdb.read(CardCodeStatement(gosNomer, poligon, carrier), [&](const db::Query& q) {
        // The read callback can run for several rows; only the first row's code is kept, so later
        // matches are ignored.
        if (!code) code = q.value(0).toString();
    });
    return code;
}

int newActRegion(session::TFDB& fdb, int poligon) {
    // A positive user region wins without a query: a user of region 3 stores every new act under
    // 3, whatever the landfill.
    if (fdb.CurrentUser.REGION > 0) return fdb.CurrentUser.REGION;
    const QVariant region = fdb.readValue(
        {QStringLiteral("select REGION from POLIGONS where IND=:IND"), {{QStringLiteral("IND"), poligon}}});
    // A null result, such as a landfill with no region, reads as region 0.
    return region.isNull() ? 0 : region.toInt();
}

int editedActRegion(int userRegion, int actRegion) {
    return userRegion > 0 ? userRegion : actRegion;
}

void requireActSchema(session::TFDB& fdb) {
    session::requireSchemaObjects(fdb, {&session::kActIdentityIndex, &session::kLandfillNameTrigger});
}

QString KeyWithoutCard(const QDateTime& now) {
    // The key carries seconds, so two entries within the same second produce the same key.
    return now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QVariant FindSameAct(session::TFDB& fdb, const talons::TKeyData& key) {
    const std::optional<Statement> same = SameActStatement(key);
    // When SameActStatement yields no statement for the key, the act is not checked and the result
    // is null, which InsertAct treats as a plain insertion.
    return same ? fdb.readValue(*same) : QVariant();
}

void InsertAct(db::DataSet& acts, const ActRecord& act, const QVariant& sameInd) {
    try {
        // The data set is opened only when inactive, so an already shown list is not reopened.
        if (!acts.isActive()) acts.open();
        acts.append();
        // Presetting IND to the stored act's IND is what lets the insert-or-update statement reach
        // that row; without sameInd the IND field is left as the append set it.
        if (!sameInd.isNull()) acts.setFieldValue(QStringLiteral("IND"), sameInd);
        WriteActFields(act, ActInsertColumns(), acts);
        // The stored act with the same card is updated by this insertion only.
        acts.postInsert(sameInd.isNull() ? ActInsertSql() : ActInsertOrUpdateSql());
    } catch (...) {
        // Cancels the half-written appended row before the error goes on, so the data set returns
        // to browsing.
        acts.cancel();
        throw;
    }
}

bool IsDuplicateAct(const std::exception& e) {
    // A duplicate key, and of the act identity index: a clash of the generated IND is no duplicate act.
    const auto* error = dynamic_cast<const db::DbError*>(&e);
    // Any other exception type, or another error code, is not a duplicate act.
    if (!error || (error->gdsCode() != db::gds::unique_key_violation && error->gdsCode() != db::gds::no_dup))
        return false;
    // The index is recognised only by its name appearing in the server's message text.
    return error->message().contains(QLatin1String(session::kActIdentityIndex.name));
}

void StoreEditedAct(db::DataSet& acts, const ActRecord& act) {
    try {
        acts.edit();
        WriteActFields(act, ActEditColumns(), acts);
        acts.post();
    } catch (...) {
        acts.cancel();
        throw;
    }
}

QList<qint64> ActsToAlign(const db::DataSet& acts, const QString& column, const QVariant& value) {
    QList<qint64> inds;
    const int fieldColumn = acts.fieldIndex(column);
    const int indColumn = acts.fieldIndex(QStringLiteral("IND"));
    // When either column is missing from the data set, nothing is listed and so nothing is
    // aligned.
    if (fieldColumn < 0 || indColumn < 0) return inds;
    for (int row = 0; row < acts.recordCount(); ++row)
        if (acts.value(row, fieldColumn) != value) inds << acts.value(row, indColumn).toLongLong();
    return inds;
}

AlignOutcome AlignColumnValues(session::TFDB& fdb, const QString& column, const QVariant& value,
                               const QList<qint64>& inds, const std::function<bool(int done)>& progress,
                               int chunk) {
    AlignOutcome outcome;
    // For 450 INDs and chunk 200 the parts are 0..199, 200..399 and 400..449, and progress is
    // called with 200, 400 and 450.
    for (qsizetype first = 0; first < inds.size(); first += chunk) {
        const QList<qint64> part = inds.mid(first, chunk);
        const std::optional<Statement> update =
            AlignColumnStatement(column, value, part, fdb.CurrentUser.IND);
        // With no statement for a part, the loop ends and done counts only the chunks already
        // written.
        if (!update) break;
        fdb.execEdit(*update);
        outcome.done += int(part.size());
        if (progress && !progress(int(first + part.size()))) {
            // A stop requested after the last chunk leaves stopped false, since no listed act
            // remains unhandled.
            outcome.stopped = first + part.size() < inds.size();
            break;
        }
    }
    return outcome;
}

} // namespace vorlan::acts
