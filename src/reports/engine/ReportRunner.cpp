#include "reports/engine/ReportRunner.h"

#include "reports/engine/BandLayout.h"
#include "reports/engine/QuerySql.h"
#include "reports/engine/ReportError.h"

#include <cmath>

namespace vorlan::reports {
namespace {

QVariantList readRow(const IReportDataSource& source, int fieldCount) {
    QVariantList row;
    row.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i)
        row << source.value(i);
    return row;
}

[[noreturn]] void failQuery(const QString& key, const QueryDecl& decl, const QString& message) {
    ReportError error;
    error.templateKey = key;
    error.line = decl.pos.line;
    error.column = decl.pos.column;
    error.band = decl.name;
    error.message = message;
    throw ReportException(error);
}

} // namespace

QString tooManyRows(const QString& dataset, qint64 limit) {
    return QStringLiteral("в наборе данных «%1» больше %2 строк").arg(dataset).arg(limit);
}

std::unique_ptr<IReportDataSource> runTemplateQuery(const CompiledQuery& query, const RunEnvironment& env,
                                                    const EvalContext& context) {
    const QueryDecl& decl = *query.source;
    const QString& key = env.report.key;
    if (!env.queryRunner) failQuery(key, decl, QStringLiteral("запросы шаблона не подключены к базе данных"));
    QString substitutionError;
    const std::optional<QString> sql = substitutePlaceholders(decl.sql, env.placeholders, &substitutionError);
    if (!sql) failQuery(key, decl, substitutionError);
    const auto evaluate = [&](const QueryParam& param) -> QVariant {
        const size_t index = size_t(&param - decl.params.data());
        QString error;
        const std::optional<QJSValue> value = env.engine.evaluate(query.params.at(index), context, &error);
        if (!value) failQuery(key, decl, QStringLiteral("параметр «%1»: %2").arg(param.name, error));
        return ExpressionEngine::toVariant(*value);
    };
    const QVariantMap params = collectParameters(parameterNames(*sql), decl.params, evaluate);
    std::unique_ptr<IReportDataSource> result;
    env.guard.queryStarted();
    try {
        QueryContext context{env.limits.datasetRows, {}};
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
    if (result->rowCount() > env.limits.datasetRows)
        failQuery(key, decl, tooManyRows(decl.name, env.limits.datasetRows));
    return result;
}

class ReportRunner::Impl final : public BandLayout::Evaluator {
public:
    Impl(const RunEnvironment& env, Mode mode, int totalPages, const AggregateTable* finalTotals)
        : env_(env), r_(env.report), mode_(mode), final_(finalTotals),
          layout_(*this, env.pictures, mode == Mode::Emit, env.limits.textLength) {
        context_.totalPages = totalPages;
        totals_.resize(r_.aggregates.size());
        groupInstance_.assign(size_t(r_.groupCount), -1);
    }

    void run(PreparedDocument* out);

    // BandLayout::Evaluator
    QJSValue evaluate(int expr, const CompiledBand& band, const CompiledObject* object) override;
    void loadAggregates(const std::vector<int>& ids) override;
    void warn(const CompiledBand& band, const CompiledObject& object, const QString& message) override;

    int pages_ = 0;
    AggregateTable totals_;
    QStringList warnings_;

private:
    [[noreturn]] void fail(const CompiledBand* band, const CompiledObject* object,
                           const QString& message) const;
    bool truthy(int expr, const CompiledBand& band);

    int instanceOf(const AggregateDef& def) const;
    QVariant aggregateValue(int slot) const;
    void accumulate(const CompiledBand& band);

    const PageSettings& page() const { return r_.tpl.page; }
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

    const RunEnvironment& env_;
    const CompiledReport& r_;
    const Mode mode_;
    const AggregateTable* final_;
    BandLayout layout_;
    EvalContext context_;
    PreparedDocument* out_ = nullptr;
    int firstPage_ = 0;
    double y_ = 0;
    bool bodyOnPage_ = false;
    const CompiledSection* section_ = nullptr;
    std::vector<int> groupInstance_;
};

void ReportRunner::Impl::fail(const CompiledBand* band, const CompiledObject* object,
                              const QString& message) const {
    ReportError error;
    error.templateKey = r_.key;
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
    std::optional<QJSValue> value = env_.engine.evaluate(expr, context_, &error);
    if (!value) fail(&band, object, error);
    return *value;
}

void ReportRunner::Impl::warn(const CompiledBand& band, const CompiledObject& object,
                              const QString& message) {
    ReportError error;
    error.templateKey = r_.key;
    error.band = band.source->name;
    error.object = object.source->name;
    error.message = message;
    const QString text = error.toString();
    if (!warnings_.contains(text)) warnings_ << text;
}

bool ReportRunner::Impl::truthy(int expr, const CompiledBand& band) {
    if (expr < 0) return true;
    loadAggregates(band.aggregates);
    return evaluate(expr, band, nullptr).toBool();
}

int ReportRunner::Impl::instanceOf(const AggregateDef& def) const {
    switch (def.scope) {
    case AggregateScope::Report:
        return 0;
    case AggregateScope::Group:
        return std::max(0, groupInstance_.at(size_t(def.group)));
    case AggregateScope::Page:
        return std::max(0, pages_ - 1);
    }
    return 0;
}

QVariant ReportRunner::Impl::aggregateValue(int slot) const {
    const AggregateDef& def = r_.aggregates.at(size_t(slot));
    const size_t instance = size_t(instanceOf(def));
    const AggregateTable& table = final_ && instance < final_->at(size_t(slot)).size() ? *final_ : totals_;
    const std::vector<AggregateAccumulator>& instances = table.at(size_t(slot));
    const AggregateAccumulator acc =
        instance < instances.size() ? instances[instance] : AggregateAccumulator{};
    switch (def.function) {
    case AggregateFunction::Sum:
        return acc.sum;
    case AggregateFunction::Count:
        return acc.rows;
    case AggregateFunction::Avg:
        return acc.values > 0 ? acc.sum / double(acc.values) : 0.0;
    case AggregateFunction::Min:
        return acc.values > 0 ? QVariant(acc.min) : QVariant();
    case AggregateFunction::Max:
        return acc.values > 0 ? QVariant(acc.max) : QVariant();
    }
    return {};
}

void ReportRunner::Impl::loadAggregates(const std::vector<int>& ids) {
    for (const int slot : ids)
        env_.engine.setAggregate(slot, aggregateValue(slot));
}

void ReportRunner::Impl::accumulate(const CompiledBand& band) {
    for (size_t slot = 0; slot < r_.aggregates.size(); ++slot) {
        const AggregateDef& def = r_.aggregates[slot];
        if (def.dataBand != band.dataBand) continue;
        std::vector<AggregateAccumulator>& instances = totals_[slot];
        const size_t instance = size_t(instanceOf(def));
        if (instances.size() <= instance) instances.resize(instance + 1);
        AggregateAccumulator& acc = instances[instance];
        ++acc.rows;
        if (def.argument < 0) continue;
        const QJSValue value = evaluate(def.argument, band, nullptr);
        if (value.isNull() || value.isUndefined()) continue;
        const double number = value.toNumber();
        if (!std::isfinite(number)) continue;
        acc.sum += number;
        acc.min = acc.values == 0 ? number : std::min(acc.min, number);
        acc.max = acc.values == 0 ? number : std::max(acc.max, number);
        ++acc.values;
    }
}

bool ReportRunner::Impl::pageFooterHere() const {
    return r_.pageFooter && (pages_ > 1 || r_.tpl.pageFooter->printOnFirstPage);
}

double ReportRunner::Impl::limit() const {
    const double footer = pageFooterHere() ? r_.tpl.pageFooter->height : 0.0;
    return page().size().height() - page().bottom - footer;
}

void ReportRunner::Impl::put(LaidOutBand& band, double y) {
    if (mode_ != Mode::Emit || !out_) return;
    PreparedPage& target = out_->page(firstPage_ + pages_ - 1);
    const QPointF offset(page().left, y);
    for (PageItem& item : band.items) {
        translateItem(item, offset);
        target.items.push_back(std::move(item));
    }
}

void ReportRunner::Impl::beginPage() {
    if (pages_ >= env_.limits.pages)
        fail(nullptr, nullptr, QStringLiteral("в документе больше %1 страниц").arg(env_.limits.pages));
    env_.guard.checkpoint();
    ++pages_;
    context_.page = pages_;
    if (mode_ == Mode::Emit && out_) out_->addPage(PreparedPage{page().size(), {}});
    y_ = page().top;
    bodyOnPage_ = false;
    if (pages_ == 1 && r_.title && page().titleBeforeHeader) place(*r_.title);
    if (r_.pageHeader && (pages_ > 1 || r_.tpl.pageHeader->printOnFirstPage)) {
        LaidOutBand header = layout_.layout(*r_.pageHeader);
        if (header.printed) {
            put(header, y_);
            y_ += header.height;
        }
    }
    if (section_ && section_->columnHeader) {
        LaidOutBand header = layout_.layout(*section_->columnHeader);
        if (header.printed) {
            put(header, y_);
            y_ += header.height;
        }
    }
}

void ReportRunner::Impl::finishPage() {
    if (!pageFooterHere()) return;
    LaidOutBand footer = layout_.layout(*r_.pageFooter);
    if (footer.printed) put(footer, page().size().height() - page().bottom - footer.height);
}

void ReportRunner::Impl::newPage() {
    finishPage();
    beginPage();
}

// Places a body band at the current position, starting a new page first when
// the band asks for it or does not fit. A band taller than a whole page is put
// on a page of its own and runs over the bottom margin.
bool ReportRunner::Impl::place(const CompiledBand& band) {
    LaidOutBand laidOut = layout_.layout(band);
    if (!laidOut.printed) return false;
    const bool wantsNewPage = band.source->startNewPage || y_ + laidOut.height > limit() + 1e-6;
    if (wantsNewPage && bodyOnPage_) {
        newPage();
        laidOut = layout_.layout(band); // Page and page totals changed
        if (!laidOut.printed) return false;
    }
    put(laidOut, y_);
    y_ += laidOut.height;
    bodyOnPage_ = true;
    return true;
}

DataBinding& ReportRunner::Impl::binding(const QString& name, const CompiledBand& band) {
    const auto it = env_.data.find(name);
    if (it == env_.data.end()) fail(&band, nullptr, QStringLiteral("набор данных «%1» не передан").arg(name));
    return it->second;
}

void ReportRunner::Impl::setRow(DataBinding& data, const QVariantList& row) {
    env_.engine.setDatasetRow(data.handle, row);
}

void ReportRunner::Impl::positionAtFirstRows() {
    for (auto& [name, data] : env_.data) {
        if (!data.source) continue;
        data.source->rewind();
        if (data.source->next())
            setRow(data, readRow(*data.source, int(data.source->fieldNames().size())));
        else
            env_.engine.clearDatasetRow(data.handle);
        data.source->rewind();
    }
}

void ReportRunner::Impl::openGroups(const CompiledSection& section, size_t from) {
    for (size_t g = from; g < section.groups.size(); ++g) {
        const CompiledGroup& group = section.groups[g];
        ++groupInstance_[size_t(group.id)];
        context_.line = 0;
        if (group.header) place(*group.header);
    }
}

void ReportRunner::Impl::closeGroups(const CompiledSection& section, size_t downTo) {
    for (size_t g = section.groups.size(); g-- > downTo;) {
        const CompiledGroup& group = section.groups[g];
        if (group.footer) place(*group.footer);
    }
}

void ReportRunner::Impl::runSection(const CompiledSection& section) {
    const Band& master = *section.master.source;
    DataBinding* data = master.dataset.isEmpty() ? nullptr : &binding(master.dataset, section.master);
    if (data && !data->source)
        fail(&section.master, nullptr, QStringLiteral("набор данных «%1» не открыт").arg(master.dataset));
    const int fields = data ? int(data->source->fieldNames().size()) : 0;
    if (data) data->source->rewind();
    int remaining = master.rows;
    auto nextRow = [&]() { return data ? data->source->next() : remaining-- > 0; };
    if (!nextRow()) return;

    section_ = &section;
    if (section.columnHeader) place(*section.columnHeader);
    QVariantList previous;
    QVariantList keys;
    bool first = true;
    context_.line = 0;
    do {
        env_.guard.checkpoint();
        const QVariantList row = data ? readRow(*data->source, fields) : QVariantList();
        if (data) setRow(*data, row);
        QVariantList newKeys;
        for (const CompiledGroup& group : section.groups)
            newKeys << ExpressionEngine::conditionKey(evaluate(group.condition, section.master, nullptr));
        size_t changed = first ? 0 : section.groups.size();
        for (size_t g = 0; !first && g < section.groups.size(); ++g) {
            if (newKeys.at(qsizetype(g)) != keys.at(qsizetype(g))) {
                changed = g;
                break;
            }
        }
        if (!first && changed < section.groups.size()) {
            if (data) setRow(*data, previous);
            closeGroups(section, changed);
            if (data) setRow(*data, row);
        }
        if (first || changed < section.groups.size()) openGroups(section, changed);
        ++context_.line;
        if (place(section.master)) {
            accumulate(section.master);
            for (const CompiledBand& detail : section.details)
                runDetail(detail);
        }
        previous = row;
        keys = newKeys;
        first = false;
    } while (nextRow());
    closeGroups(section, 0);
    if (section.footer) place(*section.footer);
    section_ = nullptr;
}

void ReportRunner::Impl::runDetail(const CompiledBand& detail) {
    DataBinding& data = binding(detail.source->dataset, detail);
    if (data.query && data.query->perMasterRow) {
        data.owned = runTemplateQuery(*data.query, env_, context_);
        data.source = data.owned.get();
        data.handle = env_.engine.defineDataset(detail.source->dataset, data.source->fieldNames());
    }
    if (!data.source)
        fail(&detail, nullptr, QStringLiteral("набор данных «%1» не открыт").arg(detail.source->dataset));
    const int fields = int(data.source->fieldNames().size());
    const int masterLine = context_.line;
    context_.line = 0;
    data.source->rewind();
    while (data.source->next()) {
        env_.guard.checkpoint();
        setRow(data, readRow(*data.source, fields));
        if (!truthy(detail.filter, detail)) continue;
        ++context_.line;
        if (place(detail)) accumulate(detail);
    }
    context_.line = masterLine;
}

void ReportRunner::Impl::run(PreparedDocument* out) {
    out_ = out;
    firstPage_ = out ? out->pageCount() : 0;
    positionAtFirstRows();
    beginPage();
    if (r_.title && !page().titleBeforeHeader) place(*r_.title);
    for (const CompiledSection& section : r_.sections)
        runSection(section);
    if (r_.summary) place(*r_.summary);
    finishPage();
}

ReportRunner::ReportRunner(const RunEnvironment& env, Mode mode, int totalPages,
                           const AggregateTable* finalTotals)
    : d(std::make_unique<Impl>(env, mode, totalPages, finalTotals)) {}

ReportRunner::~ReportRunner() = default;

void ReportRunner::run(PreparedDocument* out) {
    d->run(out);
}
int ReportRunner::pageCount() const {
    return d->pages_;
}
AggregateTable ReportRunner::takeTotals() {
    return std::move(d->totals_);
}
QStringList ReportRunner::warnings() const {
    return d->warnings_;
}

} // namespace vorlan::reports
