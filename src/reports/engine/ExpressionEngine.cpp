/*
 * Wraps one QJSEngine that runs a report's script code. The constructor exposes ScriptFunctions as
 * __vorlan, runs the prelude that defines the global wrappers and the __agg array, and keeps the
 * dataset factory. compile() turns each expression into a function of Page, TotalPages, Date,
 * Time, Now and Line and stores it by index. evaluate() calls that function with m_callArgs:
 * setNow fills the three time slots once, and every call refreshes the other three. Data set rows
 * and aggregate values are written into script objects that expressions read. Every script call
 * runs inside a ScriptScope and collects any pending exception through takeError.
 */
#include "reports/engine/ExpressionEngine.h"

#include "reports/engine/ReportFunctions.h"
#include "reports/engine/RunGuard.h"
#include "reports/engine/ValueFormat.h"

#include <algorithm>
#include <cmath>

namespace vorlan::reports {
namespace {

// Script glue: globalThis (expressions shadow Date), the functions by their
// template names, and data set objects
// that refuse unknown fields (a lower-case field name finds the upper-case one).
const char* const kPrelude = R"JS(
var globalThis = (function () { return this; })();
var RubToStr = function (Rubs) { return __vorlan.RubToStr(Rubs); };
var CountToStr = function (Fcount) { return __vorlan.CountToStr(Fcount); };
var GOSNomerBeauty = function (NOMER) { return __vorlan.GOSNomerBeauty(NOMER); };
var GetKontragent = function (id) { return __vorlan.GetKontragent(id); };
var TalonDateToStr = function (DT) { return __vorlan.TalonDateToStr(DT); };
var FormatFloat = function (pattern, value) { return __vorlan.FormatFloat(pattern, value); };
var FormatDateTime = function (pattern, value) { return __vorlan.FormatDateTime(pattern, value); };
var __agg = [];
)JS";

// Returns [fields, proxy]. C++ writes row values into the plain object, and expressions read them
// through the proxy. A missing key such as netto falls back to NETTO, and an unknown key throws a
// ReferenceError. Symbol keys and keys found through `in`, including inherited ones such as
// toString, pass straight through.
const char* const kDatasetFactory = R"JS(
(function (name) {
    var fields = {};
    var proxy = new Proxy(fields, {
        get: function (target, key) {
            if (typeof key !== 'string' || key in target)
                return target[key];
            var upper = key.toUpperCase();
            if (upper in target)
                return target[upper];
            throw new ReferenceError('поле ' + name + '.' + key + ' не найдено');
        }
    });
    return [fields, proxy];
})
)JS";

// Non-Error values are shown by toString. Error objects are shown as "name: message", or as the
// message alone when the name is empty.
QString errorText(const QJSValue& error) {
    if (!error.isError()) return error.toString();
    const QString name = error.property(QStringLiteral("name")).toString();
    const QString message = error.property(QStringLiteral("message")).toString();
    return name.isEmpty() ? message : name + QStringLiteral(": ") + message;
}

// Marks script code running for the guard (a watchdog interrupts it when it runs too long).
class ScriptScope {
public:
    // A null guard makes the scope do nothing, so an engine without a guard runs scripts
    // uninterrupted.
    explicit ScriptScope(RunGuard* guard) : m_guard(guard) {
        if (m_guard) m_guard->scriptStarted();
    }
    ~ScriptScope() {
        if (m_guard) m_guard->scriptFinished();
    }
    ScriptScope(const ScriptScope&) = delete;
    ScriptScope& operator=(const ScriptScope&) = delete;

private:
    RunGuard* m_guard;
};

} // namespace

// m_js is declared before m_functions, so the engine exists before ScriptFunctions takes a
// reference to it.
ExpressionEngine::ExpressionEngine() : m_functions(std::make_unique<ScriptFunctions>(m_js)) {
    // CppOwnership stops the script garbage collector from deleting an object that the unique_ptr
    // owns.
    QJSEngine::setObjectOwnership(m_functions.get(), QJSEngine::CppOwnership);
    m_js.globalObject().setProperty(QStringLiteral("__vorlan"), m_js.newQObject(m_functions.get()));
    m_js.evaluate(QString::fromUtf8(kPrelude));
    // Holds the same array object as the global __agg, so a setAggregate write is visible to
    // expressions that read __agg[id].
    m_aggregates = m_js.globalObject().property(QStringLiteral("__agg"));
    m_datasetFactory = m_js.evaluate(QString::fromUtf8(kDatasetFactory));
    // Gives Date, Time and Now a value even when the caller never calls setNow.
    setNow(QDateTime::currentDateTime());
}

ExpressionEngine::~ExpressionEngine() = default;

void ExpressionEngine::setCounterpartyLookup(CounterpartyLookup lookup) {
    m_functions->setCounterpartyLookup(std::move(lookup));
}

