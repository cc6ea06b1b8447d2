/*
 * Cells of one grid column are read block by block from a GridSource and turned either into a sort
 * key per row (readColumnKeys) or into the index of each row's case-folded shown text
 * (readFoldedTexts). Every row starts at kNullKey or at text 0, and only non-null cells overwrite
 * it. TextIds gives each distinct value a dense id. Small whole numbers are found through an
 * array, and UTF-8 bytes are numbered through TextNumbers, so a repeated cell makes no new
 * QString. KeyBuilder stores numbers and dates as they are, but one text cell turns the column
 * into text ranked by Russian collation. TextBuilder folds each distinct text or lookup caption
 * only once.
 */
#include "widgets/GridColumnCache.h"

#include "db/Numeric.h"
#include "db/ValueTypes.h"
#include "widgets/GridFormat.h"
#include "widgets/GridSource.h"
#include "widgets/TextNumbers.h"

#include <QCollator>
#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

namespace vorlan::widgets {

namespace {

// Ranks of texts in Russian alphabetical order, any case; equal texts share a rank.
std::vector<double> textRanks(const std::vector<QString>& texts) {
    // Sort keys are made once per text, so the sort compares prepared keys instead of collating
    // strings again.
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const QString& t : texts)
        keys.push_back(collator.sortKey(t));
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Indices are sorted instead of texts, so each rank can be written back at its text's original
    // position.
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    std::vector<double> rank(texts.size());
    double current = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The rank rises only where neighbours differ, e.g. texts "в", "а", "в" get ranks 1, 0, 1.
        if (i > 0 && keys[size_t(order[i - 1])].compare(keys[size_t(order[i])]) != 0) ++current;
        rank[size_t(order[i])] = current;
    }
    return rank;
}

// Collects distinct texts and gives each row the id of its text; whole numbers (lookup keys) and
// UTF-8 texts are told apart without turning each into a QString.
class TextIds {
public:
    int idOf(const QVariant& value) {
        // All integer types go through one path, and a number's id is that of its QString::number
        // text, so 5 as int, 5 as qint64 and the text "5" share an id.
        if (db::isIntegerType(value.metaType().id())) return idOfNumber(value.toLongLong());
        return idOf(value.toString());
    }
    int idOf(const QString& text) {
        const auto it = m_ids.constFind(text);
        if (it != m_ids.cend()) return it.value();
        // Ids run 0, 1, 2… and equal the text's index in m_texts.
        const int id = int(m_texts.size());
        m_ids.insert(text, id);
        m_texts.push_back(text);
        return id;
    }
    int idOfNumber(qint64 number) {
        // Numbers 0 to 1023 are looked up in an array; all other numbers go through the hash.
        const bool small = number >= 0 && number < kSmallNumbers;
        if (small && m_small.size() > size_t(number) && m_small[size_t(number)] >= 0)
            return m_small[size_t(number)];
        int id = -1;
        const auto it = m_numbers.constFind(number);
        if (it != m_numbers.cend()) {
            id = it.value();
        } else {
            id = idOf(QString::number(number));
            m_numbers.insert(number, id);
        }
        if (small) {
            // The first small number sizes the array to all 1024 slots, filled with -1 for unseen
            // ones.
            if (m_small.size() <= size_t(number)) m_small.resize(size_t(kSmallNumbers), -1);
            m_small[size_t(number)] = id;
        }
        return id;
    }
    // The bytes must stay in place while the ids are collected.
    int idOfUtf8(QByteArrayView utf8) {
        const auto next = quint32(m_idOfNumber.size());
        // A result equal to `next` marks bytes not seen before; only those are converted to a
        // QString and interned.
        const quint32 number = m_utf8.numberOf(std::string_view(utf8.data(), size_t(utf8.size())), next);
        if (number == next) m_idOfNumber.push_back(idOf(QString::fromUtf8(utf8)));
        return m_idOfNumber[number];
    }
    const std::vector<QString>& texts() const { return m_texts; }

private:
    static constexpr qint64 kSmallNumbers = 1024;
    QHash<QString, int> m_ids;
    QHash<qint64, int> m_numbers;
    TextNumbers m_utf8;            // UTF-8 texts by number
    std::vector<int> m_idOfNumber; // text number -> id
    std::vector<int> m_small;      // ids of small numbers, -1 when not seen
    std::vector<QString> m_texts;
};

