#pragma once
#include <QtGlobal>

#include <cstring>
#include <string_view>
#include <vector>

namespace vorlan::widgets {

// Gives each distinct text a number, in the order they are first seen. The texts are views that must
// stay in place while the numbers are given. An open-addressing table with a quick hash: it is asked
// once for every text cell of a column the grid sorts or filters by.
class TextNumbers {
public:
    // The text's number; a text not seen before gets `next`.
    quint32 numberOf(std::string_view text, quint32 next) {
        if ((m_count + 1) * 2 > m_slots.size()) grow();
        const quint64 hash = hashOf(text);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.number == kEmpty) {
                slot = {hash, text, next};
                ++m_count;
                return next;
            }
            if (slot.hash == hash && slot.text == text) return slot.number;
        }
    }
    void clear() {
        m_slots = {};
        m_count = 0;
    }

private:
    static constexpr quint32 kEmpty = 0xFFFFFFFF;
    struct Slot {
        quint64 hash = 0;
        std::string_view text;
        quint32 number = kEmpty;
    };

    static quint64 hashOf(std::string_view text) {
        constexpr quint64 kMul = 0x9E3779B97F4A7C15ull;
        quint64 h = text.size() * kMul;
        size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            quint64 word;
            std::memcpy(&word, text.data() + i, 8);
            h = (h ^ word) * kMul;
            h ^= h >> 29;
        }
        quint64 tail = 0;
        std::memcpy(&tail, text.data() + i, text.size() - i);
        h = (h ^ tail) * kMul;
        return h ^ (h >> 32);
    }
    void grow() {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<size_t>(1024, old.size() * 2), Slot());
        const size_t mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (s.number == kEmpty) continue;
            size_t i = size_t(s.hash) & mask;
            while (m_slots[i].number != kEmpty)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

} // namespace vorlan::widgets
