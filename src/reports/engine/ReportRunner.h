#pragma once

// One pass over a compiled report: bands placed on pages, aggregates collected.
// The measuring pass only finds page breaks and totals; the emitting pass also
// builds the display lists.

#include "reports/engine/CompiledReport.h"
#include "reports/engine/DataSource.h"
#include "reports/engine/PreparedDocument.h"
#include "reports/engine/QuerySql.h"
#include "reports/engine/ReportLimits.h"
#include "reports/engine/RunGuard.h"

#include <QHash>
#include <QImage>

#include <functional>
#include <map>
#include <memory>

namespace vorlan::reports {

struct AggregateAccumulator {
    double sum = 0;
    qint64 rows = 0;
    qint64 values = 0;
    double min = 0;
    double max = 0;
};
// Per aggregate slot, per scope instance (group occurrence or page).
using AggregateTable = std::vector<std::vector<AggregateAccumulator>>;

// A data set as the report sees it: the source, its script object and, for
// template queries, the query that fills it.
struct DataBinding {
    IReportDataSource* source = nullptr;
    std::unique_ptr<IReportDataSource> owned;
    std::shared_ptr<IReportDataSource> shared;
    int handle = -1;
    const CompiledQuery* query = nullptr;
};

struct RunEnvironment {
    const CompiledReport& report;
    ExpressionEngine& engine;
    std::map<QString, DataBinding>& data;
    const QHash<QString, QImage>& pictures;
    IQueryRunner* queryRunner = nullptr;
    PlaceholderLookup placeholders;
    RunGuard& guard;
    const ReportLimits& limits;
};

// The error text for a data set with more rows than `limit`.
QString tooManyRows(const QString& dataset, qint64 limit);

// Runs a template query: {NAME} placeholders, :PARAM values from expressions.
// Throws ReportException naming the query, also when it returns more rows than
// the limit.
std::unique_ptr<IReportDataSource> runTemplateQuery(const CompiledQuery& query, const RunEnvironment& env,
                                                    const EvalContext& context);

class ReportRunner {
public:
    enum class Mode { Measure, Emit };

    // `finalTotals` are the measuring pass's aggregates, read by the emitting pass.
    ReportRunner(const RunEnvironment& env, Mode mode, int totalPages, const AggregateTable* finalTotals);
    ~ReportRunner();

    // Throws ReportException on an expression or query error, or past a limit.
    void run(PreparedDocument* out);
    int pageCount() const;
    AggregateTable takeTotals();
    QStringList warnings() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_d;
};

} // namespace vorlan::reports
