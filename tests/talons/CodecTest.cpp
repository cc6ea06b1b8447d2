// Base64URL, Windows-1251, the day-count dates and the payload reader.
#include "QtPrinters.h"
#include "talons/Base64Url.h"
#include "talons/Cp1251.h"
#include "talons/DayCount.h"
#include "talons/DecodeError.h"
#include "talons/Payload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace vorlan::talons;

// The empty string and the six prefixes of "foobar" are the standard test vectors, compared here
// with their padding dropped and checked in both directions.
TEST(Base64Url, Rfc4648VectorsWithoutPadding) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeBase64Url(QByteArray(c.bytes)), QString::fromLatin1(c.text)) << c.bytes;
        EXPECT_EQ(DecodeBase64Url(QString::fromLatin1(c.text)), QByteArray(c.bytes)) << c.text;
    }
}

TEST(Base64Url, UrlSafeAlphabet) {
    const QByteArray bytes("\xfb\xff\xbf", 3); // "+/+/" in the standard alphabet
    EXPECT_EQ(EncodeBase64Url(bytes), QStringLiteral("-_-_"));
    EXPECT_EQ(DecodeBase64Url(u"-_-_"), bytes);
}

TEST(Base64Url, RoundTripOfEveryLength) {
    // A fixed seed makes the random bytes, and so any failure, repeat on every run.
    std::mt19937 rng(1);
    for (int n = 0; n <= 100; ++n) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes.append(char(rng() & 0xFF));
        const QString text = EncodeBase64Url(bytes);
        // The unpadded length is the ceiling of 4n/3: one byte gives 2 characters, two give 3,
        // three give 4, and four give (16 + 2) / 3 = 6.
        EXPECT_EQ(text.size(), (n * 4 + 2) / 3) << n;
        EXPECT_EQ(DecodeBase64Url(text), bytes) << n;
    }
}

TEST(Base64Url, MalformedTextRaisesDecodeError) {
    // Each text must be refused rather than read leniently: a lone trailing character carries only
    // 6 bits and so cannot end a byte, and padding, the "+" and "/" alphabet, whitespace,
    // non-ASCII and NUL all fall outside the accepted characters.
    const QString cases[] = {
        QStringLiteral("Zm9vY"), // 4k+1 characters
        QStringLiteral("Z"),
        QStringLiteral("Zg=="), // padding
        QStringLiteral("Zm9v="),
        QStringLiteral("Zm+v"), // standard alphabet
        QStringLiteral("Zm/v"),
        QStringLiteral("Zm 9v"),  // blank
        QStringLiteral("Zm9v\n"), // line break
        QStringLiteral("ZmЖv"),   // Cyrillic
        QString(QChar(0)) + QStringLiteral("abc"),
    };
    for (const auto& text : cases)
        EXPECT_THROW(DecodeBase64Url(text), DecodeError) << text.toStdString();
}

TEST(Base64Url, ErrorNamesThePosition) {
    try {
        // "!" is the third character, so positions in the message count from 1, and the character
        // is named by its Unicode code point.
        DecodeBase64Url(u"ab!d");
        FAIL() << "no error";
    } catch (const DecodeError& e) {
        EXPECT_STREQ(e.what(), "invalid Base64URL payload: character U+0021 at position 3 of the payload");
    }
}

TEST(Cp1251, UpperHalfMatchesTheCodePage) {
    // Bytes 0x80 to 0xFF as Python's cp1251 codec reads them, 0x98 as U+0098.
    const QString expected =
        QStringLiteral("ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—\u0098™љ›њќћџ\u00a0ЎўЈ¤Ґ¦§Ё©Є«¬\u00ad®Ї°±Ііґµ¶·ё№є»јЅѕї"
                       "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя");
    // Checks the literal itself first: one character for each of the 128 bytes, so a lost or
    // doubled character is reported here and not as a mismatch below.
    ASSERT_EQ(expected.size(), 128);
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.append(char(b));
    EXPECT_EQ(FromCp1251(high), expected);
    EXPECT_EQ(ToCp1251(expected), high);
}

