/*
 * Lays out a compiled report into pages. runTemplateQuery turns a template query into a data set:
 * it substitutes placeholders, evaluates and checks each parameter, and runs the SQL between guard
 * calls. ReportRunner::Impl walks the title, every section and the summary. For each master row it
 * opens and closes groups as their condition keys change, runs the detail bands, and places every
 * band through BandLayout, which calls back into Impl to evaluate expressions. Aggregates are kept
 * per report, per group instance or per page in totals. Only Emit mode stores page items in the
 * PreparedDocument, and finalTotals, when given, supplies totals that have not been reached yet.
 */
#include "reports/engine/ReportRunner.h"

#include "reports/engine/BandLayout.h"
#include "reports/engine/QuerySql.h"
#include "reports/engine/ReportError.h"

#include <cmath>

namespace vorlan::reports {
namespace {

// The source must already stand on a row; fields 0 to fieldCount-1 are read in order.
QVariantList readRow(const IReportDataSource& source, int fieldCount) {
    QVariantList row;
    row.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i)
        row << source.value(i);
    return row;
}

// The error is placed at the query's declaration, with the query's name in the band slot, and
// thrown as a ReportException.
[[noreturn]] void failQuery(const QString& key, const QueryDecl& decl, const QString& message) {
    ReportError error;
    error.templateKey = key;
    error.line = decl.pos.line;
    error.column = decl.pos.column;
    error.band = decl.name;
    error.message = message;
    throw ReportException(error);
}

// Why a parameter's value cannot be bound, empty when it can.
QString unreadableValue(const QJSValue& value) {
    // A date whose time is invalid and a NaN or infinite number are refused; any other value, null
    // and strings included, passes.
    if (value.isDate() && !value.toDateTime().isValid())
        return QStringLiteral("значение не читается как дата");
    if (value.isNumber() && !std::isfinite(value.toNumber()))
        return QStringLiteral("значение не читается как число");
    return {};
}

} // namespace

// The same text serves for a query result here and for data sets checked elsewhere against the
// same limit.
QString tooManyRows(const QString& dataset, qint64 limit) {
    return QStringLiteral("в наборе данных «%1» больше %2 строк").arg(dataset).arg(limit);
}

std::unique_ptr<IReportDataSource> runTemplateQuery(const CompiledQuery& query, const RunEnvironment& env,
                                                    const EvalContext& context) {
    const QueryDecl& decl = *query.source;
    const QString& key = env.report.key;
    // Without a runner the report fails instead of reading an empty data set.
    if (!env.queryRunner) failQuery(key, decl, QStringLiteral("запросы шаблона не подключены к базе данных"));
    QString substitutionError;
    // Placeholders are substituted before any parameter is evaluated, and a refused placeholder
    // stops the report with the substitution's message.
    const std::optional<QString> sql = substitutePlaceholders(decl.sql, env.placeholders, &substitutionError);
    if (!sql) failQuery(key, decl, substitutionError);
    const auto evaluate = [&](const QueryParam& param) -> QVariant {
        // The parameter's position in decl.params pairs it with its compiled expression in
        // query.params; this depends on collectParameters handing over references to the elements
        // of decl.params.
        const size_t index = size_t(&param - decl.params.data());
        QString error;
        const std::optional<QJSValue> value = env.engine.evaluate(query.params.at(index), context, &error);
        if (!value) failQuery(key, decl, QStringLiteral("параметр «%1»: %2").arg(param.name, error));
        // An unreadable date or number (a variable that is no date, "Invalid Date", NaN) would bind
        // as nothing and open the query's condition: the report stops instead.
        if (const QString unreadable = unreadableValue(*value); !unreadable.isEmpty())
            failQuery(key, decl,
                      QStringLiteral("параметр «%1» = %2: %3").arg(param.name, param.expression, unreadable));
        return ExpressionEngine::toVariant(*value);
    };
    // Parameter names are taken from the SQL after substitution and passed with the declarations
    // to collectParameters, which gets each value through evaluate.
    const QVariantMap params = collectParameters(parameterNames(*sql), decl.params, evaluate);
    std::unique_ptr<IReportDataSource> result;
    // Each catch below calls queryFinished before it rethrows or fails, so the guard sees the
    // query end on those paths too.
    env.guard.queryStarted();
    try {
        // The runner receives the row limit in its context, and the row count is checked again
        // once it returns.
        QueryContext context{env.limits.datasetRows, {}};
        // The idle callback is set only when the guard is observed, and it just forwards to
        // guard.idle().
        if (env.guard.observed()) context.idle = [&env] { env.guard.idle(); };
        result = env.queryRunner->run(*sql, params, context);
    } catch (const ReportException&) {
        env.guard.queryFinished();
        throw;
    } catch (const std::exception& e) {
        env.guard.queryFinished();
        failQuery(key, decl, QStringLiteral("ошибка запроса: %1").arg(QString::fromUtf8(e.what())));
    }
    env.guard.queryFinished();
    if (!result) failQuery(key, decl, QStringLiteral("запрос не вернул набор данных"));
    // A result one row over the limit already fails, even when the runner returned it.
    if (result->rowCount() > env.limits.datasetRows)
        failQuery(key, decl, tooManyRows(decl.name, env.limits.datasetRows));
    return result;
}