constexpr char32_t threeByteCode(unsigned char a, unsigned char b, unsigned char c) {
    // This joins the payload bits of a three-byte sequence, e.g. E2 80 94 gives 0x2000 | 0x00 |
    // 0x14 = 0x2014.
    return (char32_t(a & 0x0F) << 12) | (char32_t(b & 0x3F) << 6) | char32_t(c & 0x3F);
}
constexpr bool isSurrogate(char32_t code) {
    return code >= 0xD800 && code <= 0xDFFF;
}

// Appends UTF-8 bytes as UTF-16, as QString::fromUtf8 reads them: ASCII and well-formed two- and
// three-byte sequences (Cyrillic among them) directly, anything else (and the byte order mark and
// non-characters) through QString::fromUtf8. True when the text holds a line break.
bool appendUtf8(CharBuffer& out, QByteArrayView utf8) {
    const size_t start = out.size();
    // Room for as many units as there are bytes is enough, because each fast-path sequence yields
    // one UTF-16 unit from one to three bytes.
    char16_t* const begin = out.room(size_t(utf8.size()));
    char16_t* d = begin;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype n = utf8.size();
    bool lineBreak = false;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            lineBreak |= b == '\n' || b == '\r';
            *d++ = b;
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            *d++ = char16_t(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 &&
                   (p[i + 2] & 0xC0) == 0x80 && threeByteCode(b, p[i + 1], p[i + 2]) >= 0x800 &&
                   !isSurrogate(threeByteCode(b, p[i + 1], p[i + 2])) &&
                   threeByteCode(b, p[i + 1], p[i + 2]) < 0xFDD0) { // "№", "—" and the like
            *d++ = char16_t(threeByteCode(b, p[i + 1], p[i + 2]));
            i += 3;
        } else {
            const QString text = QString::fromUtf8(utf8);
            // Whatever the fast path wrote is dropped, and the whole text is converted again.
            out.resize(start);
            out.append(text);
            return text.contains(u'\n') || text.contains(u'\r');
        }
    }
    // This shrinks the reserved room to the units actually written.
    out.resize(start + size_t(d - begin));
    return lineBreak;
}

// A whole number as QString::number writes it.
void appendNumber(CharBuffer& out, qint64 number) {
    char digits[24];
    // 24 chars hold any qint64 with its sign; to_chars writes no terminator, so only r.ptr -
    // digits chars are copied.
    const auto r = std::to_chars(std::begin(digits), std::end(digits), number);
    char16_t* d = out.room(sizeof digits);
    for (const char* c = digits; c != r.ptr; ++c)
        *d++ = char16_t(*c);
    out.resize(out.size() + size_t(r.ptr - digits));
}

// The text appended from `start` on as a cell shows it (line breaks as blanks) and case-folded.
void showFolded(CharBuffer& out, size_t start, bool lineBreak) {
    if (lineBreak) {
        // This runs only when a line break was seen, because texts without one are shown
        // unchanged.
        const QString shown = formatCellValue(out.from(start).toString());
        out.resize(start);
        out.append(shown);
    }
    // The start of the appended text is found backwards from the buffer's end.
    char16_t* text = out.room(0) - (out.size() - start);
    // When the in-place fold reports false, the text is folded through QString::toCaseFolded
    // instead.
    if (foldCaseInPlace(text, qsizetype(out.size() - start))) return;
    const QString folded = out.from(start).toString().toCaseFolded();
    out.resize(start);
    out.append(folded);
}

// Builds the folded texts of a column from its cells.
class TextBuilder {
public:
    TextBuilder(const GridColumn& column, FoldedTexts& out) : m_column(column), m_out(out) {}

    void add(int s, const db::CellValue& cell) {
        if (cell.isNull()) return;
        // Null cells keep the row's initial text index.
        m_out.textOf[size_t(s)] = m_column.hasLookup() ? caption(cell) : shown(cell);
    }

private:
    using Kind = db::CellValue::Kind;