// Every byte maps to exactly one UTF-16 unit and back, control bytes and the unassigned 0x98
// included, so reading and then writing cp1251 text loses nothing.
TEST(Cp1251, EveryByteSurvivesTheWayBack) {
    QByteArray all;
    for (int b = 0; b <= 0xFF; ++b)
        all.append(char(b));
    const QString text = FromCp1251(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(ToCp1251(text), all);
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // ASCII passes through unchanged, and a Cyrillic capital becomes its single code-page byte.
    EXPECT_EQ(ToCp1251(QStringLiteral("Т-15")), QByteArray("\xd2-15"));
    EXPECT_EQ(ToCp1251(QStringLiteral("12✓")), QByteArray("12?"));
    EXPECT_EQ(ToCp1251(QStringLiteral("a😀b")), QByteArray("a?b")); // one per code point
    EXPECT_EQ(ToCp1251(QStringLiteral("é")), QByteArray("?"));     // no best fit
    EXPECT_EQ(ToCp1251(QString(QChar(0xD800))), QByteArray("?"));  // lone surrogate
}

// Day counts put 1899-12-30 at 0, whole days before the point and the time of day as the fraction;
// 0001-01-01 is -693593.
TEST(DayCount, KnownValues) {
    struct Case {
        QDate date;
        QTime time;
        double value;
    };
    // For a negative value the integer part picks the day and the fraction still runs forward from
    // midnight, so -1.25 is 29 December at 06:00, not 28 December at 18:00.
    const Case cases[] = {
        {QDate(1899, 12, 30), QTime(0, 0), 0.0},   {QDate(1899, 12, 31), QTime(0, 0), 1.0},
        {QDate(1899, 12, 29), QTime(6, 0), -1.25}, {QDate(1900, 1, 1), QTime(12, 0), 2.5},
        {QDate(2024, 1, 1), QTime(0, 0), 45292.0}, {QDate(2024, 1, 1), QTime(18, 0), 45292.75},
        {QDate(1, 1, 1), QTime(0, 0), -693593.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DayCountOf(c.date, c.time), c.value) << c.date.toString().toStdString();
        EXPECT_DOUBLE_EQ(DateTimeToDayCount(QDateTime(c.date, c.time, Qt::UTC)), c.value);
        QDate d;
        QTime t;
        ASSERT_TRUE(DayCountToDateAndTime(c.value, d, t)) << c.value;
        EXPECT_EQ(d, c.date) << c.value;
        EXPECT_EQ(t, c.time) << c.value;
    }
}

TEST(DayCount, MinutesSurviveTheRoundTrip) {
    // Two days of 1440 minutes each: every minute must come back unchanged after passing through a
    // double, so rounding in the fraction never moves a time into the previous minute.
    for (int day = 45000; day < 45002; ++day)
        for (int minute = 0; minute < 24 * 60; ++minute) {
            const QDateTime dt(DayCountEpoch().addDays(day), QTime(minute / 60, minute % 60), Qt::UTC);
            QDate d;
            QTime t;
            ASSERT_TRUE(DayCountToDateAndTime(DateTimeToDayCount(dt), d, t));
            ASSERT_EQ(QDateTime(d, t, Qt::UTC), dt);
        }
}

TEST(DayCount, ValuesOutsideTheCalendarAreNotDates) {
    // NaN, both infinities, huge magnitudes, a value just past the upper end and -693594, one day
    // before 0001-01-01, must be refused by every converter.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          1e300,
                          -1e300,
                          2958466.0,
                          -693594.0};
    for (const double v : bad) {
        EXPECT_FALSE(IsValidDayCount(v)) << v;
        EXPECT_FALSE(DayCountToDateTime(v).isValid()) << v;
        EXPECT_TRUE(DayCountToIsoString(v).isEmpty()) << v;
    }
    EXPECT_EQ(DayCountToIsoString(kMaxDayCount), QStringLiteral("9999-12-31T23:59:59.999"));
    // An invalid QDateTime converts to 0, the epoch, instead of failing.
    EXPECT_EQ(DateTimeToDayCount(QDateTime()), 0.0);
}

TEST(DayCount, IsoText) {
    // Milliseconds are printed only when they are not zero; half a second past noon adds ".500".
    EXPECT_EQ(DayCountToIsoString(45292.0), QStringLiteral("2024-01-01T00:00:00"));
    EXPECT_EQ(DayCountToIsoString(45292.5 + 0.5 / 86400.0), QStringLiteral("2024-01-01T12:00:00.500"));
    EXPECT_EQ(DayCountToIsoString(-1.25), QStringLiteral("1899-12-29T06:00:00"));
    // DayCountToDateTime gives local time with the same wall-clock reading, not a UTC instant.
    EXPECT_EQ(DayCountToDateTime(45292.75), QDateTime(QDate(2024, 1, 1), QTime(18, 0), Qt::LocalTime));
}

TEST(Payload, LittleEndianValues) {
    PayloadWriter w;
    w.put<quint8>(0xAB);
    w.put<quint16>(0x1234);
    w.put<qint32>(-2);
    w.put<double>(1.0);
    w.putShortText(QStringLiteral("Яa"));
    // Every value is written little-endian with nothing between values, and the text as one length
    // byte (2 here) followed by one code-page byte per character.
    EXPECT_EQ(w.bytes().toHex(), QByteArray("ab3412feffffff000000000000f03f02df61"));

    PayloadReader r(w.bytes());
    quint8 b = 0;
    quint16 u = 0;
    qint32 i = 0;
    double d = 0;
    QString s;
    EXPECT_TRUE(r.get(b) && r.get(u) && r.get(i) && r.get(d) && r.getShortText(s));
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(u, 0x1234);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(s, QStringLiteral("Яa"));
    // Every byte has been consumed, yet ended() stays false; it turns true only after a read
    // fails.
    EXPECT_FALSE(r.ended());
    EXPECT_FALSE(r.get(b));
    EXPECT_TRUE(r.ended());
}

TEST(Payload, AValueIsReadOnlyWhenComplete) {
    PayloadReader r(QByteArray("\x01\x02\x03", 3));
    qint32 i = 77;
    EXPECT_FALSE(r.get(i)); // 3 of 4 bytes
    EXPECT_EQ(i, 77);
    quint8 b = 9;
    EXPECT_FALSE(r.get(b)); // the payload has ended, though a byte is left
    EXPECT_EQ(b, 9);

    // The length byte promises 5 text bytes but only 3 follow, so the text read fails and the old
    // value is kept.
    PayloadReader text(QByteArray("\x05"
                                  "abc",
                                  4));
    QString s = QStringLiteral("kept");
    EXPECT_FALSE(text.getShortText(s));
    EXPECT_EQ(s, QStringLiteral("kept"));
}

TEST(Payload, LongTextsAreCutTo255Bytes) {
    PayloadWriter w;
    // Each "Ж" takes one code-page byte, so 300 characters are cut to 255, giving a length byte of
    // 255 and 1 + 255 = 256 bytes.
    w.putShortText(QString(300, u'Ж'));
    EXPECT_EQ(w.bytes().size(), 256);
    EXPECT_EQ(quint8(w.bytes()[0]), 255);
}
