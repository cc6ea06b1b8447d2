#include "reports/engine/Report.h"

#include "reports/engine/CompiledReport.h"
#include "reports/engine/ReportRunner.h"
#include "reports/engine/RunGuard.h"
#include "reports/engine/TemplateParser.h"
#include "reports/engine/ValueFormat.h"

#include <QFile>
#include <QFileInfo>

namespace vorlan::reports {

Report::Report() : guard_(std::make_unique<RunGuard>()), document_(std::make_shared<PreparedDocument>()) {}

Report::~Report() = default;

const ReportTemplate* Report::reportTemplate() const {
    return compiled_ ? &compiled_->tpl : nullptr;
}

bool Report::fail(ReportError error) {
    if (error.templateKey.isEmpty()) error.templateKey = key_;
    error_ = std::move(error);
    return false;
}

bool Report::loadFromData(const QByteArray& bytes, const QString& key) {
    error_ = {};
    pictures_.clear();
    if (compiled_ && bytes == bytes_ && key == key_) {
        applyDeclaredVariables();
        return true;
    }
    compiled_.reset();
    engine_.reset();
    bytes_.clear();
    key_ = key;
    variables_.clear();
    fragments_.clear();
    if (bytes.size() > limits_.templateBytes)
        return fail({key,
                     0,
                     0,
                     {},
                     {},
                     QStringLiteral("шаблон занимает %1 байт, больше предела %2 байт")
                         .arg(bytes.size())
                         .arg(limits_.templateBytes)});
    if (bytes.trimmed().isEmpty()) return fail({key, 0, 0, {}, {}, QStringLiteral("шаблон пуст")});
    ReportError error;
    std::optional<ReportTemplate> parsed = parseTemplate(bytes, error, limits_);
    if (!parsed) return fail(error);
    if (key_.isEmpty()) key_ = parsed->name;
    auto engine = std::make_unique<ExpressionEngine>();
    engine->setCounterpartyLookup(counterparty_);
    engine->setGuard(guard_.get());
    // Compiling runs script code too: an expression may close its wrapper.
    guard_->begin(limits_, &engine->jsEngine(), nullptr, nullptr);
    std::unique_ptr<CompiledReport> compiled;
    try {
        compiled = compileReport(std::move(*parsed), key_, *engine);
        QString scriptError;
        if (!compiled->tpl.script.trimmed().isEmpty() &&
            !engine->runScript(compiled->tpl.script, &scriptError)) {
            compiled.reset();
            error = {key_, 0, 0, QStringLiteral("script"), {}, scriptError};
        }
    } catch (const ReportException& e) {
        compiled.reset();
        error = e.error();
    }
    const RunGuard::Trip trip = guard_->end();
    if (!compiled) {
        if (trip != RunGuard::Trip::None) error.message = guard_->message(trip);
        if (trip == RunGuard::Trip::Stopped) guard_->clearStop();
        return fail(error);
    }
    compiled_ = std::move(compiled);
    engine_ = std::move(engine);
    bytes_ = bytes;
    applyDeclaredVariables();
    return true;
}

void Report::clear() {
    compiled_.reset();
    engine_.reset();
    bytes_.clear();
    key_.clear();
    variables_.clear();
    fragments_.clear();
    sources_.clear();
    pictures_.clear();
    documentName_.clear();
    warnings_.clear();
    error_ = {};
    clearPrepared();
}

void Report::applyDeclaredVariables() {
    if (engine_)
        for (auto it = variables_.cbegin(); it != variables_.cend(); ++it)
            engine_->removeVariable(it.key());
    variables_.clear();
    fragments_.clear();
    if (!compiled_) return;
    // The template's own values are as trusted as its SQL text.
    for (const VariableDecl& declared : compiled_->tpl.variables) {
        setVariable(declared.name, declared.value);
        fragments_.insert(declared.name);
    }
}

void Report::setVariable(const QString& name, const QVariant& value) {
    variables_.insert(name, value);
    fragments_.remove(name);
    if (engine_) engine_->setVariable(name, value);
}

void Report::setSqlFragment(const QString& name, const QString& sql) {
    setVariable(name, QVariant(sql));
    fragments_.insert(name);
}

void Report::requestStop() {
    guard_->requestStop();
}

void Report::clearStop() {
    guard_->clearStop();
}

bool Report::stopRequested() const {
    return guard_->stopRequested();
}

void Report::clearVariables() {
    applyDeclaredVariables();
}

void Report::setDataSource(const QString& name, std::shared_ptr<IReportDataSource> source) {
    if (source)
        sources_[name] = std::move(source);
    else
        sources_.erase(name);
}

void Report::setCounterpartyLookup(CounterpartyLookup lookup) {
    counterparty_ = std::move(lookup);
    if (engine_) engine_->setCounterpartyLookup(counterparty_);
}

bool Report::setPicture(const QString& objectName, const QImage& image) {
    const ReportObject* object = compiled_ ? compiled_->tpl.findObject(objectName) : nullptr;
    if (!object || object->kind != ObjectKind::Picture) return false;
    pictures_.insert(objectName, image);
    return true;
}

void Report::clearPrepared() {
    document_ = std::make_shared<PreparedDocument>();
}

PlaceholderText Report::placeholderText(const QString& name) const {
    if (!variables_.contains(name)) return {};
    if (!fragments_.contains(name)) return {PlaceholderText::Kind::PlainText, {}};
    const QVariant value = variables_.value(name);
    if (value.typeId() == QMetaType::QString) return {PlaceholderText::Kind::SqlFragment, value.toString()};
    DisplayFormat format;
    format.decimalSeparator = QStringLiteral(".");
    return {PlaceholderText::Kind::SqlFragment, displayText(value, format)};
}

bool Report::prepare(bool append) {
    error_ = {};
    warnings_.clear();
    if (!compiled_) return fail({key_, 0, 0, {}, {}, QStringLiteral("шаблон не загружен")});
    for (const auto& [name, source] : sources_)
        if (source->rowCount() > limits_.datasetRows)
            return fail({key_, 0, 0, name, {}, tooManyRows(name, limits_.datasetRows)});
    if (!append || document_.use_count() > 1)
        document_ = std::make_shared<PreparedDocument>(append ? *document_ : PreparedDocument());
    PreparedDocument& document = *document_;
    const int pagesBefore = document.pageCount();
    engine_->setNow(printTime_.isValid() ? printTime_ : QDateTime::currentDateTime());
    const QString name = documentName_.isEmpty() ? compiled_->tpl.name : documentName_;

    guard_->begin(limits_, &engine_->jsEngine(), queryRunner_.get(), observer_.get());
    if (observer_) observer_->started(*this, name);
    std::optional<ReportError> failure;
    try {
        runPreparation(document);
    } catch (const ReportException& e) {
        failure = e.error();
    } catch (const std::bad_alloc&) {
        failure = ReportError{key_, 0, 0, {}, {}, QStringLiteral("не хватило памяти")};
    }
    const RunGuard::Trip trip = guard_->end();
    if (observer_) observer_->finished();
    if (failure) {
        while (document.pageCount() > pagesBefore)
            document.removeLastPage();
        if (trip != RunGuard::Trip::None) failure->message = guard_->message(trip);
        if (trip == RunGuard::Trip::Stopped) guard_->clearStop();
        return fail(*failure);
    }
    if (document.name().isEmpty() || !append) document.setName(name);
    return true;
}

// Binds the data sets, runs the template queries and both passes. Throws
// ReportException.
void Report::runPreparation(PreparedDocument& document) {
    std::map<QString, DataBinding> data;
    RunEnvironment env{*compiled_,
                       *engine_,
                       data,
                       pictures_,
                       queryRunner_.get(),
                       [this](const QString& name) { return placeholderText(name); },
                       *guard_,
                       limits_};
    for (const auto& [name, source] : sources_) {
        DataBinding& binding = data[name];
        binding.shared = source;
        binding.source = source.get();
        binding.handle = engine_->defineDataset(name, source->fieldNames());
    }
    for (const CompiledQuery& query : compiled_->queries) {
        const QString& name = query.source->name;
        if (data.count(name)) continue;
        DataBinding& binding = data[name];
        binding.query = &query;
        if (!query.perMasterRow) {
            binding.owned = runTemplateQuery(query, env, EvalContext{});
            binding.source = binding.owned.get();
        }
        binding.handle =
            engine_->defineDataset(name, binding.source ? binding.source->fieldNames() : QStringList());
    }

    int totalPages = 0;
    AggregateTable totals;
    if (compiled_->needsTwoPasses) {
        ReportRunner measure(env, ReportRunner::Mode::Measure, 0, nullptr);
        measure.run(nullptr);
        totalPages = measure.pageCount();
        totals = measure.takeTotals();
    }
    ReportRunner emitting(env, ReportRunner::Mode::Emit, totalPages,
                          compiled_->needsTwoPasses ? &totals : nullptr);
    emitting.run(&document);
    warnings_ = emitting.warnings();
}

} // namespace vorlan::reports