    quint32 caption(const db::CellValue& cell) {
        int key = -1;
        if (cell.kind == Kind::Int || cell.kind == Kind::Int64)
            key = m_keys.idOfNumber(cell.integer);
        else if (cell.kind == Kind::Text)
            key = m_keys.idOfUtf8(cell.utf8);
        else
            key = m_keys.idOf(cell.toVariant());
        // Because TextIds ids are dense, an id equal to the vector's size is a key met for the
        // first time.
        if (size_t(key) == m_captionOf.size()) {
            const size_t start = m_out.chars.size();
            // The caption comes from the key's text, so a key that is not in the key list folds to
            // an empty caption.
            m_out.chars.append(foldCase(m_column.lookupCaption(m_keys.texts()[size_t(key)])));
            m_captionOf.push_back(m_out.addFrom(start));
        }
        return m_captionOf[size_t(key)];
    }
    quint32 shown(const db::CellValue& cell) {
        const size_t start = m_out.chars.size();
        switch (cell.kind) {
        case Kind::Text:
            return numbered(cell.utf8);
        case Kind::Int:
        case Kind::Int64:
            // Unformatted integers are written straight as digits, which need no folding; a
            // display format sends them on to formatCellValue.
            if (m_column.displayFormat.isEmpty()) {
                appendNumber(m_out.chars, cell.integer);
                break;
            }
            [[fallthrough]];
        default:
            m_out.chars.append(foldCase(formatCellValue(cell.toVariant(), m_column.displayFormat)));
            break;
        }
        return m_out.addFrom(start);
    }
    // Each distinct text is folded once.
    quint32 numbered(QByteArrayView utf8) {
        const auto next = quint32(m_textOfNumber.size());
        const quint32 number = m_numbers.numberOf(std::string_view(utf8.data(), size_t(utf8.size())), next);
        if (number == next) m_textOfNumber.push_back(folded(utf8));
        return m_textOfNumber[number];
    }
    quint32 folded(QByteArrayView utf8) {
        const size_t start = m_out.chars.size();
        showFolded(m_out.chars, start, appendUtf8(m_out.chars, utf8));
        return m_out.addFrom(start);
    }

    const GridColumn& m_column;
    FoldedTexts& m_out;
    TextIds m_keys;                      // lookup keys
    std::vector<quint32> m_captionOf;    // lookup key id -> text id
    TextNumbers m_numbers;               // texts of the cells
    std::vector<quint32> m_textOfNumber; // text number -> text id
};

// Sort keys of one column: numbers and dates by value, texts (and lookup captions) by their rank in
// Russian alphabetical order. A column holding any text is sorted as text.
class KeyBuilder {
public:
    KeyBuilder(const GridColumn& column, std::vector<double>& keys) : m_column(column), m_keys(keys) {}

    void add(int s, const db::CellValue& cell) {
        using Kind = db::CellValue::Kind;
        if (cell.kind == Kind::Null) return;
        // The QVariant held by a Variant cell is sorted by its own type.
        if (cell.kind == Kind::Variant) return addVariant(s, *cell.variant);
        // Lookup columns sort by caption, so every key is collected as text, numbers included.
        if (m_column.hasLookup()) {
            if (cell.kind == Kind::Int || cell.kind == Kind::Int64)
                return text(s, m_ids.idOfNumber(cell.integer));
            if (cell.kind == Kind::Text) return text(s, m_ids.idOfUtf8(cell.utf8));
            return addVariant(s, cell.toVariant());
        }
        switch (cell.kind) {
        case Kind::DateTime:
            // Dates and date-times both go through dateTimeKey (Julian day and milliseconds), so a
            // date sorts as that day at midnight.
            return moment(s, dateTimeKey(cell.integer, cell.msecs));
        case Kind::Date:
            return moment(s, dateTimeKey(cell.integer, 0));
        case Kind::Time:
            // A time alone is a plain number, its milliseconds since midnight.
            return number(s, cell.msecs);
        case Kind::Int:
        case Kind::Int64:
            return number(s, double(cell.integer));
        case Kind::Numeric:
            return number(s, db::Numeric{cell.integer, cell.scale}.toDouble());
        case Kind::Double:
            return number(s, cell.real);
        case Kind::Text:
            return text(s, m_ids.idOfUtf8(cell.utf8));
        default:
            return addVariant(s, cell.toVariant());
        }
    }

