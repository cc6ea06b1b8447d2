#pragma once

// The JavaScript side of a report: variables, data set rows, the script
// functions every template may call, and expressions compiled once and called
// per band.

#include <QDateTime>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace vorlan::reports {

// Counterparty name by identifier, for GetKontragent; empty text when unknown.
using CounterpartyLookup = std::function<QString(int)>;

struct EvalContext {
    int page = 0;
    int totalPages = 0;
    int line = 0;
};

class ScriptFunctions;
class RunGuard;

class ExpressionEngine {
public:
    ExpressionEngine();
    ~ExpressionEngine();
    ExpressionEngine(const ExpressionEngine&) = delete;
    ExpressionEngine& operator=(const ExpressionEngine&) = delete;

    void setCounterpartyLookup(CounterpartyLookup lookup);
    // Told when script code starts and ends, so that it can be interrupted.
    void setGuard(RunGuard* guard) { m_guard = guard; }
    QJSEngine& jsEngine() { return m_js; }
    // The moment the preparation started: Date, Time and Now.
    void setNow(const QDateTime& now);

    // Compiles one expression; returns its id, or -1 with `error` set.
    int compile(const QString& expression, QString* error);
    // Calls a compiled expression; on an exception returns nothing and sets `error`.
    std::optional<QJSValue> evaluate(int id, const EvalContext& context, QString* error);
    // Runs template script code in the global scope.
    bool runScript(const QString& code, QString* error);

    void setVariable(const QString& name, const QVariant& value);
    void removeVariable(const QString& name);

    // A data set is a global object whose fields are the current row's values;
    // reading a field it does not have is an error.
    int defineDataset(const QString& name, const QStringList& fields);
    void setDatasetRow(int dataset, const QVariantList& values);
    void clearDatasetRow(int dataset);

    void setAggregate(int id, const QVariant& value);

    QJSValue toScriptValue(const QVariant& value);
    // Numbers as double (integral ones as qlonglong), dates as QDateTime,
    // ArrayBuffer as QByteArray, null and undefined as an invalid QVariant.
    static QVariant toVariant(const QJSValue& value);
    // Value used to compare group conditions (dates by their time).
    static QVariant conditionKey(const QJSValue& value);

private:
    struct Dataset {
        QString name;
        QStringList fields;
        QJSValue target;
    };

    QString takeError();

    QJSEngine m_js;
    RunGuard* m_guard = nullptr;
    std::unique_ptr<ScriptFunctions> m_functions;
    std::vector<QJSValue> m_compiled;
    std::vector<Dataset> m_datasets;
    QJSValue m_aggregates;
    QJSValue m_datasetFactory;
    QJSValueList m_callArgs;
};

// Functions registered for every template; thin wrappers of ReportFunctions.
class ScriptFunctions : public QObject {
    Q_OBJECT
public:
    explicit ScriptFunctions(QJSEngine& js) : m_js(js) {}
    void setCounterpartyLookup(CounterpartyLookup lookup) { m_lookup = std::move(lookup); }

    Q_INVOKABLE QJSValue RubToStr(const QJSValue& rubs);
    Q_INVOKABLE QJSValue CountToStr(const QJSValue& count);
    Q_INVOKABLE QString GOSNomerBeauty(const QJSValue& nomer);
    Q_INVOKABLE QString GetKontragent(const QJSValue& id);
    Q_INVOKABLE QJSValue TalonDateToStr(const QJSValue& date);
    Q_INVOKABLE QString FormatFloat(const QString& pattern, const QJSValue& value);
    Q_INVOKABLE QString FormatDateTime(const QString& pattern, const QJSValue& value);

private:
    QJSValue conversionError(const QString& message);
    QJSEngine& m_js;
    CounterpartyLookup m_lookup;
};

} // namespace vorlan::reports
