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
            if (slot.hash == hash && sameBytes(slot.text, text)) return slot.number;
        }
    }
    void clear() {
        m_slots = {};
        m_count = 0;
    }

    // Texts of eight bytes or more are read as eight-byte words, the last one overlapping the one
    // before; shorter ones byte by byte. Public, like the comparison, to be checked on its own.
    static quint64 hashOf(std::string_view text) {
        constexpr quint64 kMul = 0x9E3779B97F4A7C15ull;
        const size_t n = text.size();
        const char* p = text.data();
        quint64 h = n * kMul;
        quint64 word = 0;
        if (n >= 8) {
            for (size_t i = 0; i + 8 < n; i += 8) {
                h = (h ^ load8(p + i)) * kMul;
                h ^= h >> 29;
            }
            word = load8(p + n - 8);
        } else {
            for (size_t i = 0; i < n; ++i)
                word = (word << 8) | quint8(p[i]);
        }
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }
    // Equal bytes, read the way the hash reads them.
    static bool sameBytes(std::string_view a, std::string_view b) {
        const size_t n = a.size();
        if (n != b.size()) return false;
        if (n < 8) return std::memcmp(a.data(), b.data(), n) == 0;
        quint64 diff = 0;
        for (size_t i = 0; i + 8 < n; i += 8)
            diff |= load8(a.data() + i) ^ load8(b.data() + i);
        return (diff | (load8(a.data() + n - 8) ^ load8(b.data() + n - 8))) == 0;
    }

private:
    static quint64 load8(const char* p) {
        quint64 word;
        std::memcpy(&word, p, 8);
        return word;
    }
    static constexpr quint32 kEmpty = 0xFFFFFFFF;
    struct Slot {
        quint64 hash = 0;
        std::string_view text;
        quint32 number = kEmpty;
    };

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