// Walks one run of the report. As the BandLayout evaluator it answers expression, aggregate and
// warning callbacks while bands are laid out.
class ReportRunner::Impl final : public BandLayout::Evaluator {
public:
    Impl(const RunEnvironment& env, Mode mode, int totalPages, const AggregateTable* finalTotals)
        : m_env(env), m_r(env.report), m_mode(mode), m_final(finalTotals),
          m_layout(*this, env.pictures, mode == Mode::Emit, env.limits.textLength) {
        m_context.totalPages = totalPages;
        // One list of instances per aggregate definition; instances are added as they are first
        // reached.
        totals.resize(m_r.aggregates.size());
        // -1 means the group has not opened yet. instanceOf reads it as 0, and the first
        // openGroups raises it to 0.
        m_groupInstance.assign(size_t(m_r.groupCount), -1);
    }

    void run(PreparedDocument* out);

    // BandLayout::Evaluator
    QJSValue evaluate(int expr, const CompiledBand& band, const CompiledObject* object) override;
    void loadAggregates(const std::vector<int>& ids) override;
    void warn(const CompiledBand& band, const CompiledObject& object, const QString& message) override;

    // Pages started by this run, counted from 1; page-scope aggregates use pages - 1 as their
    // instance.
    int pages = 0;
    AggregateTable totals;
    QStringList warnings;

private:
    [[noreturn]] void fail(const CompiledBand* band, const CompiledObject* object,
                           const QString& message) const;
    bool truthy(int expr, const CompiledBand& band);

    int instanceOf(const AggregateDef& def) const;
    QVariant aggregateValue(int slot) const;
    void accumulate(const CompiledBand& band);

    const PageSettings& page() const { return m_r.tpl.page; }
    bool pageFooterHere() const;
    double limit() const;
    void beginPage();
    void finishPage();
    void newPage();
    void put(LaidOutBand& band, double y);
    bool place(const CompiledBand& band);

    DataBinding& binding(const QString& name, const CompiledBand& band);
    void setRow(DataBinding& data, const QVariantList& row);
    void positionAtFirstRows();
    void runSection(const CompiledSection& section);
    void openGroups(const CompiledSection& section, size_t from);
    void closeGroups(const CompiledSection& section, size_t downTo);
    void runDetail(const CompiledBand& detail);

    const RunEnvironment& m_env;
    const CompiledReport& m_r;
    const Mode m_mode;
    const AggregateTable* m_final;
    BandLayout m_layout;
    EvalContext m_context;
    PreparedDocument* m_out = nullptr;
    int m_firstPage = 0;
    double m_y = 0;
    bool m_bodyOnPage = false;
    const CompiledSection* m_section = nullptr;
    std::vector<int> m_groupInstance;
};