    KeyKind finish() {
        // With no text seen, any date wins over numbers: the column is DateTime, else Number, else
        // None.
        if (m_textId.empty())
            return m_moment ? KeyKind::DateTime : (m_number ? KeyKind::Number : KeyKind::None);
        std::vector<QString> texts = m_ids.texts();
        if (m_column.hasLookup())
            for (QString& t : texts)
                t = m_column.lookupCaption(t);
        const std::vector<double> rank = textRanks(texts);
        for (size_t s = 0; s < m_textId.size(); ++s)
            if (m_textId[s] >= 0) m_keys[s] = rank[size_t(m_textId[s])];
        return KeyKind::Text;
    }

private:
    void addVariant(int s, const QVariant& v) {
        if (v.isNull() || !v.isValid()) return;
        if (m_column.hasLookup()) return text(s, m_ids.idOf(v));
        const int type = v.metaType().id();
        double d = 0;
        if (type == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            moment(s, dateTimeKey(dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay()));
        } else if (type == QMetaType::QDate) {
            moment(s, dateTimeKey(v.toDate().toJulianDay(), 0));
        } else if (type == QMetaType::QTime) {
            number(s, v.toTime().msecsSinceStartOfDay());
        } else if (numberOf(v, &d)) {
            number(s, d);
        } else {
            text(s, m_ids.idOf(v.toString()));
        }
    }
    void moment(int s, double key) {
        m_keys[size_t(s)] = key;
        m_moment = true;
    }
    void number(int s, double key) {
        m_keys[size_t(s)] = key;
        m_number = true;
    }
    void text(int s, int id) {
        // m_textId is filled only when the first text arrives, so an empty vector in finish means
        // the column holds no text.
        if (m_textId.empty()) m_textId.assign(m_keys.size(), -1);
        m_textId[size_t(s)] = id;
    }

    const GridColumn& m_column;
    std::vector<double>& m_keys;
    TextIds m_ids;
    std::vector<int> m_textId;
    bool m_number = false, m_moment = false;
};

// Hands every cell of the field to `add`, a block at a time.
template <typename Add> void readCells(const GridSource& source, int field, int rows, Add add) {
    source.readColumn(field, [&](int first, const db::CellValue* cells, int count) {
        // Each block is clipped to the rows counted at the start. The callback asks for more
        // blocks only while rows remain.
        count = std::min(count, rows - first);
        for (int i = 0; i < count; ++i)
            add(first + i, cells[i]);
        return first + count < rows;
    });
}

} // namespace

ColumnKeys readColumnKeys(const GridColumn& column, const GridSource* source, int field) {
    ColumnKeys out;
    const int rows = source ? source->rowCount() : 0;
    // Each row starts at kNullKey, and null cells leave it there.
    out.keys.assign(size_t(rows), kNullKey);
    // A negative field or no rows returns all-null keys with the default kind.
    if (field < 0 || rows == 0) return out;
    KeyBuilder keys(column, out.keys);
    readCells(*source, field, rows, [&](int row, const db::CellValue& cell) { keys.add(row, cell); });
    out.kind = keys.finish();
    return out;
}

FoldedTexts readFoldedTexts(const GridColumn& column, const GridSource* source, int field) {
    FoldedTexts out;
    const int rows = source ? source->rowCount() : 0;
    // Each row starts at text 0, and null cells leave it there.
    out.textOf.assign(size_t(rows), 0);
    if (field < 0 || rows == 0) return out;
    TextBuilder texts(column, out);
    readCells(*source, field, rows, [&](int row, const db::CellValue& cell) { texts.add(row, cell); });
    return out;
}

// This gives the meta type a QVariant of the cell would carry; a Variant cell reports the type of
// the value it holds.
int metaTypeOf(const db::CellValue& cell) {
    using Kind = db::CellValue::Kind;
    switch (cell.kind) {
    case Kind::Null:
        return QMetaType::UnknownType;
    case Kind::Int:
        return QMetaType::Int;
    case Kind::Int64:
        return QMetaType::LongLong;
    case Kind::Numeric:
        return qMetaTypeId<db::Numeric>();
    case Kind::Double:
        return QMetaType::Double;
    case Kind::Text:
        return QMetaType::QString;
    case Kind::Date:
        return QMetaType::QDate;
    case Kind::Time:
        return QMetaType::QTime;
    case Kind::DateTime:
        return QMetaType::QDateTime;
    case Kind::Variant:
        return cell.variant->metaType().id();
    }
    // Reached only by a kind value outside the enumerators.
    return QMetaType::UnknownType;
}

} // namespace vorlan::widgets