void ExpressionEngine::setNow(const QDateTime& now) {
    // The order matches the wrapper's parameters. Slots 0, 1 and 5 are placeholders that evaluate
    // overwrites. Date is midnight of the day, and Time is text such as 14:05:09.
    m_callArgs = {QJSValue(0),
                  QJSValue(0),
                  m_js.toScriptValue(now.date().startOfDay()),
                  QJSValue(now.time().toString(QStringLiteral("HH:mm:ss"))),
                  m_js.toScriptValue(now),
                  QJSValue(0)};
}

QString ExpressionEngine::takeError() {
    // catchError clears the pending exception, so the next call starts clean.
    if (!m_js.hasError()) return {};
    return errorText(m_js.catchError());
}

int ExpressionEngine::compile(const QString& expression, QString* error) {
    // Whatever the expression throws reaches C++ as an Error object.
    const QString source =
        QStringLiteral("(function (Page, TotalPages, Date, Time, Now, Line) { try { return (\n") +
        expression +
        QStringLiteral("\n); } catch (e) { throw (e instanceof Error) ? e : new Error(String(e)); } })");
    QJSValue function;
    {
        // The text may close the wrapper and run code of its own.
        const ScriptScope scope(m_guard);
        function = m_js.evaluate(source);
    }
    // A failure shows up in one of three ways: a pending exception, an Error value as the result,
    // or a result that cannot be called.
    QString problem = takeError();
    if (problem.isEmpty() && function.isError()) problem = errorText(function);
    if (problem.isEmpty() && !function.isCallable()) problem = QStringLiteral("выражение не разобрано");
    if (!problem.isEmpty()) {
        if (error) *error = problem;
        return -1;
    }
    // The id is the function's index in m_compiled and stays valid while the engine lives.
    m_compiled.push_back(function);
    return int(m_compiled.size()) - 1;
}

std::optional<QJSValue> ExpressionEngine::evaluate(int id, const EvalContext& context, QString* error) {
    m_callArgs[0] = QJSValue(context.page);
    m_callArgs[1] = QJSValue(context.totalPages);
    m_callArgs[5] = QJSValue(context.line);
    QJSValue result;
    {
        const ScriptScope scope(m_guard);
        // at() throws std::out_of_range for an id that compile did not return, including -1.
        result = m_compiled.at(size_t(id)).call(m_callArgs);
    }
    QString problem = takeError();
    if (problem.isEmpty() && result.isError()) problem = errorText(result);
    if (!problem.isEmpty()) {
        if (error) *error = problem;
        return std::nullopt;
    }
    return result;
}

bool ExpressionEngine::runScript(const QString& code, QString* error) {
    QJSValue result;
    {
        const ScriptScope scope(m_guard);
        result = m_js.evaluate(code, QStringLiteral("script"));
    }
    QString problem = takeError();
    if (problem.isEmpty() && result.isError())
        problem = errorText(result) +
                  QStringLiteral(" (строка %1)").arg(result.property(QStringLiteral("lineNumber")).toInt());
    if (problem.isEmpty()) return true;
    if (error) *error = problem;
    return false;
}

QJSValue ExpressionEngine::toScriptValue(const QVariant& value) {
    // Invalid and null variants both become script null.
    if (!value.isValid() || value.isNull()) return QJSValue(QJSValue::NullValue);
    switch (value.typeId()) {
    case QMetaType::QDate:
        // A QDate becomes a script Date at local midnight.
        return m_js.toScriptValue(value.toDate().startOfDay());
    case QMetaType::QString:
        return QJSValue(value.toString());
    case QMetaType::Int:
        return QJSValue(value.toInt());
    case QMetaType::Double:
        return QJSValue(value.toDouble());
    case QMetaType::Bool:
        return QJSValue(value.toBool());
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        // Script numbers are doubles, so integers beyond 2^53 lose precision here.
        return QJSValue(value.toDouble());
    default:
        return m_js.toScriptValue(value);
    }
}

void ExpressionEngine::setVariable(const QString& name, const QVariant& value) {
    m_js.globalObject().setProperty(name, toScriptValue(value));
}

void ExpressionEngine::removeVariable(const QString& name) {
    m_js.globalObject().deleteProperty(name);
}

int ExpressionEngine::defineDataset(const QString& name, const QStringList& fields) {
    // Each call builds a new proxy and replaces the global of that name.
    const QJSValue pair = m_datasetFactory.call({QJSValue(name)});
    Dataset dataset{name, fields, pair.property(0)};
    m_js.globalObject().setProperty(name, pair.property(1));
    const auto existing = std::find_if(m_datasets.begin(), m_datasets.end(),
                                       [&name](const Dataset& d) { return d.name == name; });
    // A new name gets the handle equal to the old size. A name already defined keeps its handle
    // and gets the new fields.
    int handle = int(existing - m_datasets.begin());
    if (existing == m_datasets.end())
        m_datasets.push_back(dataset);
    else
        *existing = dataset;
    // Setting every field to null means a read before the first row gives null, not a
    // ReferenceError.
    clearDatasetRow(handle);
    return handle;
}