void ReportRunner::Impl::fail(const CompiledBand* band, const CompiledObject* object,
                              const QString& message) const {
    ReportError error;
    error.templateKey = m_r.key;
    // The object's position wins over the band's. With neither, line stays 0 and toString leaves
    // the position out.
    const SourcePos pos = object ? object->source->pos : band ? band->source->pos : SourcePos{};
    error.line = pos.line;
    error.column = pos.column;
    if (band) error.band = band->source->name;
    if (object) error.object = object->source->name;
    error.message = message;
    throw ReportException(error);
}

QJSValue ReportRunner::Impl::evaluate(int expr, const CompiledBand& band, const CompiledObject* object) {
    QString error;
    std::optional<QJSValue> value = m_env.engine.evaluate(expr, m_context, &error);
    // A failed evaluation stops the whole run with an error placed at the band and object.
    if (!value) fail(&band, object, error);
    return *value;
}

void ReportRunner::Impl::warn(const CompiledBand& band, const CompiledObject& object,
                              const QString& message) {
    ReportError error;
    error.templateKey = m_r.key;
    error.band = band.source->name;
    error.object = object.source->name;
    error.message = message;
    const QString text = error.toString();
    // Each distinct message is kept once, so an object that fails on every row gives one warning.
    if (!warnings.contains(text)) warnings << text;
}

bool ReportRunner::Impl::truthy(int expr, const CompiledBand& band) {
    // A negative expression index means no condition, and the band counts as true.
    if (expr < 0) return true;
    // The band's aggregates are loaded first so the condition sees the current totals.
    loadAggregates(band.aggregates);
    return evaluate(expr, band, nullptr).toBool();
}

int ReportRunner::Impl::instanceOf(const AggregateDef& def) const {
    switch (def.scope) {
    case AggregateScope::Report:
        return 0;
    case AggregateScope::Group:
        // A group not yet opened reads instance 0.
        return std::max(0, m_groupInstance.at(size_t(def.group)));
    case AggregateScope::Page:
        // Page totals are per page of this run: page 3 uses instance 2.
        return std::max(0, pages - 1);
    }
    return 0;
}

QVariant ReportRunner::Impl::aggregateValue(int slot) const {
    const AggregateDef& def = m_r.aggregates.at(size_t(slot));
    const size_t instance = size_t(instanceOf(def));
    // The given final table wins when it already has this instance; otherwise the running totals
    // are read. So a group header, laid out right after its instance opens, can show the group's
    // whole sum when finalTotals is given.
    const AggregateTable& table = m_final && instance < m_final->at(size_t(slot)).size() ? *m_final : totals;
    const std::vector<AggregateAccumulator>& instances = table.at(size_t(slot));
    const AggregateAccumulator acc =
        instance < instances.size() ? instances[instance] : AggregateAccumulator{};
    switch (def.function) {
    case AggregateFunction::Sum:
        return acc.sum;
    case AggregateFunction::Count:
        return acc.rows;
    case AggregateFunction::Avg:
        // Avg divides by the numeric values only. Count is all placed rows, including rows whose
        // argument was null or not finite.
        return acc.values > 0 ? acc.sum / double(acc.values) : 0.0;
    case AggregateFunction::Min:
        // Min and Max stay null until a numeric value arrives.
        return acc.values > 0 ? QVariant(acc.min) : QVariant();
    case AggregateFunction::Max:
        return acc.values > 0 ? QVariant(acc.max) : QVariant();
    }
    return {};
}

void ReportRunner::Impl::loadAggregates(const std::vector<int>& ids) {
    for (const int slot : ids)
        m_env.engine.setAggregate(slot, aggregateValue(slot));
}

