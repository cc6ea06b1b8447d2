/*
 * Prepares template query text in two stages before binding. substitutePlaceholders first resolves
 * {?NAME}...{/NAME} sections, then replaces each {NAME} with the fragment text that the lookup
 * gives, failing with a message when a name is unknown or is plain text. parameterNames then scans
 * the resulting SQL for :NAME markers outside quotes and comments. collectParameters turns those
 * names into a value map from the template's declared parameters. The lookup decides which
 * variables may be pasted in as SQL; every other value must go in as a bound parameter.
 */
#include "reports/engine/QuerySql.h"

#include <QRegularExpression>

namespace vorlan::reports {
namespace {

// A name must start with a letter or '_', so a colon followed by digits, as in ":1", is not taken
// as a parameter.
bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Index just past a quoted run starting at `from` (which holds the quote);
// a doubled quote stays inside the run.
qsizetype skipQuoted(const QString& sql, qsizetype from) {
    // The quote character at `from` closes the run, so the same code skips both '...' literals and
    // "..." quoted identifiers.
    const QChar quote = sql.at(from);
    qsizetype i = from + 1;
    while (i < sql.size()) {
        if (sql.at(i) == quote) {
            // A doubled quote, as in 'it''s', is an escaped quote and the run goes on.
            if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unterminated quote runs to the end of the text, so nothing after it is scanned.
    return i;
}

qsizetype skipComment(const QString& sql, qsizetype from) {
    if (sql.at(from + 1) == QLatin1Char('-')) {
        const qsizetype end = sql.indexOf(QLatin1Char('\n'), from);
        return end < 0 ? sql.size() : end + 1;
    }
    const qsizetype end = sql.indexOf(QLatin1String("*/"), from + 2);
    return end < 0 ? sql.size() : end + 2;
}

// Invalid values, null values and empty strings count as empty; 0 and false do not.
bool isEmptyValue(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return true;
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

} // namespace

namespace {

// The message for a plain-text variable also tells the user to pass the value as :NAME instead.
QString placeholderError(const QString& name, PlaceholderText::Kind kind) {
    return kind == PlaceholderText::Kind::Unknown
               ? QStringLiteral("переменная «%1» для {%1} в тексте запроса не задана").arg(name)
               : QStringLiteral("переменная «%1» — обычный текст, а не фрагмент SQL программы: "
                                "{%1} в тексте запроса не допускается, передайте ее "
                                "параметром :%1")
                     .arg(name);
}

// Keeps the text of each {?NAME}...{/NAME} section when the fragment NAME is not empty and drops it
// otherwise, so that a condition over an optional list ("and D.POLIGON in ({PoligonSFilter})") is left
// out when the list is empty.
std::optional<QString> resolveSections(const QString& sql, const PlaceholderLookup& lookup, QString* error) {
    // The lazy match with the back-reference \1 ends a section at the first {/NAME} with the same
    // name, and DotMatchesEverythingOption lets a section span several lines.
    static const QRegularExpression section(
        QStringLiteral("\\{\\?([A-Za-z_][A-Za-z0-9_]*)\\}(.*?)\\{/\\1\\}"),
        QRegularExpression::DotMatchesEverythingOption);
    QString result;
    qsizetype last = 0;
    auto it = section.globalMatch(sql);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const PlaceholderText value = lookup(name);
        // A section name must itself be an SQL fragment; an unknown or plain-text name fails the
        // whole substitution.
        if (value.kind != PlaceholderText::Kind::SqlFragment) {
            if (error) *error = placeholderError(name, value.kind);
            return std::nullopt;
        }
        result += QStringView(sql).mid(last, match.capturedStart() - last);
        // A fragment that is only whitespace counts as empty. For example, "" drops the section,
        // while "1,2" keeps its inner text, whose {NAME} is then replaced by
        // substitutePlaceholders.
        if (!value.text.trimmed().isEmpty()) result += match.captured(2);
        last = match.capturedEnd();
    }
    result += QStringView(sql).mid(last);
    return result;
}

} // namespace

std::optional<QString> substitutePlaceholders(const QString& text, const PlaceholderLookup& lookup,
                                              QString* error) {
    // Sections are resolved first, so any {NAME} inside a dropped section is never looked up and
    // cannot cause an error.
    const std::optional<QString> resolved = resolveSections(text, lookup, error);
    if (!resolved) return std::nullopt;
    const QString& sql = *resolved;
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QString result;
    result.reserve(sql.size());
    qsizetype last = 0;
    auto it = placeholder.globalMatch(sql);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const PlaceholderText value = lookup(name);
        if (value.kind != PlaceholderText::Kind::SqlFragment) {
            if (error) *error = placeholderError(name, value.kind);
            return std::nullopt;
        }
        result += QStringView(sql).mid(last, match.capturedStart() - last);
        // The fragment goes in verbatim, with no quoting or escaping.
        result += value.text;
        last = match.capturedEnd();
    }
    result += QStringView(sql).mid(last);
    return result;
}

// A single left-to-right scan. Quoted runs and comments are jumped over, so a colon inside a
// literal such as '12:30' is ignored. Duplicates are compared without case and the first spelling
// is kept: ":Id ... :ID" gives ["Id"].
QStringList parameterNames(const QString& sql) {
    QStringList names;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipQuoted(sql, i);
        } else if ((c == QLatin1Char('-') && next == QLatin1Char('-')) ||
                   (c == QLatin1Char('/') && next == QLatin1Char('*'))) {
            i = skipComment(sql, i);
        } else if (c == QLatin1Char(':') && isNameStart(next)) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNameChar(sql.at(end)))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            if (!names.contains(name, Qt::CaseInsensitive)) names << name;
            i = end;
        } else {
            ++i;
        }
    }
    return names;
}

// Each name is matched against the declared parameters without case, and the first match wins. The
// expression is evaluated only when it is not blank. The map keys keep the spelling used in the
// SQL, not the declaration's.
QVariantMap collectParameters(const QStringList& names, const std::vector<QueryParam>& declared,
                              const std::function<QVariant(const QueryParam&)>& evaluate) {
    QVariantMap params;
    for (const QString& name : names) {
        const auto found = std::find_if(declared.begin(), declared.end(), [&name](const QueryParam& p) {
            return p.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found == declared.end()) continue;
        const QVariant value = found->expression.trimmed().isEmpty() ? found->value : evaluate(*found);
        // Empty values are left out, so the statement's parameter stays unbound instead of being
        // bound to an empty value.
        if (!isEmptyValue(value)) params.insert(name, value);
    }
    return params;
}

} // namespace vorlan::reports
