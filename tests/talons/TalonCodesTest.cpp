// The talon code, CheckedTalonCode and the vehicle card code.
#include "TestCodes.h"

#include "talons/DecodeError.h"

#include <gtest/gtest.h>

#include <QSet>
#include <limits>

using namespace vorlan::talons;
using namespace vorlan::talons::test;

namespace {

// Drops the prefix ("TALON1" is 6 characters, "RFID1" is 5) and decodes the rest, so tests can
// check payload lengths and the bytes at fixed offsets.
QByteArray payloadOf(const QString& code, int prefixLength) {
    return DecodeBase64Url(QStringView(code).mid(prefixLength));
}

// Compares only the fields a code carries. DataKey is left out because every encoding draws a new
// random value, so the text differs; the round-trip test checks it on its own.
void expectSameTalon(const TNewTalonData& a, const TNewTalonData& b) {
    EXPECT_EQ(a.Ver, b.Ver);
    EXPECT_EQ(a.TalonDT, b.TalonDT);
    EXPECT_EQ(a.TalonDTend, b.TalonDTend);
    EXPECT_EQ(a.KontragentID, b.KontragentID);
    EXPECT_EQ(a.PoligonID, b.PoligonID);
    EXPECT_EQ(a.Region, b.Region);
    EXPECT_EQ(a.TARIF, b.TARIF);
    EXPECT_EQ(a.FKKO, b.FKKO);
    EXPECT_EQ(a.Talon, b.Talon);
}

} // namespace

// The argument fixes the random value that otherwise changes on each encoding, which lets the
// whole text be compared exactly.
TEST(TalonCode, MatchesTheByteLayout) {
    // Built independently (Python struct "<BHddiihH" + length + text, urlsafe Base64, "=" stripped).
    EXPECT_EQ(municipalTalon().EncodeToString(0x1234),
              QStringLiteral("TALON1ATQSAAAAAIAd5kAAAAAAQCHmQHsAAAAFAAAAPwAAAAYwMDAxMjM"));

    // This case covers a negative counterparty, a PoligonID above 16 bits, tariff 7 with a waste
    // list holding negative and large entries, and a talon number that is not Latin.
    TNewTalonData t;
    t.TalonDT = 45292;
    t.TalonDTend = 45322;
    t.KontragentID = -5;
    t.PoligonID = 70000;
    t.Region = 27;
    t.TARIF = 7;
    t.FKKO = {1001, -2, 70000};
    t.Talon = QStringLiteral("Т-15");
    EXPECT_EQ(t.EncodeToString(0xFFFD),
              QStringLiteral("TALON1Af3_AAAAAIAd5kAAAAAAQCHmQPv___9wEQEAGwAHAAPpAwAA_v___3ARAQAE0i0xNQ"));
}

TEST(TalonCode, SixDigitMunicipalTalonIs57Characters) {
    const QString code = municipalTalon().EncodeToString();
    // 38 payload bytes make 12 full groups of 3 bytes, which is 48 characters. The last 2 bytes
    // add 3 characters without padding, giving 51. Adding the 6-character prefix gives 57.
    EXPECT_EQ(code.size(), 57);
    EXPECT_TRUE(code.startsWith(QLatin1String("TALON1")));
    EXPECT_EQ(payloadOf(code, 6).size(), 38);
}

TEST(TalonCode, RoundTrip) {
    TNewTalonData industrial = municipalTalon();
    industrial.TARIF = 7;
    industrial.FKKO = {11, 22, -33, std::numeric_limits<qint32>::max()};
    industrial.Talon = QStringLiteral("П-000777");
    TNewTalonData extremes;
    extremes.TalonDT = -1.25;
    extremes.TalonDTend = 2958465.5;
    extremes.KontragentID = std::numeric_limits<qint32>::min();
    extremes.PoligonID = std::numeric_limits<qint32>::max();
    extremes.Region = -1;
    extremes.TARIF = 65535;
    // The cases span the int32 limits, tariff 65535, a negative date and a default talon. In each
    // one, "stale" in back.Talon shows that ParseKey overwrites the number.
    const TNewTalonData cases[] = {municipalTalon(), industrial, extremes, TNewTalonData{}};
    for (const auto& t : cases) {
        const QString code = t.EncodeToString();
        TNewTalonData back;
        back.Talon = QStringLiteral("stale");
        EXPECT_TRUE(back.ParseKey(code, 0)) << code.toStdString();
        expectSameTalon(back, t);
        EXPECT_EQ(back.DataKey, code);
    }
}