void ExpressionEngine::setDatasetRow(int dataset, const QVariantList& values) {
    Dataset& d = m_datasets.at(size_t(dataset));
    for (qsizetype i = 0; i < d.fields.size(); ++i)
        d.target.setProperty(d.fields.at(i), toScriptValue(i < values.size() ? values.at(i) : QVariant()));
}

void ExpressionEngine::clearDatasetRow(int dataset) {
    setDatasetRow(dataset, {});
}

void ExpressionEngine::setAggregate(int id, const QVariant& value) {
    // Writes the value into __agg by index; indices may be sparse.
    m_aggregates.setProperty(quint32(id), toScriptValue(value));
}

QVariant ExpressionEngine::toVariant(const QJSValue& value) {
    if (value.isUndefined() || value.isNull()) return {};
    if (value.isNumber()) {
        const double number = value.toNumber();
        // Integral finite numbers below 9e15 become qlonglong. For example, 3.0 gives 3, while 2.5
        // and 1e16 stay double.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
            return QVariant(qlonglong(number));
        return QVariant(number);
    }
    if (value.isBool()) return QVariant(value.toBool());
    if (value.isString()) return QVariant(value.toString());
    if (value.isDate()) return QVariant(value.toDateTime());
    return value.toVariant();
}

QVariant ExpressionEngine::conditionKey(const QJSValue& value) {
    // Dates become milliseconds, so two Date objects of the same moment compare equal.
    if (value.isDate()) return QVariant(value.toDateTime().toMSecsSinceEpoch());
    return toVariant(value);
}

QJSValue ScriptFunctions::conversionError(const QString& message) {
    // The exception stays pending in the engine. The undefined return value is dropped, and the
    // exception surfaces in the calling expression, where evaluate's takeError reports it.
    m_js.throwError(QJSValue::RangeError, message);
    return QJSValue(QJSValue::UndefinedValue);
}

QJSValue ScriptFunctions::RubToStr(const QJSValue& rubs) {
    const std::optional<QString> text = reports::RubToStr(rubs.toNumber());
    if (!text)
        return conversionError(
            QStringLiteral("RubToStr: сумма %1 вне диапазона от 0 до 2147483647").arg(rubs.toString()));
    return QJSValue(*text);
}

QJSValue ScriptFunctions::CountToStr(const QJSValue& count) {
    const double number = count.toNumber();
    // The value is rounded before the range check. For example, 2.4 becomes 2, and -0.4 rounds to
    // -0.0, which is not below 0, so it passes as 0.
    if (!std::isfinite(number) || std::round(number) < 0 || std::round(number) > 2147483647.0)
        return conversionError(
            QStringLiteral("CountToStr: число %1 вне диапазона от 0 до 2147483647").arg(count.toString()));
    return QJSValue(*reports::CountToStr(qint64(std::round(number))));
}

QString ScriptFunctions::GOSNomerBeauty(const QJSValue& nomer) {
    // Null and undefined become empty text, not the word null.
    return reports::GOSNomerBeauty(nomer.isNull() || nomer.isUndefined() ? QString() : nomer.toString());
}

QString ScriptFunctions::GetKontragent(const QJSValue& id) {
    if (!m_lookup) return {};
    // The identifier goes through QJSValue::toInt, so fractional values are cut to an integer.
    return m_lookup(id.toInt());
}

QJSValue ScriptFunctions::TalonDateToStr(const QJSValue& date) {
    QDate day;
    // The function accepts a script Date or a dd.MM.yyyy string. Failing that, it reads an ISO
    // date from the first ten characters, so a date-time string gives its date part.
    if (date.isDate())
        day = date.toDateTime().date();
    else if (date.isString()) {
        day = QDate::fromString(date.toString(), QStringLiteral("dd.MM.yyyy"));
        if (!day.isValid()) day = QDate::fromString(date.toString().left(10), Qt::ISODate);
    }
    if (!day.isValid())
        return conversionError(QStringLiteral("TalonDateToStr: «%1» не дата").arg(date.toString()));
    return QJSValue(reports::TalonDateToStr(day));
}

QString ScriptFunctions::FormatFloat(const QString& pattern, const QJSValue& value) {
    // Values that are not numeric become NaN before formatting.
    return formatNumber(value.toNumber(), pattern);
}

QString ScriptFunctions::FormatDateTime(const QString& pattern, const QJSValue& value) {
    return formatDateTime(value.toDateTime(), pattern);
}

} // namespace vorlan::reports
