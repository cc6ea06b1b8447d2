/*
 * Scans template text by hand. It splits a text into literal and [expression] parts and finds
 * aggregate calls inside expressions. skipString lets matchingBracket, splitArguments and
 * findAggregateCalls step over quoted strings, so brackets and commas inside quotes never count.
 * findAggregateCalls locates each call's parentheses with matchingBracket, splits the arguments
 * with splitArguments, and scans the arguments again with itself to reject nested calls.
 */
#include "reports/engine/ExpressionText.h"

namespace vorlan::reports {
namespace {

bool isQuote(QChar c) {
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`');
}
bool isIdentifierChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Index past a JavaScript string literal that starts at `from`; -1 when unclosed.
qsizetype skipString(const QString& text, qsizetype from) {
    // `from` must point at a quote. A backslash skips the next character, so 'a\'b' ends only
    // after its last quote.
    const QChar quote = text.at(from);
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == quote)
            return i + 1;
    }
    return -1;
}

// Index of the bracket that closes the one at `from`, or -1.
qsizetype matchingBracket(const QString& text, qsizetype from, QChar open, QChar close) {
    // Only the given bracket pair is counted. Starting on the opening bracket makes the depth 1,
    // so the match is where it returns to 0.
    int depth = 0;
    for (qsizetype i = from; i < text.size();) {
        const QChar c = text.at(i);
        if (isQuote(c)) {
            i = skipString(text, i);
            if (i < 0) return -1;
            continue;
        }
        if (c == open)
            ++depth;
        else if (c == close && --depth == 0)
            return i;
        ++i;
    }
    return -1;
}

QStringList splitArguments(const QString& args) {
    // The split happens at commas outside any (), [] or {} nesting. An unclosed string runs to the
    // end of the text.
    QStringList result;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < args.size();) {
        const QChar c = args.at(i);
        if (isQuote(c)) {
            const qsizetype end = skipString(args, i);
            i = end < 0 ? args.size() : end;
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            result << args.mid(start, i - start).trimmed();
            start = i + 1;
        }
        ++i;
    }
    const QString last = args.mid(start).trimmed();
    // Empty text gives no arguments. "a," gives "a" and an empty last argument, because a comma
    // came before it.
    if (!last.isEmpty() || !result.isEmpty()) result << last;
    return result;
}

std::optional<AggregateFunction> aggregateNamed(QStringView name) {
    // Matching is case-sensitive, so sum( is not an aggregate.
    if (name == QLatin1String("SUM")) return AggregateFunction::Sum;
    if (name == QLatin1String("COUNT")) return AggregateFunction::Count;
    if (name == QLatin1String("MIN")) return AggregateFunction::Min;
    if (name == QLatin1String("MAX")) return AggregateFunction::Max;
    if (name == QLatin1String("AVG")) return AggregateFunction::Avg;
    return std::nullopt;
}

} // namespace

std::optional<std::vector<TextPart>> splitTextTemplate(const QString& text, QString* error) {
    std::vector<TextPart> parts;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) parts.push_back({false, literal});
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash as the last character falls through and stays literal.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            literal += text.at(++i);
            continue;
        }
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        // Brackets nest, so "[a[0]]" gives the expression a[0].
        const qsizetype close = matchingBracket(text, i, QLatin1Char('['), QLatin1Char(']'));
        if (close < 0) {
            if (error)
                *error = QStringLiteral("нет закрывающей скобки ] для выражения, начатого в позиции %1")
                             .arg(i + 1);
            return std::nullopt;
        }
        const QString expression = text.mid(i + 1, close - i - 1).trimmed();
        // "[ ]" is rejected after trimming.
        if (expression.isEmpty()) {
            if (error) *error = QStringLiteral("пустое выражение [] в позиции %1").arg(i + 1);
            return std::nullopt;
        }
        flushLiteral();
        parts.push_back({true, expression});
        i = close;
    }
    flushLiteral();
    return parts;
}

std::optional<std::vector<AggregateCall>> findAggregateCalls(const QString& expression, QString* error) {
    std::vector<AggregateCall> calls;
    for (qsizetype i = 0; i < expression.size();) {
        const QChar c = expression.at(i);
        if (isQuote(c)) {
            const qsizetype end = skipString(expression, i);
            i = end < 0 ? expression.size() : end;
            continue;
        }
        if (!isIdentifierChar(c)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < expression.size() && isIdentifierChar(expression.at(end)))
            ++end;
        // A name that directly follows '.' is a member, so x.SUM( is not treated as an aggregate.
        const bool member = i > 0 && expression.at(i - 1) == QLatin1Char('.');
        const std::optional<AggregateFunction> function =
            aggregateNamed(QStringView(expression).mid(i, end - i));
        qsizetype open = end;
        // Spaces are allowed between the name and the parenthesis, as in SUM (x).
        while (open < expression.size() && expression.at(open).isSpace())
            ++open;
        if (member || !function || open >= expression.size() || expression.at(open) != QLatin1Char('(')) {
            // The whole word is skipped, so MYSUM( never matches SUM at its tail.
            i = end;
            continue;
        }
        const qsizetype close = matchingBracket(expression, open, QLatin1Char('('), QLatin1Char(')'));
        if (close < 0) {
            if (error)
                *error = QStringLiteral("нет закрывающей скобки у %1(").arg(expression.mid(i, end - i));
            return std::nullopt;
        }
        AggregateCall call;
        call.function = *function;
        // The span covers the name through ')', so a caller can replace the whole call.
        call.start = i;
        call.end = close + 1;
        const QString inner = expression.mid(open + 1, close - open - 1);
        QString innerError;
        const auto nested = findAggregateCalls(inner, &innerError);
        // The arguments must hold no aggregate call. A scan error inside them is passed up
        // unchanged.
        if (!nested || !nested->empty()) {
            if (error)
                *error = nested ? QStringLiteral("агрегатная функция внутри агрегатной функции") : innerError;
            return std::nullopt;
        }
        call.args = splitArguments(inner);
        calls.push_back(call);
        i = close + 1;
    }
    return calls;
}

bool mentionsIdentifier(const QString& expression, const QString& identifier) {
    // Matches "Page" in "Page+1" but not in "TotalPages" or "r.Page".
    qsizetype from = 0;
    while (true) {
        const qsizetype at = expression.indexOf(identifier, from);
        if (at < 0) return false;
        const qsizetype after = at + identifier.size();
        const bool startOk = at == 0 || (!isIdentifierChar(expression.at(at - 1)) &&
                                         expression.at(at - 1) != QLatin1Char('.'));
        const bool endOk = after >= expression.size() || !isIdentifierChar(expression.at(after));
        if (startOk && endOk) return true;
        // After a rejected match, the search retries one character later.
        from = at + 1;
    }
}

} // namespace vorlan::reports