TEST(TalonCode, EveryEncodingDrawsANewRandomValue) {
    const TNewTalonData t = municipalTalon();
    QSet<QString> codes;
    for (int i = 0; i < 10; ++i) {
        const QString code = t.EncodeToString();
        codes.insert(code);
        TNewTalonData back;
        back.ParseKey(code, 0);
        expectSameTalon(back, t);
        const QByteArray p = payloadOf(code, 6);
        // Bytes 1 and 2 read as a little-endian 16-bit value. That is where the random value sits,
        // and it must stay below 65534.
        EXPECT_LT(quint8(p[1]) | (quint8(p[2]) << 8), 65534);
    }
    // Ten encodings of the same talon must not all give the same text.
    EXPECT_GT(codes.size(), 1);
}

TEST(TalonCode, Tariff7AddsOnePlusFourBytesPerWasteType) {
    TNewTalonData municipal = municipalTalon();
    // The size of a municipal payload is the base. For tariff 7 it grows by one count byte plus
    // four bytes per type; with 3 types that is base + 1 + 12.
    const qsizetype base = payloadOf(municipal.EncodeToString(), 6).size();
    for (const int n : {0, 1, 3, 255}) {
        TNewTalonData t = municipal;
        t.TARIF = 7;
        for (int i = 0; i < n; ++i)
            t.FKKO.append(1000 + i);
        const QByteArray p = payloadOf(t.EncodeToString(), 6);
        EXPECT_EQ(p.size(), base + 1 + 4 * n) << n;
        // The count byte sits at offset 31. With 255 types it holds the largest value a byte
        // allows.
        EXPECT_EQ(quint8(p[31]), n) << n;
        TNewTalonData back;
        back.ParseKey(t.EncodeToString(), 0);
        EXPECT_EQ(back.FKKO, t.FKKO) << n;
        EXPECT_EQ(back.Talon, t.Talon) << n;
    }
}

TEST(TalonCode, WasteTypesOnlyForTariff7) {
    TNewTalonData t = municipalTalon();
    // With any tariff but 7, the waste list is not written. The number that follows still reads
    // back in full.
    t.TARIF = 4;
    t.FKKO = {1, 2, 3};
    TNewTalonData back;
    back.ParseKey(t.EncodeToString(), 0);
    EXPECT_TRUE(back.FKKO.isEmpty());
    EXPECT_EQ(back.Talon, t.Talon);
}

TEST(TalonCode, LongValuesAreCutSoTheCodeStaysReadable) {
    TNewTalonData t = municipalTalon();
    t.TARIF = 7;
    for (int i = 0; i < 300; ++i)
        t.FKKO.append(i);
    // 300 waste types and a 300-character number are each cut to their first 255 on encoding,
    // which matches a one-byte count.
    t.Talon = QString(300, u'9');
    TNewTalonData back;
    back.ParseKey(t.EncodeToString(), 0);
    EXPECT_EQ(back.FKKO, t.FKKO.mid(0, 255));
    EXPECT_EQ(back.Talon, QString(255, u'9'));
}

TEST(TalonCode, CharactersOutsideTheCodePageComeBackAsSubstitutes) {
    TNewTalonData t = municipalTalon();
    // '✓' is outside the code page and comes back as '?', while the Cyrillic 'Ж' survives.
    t.Talon = QStringLiteral("12✓Ж");
    const QString code = CheckedTalonCode(t);
    ASSERT_FALSE(code.isEmpty()); // the check does not compare the number
    TNewTalonData back;
    back.ParseKey(code, 0);
    EXPECT_EQ(back.Talon, QStringLiteral("12?Ж"));
}

TEST(TalonCode, ShortPayloadLeavesTheRestCleared) {
    const QByteArray full = payloadOf(municipalTalon().EncodeToString(0x1234), 6);
    struct Case {
        int bytes;
        qint32 kontragent;
        qint32 poligon;
        qint16 region;
        const char* talon;
    };
    // Each field is filled only once the truncated payload holds all of its bytes. With 22 bytes
    // KontragentID is still 0, with 23 it is 123. PoligonID and Region appear at 29, TalonDT from
    // 11 bytes on, and the number only with the full 38. Ver stays 1 even with no bytes at all.
    const Case cases[] = {
        {0, 0, 0, 0, ""},     {1, 0, 0, 0, ""},     {19, 0, 0, 0, ""},
        {22, 0, 0, 0, ""},    {23, 123, 0, 0, ""},  {29, 123, 5, 63, ""},
        {31, 123, 5, 63, ""}, {37, 123, 5, 63, ""}, {38, 123, 5, 63, "000123"},
    };
    for (const auto& c : cases) {
        TNewTalonData t;
        // "stale" shows that fields the short payload does not reach are cleared, not left over
        // from before.
        t.Talon = QStringLiteral("stale");
        EXPECT_TRUE(t.ParseKey(QStringLiteral("TALON1") + EncodeBase64Url(full.left(c.bytes)), 0)) << c.bytes;
        EXPECT_EQ(t.Ver, 1) << c.bytes;
        EXPECT_EQ(t.KontragentID, c.kontragent) << c.bytes;
        EXPECT_EQ(t.PoligonID, c.poligon) << c.bytes;
        EXPECT_EQ(t.Region, c.region) << c.bytes;
        EXPECT_EQ(t.Talon, QString::fromUtf8(c.talon)) << c.bytes;
        EXPECT_EQ(t.TalonDT, c.bytes >= 11 ? 45292.0 : 0.0) << c.bytes;
    }
}

