#include "reports/ProgramReport.h"

#include "db/Numeric.h"
#include "db/Query.h"
#include "db/TFDB.h"
#include "db/Transaction.h"
#include "refdata/Spravochnik.h"
#include "reports/engine/Report.h"

namespace vorlan::reports {
namespace {

// Exact NUMERIC values reach the script as numbers.
QVariant scriptValue(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<db::Numeric>()) return value.value<db::Numeric>().toDouble();
    return value;
}

QStringList fieldNames(const db::Query& query) {
    QStringList names;
    for (const db::FieldInfo& field : query.fields())
        names << field.name;
    return names;
}

} // namespace

std::unique_ptr<IReportDataSource> FirebirdQueryRunner::run(const QString& sql, const QVariantMap& params) {
    db::Query query(db_, tx_, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (query.hasParam(it.key())) query.bind(it.key(), it.value());
    query.execute();
    auto rows = std::make_unique<MemoryDataSource>(fieldNames(query));
    while (query.next()) {
        QVariantList row = query.takeRow();
        for (QVariant& value : row)
            value = scriptValue(value);
        rows->addRow(std::move(row));
    }
    query.close();
    tx_.commit();
    return rows;
}

std::shared_ptr<FirebirdQueryRunner> makeQueryRunner(db::TFDB& fdb) {
    return std::make_shared<FirebirdQueryRunner>(fdb.database(), fdb.SelectTransaction());
}

CounterpartyLookup makeCounterpartyLookup(const db::TFDB& fdb) {
    return [&fdb](int id) { return refdata::CarrierNameByID(fdb.CarrierCach, id, false); };
}

void InstallReportServices(db::TFDB& fdb, Report& report) {
    report.setQueryRunner(makeQueryRunner(fdb));
    report.setCounterpartyLookup(makeCounterpartyLookup(fdb));
}

} // namespace vorlan::reports
