/*
 * Parses a filter string into an operator and an operand, keeping the operand case-folded and also
 * read as a number, a whole day or a moment, and then tests cells against it. Text operators
 * always test the folded text. Ordering operators compare keys (numbers, or date-times in
 * milliseconds built by dateTimeKey) only when the column's key kind matches a reading of the
 * operand; otherwise they compare folded text. keepMatchingKeys runs the same key tests over a
 * list of rows and narrows that list in place.
 */
#include "widgets/GridFilter.h"

#include <QDateTime>

namespace vorlan::widgets {

namespace {

// Prefix order matters: ">=5" must meet ">=" before ">", or the operand would become "=5".
struct OpPrefix {
    const char* text;
    FilterExpr::Op op;
};

// Longest prefixes first.
constexpr OpPrefix kPrefixes[] = {
    {"<>", FilterExpr::Op::NotEqual},    {">=", FilterExpr::Op::GreaterEq}, {"<=", FilterExpr::Op::LessEq},
    {"!~", FilterExpr::Op::NotContains}, {"=", FilterExpr::Op::Equal},      {">", FilterExpr::Op::Greater},
    {"<", FilterExpr::Op::Less},         {"~", FilterExpr::Op::Contains},
};

std::optional<double> parseNumber(QString text) {
    // Spaces are dropped and a decimal comma becomes a point, so "1 234,5" reads as 1234.5.
    text.remove(u' ').replace(u',', u'.');
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<QDateTime> parseMoment(const QString& text) {
    for (const char* f : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "d.M.yyyy H:mm:ss", "d.M.yyyy H:mm"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid()) return dt;
    }
    return std::nullopt;
}

std::optional<QDate> parseDay(const QString& text) {
    // Any parsed year before 1950 moves on a century, so with "dd.MM.yy" the year 45 lands in 2045
    // while 75 stays in 1975.
    for (const char* f : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy"}) {
        QDate d = QDate::fromString(text, QLatin1String(f));
        if (d.isValid()) {
            if (d.year() < 1950) d = d.addYears(100);
            return d;
        }
    }
    return std::nullopt;
}

} // namespace

// Lowers ASCII and Cyrillic capitals in place and returns false at the first code unit whose case
// it cannot tell. The units before that are already lowered, and the full folding that follows
// leaves them as they are.
bool foldCaseInPlace(char16_t* p, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z') p[i] = char16_t(c + 0x20);
        } else if (c >= 0x410 && c <= 0x42F) {
            p[i] = char16_t(c + 0x20); // А..Я
        } else if (c >= 0x400 && c <= 0x40F) {
            p[i] = char16_t(c + 0x50); // Ѐ..Џ, Ё among them
        } else if (!(c >= 0x430 && c <= 0x45F) && !(c >= 0x80 && c <= 0xBF) &&
                   !(c >= 0x2000 && c <= 0x20FF) &&
                   c != 0x2116) { // lower-case Cyrillic, Latin-1 signs, punctuation, "№" have no case
            return false;
        }
    }
    return true;
}

QString foldCase(QString text) {
    // The text is taken by value, so folding in place changes only this copy.
    if (foldCaseInPlace(reinterpret_cast<char16_t*>(text.data()), text.size())) return text;
    return text.toCaseFolded(); // outside the usual letters: the full rules
}

// Days and times of day share one axis of milliseconds, so a day's noon is its Julian day times
// kMsecsPerDay plus 43200000.
double dateTimeKey(qint64 julianDay, int msecsOfDay) {
    return double(julianDay) * kMsecsPerDay + msecsOfDay;
}

FilterExpr FilterExpr::parse(const QString& input) {
    FilterExpr e;
    const QString text = input.trimmed();
    if (text.isEmpty()) return e;
    // Without an operator prefix, the whole trimmed text is searched for as a substring.
    e.m_op = Op::Contains;
    QString operand = text;
    for (const OpPrefix& p : kPrefixes) {
        if (text.startsWith(QLatin1String(p.text))) {
            e.m_op = p.op;
            operand = text.mid(qsizetype(qstrlen(p.text))).trimmed();
            break;
        }
    }
    // A bare "=" filters for empty cells, a bare "<>" for filled ones, and any other bare operator
    // filters nothing.
    if (operand.isEmpty()) {
        if (e.m_op == Op::Equal)
            e.m_op = Op::Empty;
        else if (e.m_op == Op::NotEqual)
            e.m_op = Op::NotEmpty;
        else
            e.m_op = Op::None;
        return e;
    }
    // Every reading is kept, and the column's kind chooses among them at match time. A day is
    // tried before a moment, so a plain date covers its whole day.
    e.m_text = foldCase(operand);
    e.m_number = parseNumber(operand);
    if (const auto day = parseDay(operand))
        e.m_dayStart = dateTimeKey(day->toJulianDay(), 0);
    else if (const auto moment = parseMoment(operand))
        e.m_moment = dateTimeKey(moment->date().toJulianDay(), moment->time().msecsSinceStartOfDay());
    return e;
}

