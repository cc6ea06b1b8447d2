/*
 * Maps shown rows to source rows and back. In identity mode no list is stored; otherwise m_order
 * lists source rows and a lazily built inverse answers the reverse question. Every change to the
 * order calls forgetInverse first. Buffers move between m_order and m_spare so that the next order
 * reuses old storage, and pins are applied by the caller through applyPins before setOrder.
 */
#include "widgets/GridRowOrder.h"

#include <algorithm>

namespace vorlan::widgets {

int GridRowOrder::sourceRow(int row) const {
    if (row < 0 || row >= m_count) return -1;
    return m_identity ? row : m_order[size_t(row)];
}

int GridRowOrder::rowOfSource(int sourceRow) const {
    if (sourceRow < 0) return -1;
    if (m_identity) return sourceRow < m_count ? sourceRow : -1;
    // A changed row is looked up twice in a row (it becomes current, then it changed).
    if (sourceRow == m_lastSource) return m_lastRow;
    m_lastSource = sourceRow;
    m_lastRow = lookUp(sourceRow);
    return m_lastRow;
}

int GridRowOrder::lookUp(int sourceRow) const {
    // The first look-up after a change scans m_order. A second look-up builds the full inverse,
    // sized one past the largest source row with -1 for rows not shown, and every later look-up
    // indexes that table.
    if (!m_inverseValid && m_inverseMisses++ == 0) {
        // A single look-up after a new order (the grid finding its current row): no table for it.
        const auto it = std::find(m_order.cbegin(), m_order.cend(), sourceRow);
        return it == m_order.cend() ? -1 : int(it - m_order.cbegin());
    }
    if (!m_inverseValid) {
        int size = 0;
        for (const int s : m_order)
            size = std::max(size, s + 1);
        m_inverse.assign(size_t(size), -1);
        for (size_t r = 0; r < m_order.size(); ++r)
            m_inverse[size_t(m_order[r])] = int(r);
        m_inverseValid = true;
    }
    return size_t(sourceRow) < m_inverse.size() ? m_inverse[size_t(sourceRow)] : -1;
}

void GridRowOrder::setIdentity(int rows) {
    forgetInverse();
    m_identity = true;
    // Whichever buffer has more capacity is kept as the spare, so the next takeSpare reuses the
    // larger one.
    if (m_spare.capacity() < m_order.capacity()) m_spare.swap(m_order);
    m_order.clear();
    m_order.shrink_to_fit();
    m_count = rows;
}

std::vector<int> GridRowOrder::takeSpare(int rows) {
    std::vector<int> spare;
    spare.swap(m_spare);
    spare.resize(size_t(rows));
    for (int s = 0; s < rows; ++s)
        spare[size_t(s)] = s;
    return spare;
}

void GridRowOrder::setOrder(std::vector<int>&& rows) {
    forgetInverse();
    // After the first swap `rows` holds the old order. The second swap moves it into m_spare, and
    // clear keeps its capacity for takeSpare.
    m_order.swap(rows);
    m_spare.swap(rows);
    m_spare.clear();
    m_identity = false;
    m_count = int(m_order.size());
}

void GridRowOrder::insertSource(int sourceRow) {
    forgetInverse();
    for (int& p : m_pinned)
        if (p >= sourceRow) ++p;
    if (m_identity) {
        ++m_count;
        return;
    }
    // Source rows at or after the insert shift up by one, and the new row is shown last: order
    // [2,0,1] with an insert at 1 becomes [3,0,2,1].
    for (int& s : m_order)
        if (s >= sourceRow) ++s;
    m_order.push_back(sourceRow);
    m_count = int(m_order.size());
}

void GridRowOrder::removeSource(int sourceRow, int shownRow) {
    forgetInverse();
    m_pinned.erase(std::remove(m_pinned.begin(), m_pinned.end(), sourceRow), m_pinned.end());
    for (int& p : m_pinned)
        if (p > sourceRow) --p;
    if (m_identity) {
        if (sourceRow < m_count) --m_count;
        return;
    }
    // Example: order [3,0,2,1], removing source 2 shown at row 2, gives [3,0,1] after the erase,
    // then [2,0,1] after the shift.
    if (shownRow >= 0) m_order.erase(m_order.begin() + shownRow);
    for (int& s : m_order)
        if (s > sourceRow) --s;
    m_count = int(m_order.size());
}

void GridRowOrder::pin(int sourceRow) {
    m_pinned.erase(std::remove(m_pinned.begin(), m_pinned.end(), sourceRow), m_pinned.end());
    m_pinned.insert(m_pinned.begin(), sourceRow);
}

void GridRowOrder::applyPins(std::vector<int>& rows, int sourceRows) const {
    if (m_pinned.empty()) return;
    const size_t n = size_t(sourceRows);
    // Each entry of `rows` must be below sourceRows, since `present` is indexed by it; pins at or
    // past sourceRows are skipped. Example: pins [4,1] and rows [0,1,2,4] give [4,1,0,2].
    std::vector<char> pinned(n, 0), present(n, 0);
    for (const int p : m_pinned)
        if (size_t(p) < n) pinned[size_t(p)] = 1;
    for (const int s : rows)
        present[size_t(s)] = 1;
    std::vector<int> ordered;
    ordered.reserve(rows.size());
    for (const int p : m_pinned)
        if (size_t(p) < n && present[size_t(p)]) ordered.push_back(p);
    for (const int s : rows)
        if (!pinned[size_t(s)]) ordered.push_back(s);
    rows.swap(ordered);
}

void GridRowOrder::forgetInverse() {
    m_inverseValid = false;
    m_inverseMisses = 0;
    m_lastSource = -1;
}

} // namespace vorlan::widgets
