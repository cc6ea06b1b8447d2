#pragma once

// Scanning of template texts: the [expression] parts of a text object and the
// aggregate calls (SUM, COUNT, MIN, MAX, AVG) inside an expression.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlan::reports {

struct TextPart {
    bool expression = false;
    QString text; // literal text or the expression's source
};

// "Итого: [SUM(Report.NETTO)] кг" -> literal, expression, literal. A backslash
// makes the next character literal (\[ \] \\). Brackets and quotes inside an
// expression nest. Returns nothing and fills `error` for an unclosed or empty part.
std::optional<std::vector<TextPart>> splitTextTemplate(const QString& text, QString* error);

enum class AggregateFunction { Sum, Count, Min, Max, Avg };

struct AggregateCall {
    AggregateFunction function = AggregateFunction::Sum;
    QStringList args;    // top-level arguments, trimmed
    qsizetype start = 0; // of the function name
    qsizetype end = 0;   // past the closing parenthesis
};

// Aggregate calls at any depth of `expression`, in order. A call inside another
// call's arguments is an error.
std::optional<std::vector<AggregateCall>> findAggregateCalls(const QString& expression, QString* error);

// Whether `expression` names `identifier` as a whole word (not as a member after '.').
bool mentionsIdentifier(const QString& expression, const QString& identifier);

} // namespace vorlan::reports
