/*
 * Holds one loaded template and runs it into a prepared document. loadFromData parses and compiles
 * the template and runs its script under the run guard; it keeps the compiled form, its expression
 * engine and the source bytes only when all of that succeeds. prepare then binds the data sources
 * and template queries and runs the layout passes into the shared document. Variables are kept
 * both in m_variables and in the engine, and m_fragments marks which of them placeholderText may
 * hand out as SQL text. Each failure goes through fail, which records the error and returns false.
 */
#include "reports/engine/Report.h"

#include "reports/engine/CompiledReport.h"
#include "reports/engine/ReportRunner.h"
#include "reports/engine/RunGuard.h"
#include "reports/engine/TemplateParser.h"
#include "reports/engine/ValueFormat.h"

#include <QFile>
#include <QFileInfo>

namespace vorlan::reports {

// The guard and an empty document exist from construction, so stop requests and document access
// work before any template is loaded.
Report::Report() : m_guard(std::make_unique<RunGuard>()), m_document(std::make_shared<PreparedDocument>()) {}

Report::~Report() = default;

const ReportTemplate* Report::reportTemplate() const {
    return m_compiled ? &m_compiled->tpl : nullptr;
}

// An error without a template key is given the current key.
bool Report::fail(ReportError error) {
    if (error.templateKey.isEmpty()) error.templateKey = m_key;
    m_error = std::move(error);
    return false;
}

bool Report::loadFromData(const QByteArray& bytes, const QString& key) {
    m_error = {};
    m_pictures.clear();
    // When the same bytes and key are already compiled, nothing is recompiled; only the variables
    // are reset to the template's declarations.
    if (m_compiled && bytes == m_bytes && key == m_key) {
        applyDeclaredVariables();
        return true;
    }
    // All state is reset before the checks, so a failed load leaves no template loaded.
    m_compiled.reset();
    m_engine.reset();
    m_bytes.clear();
    m_key = key;
    m_variables.clear();
    m_fragments.clear();
    if (bytes.size() > m_limits.templateBytes)
        return fail({key,
                     0,
                     0,
                     {},
                     {},
                     QStringLiteral("шаблон занимает %1 байт, больше предела %2 байт")
                         .arg(bytes.size())
                         .arg(m_limits.templateBytes)});
    if (bytes.trimmed().isEmpty()) return fail({key, 0, 0, {}, {}, QStringLiteral("шаблон пуст")});
    ReportError error;
    std::optional<ReportTemplate> parsed = parseTemplate(bytes, error, m_limits);
    if (!parsed) return fail(error);
    // When the caller gives no key, the template's own name becomes the key used in later errors.
    if (m_key.isEmpty()) m_key = parsed->name;
    auto engine = std::make_unique<ExpressionEngine>();
    engine->setCounterpartyLookup(m_counterparty);
    engine->setGuard(m_guard.get());
    // Compiling runs script code too: an expression may close its wrapper.
    m_guard->begin(m_limits, &engine->jsEngine(), nullptr, nullptr);
    std::unique_ptr<CompiledReport> compiled;
    try {
        compiled = compileReport(std::move(*parsed), m_key, *engine);
        QString scriptError;
        if (!compiled->tpl.script.trimmed().isEmpty() &&
            !engine->runScript(compiled->tpl.script, &scriptError)) {
            compiled.reset();
            error = {m_key, 0, 0, QStringLiteral("script"), {}, scriptError};
        }
    } catch (const ReportException& e) {
        compiled.reset();
        error = e.error();
    }
    // When the guard tripped, its reason replaces the error message, and a stop is cleared so the
    // next run does not halt at once.
    const RunGuard::Trip trip = m_guard->end();
    if (!compiled) {
        if (trip != RunGuard::Trip::None) error.message = m_guard->message(trip);
        if (trip == RunGuard::Trip::Stopped) m_guard->clearStop();
        return fail(error);
    }
    // The engine is kept only together with a compiled template, so m_engine is set whenever
    // m_compiled is.
    m_compiled = std::move(compiled);
    m_engine = std::move(engine);
    m_bytes = bytes;
    applyDeclaredVariables();
    return true;
}

void Report::clear() {
    m_compiled.reset();
    m_engine.reset();
    m_bytes.clear();
    m_key.clear();
    m_variables.clear();
    m_fragments.clear();
    m_sources.clear();
    m_pictures.clear();
    m_documentName.clear();
    m_warnings.clear();
    m_error = {};
    clearPrepared();
}

void Report::applyDeclaredVariables() {
    // Every current variable, including those set by the caller, is removed from the engine, so
    // only the declared ones remain afterwards.
    if (m_engine)
        for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it)
            m_engine->removeVariable(it.key());
    m_variables.clear();
    m_fragments.clear();
    if (!m_compiled) return;
    // The template's own values are as trusted as its SQL text.
    for (const VariableDecl& declared : m_compiled->tpl.variables) {
        // setVariable removes the name from m_fragments, so it is marked as a fragment only after
        // being set.
        setVariable(declared.name, declared.value);
        m_fragments.insert(declared.name);
    }
}

