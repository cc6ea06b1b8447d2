#pragma once
// The order in which a grid shows its source's rows: either the source's own order (nothing stored),
// or a list of source rows after the grid's filter, sort and pinned rows. The inverse (source row to
// shown row) is built on demand and kept until the order changes; a changed value never changes it.

#include <vector>

namespace vorlan::widgets {

class GridRowOrder {
public:
    int count() const { return m_count; }
    bool isIdentity() const { return m_identity; }

    int sourceRow(int row) const;         // -1 outside the shown rows
    int rowOfSource(int sourceRow) const; // -1 when the row is not shown

    // The source's own order over `rows` rows.
    void setIdentity(int rows);
    // Storage for the next order, with `rows` rows numbered 0..rows-1 (the previous order's storage,
    // so that no fresh pages are faulted in).
    std::vector<int> takeSpare(int rows);
    // The shown rows, source rows first shown first.
    void setOrder(std::vector<int>&& rows);

    // The source inserted a row at `sourceRow`: shown at that row in the source's order, else last.
    int shownRowOfInserted(int sourceRow) const { return m_identity ? sourceRow : m_count; }
    void insertSource(int sourceRow);
    // The source removed the row: the shown rows after it move up. `shownRow` is its shown row or -1.
    void removeSource(int sourceRow, int shownRow);

    // Source rows pinned to the top, first pinned first; they follow inserts and removals.
    const std::vector<int>& pinned() const { return m_pinned; }
    void pin(int sourceRow);
    void clearPins() { m_pinned.clear(); }
    // Moves the pinned rows that `rows` holds before the others, in pin order.
    void applyPins(std::vector<int>& rows, int sourceRows) const;

private:
    int lookUp(int sourceRow) const;
    void forgetInverse();

    bool m_identity = true;
    int m_count = 0;                    // rows shown
    std::vector<int> m_order;           // shown row -> source row (when not identity)
    std::vector<int> m_spare;           // the previous order's storage, reused by the next one
    std::vector<int> m_pinned;          // source rows, first shown first
    mutable std::vector<int> m_inverse; // source row -> shown row, built on demand
    mutable bool m_inverseValid = false;
    mutable int m_inverseMisses = 0; // look-ups since the order changed, while there is no table
    mutable int m_lastSource = -1;   // the last look-up and its answer
    mutable int m_lastRow = -1;
};

} // namespace vorlan::widgets