TEST(TalonCode, MalformedPayloadRaisesDecodeError) {
    // The cases are: '!', which is not in the alphabet; a single leftover character, which cannot
    // make a byte; '=' padding; and '+', which belongs to standard Base64, not the URL-safe form.
    const QString cases[] = {
        QStringLiteral("TALON1ATQSAAAAAIAd5k!AAAAAQCHmQHsAAAAFAAAAPwAAAAYwMDAxMjM"),
        QStringLiteral("TALON1A"),
        QStringLiteral("TALON1ATQ="),
        QStringLiteral("TALON1ATQSAAAAAIAd5k+AAAAQCHmQ"),
    };
    for (const auto& code : cases) {
        TNewTalonData t;
        EXPECT_THROW(t.ParseKey(code, 0), DecodeError) << code.toStdString();
    }
}

TEST(TalonCode, OtherVersionsAreDecodedWhole) {
    // "TALON2..." is not version 1: the whole text is read as Base64URL, meaningless but safe.
    TNewTalonData t;
    // "TALON2ab" is 8 characters, which decode into 6 bytes, so it is accepted.
    EXPECT_TRUE(t.ParseKey(QStringLiteral("TALON2ab"), 0));
    EXPECT_EQ(t.DataKey, QStringLiteral("TALON2ab"));
    EXPECT_THROW(t.ParseKey(QStringLiteral("TALON2abc"), 0), DecodeError); // 9 characters
    // Empty text is accepted and leaves the talon cleared, with Ver back at 1.
    EXPECT_TRUE(t.ParseKey(QString(), 0));
    EXPECT_EQ(t.Ver, 1);
}

TEST(TalonCode, ClearKeepsSmallError) {
    TNewTalonData t = municipalTalon();
    t.Ver = 9;
    t.FKKO = {1};
    t.klass_othod = QStringLiteral("IV");
    t.DataKey = QStringLiteral("x");
    t.SmallError = true;
    // clear() resets every field to its default, Ver to 1, and keeps SmallError as it was.
    t.clear();
    EXPECT_EQ(t.Ver, 1);
    EXPECT_EQ(t.KontragentID, 0);
    EXPECT_EQ(t.PoligonID, 0);
    EXPECT_EQ(t.Region, 0);
    EXPECT_EQ(t.TARIF, 0);
    EXPECT_EQ(t.TalonDT, 0);
    EXPECT_EQ(t.TalonDTend, 0);
    EXPECT_TRUE(t.Talon.isEmpty() && t.DataKey.isEmpty() && t.klass_othod.isEmpty() && t.FKKO.isEmpty());
    EXPECT_TRUE(t.SmallError);
}

TEST(CheckedTalonCode, ReturnsTheCodeWhenItReadsBack) {
    const TNewTalonData t = municipalTalon();
    const QString code = CheckedTalonCode(t);
    // A municipal talon's checked code has the same 57 characters as the plain code.
    ASSERT_EQ(code.size(), 57);
    TNewTalonData back;
    back.ParseKey(code, 0);
    expectSameTalon(back, t);
}

TEST(CheckedTalonCode, EmptyOnAMismatch) {
    TNewTalonData version2 = municipalTalon();
    version2.Ver = 2; // "TALON2..." does not read back
    TNewTalonData version12 = municipalTalon();
    version12.Ver = 12;
    TNewTalonData notADate = municipalTalon();
    notADate.TalonDT = std::numeric_limits<double>::quiet_NaN(); // NaN never equals itself
    // CheckedTalonCode returns empty text whenever the decoded copy differs from the talon it
    // encoded.
    for (const auto& t : {version2, version12, notADate})
        EXPECT_TRUE(CheckedTalonCode(t).isEmpty()) << int(t.Ver);
}

TEST(CardCode, MatchesTheByteLayout) {
    // The argument 7 fixes the random value, which makes the exact text comparable.
    EXPECT_EQ(sampleCard().EncodeToString(7),
              QStringLiteral("RFID1AQcA4RAAAE0AAAAFADAAMAAwAD8AAgAIwDEyM8LRNjM"));
}

