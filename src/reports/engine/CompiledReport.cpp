/*
 * Compiles a parsed ReportTemplate into a CompiledReport. Every expression becomes an
 * ExpressionEngine id, and every aggregate call becomes an AggregateDef slot read as __agg[slot].
 * Compiler::run numbers the data bands first, then compiles title, summary, page bands, sections
 * and queries. It passes a Context that names the band or object for errors and sets the aggregate
 * scope, group and default data band. Any error throws ReportException with the template key and
 * source position. The template is moved into the report, so the compiled parts point into the
 * report's own copy.
 */
#include "reports/engine/CompiledReport.h"

#include "reports/engine/ReportError.h"
#include "reports/engine/TextLayout.h"

#include <QHash>

namespace vorlan::reports {
namespace {

// Passed by value, so a band or object can add to it without affecting its siblings.
struct Context {
    const Band* band = nullptr;
    const ReportObject* object = nullptr;
    QString bandName; // when there is no band (queries, groups)
    SourcePos pos;
    AggregateScope scope = AggregateScope::Report;
    int group = -1;
    int defaultDataBand = -1;
    bool aggregatesAllowed = true;
};

// Removes one matching pair of single or double quotes, so 'Main' becomes Main. Mismatched quotes
// or shorter text are returned unchanged.
QString unquoted(const QString& text) {
    if (text.size() >= 2 && (text.front() == QLatin1Char('"') || text.front() == QLatin1Char('\'')) &&
        text.back() == text.front())
        return text.mid(1, text.size() - 2);
    return text;
}

class Compiler {
public:
    Compiler(CompiledReport& report, ExpressionEngine& engine) : m_r(report), m_e(engine) {}
    void run();

private:
    [[noreturn]] void fail(const Context& context, const QString& message) const;
    int compileExpression(const QString& source, const Context& context, std::vector<int>* aggregates);
    int compileOptional(const QString& source, const Context& context, std::vector<int>* aggregates);
    int aggregateSlot(const AggregateCall& call, const QString& source, const Context& context);
    CompiledObject compileObject(const ReportObject& object, Context context);
    CompiledBand compileBand(const Band& band, Context context);
    std::optional<CompiledBand> compileOptional(const std::optional<Band>& band, const Context& context);
    void assignDataBands();
    void compileSection(const DataSection& section, CompiledSection& out);
    void compileQueries();

