#pragma once
// The condition typed into one cell of a grid's filter row.
//   text        the cell contains the text (any case)
//   =text       equals; "=" alone: the cell is empty
//   <>text      differs; "<>" alone: the cell is not empty
//   >, >=, <, <= compares numbers and dates by value (a date without a time stands for the whole day),
//               anything else as text
//   ~text       contains, !~text does not contain

#include <QString>

#include <optional>
#include <vector>

namespace vorlan::widgets {

// How the values of a column compare: numbers and dates through their sort key, texts as texts.
enum class KeyKind { None, Number, DateTime, Text };

class FilterExpr {
public:
    enum class Op {
        None,
        Contains,
        NotContains,
        Equal,
        NotEqual,
        Less,
        LessEq,
        Greater,
        GreaterEq,
        Empty,
        NotEmpty
    };

    static FilterExpr parse(const QString& text);

    Op op() const { return m_op; }
    bool isActive() const { return m_op != Op::None; }
    // foldedText: the cell's shown text, case-folded; key: its sort key (null cells: no key).
    bool matches(const QString& foldedText, KeyKind kind, std::optional<double> key) const;
    bool matches(QStringView foldedText, KeyKind kind, std::optional<double> key) const;
    // True when a column of that kind is tested by its keys alone (matchesKey), not by its texts.
    bool usesKey(KeyKind kind) const;
    bool matchesKey(KeyKind kind, std::optional<double> key) const;
    // Keeps the rows whose key matches as matchesKey tells: keys[row] is the row's key, nullKey for a
    // null cell. The order of the rows stays.
    void keepMatchingKeys(KeyKind kind, const std::vector<double>& keys, double nullKey,
                          std::vector<int>& rows) const;

private:
    bool compareKey(double key, KeyKind kind) const;

    Op m_op = Op::None;
    QString m_text; // case-folded operand
    std::optional<double> m_number;
    std::optional<double> m_dayStart; // operand is a date without a time: [start, start + one day)
    std::optional<double> m_moment;   // operand is a date with a time
};

// The text in the case the filters compare: Latin and Cyrillic letters are lowered in place (the
// usual case, without a new buffer when the text is not shared); any other text is case-folded.
QString foldCase(QString text);
// The same in place over UTF-16 code units; false when the text needs the full rules (it is then
// lowered only in part).
bool foldCaseInPlace(char16_t* text, qsizetype size);

// Sort key of a date and time: milliseconds since the start of the Julian day count.
double dateTimeKey(qint64 julianDay, int msecsOfDay);
inline constexpr double kMsecsPerDay = 86400000.0;

} // namespace vorlan::widgets