void ReportRunner::Impl::accumulate(const CompiledBand& band) {
    for (size_t slot = 0; slot < m_r.aggregates.size(); ++slot) {
        const AggregateDef& def = m_r.aggregates[slot];
        // An aggregate counts only rows of its own data band, and accumulate is called only after
        // such a row was placed.
        if (def.dataBand != band.dataBand) continue;
        std::vector<AggregateAccumulator>& instances = totals[slot];
        const size_t instance = size_t(instanceOf(def));
        // Instances are created on first use; a skipped page or group instance is filled with zero
        // totals.
        if (instances.size() <= instance) instances.resize(instance + 1);
        AggregateAccumulator& acc = instances[instance];
        ++acc.rows;
        if (def.argument < 0) continue;
        const QJSValue value = evaluate(def.argument, band, nullptr);
        // Null, undefined and non-finite values count as rows but add nothing to sum, min, max or
        // values.
        if (value.isNull() || value.isUndefined()) continue;
        const double number = value.toNumber();
        if (!std::isfinite(number)) continue;
        acc.sum += number;
        // The first numeric value sets min and max outright instead of being compared with the
        // zeros they start from.
        acc.min = acc.values == 0 ? number : std::min(acc.min, number);
        acc.max = acc.values == 0 ? number : std::max(acc.max, number);
        ++acc.values;
    }
}

bool ReportRunner::Impl::pageFooterHere() const {
    // The footer prints from page 2 on, and on page 1 only when the template allows it.
    return m_r.pageFooter && (pages > 1 || m_r.tpl.pageFooter->printOnFirstPage);
}

double ReportRunner::Impl::limit() const {
    // The bottom of the body area is the paper height less the bottom margin and, when a footer
    // prints on this page, its height: 297 paper, 10 margin and a 15 footer give 272.
    const double footer = pageFooterHere() ? m_r.tpl.pageFooter->height : 0.0;
    return page().size().height() - page().bottom - footer;
}

void ReportRunner::Impl::put(LaidOutBand& band, double y) {
    // In the other modes bands are still laid out for page counts and totals, but no items are
    // stored.
    if (m_mode != Mode::Emit || !m_out) return;
    // The page index counts from the start of the whole document; m_firstPage skips pages from
    // earlier preparations this run is appended to.
    PreparedPage& target = m_out->page(m_firstPage + pages - 1);
    const QPointF offset(page().left, y);
    for (PageItem& item : band.items) {
        // Items come in band coordinates and are moved to the left margin and the band's vertical
        // position on the page.
        translateItem(item, offset);
        target.items.push_back(std::move(item));
    }
}

void ReportRunner::Impl::beginPage() {
    // The check comes before the count, so at most limits.pages pages start and the one after that
    // fails.
    if (pages >= m_env.limits.pages)
        fail(nullptr, nullptr, QStringLiteral("в документе больше %1 страниц").arg(m_env.limits.pages));
    m_env.guard.checkpoint();
    ++pages;
    m_context.page = pages;
    // The context's page number is set before any band of the page is laid out, so headers see the
    // new number.
    if (m_mode == Mode::Emit && m_out) m_out->addPage(PreparedPage{page().size(), {}});
    m_y = page().top;
    m_bodyOnPage = false;
    // A title placed here starts no new page, since nothing is in the body yet; it does mark the
    // body as started.
    if (pages == 1 && m_r.title && page().titleBeforeHeader) place(*m_r.title);
    if (m_r.pageHeader && (pages > 1 || m_r.tpl.pageHeader->printOnFirstPage)) {
        LaidOutBand header = m_layout.layout(*m_r.pageHeader);
        if (header.printed) {
            put(header, m_y);
            m_y += header.height;
        }
    }
    // Inside a section its column header is repeated at the top of each new page.
    if (m_section && m_section->columnHeader) {
        LaidOutBand header = m_layout.layout(*m_section->columnHeader);
        if (header.printed) {
            put(header, m_y);
            m_y += header.height;
        }
    }
}

void ReportRunner::Impl::finishPage() {
    if (!pageFooterHere()) return;
    LaidOutBand footer = m_layout.layout(*m_r.pageFooter);
    // The footer is aligned to end at the bottom margin, whatever height the body reached.
    if (footer.printed) put(footer, page().size().height() - page().bottom - footer.height);
}

void ReportRunner::Impl::newPage() {
    // The footer of the old page is laid out before the page counter moves on.
    finishPage();
    beginPage();
}

