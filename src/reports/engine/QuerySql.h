#pragma once

// Text work on a template query before it runs: {NAME} placeholders filled with
// the text of variables, and the :PARAM values collected for binding.

#include "reports/engine/ReportTemplate.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace vorlan::reports {

// What a {NAME} placeholder stands for, as the report knows the variable.
struct PlaceholderText {
    enum class Kind {
        Unknown,     // no such variable
        PlainText,   // ordinary text (typed or scanned by a user, read from data): never pasted
        SqlFragment, // SQL the program built itself, or the template's own declared value
    };
    Kind kind = Kind::Unknown;
    QString text;
};
using PlaceholderLookup = std::function<PlaceholderText(const QString&)>;

// Replaces every {NAME} (a name of letters, digits and '_') with the SQL
// fragment that `lookup` gives for NAME; the text is inserted as it is. Returns
// nothing, and names the variable in `error`, when a variable is unknown or is
// ordinary text: such values are bound as :PARAM instead.
std::optional<QString> substitutePlaceholders(const QString& sql, const PlaceholderLookup& lookup,
                                              QString* error = nullptr);

// Names of the :PARAM markers, in order of first use, each once; string
// literals, quoted identifiers and comments are skipped.
QStringList parameterNames(const QString& sql);

// Values for the statement's parameters: for each name, the template's
// parameter of that name (case-insensitive): its expression's value when it has
// an expression, otherwise its stored value. Empty values and parameters the
// template does not declare are left out, so they stay unset.
QVariantMap collectParameters(const QStringList& names, const std::vector<QueryParam>& declared,
                              const std::function<QVariant(const QueryParam&)>& evaluate);

} // namespace vorlan::reports