bool FilterExpr::compareKey(double key, KeyKind kind) const {
    // A day operand compares a date-time key with the span from that day's start to the next day's
    // start: "=" keeps any moment of that day, "<=" anything before the next day, ">" the next day
    // on.
    if (kind == KeyKind::DateTime && m_dayStart) {
        const double start = *m_dayStart, end = start + kMsecsPerDay;
        switch (m_op) {
        case Op::Equal:
            return key >= start && key < end;
        case Op::NotEqual:
            return key < start || key >= end;
        case Op::Less:
            return key < start;
        case Op::LessEq:
            return key < end;
        case Op::Greater:
            return key >= end;
        case Op::GreaterEq:
            return key >= start;
        default:
            return false;
        }
    }
    // Depends on usesKey having found the matching reading, since the optional is read without a
    // check.
    const double v = kind == KeyKind::DateTime ? *m_moment : *m_number;
    switch (m_op) {
    case Op::Equal:
        return key == v;
    case Op::NotEqual:
        return key != v;
    case Op::Less:
        return key < v;
    case Op::LessEq:
        return key <= v;
    case Op::Greater:
        return key > v;
    case Op::GreaterEq:
        return key >= v;
    default:
        return false;
    }
}

bool FilterExpr::usesKey(KeyKind kind) const {
    switch (m_op) {
    case Op::None:
    case Op::Contains:
    case Op::NotContains:
    case Op::Empty:
    case Op::NotEmpty:
        return false;
    default:
        break;
    }
    // Ordering operators use keys only when the operand was read in the column's own kind;
    // otherwise matches falls back to comparing text.
    return (kind == KeyKind::Number && m_number) || (kind == KeyKind::DateTime && (m_dayStart || m_moment));
}

bool FilterExpr::matchesKey(KeyKind kind, std::optional<double> key) const {
    // A null key passes only "<>".
    return key ? compareKey(*key, kind) : m_op == Op::NotEqual;
}

void FilterExpr::keepMatchingKeys(KeyKind kind, const std::vector<double>& keys, double nullKey,
                                  std::vector<int>& rows) const {
    // Rows stay in their order. A row whose key equals nullKey passes only under "<>", whatever
    // the operator's key test says.
    const bool nullMatches = m_op == Op::NotEqual;
    const auto keep = [&](auto test) {
        size_t kept = 0;
        for (const int r : rows) { // without a branch on the outcome: it is as good as random
            const double k = keys[size_t(r)];
            // Each row is written to slot `kept`, which advances only when the row passes, so the
            // list compacts in place.
            rows[kept] = r;
            kept += (k == nullKey ? nullMatches : test(k)) ? 1 : 0;
        }
        rows.resize(kept);
    };
    if (!usesKey(kind)) return keep([&](double k) { return matchesKey(kind, k); });
    // One lambda per operator keeps the switch on the operator out of the per-row loop.
    if (kind == KeyKind::DateTime && m_dayStart) {
        const double start = *m_dayStart, end = start + kMsecsPerDay;
        switch (m_op) {
        case Op::Equal:
            return keep([=](double k) { return k >= start && k < end; });
        case Op::NotEqual:
            return keep([=](double k) { return k < start || k >= end; });
        case Op::Less:
            return keep([=](double k) { return k < start; });
        case Op::LessEq:
            return keep([=](double k) { return k < end; });
        case Op::Greater:
            return keep([=](double k) { return k >= end; });
        case Op::GreaterEq:
            return keep([=](double k) { return k >= start; });
        default:
            return keep([](double) { return false; });
        }
    }
    const double v = kind == KeyKind::DateTime ? *m_moment : *m_number;
    switch (m_op) {
    case Op::Equal:
        return keep([=](double k) { return k == v; });
    case Op::NotEqual:
        return keep([=](double k) { return k != v; });
    case Op::Less:
        return keep([=](double k) { return k < v; });
    case Op::LessEq:
        return keep([=](double k) { return k <= v; });
    case Op::Greater:
        return keep([=](double k) { return k > v; });
    case Op::GreaterEq:
        return keep([=](double k) { return k >= v; });
    default:
        return keep([](double) { return false; });
    }
}

bool FilterExpr::matches(const QString& foldedText, KeyKind kind, std::optional<double> key) const {
    return matches(QStringView(foldedText), kind, key);
}

bool FilterExpr::matches(QStringView foldedText, KeyKind kind, std::optional<double> key) const {
    // Text operators are decided first whatever the column's kind, so "empty" means an empty
    // folded text, not a null key.
    switch (m_op) {
    case Op::None:
        return true;
    case Op::Contains:
        return foldedText.contains(m_text);
    case Op::NotContains:
        return !foldedText.contains(m_text);
    case Op::Empty:
        return foldedText.isEmpty();
    case Op::NotEmpty:
        return !foldedText.isEmpty();
    default:
        break;
    }
    if (usesKey(kind)) return matchesKey(kind, key);
    // Orders by UTF-16 code units of the folded texts, not by locale rules.
    const int c = foldedText.compare(m_text);
    switch (m_op) {
    case Op::Equal:
        return c == 0;
    case Op::NotEqual:
        return c != 0;
    case Op::Less:
        return c < 0;
    case Op::LessEq:
        return c <= 0;
    case Op::Greater:
        return c > 0;
    case Op::GreaterEq:
        return c >= 0;
    default:
        return true;
    }
}

} // namespace vorlan::widgets
