// Bounded random and mutated input for the readers of scanned text. Every input must either be
// read or raise DecodeError: no other exception, no crash (run it under AddressSanitizer to see
// out-of-bounds reads as well; the libFuzzer target does that with clang).
#include "TestCodes.h"

#include "talons/DecodeError.h"

#include <gtest/gtest.h>

#include <random>

using namespace vorlan::talons;
using namespace vorlan::talons::test;

namespace {

// 200000 inputs of at most 300 characters each.
constexpr int kInputs = 200000;
constexpr int kMaxLength = 300;

class Inputs {
public:
    // A fixed seed gives every run the same inputs, so a failing index can be repeated. The seeds
    // cover talon codes, a card, each combined kind, packed payloads with and without a card, and
    // an "X" card key.
    Inputs() : m_rng(20240305) {
        const QString card = sampleCard().EncodeToString(7);
        TNewTalonData industrial = municipalTalon();
        industrial.TARIF = 7;
        industrial.FKKO = {1, 2, 3};
        m_seeds = {
            municipalTalon().EncodeToString(1),
            industrial.EncodeToString(2),
            card,
            actText(u'1', card),
            actText(u'2', municipalTalon().EncodeToString(3)),
            actText(u'3', card),
            actText(u'3', QString()) + QString(30, u' '),
            packedText(card),
            packedText(QString(40, u'K')),
            QStringLiteral("X12") + QString(60, u'7'),
        };
    }

    QString next() {
        // Four sources are equally likely: fully random text, a seed with one or two rounds of
        // edits, or random text behind a known prefix.
        switch (pick(4)) {
        case 0:
            return randomText();
        case 1:
            return mutate(m_seeds[pick(int(m_seeds.size()))]);
        case 2:
            return mutate(mutate(m_seeds[pick(int(m_seeds.size()))]));
        default:
            return prefixed();
        }
    }
    int poligon() {
        // 0 is listed twice, so it comes up a quarter of the time; -1, 65535 and 1 << 20 probe the
        // edge of 16 bits and beyond.
        static constexpr int kPlaces[] = {0, 0, 5, 7, 48, -1, 65535, 1 << 20};
        return kPlaces[pick(8)];
    }

private:
    // Returns 0 to n - 1, so n must be at least 1; callers add 1 to a size that may be 0.
    int pick(int n) { return int(m_rng() % unsigned(n)); }

    QChar randomChar() {
        static const QString kBase64 =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
        // Half the draws are Base64URL characters, so decoding often gets past the first
        // character; each other eighth gives any UTF-16 unit, Cyrillic, ASCII with controls, or
        // "#".
        switch (pick(8)) {
        case 0:
            return QChar(char16_t(m_rng() & 0xFFFF)); // anything, lone surrogates included
        case 1:
            return QChar(char16_t(0x400 + pick(0x60))); // Cyrillic
        case 2:
            return QChar(char16_t(pick(0x80))); // ASCII, control characters included
        case 3:
            return u'#';
        default:
            return kBase64[pick(int(kBase64.size()))];
        }
    }

    QString randomText(int length = -1) {
        if (length < 0) length = pick(kMaxLength + 1);
        QString s;
        s.reserve(length);
        for (int i = 0; i < length; ++i)
            s += randomChar();
        return s;
    }

    QString prefixed() {
        static const char* const kPrefixes[] = {"TALON1", "TALON",  "TALON2",  "RFID1", "RFID",
                                                "X",      "X12",    "1",       "2",     "3",
                                                "4",      "4RFID1", "3TALON1", ""};
        QString s = QString::fromLatin1(kPrefixes[pick(14)]) + randomText(pick(kMaxLength));
        // Half the time a "#" is put at a random place, and a third of the time every "#" becomes
        // the packed marker, so combined and packed texts are reached from random text too.
        if (pick(2) == 0 && !s.isEmpty()) s.insert(pick(int(s.size())), u'#');
        if (pick(3) == 0) s.replace(QStringLiteral("#"), QStringLiteral("#PACK1"));
        return s.left(kMaxLength);
    }

    QString mutate(QString s) {
        // One to four edits; each picks its place first, 0 for an empty string, so every edit
        // stays in range.
        const int edits = 1 + pick(4);
        for (int e = 0; e < edits; ++e) {
            const int at = s.isEmpty() ? 0 : pick(int(s.size()));
            switch (pick(6)) {
            case 0:
                if (!s.isEmpty()) s[at] = randomChar();
                break;
            case 1:
                s.insert(at, randomChar());
                break;
            case 2:
                s.remove(at, 1 + pick(8));
                break;
            case 3:
                s.truncate(at);
                break;
            case 4:
                // Copies up to 39 characters of the string itself to the place, repeating parts of
                // a valid code.
                s.insert(at, s.mid(pick(int(s.size()) + 1), pick(40)));
                break;
            default:
                s.insert(at, u'#');
                break;
            }
        }
        // Inserts can grow the text, so it is cut back to kMaxLength.
        return s.left(kMaxLength);
    }

    std::mt19937 m_rng;
    QList<QString> m_seeds;
};

} // namespace

TEST(RandomInput, ReadersNeverFailOtherThanWithDecodeError) {
    Inputs inputs;
    const KeyReadingContext context = fixedContext();
    int recognised = 0, decodeErrors = 0, smallErrors = 0, talons = 0, cards = 0;
    for (int i = 0; i < kInputs; ++i) {
        const QString text = inputs.next();
        const int poligon = inputs.poligon();
        try {
            TKeyData key;
            if (key.ParseKey(text, poligon, context)) ++recognised;
            smallErrors += key.SmallError;
            talons += key.isTalon;
            cards += key.KardIND != 0;
        } catch (const DecodeError&) {
            ++decodeErrors;
        } catch (const std::exception& e) {
            FAIL() << "input " << i << ": " << e.what() << "\n" << text.toStdString();
        }
        if (i % 8 == 0) { // the other readers and helpers, less often
            try {
                TRFIDData card;
                card.ParseKey(text);
            } catch (const DecodeError&) {
            }
            try {
                TNewTalonData talon;
                talon.ParseKey(text, poligon);
            } catch (const DecodeError&) {
            }
            // The helpers' results are ignored; only their returning is checked.
            NormalizeDriverName(text);
            FormatGosNomer(text);
            LenientStrToFloat(text, u',');
            TranslitFromCode(FixKeyboardLayout(text));
        }
    }
    // Every path was taken.
    EXPECT_GT(recognised, kInputs / 20);
    EXPECT_GT(decodeErrors, kInputs / 20);
    EXPECT_GT(smallErrors, kInputs / 100);
    EXPECT_GT(talons, kInputs / 100);
    EXPECT_GT(cards, kInputs / 100);
}
