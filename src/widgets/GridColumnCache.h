#pragma once
// What the grid keeps of one column to sort, filter and search it, each read from the source in one
// pass: sort keys (numbers and dates by value, texts by their rank in Russian alphabetical order) and
// the shown texts, case-folded, each distinct text once where that is cheap to tell.

#include "db/CellValue.h"
#include "widgets/GridColumn.h"
#include "widgets/GridFilter.h"

#include <QStringView>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace vorlan::widgets {

class GridSource;

inline constexpr double kNullKey = -std::numeric_limits<double>::infinity();

struct ColumnKeys {
    KeyKind kind = KeyKind::None;
    std::vector<double> keys; // per source row; kNullKey for null
};

// The sort keys of the column's field (none when `field` is -1 or there is no source).
ColumnKeys readColumnKeys(const GridColumn& column, const GridSource* source, int field);

// UTF-16 code units appended one text after another, growing without clearing its new room.
class CharBuffer {
public:
    const char16_t* data() const { return m_data.get(); }
    size_t size() const { return m_size; }
    // Room for `extra` more code units after the end; resize() then takes those written.
    char16_t* room(size_t extra) {
        if (m_size + extra > m_capacity) {
            const size_t capacity = std::max(m_size + extra, m_capacity * 2 + 4096);
            auto grown = std::make_unique_for_overwrite<char16_t[]>(capacity);
            if (m_size > 0) std::memcpy(grown.get(), m_data.get(), m_size * sizeof(char16_t));
            m_data = std::move(grown);
            m_capacity = capacity;
        }
        return m_data.get() + m_size;
    }
    void resize(size_t size) { m_size = size; }
    void append(QStringView text) {
        std::memcpy(room(size_t(text.size())), text.utf16(), size_t(text.size()) * sizeof(char16_t));
        m_size += size_t(text.size());
    }
    QStringView from(size_t start) const {
        return QStringView(m_data.get() + start, qsizetype(m_size - start));
    }

private:
    std::unique_ptr<char16_t[]> m_data;
    size_t m_size = 0, m_capacity = 0;
};

// The texts of a column side by side, each distinct text once where that is cheap to tell (lookup
// captions, texts the source numbered): a row refers to its text by id; id 0 is the empty text.
struct FoldedTexts {
    CharBuffer chars;
    std::vector<quint32> textOf;                     // per source row
    std::vector<std::pair<quint32, quint32>> slices; // per text: start and length in chars
    FoldedTexts() { slices.emplace_back(0, 0); }
    QStringView text(size_t id) const {
        return QStringView(chars.data() + slices[id].first, qsizetype(slices[id].second));
    }
    // The code units appended from `start` on become a new text.
    quint32 addFrom(size_t start) {
        if (chars.size() == start) return 0;
        slices.emplace_back(quint32(start), quint32(chars.size() - start));
        return quint32(slices.size() - 1);
    }
    // Tells once per text whether the test holds.
    template <typename Test> std::vector<char> testEach(Test test) const {
        std::vector<char> result(slices.size());
        for (size_t id = 0; id < slices.size(); ++id)
            result[id] = test(text(id)) ? 1 : 0;
        return result;
    }
};

// The shown texts of the column's field, case-folded: lookup keys by their captions, the rest as
// formatCellValue shows them.
FoldedTexts readFoldedTexts(const GridColumn& column, const GridSource* source, int field);

// The QMetaType id of the value a cell holds.
int metaTypeOf(const db::CellValue& cell);

} // namespace vorlan::widgets
