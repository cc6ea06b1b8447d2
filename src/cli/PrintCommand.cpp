// print: prepares the stored template of a key valid on a date with the given variables and writes
// the PDF, for scheduled printing and for checking templates.
#include "cli/Commands.h"
#include "cli/SignalStop.h"

#include "db/DbError.h"
#include "reports/TemplateStore.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportOutput.h"
#include "session/Caches.h"
#include "session/TFDB.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace vorlan::cli {
namespace {

// `date` is today unless --date is given. `vars` keeps the --var pairs in command-line order,
// repeats included.
struct PrintOptions {
    QString db;
    QString key;
    QDate date = QDate::currentDate();
    QList<std::pair<QString, QString>> vars;
    QString pdf;
};

PrintOptions readOptions(const QCommandLineParser& parser) {
    PrintOptions o;
    o.db = parser.value(QStringLiteral("db"));
    o.key = parser.value(QStringLiteral("key"));
    o.pdf = parser.value(QStringLiteral("pdf"));
    // The date is read only when --date is given; otherwise today's date from the struct stays.
    if (parser.isSet(QStringLiteral("date"))) {
        const QString text = parser.value(QStringLiteral("date"));
        o.date = QDate::fromString(text, Qt::ISODate);
        if (!o.date.isValid())
            throw UsageError(QStringLiteral("--date: '%1' is not a date YYYY-MM-DD").arg(text));
    }
    for (const QString& var : parser.values(QStringLiteral("var"))) {
        // The split is at the first '=', so the value may itself hold '=': "a=b=c" gives name "a"
        // and value "b=c". eq is -1 without '=' and 0 for "=x"; both are refused.
        const qsizetype eq = var.indexOf(u'=');
        if (eq <= 0) throw UsageError(QStringLiteral("--var: '%1' is not NAME=VALUE").arg(var));
        o.vars.append({var.left(eq), var.mid(eq + 1)});
    }
    return o;
}

std::optional<bool> booleanValue(const QString& text) {
    // Case and surrounding blanks are ignored, so " Yes " is true; any word outside the six listed
    // gives no value.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes")) return true;
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no")) return false;
    return std::nullopt;
}

// The text of --var in the type the template declares for the variable (text when undeclared).
std::optional<QVariant> typedValue(const reports::Report& report, const QString& name, const QString& text) {
    // The first declared variable with exactly this name decides the type; a name the template
    // does not declare is passed on as plain text.
    const auto& declared = report.reportTemplate()->variables;
    const auto it =
        std::find_if(declared.begin(), declared.end(), [&](const auto& v) { return v.name == name; });
    if (it == declared.end()) return QVariant(text);
    bool ok = true;
    // The type comes from the type id of the declared variable's value.
    switch (it->value.typeId()) {
    case QMetaType::LongLong: {
        const qlonglong n = text.trimmed().toLongLong(&ok);
        return ok ? std::optional<QVariant>(n) : std::nullopt;
    }
    case QMetaType::Double: {
        // A comma is taken as the decimal separator: "12,5" gives 12.5.
        const double x = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
        return ok ? std::optional<QVariant>(x) : std::nullopt;
    }
    case QMetaType::Bool: {
        const std::optional<bool> b = booleanValue(text);
        return b ? std::optional<QVariant>(*b) : std::nullopt;
    }
    case QMetaType::QDateTime: {
        QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        // A date without a time falls back to the start of that day, so "YYYY-MM-DD" alone is
        // accepted as well.
        if (!dt.isValid()) dt = QDate::fromString(text.trimmed(), Qt::ISODate).startOfDay();
        return dt.isValid() ? std::optional<QVariant>(dt) : std::nullopt;
    }
    default:
        // Declared types other than the four above receive the text unchanged.
        return QVariant(text);
    }
}

// True when a query of the template pastes the variable as {NAME} (or tests it as {?NAME}).
bool pastedIntoAQuery(const reports::Report& report, const QString& name) {
    // A plain substring test over every query's SQL: for name TARIFFS, either "{TARIFFS}" or
    // "{?TARIFFS}" anywhere in any query counts.
    const auto& queries = report.reportTemplate()->queries;
    return std::any_of(queries.begin(), queries.end(), [&](const auto& q) {
        return q.sql.contains(u'{' + name + u'}') || q.sql.contains(QStringLiteral("{?") + name + u'}');
    });
}

// "1, 2,3" as "1,2,3": a list of record numbers, the only --var text a query may paste.
std::optional<QString> idList(const QString& text) {
    // Each number has 1 to 18 digits, so it fits in a qint64, and blanks around the numbers and
    // commas are allowed. Empty text, "1,,2" and "-1" do not match.
    static const QRegularExpression list(QStringLiteral("^\\s*\\d{1,18}(\\s*,\\s*\\d{1,18})*\\s*$"));
    if (!list.match(text).hasMatch()) return std::nullopt;
    QStringList ids = text.split(u',');
    for (QString& id : ids)
        id = id.trimmed();
    return ids.join(u',');
}

bool setVariables(reports::Report& report, const PrintOptions& o) {
    // Variables are applied in command-line order.
    for (const auto& [name, text] : o.vars) {
        if (pastedIntoAQuery(report, name)) {
            // A list of numbers (tariffs, statuses) goes into the query's "in (...)"; any other text
            // stays ordinary text, which the query refuses to paste.
            if (const std::optional<QString> ids = idList(text)) {
                // Only a text that passes idList becomes a pasted fragment, in its normalized
                // "1,2,3" form.
                report.setSqlFragment(name, *ids);
                continue;
            }
        }
        // Everything else, including non-numeric text for a pasted name, becomes an ordinary
        // variable. A value that does not fit the declared type stops everything with false, which
        // printReport turns into status 2.
        const std::optional<QVariant> value = typedValue(report, name, text);
        if (!value) {
            printErr(QStringLiteral("--var %1: значение «%2» не подходит к типу переменной шаблона")
                         .arg(name, text));
            return false;
        }
        report.setVariable(name, *value);
    }
    return true;
}

// --var values are text a user typed: they are ordinary variables, which a template query binds as
// :PARAM and never pastes as {NAME} (a list of record numbers aside).
int printReport(session::TFDB& fdb, const PrintOptions& o) {
    // The stop hook is attached first. `stopped` prints SignalStop's message and returns its exit
    // status, and is used at each step where a signal may have ended the work.
    reports::Report report;
    SignalStop stopOnSignal;
    stopOnSignal.onSignal([&report] { report.requestStop(); });
    const auto stopped = [&stopOnSignal] {
        printErr(stopOnSignal.message());
        return stopOnSignal.exitStatus();
    };
    session::LoadCarrierCach(fdb);
    reports::TemplateStore store(fdb);
    store.LoadDocumentCache();
    QString error;
    // After a failed load the signal is checked first, so an interrupted load ends with the
    // signal's status rather than 1.
    if (!store.LoadReport(o.key, report, o.date, &error)) {
        if (stopOnSignal.signal()) return stopped();
        printErr(error);
        return 1;
    }
    // A --var that does not fit its type gives status 2, the same status as other wrong values
    // given to a command.
    if (!setVariables(report, o)) return 2;
    if (!report.prepare()) {
        if (stopOnSignal.signal()) return stopped();
        printErr(report.errorString());
        return 1;
    }
    // A signal that arrives while preparation still succeeds also prevents the PDF from being
    // written.
    if (stopOnSignal.signal()) return stopped();
    const auto document = report.preparedDocument();
    if (!reports::exportPdf(*document, o.pdf, {}, &error)) {
        printErr(error);
        return 1;
    }
    // On success one stdout line gives the PDF path and its page count.
    std::printf("%s: страниц %d\n", qPrintable(o.pdf), int(document->pageCount()));
    return 0;
}

std::function<int()> readPrint(const QCommandLineParser& parser) {
    // The options are checked at parse time; the database file must already exist, and only then
    // does printReport run.
    return [options = readOptions(parser)] {
        return runOnExistingDatabase(options.db,
                                     [&](session::TFDB& fdb) { return printReport(fdb, options); });
    };
}

} // namespace

// print is marked needsGui; --db, --key and --pdf are required, --date is optional and --var may
// be repeated.
CommandSpec printCommand() {
    return {QStringLiteral("print"),
            QStringLiteral("Print the stored report template of a key valid on a date to a PDF file."),
            {{QStringLiteral("db"), QStringLiteral("PATH"), QStringLiteral("The database file."),
              OptionSpec::Required},
             {QStringLiteral("key"), QStringLiteral("KEY"), QStringLiteral("The template key."),
              OptionSpec::Required},
             {QStringLiteral("date"), QStringLiteral("YYYY-MM-DD"),
              QStringLiteral("The day the template version must be valid on (default: today).")},
             {QStringLiteral("var"), QStringLiteral("NAME=VALUE"),
              QStringLiteral("A template variable, in the type the template declares for it."),
              OptionSpec::Repeatable},
             {QStringLiteral("pdf"), QStringLiteral("OUT.pdf"), QStringLiteral("The PDF file to write."),
              OptionSpec::Required}},
            {},
            true,
            readPrint};
}

} // namespace vorlan::cli