TEST(CardCode, RoundTrip) {
    // This card covers the int16 extremes in Poligon, the largest IND, a negative counterparty and
    // region, and an empty GosNomer.
    TRFIDData odd = sampleCard({-1, 0, 32767, -32768});
    odd.IND = std::numeric_limits<qint32>::max();
    odd.KontragentID = -7;
    odd.Region = -2;
    odd.Tarif = 7;
    odd.GosNomer = QString();
    const TRFIDData cases[] = {sampleCard(), sampleCard({5, 7, 9, 11}), odd};
    for (const auto& c : cases) {
        const QString code = c.EncodeToString();
        EXPECT_TRUE(code.startsWith(QLatin1String("RFID1")));
        TRFIDData back;
        EXPECT_TRUE(back.ParseKey(code)) << code.toStdString();
        EXPECT_EQ(back.DataKey, code);
        EXPECT_EQ(back.Ver, c.Ver);
        EXPECT_EQ(back.IND, c.IND);
        EXPECT_EQ(back.KontragentID, c.KontragentID);
        EXPECT_EQ(back.Poligon, c.Poligon);
        EXPECT_EQ(back.Region, c.Region);
        EXPECT_EQ(back.Tarif, c.Tarif);
        EXPECT_EQ(back.GosNomer, c.GosNomer);
    }
    QSet<QString> codes;
    for (int i = 0; i < 10; ++i)
        codes.insert(sampleCard().EncodeToString());
    EXPECT_GT(codes.size(), 1);
}

TEST(CardCode, ShortPayloadLeavesTheRestZero) {
    const QByteArray full = payloadOf(sampleCard().EncodeToString(7), 5);
    // The checks follow how many bytes the payload holds: IND needs 7 bytes, Poligon[3] needs 19,
    // Tarif needs 23, and GosNomer needs the whole payload. Shorter input leaves each of them at
    // zero or empty.
    for (int n = 0; n <= full.size(); ++n) {
        TRFIDData c;
        c.GosNomer = QStringLiteral("stale");
        EXPECT_TRUE(c.ParseKey(QStringLiteral("RFID1") + EncodeBase64Url(full.left(n)))) << n;
        EXPECT_EQ(c.IND, n >= 7 ? 4321 : 0) << n;
        EXPECT_EQ(c.Poligon[3], n >= 19 ? 48 : 0) << n;
        EXPECT_EQ(c.Tarif, n >= 23 ? 2 : 0) << n;
        EXPECT_EQ(c.GosNomer, n == full.size() ? QStringLiteral("А123ВС63") : QString()) << n;
    }
    TRFIDData bare;
    // "RFID" without a version digit is accepted and leaves Ver at 0.
    EXPECT_TRUE(bare.ParseKey(QStringLiteral("RFID")));
    EXPECT_EQ(bare.Ver, 0);
}

TEST(CardCode, MalformedPayloadRaisesDecodeError) {
    TRFIDData c;
    // The rejected inputs are '=' padding, a lone leftover character, and Cyrillic characters that
    // are not in the Base64URL alphabet.
    EXPECT_THROW(c.ParseKey(QStringLiteral("RFID1AQcA4RAAAE0AAAAFADAAMAAwAD8AAgAIwDEyM8LRNj=")), DecodeError);
    EXPECT_THROW(c.ParseKey(QStringLiteral("RFID1A")), DecodeError);
    EXPECT_THROW(c.ParseKey(QStringLiteral("RFID1ФЫВА")), DecodeError);
}

TEST(CardCode, OlderCardKeysAreRecognisedByShapeAndRejected) {
    struct Case {
        QString key;
        bool shape;
    };
    // The shape is at least 41 characters with characters 2–3 forming a number. "X12…" at 41 and
    // "X07…" at 63 have it. 40 characters, "ab" and "1a" do not.
    const Case cases[] = {
        {QStringLiteral("X12") + QString(38, u'A'), true},  // 41 characters, "12": the shape
        {QStringLiteral("X") + QString(39, u'1'), false},   // 40 characters
        {QStringLiteral("Xab") + QString(38, u'1'), false}, // characters 2-3 not a number
        {QStringLiteral("X1") + QString(39, u'a'), false},  {QStringLiteral("X07") + QString(60, u'z'), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TRFIDData::IsOlderCardKeyShape(c.key), c.shape) << c.key.toStdString();
        TRFIDData card = sampleCard();
        // ParseKey rejects every one of these keys, whatever their shape. It stores the text in
        // DataKey and clears the card's fields.
        EXPECT_FALSE(card.ParseKey(c.key)) << c.key.toStdString();
        EXPECT_EQ(card.DataKey, c.key);
        EXPECT_EQ(card.IND, 0);
        EXPECT_EQ(card.GosNomer, QString());
        EXPECT_EQ(card.Poligon, (std::array<qint16, 4>{}));
    }
}
