/*
 * Turns statement text with :NAME parameters into the form Firebird prepares. A scanner walks the
 * text and skips string literals, quoted identifiers and both comment styles, and the other
 * helpers build on it: findParams lists parameter references, codeOnly blanks everything else for
 * keyword searches, and declaredNames collects the names local to an EXECUTE BLOCK. For a plain
 * statement, parseNamedParams replaces each reference with "?". For a block it keeps the text and
 * records which names become block inputs, and withBlockInputs then writes their declarations,
 * typed by blockInputType from the bound values.
 */
#include "db/NamedParams.h"
#include "db/ValueTypes.h"

#include "db/Numeric.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

namespace vorlan::db {
namespace {

bool isIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Calls `onCode(from, to)` for every stretch of text outside literals and comments.
template <typename F> void forEachCodeStretch(const QString& s, F onCode) {
    int i = 0, start = 0;
    const int n = s.size();
    auto flush = [&](int end) {
        if (end > start) onCode(start, end);
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            flush(i);
            const QChar quote = c;
            ++i;
            while (i < n) {
                if (s[i] == quote) {
                    // A doubled quote inside a literal is an escaped quote, so 'it''s' stays one
                    // literal.
                    if (i + 1 < n && s[i + 1] == quote) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            start = i;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            flush(i);
            // A line comment runs up to the newline, and the newline itself is left as code.
            while (i < n && s[i] != u'\n')
                ++i;
            start = i;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            flush(i);
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment takes in the rest of the text.
            i = end < 0 ? n : end + 2;
            start = i;
        } else {
            ++i;
        }
    }
    flush(n);
}

struct ParamRef {
    int pos; // position of ':'
    int len; // length including ':'
    QString name;
};

QList<ParamRef> findParams(const QString& s) {
    QList<ParamRef> refs;
    forEachCodeStretch(s, [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            if (s[i] != u':' || i + 1 >= to || !isIdentStart(s[i + 1])) continue;
            // A colon that follows an identifier character or another colon is skipped, so "::x"
            // and "a:b" give no parameter.
            if (i > 0 && (isIdentChar(s[i - 1]) || s[i - 1] == u':')) continue;
            int j = i + 1;
            while (j < to && isIdentChar(s[j]))
                ++j;
            // Names are upper-cased, so :id and :ID are one parameter.
            refs.append({i, j - i, s.mid(i + 1, j - i - 1).toUpper()});
            // Jumps past the name, because the loop's ++i then lands just after it.
            i = j - 1;
        }
    });
    return refs;
}

// Code outside literals and comments, literals blanked, for keyword searches.
QString codeOnly(const QString& s) {
    // The output keeps the input's length, so positions found in it, such as the end of "execute
    // block", apply to the original text.
    QString out(s.size(), u' ');
    forEachCodeStretch(s, [&](int from, int to) {
        for (int i = from; i < to; ++i)
            out[i] = s[i];
    });
    return out;
}

QSet<QString> declaredNames(const QString& code) {
    QSet<QString> names;
    static const QRegularExpression declare(R"(\bdeclare\s+(?:variable\s+)?([A-Za-z_][A-Za-z0-9_$]*))",
                                            QRegularExpression::CaseInsensitiveOption);
    // Each declared variable of the block, for example "declare variable total integer" adds
    // TOTAL.
    for (auto it = declare.globalMatch(code); it.hasNext();)
        names.insert(it.next().captured(1).toUpper());
    static const QRegularExpression returns(R"(\breturns\s*\(([^)]*)\))",
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = returns.match(code);
    if (m.hasMatch()) {
        for (const QString& part : m.captured(1).split(u',')) {
            // Only the first returns(...) list is read, and each entry's first word is its name:
            // "returns (n integer, s varchar(10))" adds N and S.
            const QString name = part.trimmed().section(QRegularExpression(R"(\s+)"), 0, 0);
            if (!name.isEmpty()) names.insert(name.toUpper());
        }
    }
    return names;
}

} // namespace

ParsedSql parseNamedParams(const QString& sql) {
    ParsedSql parsed;
    const QString code = codeOnly(sql);
    static const QRegularExpression block(R"(^\s*execute\s+block\b)",
                                          QRegularExpression::CaseInsensitiveOption);
    const auto blockMatch = block.match(code);
    const QList<ParamRef> refs = findParams(sql);

    if (blockMatch.hasMatch()) {
        parsed.executeBlock = true;
        parsed.text = sql;
        parsed.blockHeaderPos = blockMatch.capturedEnd();
        const QSet<QString> local = declaredNames(code);
        for (const ParamRef& r : refs)
            if (!local.contains(r.name) && !parsed.order.contains(r.name)) parsed.order.append(r.name);
        return parsed;
    }

    QString out;
    out.reserve(sql.size());
    int last = 0;
    for (const ParamRef& r : refs) {
        out += QStringView(sql).mid(last, r.pos - last);
        out += u'?';
        // A plain statement lists a name once per occurrence, since each "?" takes its own value.
        parsed.order.append(r.name);
        last = r.pos + r.len;
    }
    out += QStringView(sql).mid(last);
    parsed.text = out;
    return parsed;
}

QString blockInputType(const QVariant& v) {
    // A null has no type of its own, so it is declared as the smallest UTF-8 text.
    if (v.isNull() || !v.isValid()) return QStringLiteral("VARCHAR(1) CHARACTER SET UTF8");
    if (v.metaType() == QMetaType::fromType<Numeric>())
        return QStringLiteral("NUMERIC(18,%1)").arg(-v.value<Numeric>().scale);
    if (isIntegerType(v.metaType().id())) return QStringLiteral("BIGINT");
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return QStringLiteral("BOOLEAN");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case QMetaType::QDate:
        return QStringLiteral("DATE");
    case QMetaType::QTime:
        return QStringLiteral("TIME");
    case QMetaType::QDateTime:
        return QStringLiteral("TIMESTAMP");
    case QMetaType::QByteArray:
        return QStringLiteral("BLOB SUB_TYPE BINARY");
    default: {
        const qsizetype len = v.toString().size();
        // The length is counted in characters. Above 8000 the value becomes a text blob; otherwise
        // it is a VARCHAR of that length, at least 1.
        if (len > 8000) return QStringLiteral("BLOB SUB_TYPE TEXT CHARACTER SET UTF8");
        return QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8").arg(std::max<qsizetype>(len, 1));
    }
    }
}

QString ParsedSql::withBlockInputs(const QList<QVariant>& values) const {
    // Plain statements and blocks without inputs are returned unchanged.
    if (!executeBlock || order.isEmpty()) return text;
    QStringList decls;
    for (int i = 0; i < order.size(); ++i)
        decls << QStringLiteral("%1 %2 = ?")
                     .arg(order[i], blockInputType(i < values.size() ? values[i] : QVariant()));
    // For example, "execute block as …" with input ID bound to 5 becomes "execute block (ID BIGINT
    // = ?) as …".
    return text.left(blockHeaderPos) + QStringLiteral(" (") + decls.join(QStringLiteral(", ")) + u')' +
           text.mid(blockHeaderPos);
}

} // namespace vorlan::db