// Places a body band at the current position, starting a new page first when
// the band asks for it or does not fit. A band taller than a whole page is put
// on a page of its own and runs over the bottom margin.
bool ReportRunner::Impl::place(const CompiledBand& band) {
    LaidOutBand laidOut = m_layout.layout(band);
    if (!laidOut.printed) return false;
    // The 1e-6 tolerance keeps a band that ends exactly at the limit on the page despite rounding.
    const bool wantsNewPage = band.source->startNewPage || m_y + laidOut.height > limit() + 1e-6;
    // On a page with an empty body the band stays even when it is too tall, so one tall band
    // cannot start endless empty pages.
    if (wantsNewPage && m_bodyOnPage) {
        newPage();
        // The second layout may also decide not to print, and then nothing is placed on the new
        // page.
        laidOut = m_layout.layout(band); // Page and page totals changed
        if (!laidOut.printed) return false;
    }
    put(laidOut, m_y);
    m_y += laidOut.height;
    m_bodyOnPage = true;
    return true;
}

DataBinding& ReportRunner::Impl::binding(const QString& name, const CompiledBand& band) {
    // Every data set a band names must be present in the environment, even when it has no source
    // yet.
    const auto it = m_env.data.find(name);
    if (it == m_env.data.end())
        fail(&band, nullptr, QStringLiteral("набор данных «%1» не передан").arg(name));
    return it->second;
}

void ReportRunner::Impl::setRow(DataBinding& data, const QVariantList& row) {
    m_env.engine.setDatasetRow(data.handle, row);
}

void ReportRunner::Impl::positionAtFirstRows() {
    // Before any band prints, each data set shows its first row, or none, so a title or header
    // reading fields sees row one. Each source is rewound afterwards so sections read from the
    // start.
    for (auto& [name, data] : m_env.data) {
        if (!data.source) continue;
        data.source->rewind();
        if (data.source->next())
            setRow(data, readRow(*data.source, int(data.source->fieldNames().size())));
        else
            m_env.engine.clearDatasetRow(data.handle);
        data.source->rewind();
    }
}

void ReportRunner::Impl::openGroups(const CompiledSection& section, size_t from) {
    for (size_t g = from; g < section.groups.size(); ++g) {
        const CompiledGroup& group = section.groups[g];
        // Each opening starts a new instance of the group's aggregates and restarts the line
        // counter.
        ++m_groupInstance[size_t(group.id)];
        m_context.line = 0;
        if (group.header) place(*group.header);
    }
}

void ReportRunner::Impl::closeGroups(const CompiledSection& section, size_t downTo) {
    // Footers close innermost first, from the last group down to the group at downTo.
    for (size_t g = section.groups.size(); g-- > downTo;) {
        const CompiledGroup& group = section.groups[g];
        if (group.footer) place(*group.footer);
    }
}