void Report::setVariable(const QString& name, const QVariant& value) {
    m_variables.insert(name, value);
    // Setting a value this way turns a former fragment into plain text, which placeholderText will
    // then refuse to paste.
    m_fragments.remove(name);
    if (m_engine) m_engine->setVariable(name, value);
}

void Report::setSqlFragment(const QString& name, const QString& sql) {
    setVariable(name, QVariant(sql));
    m_fragments.insert(name);
}

void Report::requestStop() {
    m_guard->requestStop();
}

void Report::clearStop() {
    m_guard->clearStop();
}

bool Report::stopRequested() const {
    return m_guard->stopRequested();
}

void Report::clearVariables() {
    applyDeclaredVariables();
}

void Report::setDataSource(const QString& name, std::shared_ptr<IReportDataSource> source) {
    // Passing a null source removes the binding of that name.
    if (source)
        m_sources[name] = std::move(source);
    else
        m_sources.erase(name);
}

void Report::setCounterpartyLookup(CounterpartyLookup lookup) {
    m_counterparty = std::move(lookup);
    // Without an engine the lookup is only stored, and loadFromData passes it to the next engine
    // it creates.
    if (m_engine) m_engine->setCounterpartyLookup(m_counterparty);
}

bool Report::setPicture(const QString& objectName, const QImage& image) {
    // Only picture objects of the loaded template accept an image; pictures are dropped on the
    // next load or clear.
    const ReportObject* object = m_compiled ? m_compiled->tpl.findObject(objectName) : nullptr;
    if (!object || object->kind != ObjectKind::Picture) return false;
    m_pictures.insert(objectName, image);
    return true;
}

void Report::clearPrepared() {
    // A new object is made instead of clearing the pages, so anyone still holding the old
    // shared_ptr keeps those pages.
    m_document = std::make_shared<PreparedDocument>();
}

PlaceholderText Report::placeholderText(const QString& name) const {
    if (!m_variables.contains(name)) return {};
    // A variable that is not a fragment yields PlainText with no text, so its value never reaches
    // the SQL.
    if (!m_fragments.contains(name)) return {PlaceholderText::Kind::PlainText, {}};
    const QVariant value = m_variables.value(name);
    if (value.typeId() == QMetaType::QString) return {PlaceholderText::Kind::SqlFragment, value.toString()};
    DisplayFormat format;
    // A decimal separator of "." is used for non-string values; for example, 2.5 is pasted as
    // "2.5", not "2,5".
    format.decimalSeparator = QStringLiteral(".");
    return {PlaceholderText::Kind::SqlFragment, displayText(value, format)};
}