    CompiledReport& m_r;
    ExpressionEngine& m_e;
    QHash<QString, int> m_dataBands;
    QHash<const Band*, int> m_dataBandOf;
};

void Compiler::fail(const Context& context, const QString& message) const {
    ReportError error;
    error.templateKey = m_r.key;
    // The position comes from the object if there is one, otherwise from the band, otherwise from
    // the context's own position.
    const SourcePos pos = context.object ? context.object->pos
                          : context.band ? context.band->pos
                                         : context.pos;
    error.line = pos.line;
    error.column = pos.column;
    error.band = context.band ? context.band->name : context.bandName;
    error.object = context.object ? context.object->name : QString();
    error.message = message;
    throw ReportException(error);
}

int Compiler::aggregateSlot(const AggregateCall& call, const QString& source, const Context& context) {
    // Count takes 0–1 arguments (a band). Other functions take 1–2 arguments (a value, then a
    // band).
    const bool isCount = call.function == AggregateFunction::Count;
    const qsizetype maxArgs = isCount ? 1 : 2;
    const qsizetype minArgs = isCount ? 0 : 1;
    if (call.args.size() < minArgs || call.args.size() > maxArgs)
        fail(context,
             QStringLiteral("выражение «%1»: неверное число аргументов агрегатной функции").arg(source));
    AggregateDef def;
    def.function = call.function;
    def.scope = context.scope;
    def.group = context.group;
    // The context's default data band applies unless a band is named explicitly. A named band must
    // exist.
    def.dataBand = context.defaultDataBand;
    const qsizetype bandArg = isCount ? 0 : 1;
    if (call.args.size() > bandArg) {
        const QString bandName = unquoted(call.args.at(bandArg));
        if (!m_dataBands.contains(bandName))
            fail(context, QStringLiteral("выражение «%1»: нет бэнда данных «%2»").arg(source, bandName));
        def.dataBand = m_dataBands.value(bandName);
    }
    if (def.dataBand < 0)
        fail(context,
             QStringLiteral("выражение «%1»: в шаблоне нет бэнда данных для агрегатной функции").arg(source));
    // Count has no value to compute. Other functions compile their first argument as a separate
    // expression.
    if (!isCount) {
        QString error;
        def.argument = m_e.compile(call.args.at(0), &error);
        if (def.argument < 0) fail(context, QStringLiteral("выражение «%1»: %2").arg(source, error));
    }
    // Each call gets a new slot, even if the same call appears elsewhere; the slot index is
    // returned.
    m_r.aggregates.push_back(def);
    return int(m_r.aggregates.size()) - 1;
}

int Compiler::compileExpression(const QString& source, const Context& context, std::vector<int>* aggregates) {
    QString error;
    const auto calls = findAggregateCalls(source, &error);
    if (!calls) fail(context, QStringLiteral("выражение «%1»: %2").arg(source, error));
    // Group conditions and query parameters pass no vector, so any aggregate call in them is
    // rejected.
    if (!calls->empty() && (!context.aggregatesAllowed || !aggregates))
        fail(context, QStringLiteral("выражение «%1»: агрегатные функции здесь не допускаются").arg(source));
    QString rewritten = source;
    // Calls are replaced from last to first, so each replacement's change in length does not move
    // the offsets of calls still to be replaced.
    for (auto it = calls->rbegin(); it != calls->rend(); ++it) {
        const int slot = aggregateSlot(*it, source, context);
        aggregates->push_back(slot);
        rewritten.replace(it->start, it->end - it->start, QStringLiteral("__agg[%1]").arg(slot));
        // Aggregate values, like TotalPages, need the whole report to be prepared once before the
        // final pass.
        m_r.needsTwoPasses = true;
    }
    const int id = m_e.compile(rewritten, &error);
    if (id < 0) fail(context, QStringLiteral("выражение «%1»: %2").arg(source, error));
    if (mentionsIdentifier(source, QStringLiteral("TotalPages"))) m_r.needsTwoPasses = true;
    return id;
}

int Compiler::compileOptional(const QString& source, const Context& context, std::vector<int>* aggregates) {
    // A blank or whitespace-only source gives -1, which callers read as "no expression".
    return source.trimmed().isEmpty() ? -1 : compileExpression(source, context, aggregates);
}

CompiledObject Compiler::compileObject(const ReportObject& object, Context context) {
    context.object = &object;
    CompiledObject out;
    out.source = &object;
    out.font = makeFont(object.font);
    out.printIf = compileOptional(object.printIf, context, &out.aggregates);
    if (object.kind == ObjectKind::Text) {
        QString error;
        // Text is split into literal and expression parts. Every other kind of object compiles a
        // single optional expression.
        const auto parts = splitTextTemplate(object.text, &error);
        if (!parts) fail(context, error);
        for (const TextPart& part : *parts) {
            CompiledPart compiled;
            compiled.expression = part.expression;
            if (part.expression)
                compiled.expr = compileExpression(part.text, context, &out.aggregates);
            else
                compiled.literal = part.text;
            out.parts.push_back(compiled);
        }
    } else {
        out.expression = compileOptional(object.expression, context, &out.aggregates);
    }
    return out;
}

CompiledBand Compiler::compileBand(const Band& band, Context context) {
    context.band = &band;
    CompiledBand out;
    out.source = &band;
    out.dataBand = m_dataBandOf.value(&band, -1);
    out.printIf = compileOptional(band.printIf, context, &out.aggregates);
    out.filter = compileOptional(band.filter, context, &out.aggregates);
    for (const ReportObject& object : band.objects) {
        out.objects.push_back(compileObject(object, context));
        // The band stretches when it allows stretching and at least one object has a stretch mode
        // other than None.
        out.stretches = out.stretches || (band.stretch && object.stretch != StretchMode::None);
    }
    return out;
}

std::optional<CompiledBand> Compiler::compileOptional(const std::optional<Band>& band,
                                                      const Context& context) {
    if (!band) return std::nullopt;
    return compileBand(*band, context);
}

void Compiler::assignDataBands() {
    // Ids run through the sections in order: each master, then its details. For duplicate names,
    // QHash::insert keeps the last id.
    auto add = [this](const Band& band) {
        const int id = m_r.dataBandCount++;
        m_dataBands.insert(band.name, id);
        m_dataBandOf.insert(&band, id);
    };
    for (const DataSection& section : m_r.tpl.sections) {
        add(section.master);
        for (const Band& detail : section.details)
            add(detail);
    }
}

void Compiler::compileSection(const DataSection& section, CompiledSection& out) {
    Context context;
    // The master, column header, footer and group bands of a section default to the master's data
    // band.
    context.defaultDataBand = m_dataBandOf.value(&section.master);
    out.master = compileBand(section.master, context);
    out.columnHeader = compileOptional(section.columnHeader, context);
    out.footer = compileOptional(section.footer, context);
    for (const Group& group : section.groups) {
        CompiledGroup compiled;
        compiled.source = &group;
        compiled.id = m_r.groupCount++;
        Context groupContext = context;
        groupContext.bandName = group.name;
        groupContext.pos = group.pos;
        // A group condition cannot contain aggregates.
        groupContext.aggregatesAllowed = false;
        compiled.condition = compileExpression(group.condition, groupContext, nullptr);
        Context bandContext = context;
        // Group header and footer aggregates take group scope with the group's id.
        bandContext.scope = AggregateScope::Group;
        bandContext.group = compiled.id;
        compiled.header = compileOptional(group.header, bandContext);
        compiled.footer = compileOptional(group.footer, bandContext);
        out.groups.push_back(std::move(compiled));
    }
    for (const Band& detail : section.details) {
        // Details start from a fresh context: report scope, and their own data band as the
        // default.
        Context detailContext;
        detailContext.defaultDataBand = m_dataBandOf.value(&detail);
        out.details.push_back(compileBand(detail, detailContext));
    }
}

void Compiler::compileQueries() {
    QStringList detailSets;
    for (const DataSection& section : m_r.tpl.sections)
        for (const Band& detail : section.details)
            detailSets << detail.dataset;
    for (const QueryDecl& query : m_r.tpl.queries) {
        CompiledQuery compiled;
        compiled.source = &query;
        // A query is marked perMasterRow when a detail band's dataset names it.
        compiled.perMasterRow = detailSets.contains(query.name);
        Context context;
        context.bandName = query.name;
        context.pos = query.pos;
        context.aggregatesAllowed = false;
        for (const QueryParam& param : query.params)
            compiled.params.push_back(compileOptional(param.expression, context, nullptr));
        m_r.queries.push_back(compiled);
    }
}

void Compiler::run() {
    assignDataBands();
    Context reportContext;
    // Report-level bands default to data band 0 when the template has any data band.
    reportContext.defaultDataBand = m_r.dataBandCount > 0 ? 0 : -1;
    m_r.title = compileOptional(m_r.tpl.title, reportContext);
    m_r.summary = compileOptional(m_r.tpl.summary, reportContext);
    Context pageContext = reportContext;
    // Page header and footer aggregates take page scope.
    pageContext.scope = AggregateScope::Page;
    m_r.pageHeader = compileOptional(m_r.tpl.pageHeader, pageContext);
    m_r.pageFooter = compileOptional(m_r.tpl.pageFooter, pageContext);
    m_r.sections.resize(m_r.tpl.sections.size());
    for (size_t i = 0; i < m_r.tpl.sections.size(); ++i)
        compileSection(m_r.tpl.sections[i], m_r.sections[i]);
    compileQueries();
}

} // namespace

// Takes the template by value and returns the compiled report; compile errors throw instead of
// returning.
std::unique_ptr<CompiledReport> compileReport(ReportTemplate tpl, const QString& key,
                                              ExpressionEngine& engine) {
    auto report = std::make_unique<CompiledReport>();
    report->tpl = std::move(tpl);
    report->key = key;
    Compiler(*report, engine).run();
    return report;
}

} // namespace vorlan::reports