void ReportRunner::Impl::runSection(const CompiledSection& section) {
    const Band& master = *section.master.source;
    // A master without a data set repeats rows times with no fields.
    DataBinding* data = master.dataset.isEmpty() ? nullptr : &binding(master.dataset, section.master);
    if (data && !data->source)
        fail(&section.master, nullptr, QStringLiteral("набор данных «%1» не открыт").arg(master.dataset));
    const int fields = data ? int(data->source->fieldNames().size()) : 0;
    if (data) data->source->rewind();
    int remaining = master.rows;
    // For rows = 3 this yields true three times and then false, since remaining is tested before
    // it is decremented.
    auto nextRow = [&]() { return data ? data->source->next() : remaining-- > 0; };
    // A master with no rows prints nothing of the section, not even its column header or footer.
    if (!nextRow()) return;

    m_section = &section;
    if (section.columnHeader) place(*section.columnHeader);
    QVariantList previous;
    QVariantList keys;
    bool first = true;
    m_context.line = 0;
    do {
        m_env.guard.checkpoint();
        const QVariantList row = data ? readRow(*data->source, fields) : QVariantList();
        if (data) setRow(*data, row);
        QVariantList newKeys;
        for (const CompiledGroup& group : section.groups)
            newKeys << ExpressionEngine::conditionKey(evaluate(group.condition, section.master, nullptr));
        // changed is the outermost group whose key differs, or groups.size() for no change; on the
        // first row it is 0, so every group opens. Keys [A, X] followed by [A, Y] give 1: only the
        // inner group closes and opens again.
        size_t changed = first ? 0 : section.groups.size();
        for (size_t g = 0; !first && g < section.groups.size(); ++g) {
            if (newKeys.at(qsizetype(g)) != keys.at(qsizetype(g))) {
                changed = g;
                break;
            }
        }
        if (!first && changed < section.groups.size()) {
            // The closing footers are laid out with the previous row loaded, so they show their
            // group's last row; the new row is loaded again for the headers.
            if (data) setRow(*data, previous);
            closeGroups(section, changed);
            if (data) setRow(*data, row);
        }
        if (first || changed < section.groups.size()) openGroups(section, changed);
        ++m_context.line;
        // Totals and detail bands run only when the master band printed.
        if (place(section.master)) {
            accumulate(section.master);
            for (const CompiledBand& detail : section.details)
                runDetail(detail);
        }
        previous = row;
        keys = newKeys;
        first = false;
    } while (nextRow());
    // After the last row every group closes, then the section footer prints.
    closeGroups(section, 0);
    if (section.footer) place(*section.footer);
    m_section = nullptr;
}

void ReportRunner::Impl::runDetail(const CompiledBand& detail) {
    DataBinding& data = binding(detail.source->dataset, detail);
    // A per-row query runs again for each master row with the current context, so its parameters
    // can read the master row; the owned source and the dataset handle are replaced each time.
    if (data.query && data.query->perMasterRow) {
        data.owned = runTemplateQuery(*data.query, m_env, m_context);
        data.source = data.owned.get();
        data.handle = m_env.engine.defineDataset(detail.source->dataset, data.source->fieldNames());
    }
    if (!data.source)
        fail(&detail, nullptr, QStringLiteral("набор данных «%1» не открыт").arg(detail.source->dataset));
    const int fields = int(data.source->fieldNames().size());
    // Detail lines count from 1 within each master row, and the master's line number is restored
    // afterwards for the master's own expressions.
    const int masterLine = m_context.line;
    m_context.line = 0;
    data.source->rewind();
    while (data.source->next()) {
        m_env.guard.checkpoint();
        setRow(data, readRow(*data.source, fields));
        // A row the filter rejects is skipped without counting a line.
        if (!truthy(detail.filter, detail)) continue;
        ++m_context.line;
        if (place(detail)) accumulate(detail);
    }
    m_context.line = masterLine;
}

void ReportRunner::Impl::run(PreparedDocument* out) {
    m_out = out;
    // Pages already in the document stay; this run numbers its own pages from 1 and appends after
    // them.
    m_firstPage = out ? out->pageCount() : 0;
    positionAtFirstRows();
    beginPage();
    // Otherwise the title comes after the first page's headers.
    if (m_r.title && !page().titleBeforeHeader) place(*m_r.title);
    for (const CompiledSection& section : m_r.sections)
        runSection(section);
    if (m_r.summary) place(*m_r.summary);
    // Only the last page's footer is left; every earlier page got its footer in newPage.
    finishPage();
}

ReportRunner::ReportRunner(const RunEnvironment& env, Mode mode, int totalPages,
                           const AggregateTable* finalTotals)
    : m_d(std::make_unique<Impl>(env, mode, totalPages, finalTotals)) {}

ReportRunner::~ReportRunner() = default;

void ReportRunner::run(PreparedDocument* out) {
    m_d->run(out);
}
int ReportRunner::pageCount() const {
    return m_d->pages;
}
AggregateTable ReportRunner::takeTotals() {
    // The totals are moved out, so call this once, after run.
    return std::move(m_d->totals);
}
QStringList ReportRunner::warnings() const {
    return m_d->warnings;
}

} // namespace vorlan::reports