bool Report::prepare(bool append) {
    m_error = {};
    m_warnings.clear();
    if (!m_compiled) return fail({m_key, 0, 0, {}, {}, QStringLiteral("шаблон не загружен")});
    // Row limits are checked before anything is changed.
    for (const auto& [name, source] : m_sources)
        if (source->rowCount() > m_limits.datasetRows)
            return fail({m_key, 0, 0, name, {}, tooManyRows(name, m_limits.datasetRows)});
    // The document is replaced when not appending, or when another holder shares it; appending
    // then copies the old pages, so a viewer holding the old document sees no change.
    if (!append || m_document.use_count() > 1)
        m_document = std::make_shared<PreparedDocument>(append ? *m_document : PreparedDocument());
    PreparedDocument& document = *m_document;
    // This page count is used to roll back only the pages that this run adds.
    const int pagesBefore = document.pageCount();
    m_engine->setNow(m_printTime.isValid() ? m_printTime : QDateTime::currentDateTime());
    const QString name = m_documentName.isEmpty() ? m_compiled->tpl.name : m_documentName;

    m_guard->begin(m_limits, &m_engine->jsEngine(), m_queryRunner.get(), m_observer.get());
    if (m_observer) m_observer->started(*this, name);
    std::optional<ReportError> failure;
    try {
        runPreparation(document);
    } catch (const ReportException& e) {
        failure = e.error();
    } catch (const std::bad_alloc&) {
        failure = ReportError{m_key, 0, 0, {}, {}, QStringLiteral("не хватило памяти")};
    }
    const RunGuard::Trip trip = m_guard->end();
    if (m_observer) m_observer->finished();
    if (failure) {
        // On failure only the pages added by this run are removed; pages appended earlier are
        // kept.
        while (document.pageCount() > pagesBefore)
            document.removeLastPage();
        if (trip != RunGuard::Trip::None) failure->message = m_guard->message(trip);
        if (trip == RunGuard::Trip::Stopped) m_guard->clearStop();
        return fail(*failure);
    }
    // A fresh document always takes the name; an appended document takes it only when it has none
    // yet.
    if (document.name().isEmpty() || !append) document.setName(name);
    return true;
}

// Binds the data sets, runs the template queries and both passes. Throws
// ReportException.
void Report::runPreparation(PreparedDocument& document) {
    std::map<QString, DataBinding> data;
    RunEnvironment env{*m_compiled,
                       *m_engine,
                       data,
                       m_pictures,
                       m_queryRunner.get(),
                       [this](const QString& name) { return placeholderText(name); },
                       *m_guard,
                       m_limits};
    // Caller data sources are bound first, and a template query with the same name is then
    // skipped, so caller data takes the place of that query.
    for (const auto& [name, source] : m_sources) {
        DataBinding& binding = data[name];
        binding.shared = source;
        binding.source = source.get();
        binding.handle = m_engine->defineDataset(name, source->fieldNames());
    }
    for (const CompiledQuery& query : m_compiled->queries) {
        const QString& name = query.source->name;
        if (data.count(name)) continue;
        DataBinding& binding = data[name];
        binding.query = &query;
        // Queries run per master row are not run here; the dataset is defined with no fields and
        // no source until the runner fills it.
        if (!query.perMasterRow) {
            binding.owned = runTemplateQuery(query, env, EvalContext{});
            binding.source = binding.owned.get();
        }
        binding.handle =
            m_engine->defineDataset(name, binding.source ? binding.source->fieldNames() : QStringList());
    }

    int totalPages = 0;
    AggregateTable totals;
    // When two passes are needed, a measuring pass counts the pages and totals, and the emitting
    // pass receives them.
    if (m_compiled->needsTwoPasses) {
        ReportRunner measure(env, ReportRunner::Mode::Measure, 0, nullptr);
        measure.run(nullptr);
        totalPages = measure.pageCount();
        totals = measure.takeTotals();
    }
    ReportRunner emitting(env, ReportRunner::Mode::Emit, totalPages,
                          m_compiled->needsTwoPasses ? &totals : nullptr);
    emitting.run(&document);
    m_warnings = emitting.warnings();
}

} // namespace vorlan::reports
