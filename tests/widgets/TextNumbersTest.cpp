// Numbering of texts: texts that differ in any single byte, at any length, get numbers of their own,
// and the same text met again (in another buffer) gets its first number back, also after the table grew.
#include "widgets/TextNumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vorlan::widgets::TextNumbers;

namespace {

// Numbers `texts` in order; each text not seen before takes the next number.
std::vector<quint32> numbered(TextNumbers& numbers, const std::vector<std::string>& texts) {
    std::vector<quint32> out;
    quint32 next = 0;
    for (const std::string& t : texts) {
        out.push_back(numbers.numberOf(t, next));
        if (out.back() == next) ++next;
    }
    return out;
}

} // namespace

TEST(TextNumbers, EveryByteOfEveryLengthTellsTextsApart) {
    // Short texts are read byte by byte, longer ones by words whose last one overlaps the one before:
    // a difference at each position of lengths 0..40 must count, as must the length alone.
    std::vector<std::string> texts;
    for (size_t length = 0; length <= 40; ++length) {
        const std::string base(length, 'a');
        texts.push_back(base);
        for (size_t at = 0; at < length; ++at) {
            std::string other = base;
            other[at] = 'b';
            texts.push_back(other);
        }
    }
    texts.push_back(std::string(9, '\0')); // zero bytes are not "nothing"
    texts.push_back(std::string("\0\0\0", 3));

    // The hash and the comparison each tell every pair apart on their own: the table relies on the
    // comparison only when two hashes meet, which a handful of texts would never show.
    const std::vector<std::string> copies = texts;
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(TextNumbers::sameBytes(texts[i], copies[i])) << i;
        EXPECT_EQ(TextNumbers::hashOf(texts[i]), TextNumbers::hashOf(copies[i])) << i;
        for (size_t j = i + 1; j < texts.size(); ++j) {
            EXPECT_FALSE(TextNumbers::sameBytes(texts[i], texts[j])) << i << " " << j;
            EXPECT_NE(TextNumbers::hashOf(texts[i]), TextNumbers::hashOf(texts[j])) << i << " " << j;
        }
    }

    TextNumbers numbers;
    const std::vector<quint32> first = numbered(numbers, texts);
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(first[i], quint32(i)) << "text " << i << " of length " << texts[i].size();

    // The same texts again, copied: each finds its own number.
    EXPECT_EQ(numbered(numbers, copies), first);
}

TEST(TextNumbers, NumbersSurviveGrowthAndCyrillicTexts) {
    // Thousands of distinct driver names (two-byte UTF-8) grow the table several times over.
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i)
        texts.push_back("Иванов " + std::to_string(i) + " И.И.");
    std::vector<std::string> mixed; // every name three times, in between the others
    for (int round = 0; round < 3; ++round)
        mixed.insert(mixed.end(), texts.begin(), texts.end());

    TextNumbers numbers;
    const std::vector<quint32> got = numbered(numbers, mixed);
    for (size_t i = 0; i < mixed.size(); ++i)
        ASSERT_EQ(got[i], quint32(i % texts.size())) << mixed[i];
}
