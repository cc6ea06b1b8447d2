// TKeyData::ParseKey: classification, the combined texts of kinds "1" to "4", card cardSlots.
#include "TestCodes.h"

#include "talons/DecodeError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vorlan::talons;
using namespace vorlan::talons::test;

namespace {

const QString kTalonCode = municipalTalon().EncodeToString(0x1234); // 57 characters
const QString kCardCode = sampleCard().EncodeToString(7);           // 48 characters

// Day count of a date and minute, for comparing with DTScan.
double at(int y, int mo, int d, int h, int mi) {
    return DayCountOf(QDate(y, mo, d), QTime(h, mi));
}

// The outcome of one ParseKey call: the filled record and the returned flag.
struct Reading {
    TKeyData key;
    bool result = false;
};

// Reads with no scanning place and the fixed context unless a test passes others.
Reading read(const QString& text, int poligon = 0, const KeyReadingContext& context = fixedContext()) {
    Reading r;
    r.result = r.key.ParseKey(text, poligon, context);
    return r;
}

} // namespace

TEST(KeyDataClassification, ByLengthAndPrefix) {
    struct Case {
        const char* name;
        QString text;
        bool result;
        bool isTalon;
        QString dataKey;
        QString aktNum;
        QString talon;
    };
    // A talon code without a number and one with a single digit give the accepted lengths 49 and
    // 50, next to 57 for the six-digit number.
    const QString talonNoNumber = [] {
        auto t = municipalTalon();
        t.Talon.clear();
        return t.EncodeToString(1);
    }();
    const QString talonOneDigit = [] {
        auto t = municipalTalon();
        t.Talon = "1";
        return t.EncodeToString(1);
    }();
    const QString plain19 = QString(19, u'A'), plain20 = QString(20, u'A');
    const QString x19 = QString(19, u'X'), x20 = QString(20, u'X'), x40 = QString(40, u'X');
    const QString x41 = QStringLiteral("X12") + QString(38, u'A'), x49 = QString(49, u'X'),
                  x50 = QString(50, u'X');
    const QString x55 = QString(55, u'X'), x56 = QString(56, u'X'), x91 = QString(91, u'X');
    // Kind "1" texts of 91 and 92 characters that differ only in key length. Only the longer one
    // is read as a combined text: its DataKey is the 25 characters before "#", and its AKT_NUM is
    // the first four payload zeros.
    const QString one91 = QStringLiteral("1") + QString(24, u'K') + u'#' + QString(65, u'0');
    const QString one92 = QStringLiteral("1") + QString(25, u'K') + u'#' + QString(65, u'0');
    // Texts of 19 characters or fewer are refused whatever their prefix, while a longer text that
    // fits no shape is still accepted and kept whole as DataKey. Texts starting with "X" are taken
    // for card keys: they fail yet set DataKey, and AKT_NUM "007" is card number 0 followed by the
    // context's minute 07, the same rule that gives "432107" for the sample card.
    const Case cases[] = {
        {"19 characters", plain19, false, false, "", "", ""},
        {"19-character talon prefix", QStringLiteral("TALON1") + QString(13, u'A'), false, false, "", "", ""},
        {"19 X", x19, false, false, "", "", ""},
        {"20 characters, unknown", plain20, true, false, plain20, "", ""},
        {"20 X: a card key, too short", x20, false, false, x20, "007", "000000"},
        {"40 X", x40, false, false, x40, "007", "000000"},
        {"41 X: older card key shape", x41, false, false, x41, "007", "000000"},
        {"49 X", x49, false, false, x49, "007", "000000"},
        {"49-character talon code", talonNoNumber, true, true, talonNoNumber, "", ""},
        {"50 X", x50, false, false, x50, "007", "000000"},
        {"50-character talon code", talonOneDigit, true, true, talonOneDigit, "", "1"},
        {"55 X", x55, false, false, x55, "007", "000000"},
        {"56 X: a card key after the combined-text check", x56, false, false, x56, "007", "000000"},
        {"57-character talon code", kTalonCode, true, true, kTalonCode, "", "000123"},
        {"card code", kCardCode, true, false, kCardCode, "432107", "000000"},
        {"91 X", x91, false, false, x91, "007", "000000"},
        {"91 kind 1: not combined", one91, true, false, one91, "", ""},
        {"92 kind 1: combined", one92, true, false, QString(25, u'K'), "0000", ""},
    };
    for (const auto& c : cases) {
        const Reading r = read(c.text);
        EXPECT_EQ(r.result, c.result) << c.name;
        EXPECT_EQ(r.key.isTalon, c.isTalon) << c.name;
        EXPECT_EQ(r.key.DataKey, c.dataKey) << c.name;
        EXPECT_EQ(r.key.AKT_NUM, c.aktNum) << c.name;
        EXPECT_EQ(r.key.Talon.Talon, c.talon) << c.name;
    }
}

TEST(KeyDataClassification, TalonCodeFillsTheKey) {
    TNewTalonData t = municipalTalon();
    t.PoligonID = 65536 + 12; // Poligon keeps the low 16 bits
    t.TARIF = 7;
    t.FKKO = {5, 6};
    const QString code = t.EncodeToString();
    // The scanning place 99 is ignored for a talon, whose Poligon comes from the code.
    const Reading r = read(code, 99);
    EXPECT_TRUE(r.result);
    EXPECT_TRUE(r.key.isTalon);
    EXPECT_EQ(r.key.DataKey, code);
    EXPECT_EQ(r.key.Talon.DataKey, code);
    EXPECT_EQ(r.key.Tarif, 7);
    EXPECT_EQ(r.key.Region, 63);
    EXPECT_EQ(r.key.Poligon, 12);
    EXPECT_EQ(r.key.KontragentID, 123);
    EXPECT_EQ(r.key.Talon.FKKO, (QList<qint32>{5, 6}));
    EXPECT_EQ(r.key.Talon.Talon, QStringLiteral("000123"));
    EXPECT_EQ(r.key.Talon.TalonDT, 45292.0);
    // A talon carries neither an act number nor a card number.
    EXPECT_TRUE(r.key.AKT_NUM.isEmpty());
    EXPECT_EQ(r.key.KardIND, 0);
}

TEST(KeyDataClassification, CardCodeFillsTheKey) {
    const Reading r = read(kCardCode, 0, fixedContext(u',', 3));
    EXPECT_TRUE(r.result);
    EXPECT_FALSE(r.key.isTalon);
    EXPECT_EQ(r.key.DataKey, kCardCode);
    EXPECT_EQ(r.key.KardIND, 4321);
    EXPECT_EQ(r.key.KontragentID, 77);
    EXPECT_EQ(r.key.GosNomer, QStringLiteral("А123ВС63"));
    EXPECT_EQ(r.key.Tarif, 2);
    EXPECT_EQ(r.key.Region, 63);
    EXPECT_EQ(r.key.Poligon, 5);
    EXPECT_EQ(r.key.AKT_NUM, QStringLiteral("432103")); // card number and minute 03
    EXPECT_EQ(r.key.Talon.Talon, QStringLiteral("000000"));
    // A plain card code has no text after "#", so KeyPart2 stays empty.
    EXPECT_TRUE(r.key.KeyPart2.isEmpty());
}

TEST(KeyDataClassification, DecodingErrorsReachTheCaller) {
    // Each text is damaged inside an encoded part: a character outside the alphabet, padding, 4k+1
    // payload characters after the prefix, and an invalid character in the packed payload.
    // ParseKey passes the DecodeError on instead of returning false.
    const QString cases[] = {
        kTalonCode.left(30) + u'!' + kTalonCode.mid(31),
        kCardCode.left(30) + u'=' + kCardCode.mid(31),
        QStringLiteral("TALON1") + QString(17, u'A'), // 4k+1 payload characters
        packedText(kCardCode).replace(QStringLiteral("#PACK1A"), QStringLiteral("#PACK1*")),
    };
    for (const auto& text : cases) {
        TKeyData k;
        EXPECT_THROW(k.ParseKey(text, 0, fixedContext()), DecodeError) << text.toStdString();
    }
}

TEST(KeyDataCardSlots, LandfillChoice) {
    struct Case {
        std::array<qint16, 4> cardSlots;
        int current;
        qint16 expected;
    };
    // 48 marks an empty slot. A scanning place found in any slot is chosen, even 0 when a slot
    // holds 0. A nonzero place that is not on the card gives 0. With place 0 and no match, slot 0
    // is taken only when it holds a landfill and slots 1 to 3 are all 48.
    const Case cases[] = {
        {{5, 48, 48, 48}, 0, 5},                             // the only landfill
        {{5, 7, 48, 48}, 0, 0},                              // two landfills, place unknown
        {{5, 7, 48, 48}, 7, 7},                              // the scanning place is on the card
        {{5, 48, 48, 48}, 9, 0},                             // the scanning place is not on the card
        {{5, 48, 48, 48}, 5, 5},   {{48, 48, 48, 48}, 0, 0}, // slot 0 empty
        {{5, 48, 48, 6}, 0, 0},                              // slot 3 not empty
        {{5, 0, 0, 0}, 0, 0},                                // slot 1 equals the unknown place 0
        {{5, 0, 0, 0}, 5, 5},      {{1, 2, 3, 4}, 4, 4},
        {{48, 5, 48, 48}, 48, 48}, // a place numbered 48 matches slot 0
    };
    for (const auto& c : cases) {
        // The card is encoded afresh with the case's slots and read at the case's scanning place.
        const Reading r = read(sampleCard(c.cardSlots).EncodeToString(), c.current);
        EXPECT_TRUE(r.result);
        EXPECT_EQ(r.key.Poligon, c.expected)
            << c.cardSlots[0] << "," << c.cardSlots[1] << "," << c.cardSlots[2] << "," << c.cardSlots[3]
            << " at " << c.current;
    }
}

TEST(KeyDataCardSlots, ActNumberFromCardAndMinute) {
    for (const int minute : {0, 7, 10, 59}) {
        const Reading r = read(kCardCode, 0, fixedContext(u',', minute));
        // The act number is the card number 4321 followed by the minute in two digits, so minute 7
        // gives "432107".
        EXPECT_EQ(r.key.AKT_NUM,
                  QStringLiteral("4321") + QStringLiteral("%1").arg(minute, 2, 10, QChar(u'0')));
    }
}

TEST(KeyDataCombined, Kind3AsThePrintoutWritesIt) {
    // "3" + card code + "#" + act number, date, driver, plate, masses, quantities, landfill.
    ActFields f;
    // The payload's landfill is the character whose code is the number: QChar(7) reads as 7, and
    // "0" reads as 48 in the next test.
    f.poligon = QString(QChar(7));
    const QString text = actText(u'3', kCardCode, f);
    // The kind, the 48-character card code, "#" and a 68-character kind-3 payload.
    ASSERT_EQ(text.size(), 1 + 48 + 1 + 68);
    const Reading r = read(text, 0);
    EXPECT_TRUE(r.result);
    EXPECT_FALSE(r.key.SmallError);
    // KeyPart2 is the kind followed by everything after "#".
    EXPECT_EQ(r.key.KeyPart2, QStringLiteral("3") + text.mid(50));
    EXPECT_EQ(r.key.DataKey, kCardCode);
    EXPECT_EQ(r.key.AKT_NUM, QStringLiteral("000045"));
    EXPECT_DOUBLE_EQ(r.key.DTScan, at(2024, 3, 5, 10, 15));
    EXPECT_EQ(r.key.Voditel, QStringLiteral("Иванов И.И."));
    EXPECT_EQ(r.key.GosNomer, QStringLiteral("А123ВС63")); // the card's plate replaces the payload's
    EXPECT_EQ(r.key.Brutto, 12345);
    EXPECT_EQ(r.key.Tara, 6789);
    EXPECT_DOUBLE_EQ(r.key.VOLUME, 12.5);
    EXPECT_DOUBLE_EQ(r.key.COMPACT, 0.0);
    EXPECT_EQ(r.key.Poligon, 7); // from the payload: the card cardSlots are not consulted
    EXPECT_EQ(r.key.KardIND, 4321);
    EXPECT_EQ(r.key.KontragentID, 77);
    EXPECT_EQ(r.key.Talon.Talon, QStringLiteral("000000"));
}

TEST(KeyDataCombined, PayloadFieldsWithAKeyThatIsNoCard) {
    ActFields f;
    f.voditel = QStringLiteral("petrov  pp");
    f.gos = QStringLiteral("a123vs63");
    f.poligon = QString(QChar(u'0')); // landfill 48 is written as "0"
    const QString text = actText(u'2', kTalonCode, f);
    const Reading r = read(text, 0);
    EXPECT_TRUE(r.result);
    EXPECT_FALSE(r.key.isTalon); // the key before "#" is kept, not read
    EXPECT_EQ(r.key.DataKey, kTalonCode);
    EXPECT_TRUE(r.key.Talon.Talon.isEmpty());
    // The driver's name is turned into Cyrillic and capitalised, with the initials dotted: "petrov
    // pp" becomes "Петров П.П.".
    EXPECT_EQ(r.key.Voditel, QStringLiteral("Петров П.П."));
    EXPECT_EQ(r.key.GosNomer, QStringLiteral("а123вс63 ")); // letters back, padding kept
    EXPECT_EQ(r.key.Poligon, 48);
    EXPECT_EQ(r.key.AKT_NUM, QStringLiteral("000045"));
    EXPECT_EQ(r.key.KardIND, 0);
}

TEST(KeyDataCombined, Kind1Positions) {
    ActFields f;
    f.aktNum = QStringLiteral("0123");
    f.brutto = QStringLiteral("63001"); // no limit for kind 1
    f.volume = QStringLiteral("001.5"); // the walk turns "." into the separator
    f.compact = QStringLiteral("2,000");
    const QString text = actText(u'1', kCardCode, f);
    // A kind-1 payload is 65 characters, against 68 for kind 3, and starts with a four-character
    // act number.
    ASSERT_EQ(text.size(), 1 + 48 + 1 + 65);
    const Reading r = read(text, 0, fixedContext(u','));
    EXPECT_TRUE(r.result);
    EXPECT_FALSE(r.key.SmallError);
    EXPECT_EQ(r.key.AKT_NUM, QStringLiteral("0123"));
    EXPECT_DOUBLE_EQ(r.key.DTScan, at(2024, 3, 5, 10, 15));
    EXPECT_EQ(r.key.Voditel, QStringLiteral("Иванов И.И."));
    EXPECT_EQ(r.key.Brutto, 63001);
    EXPECT_EQ(r.key.Tara, 6789);
    EXPECT_DOUBLE_EQ(r.key.VOLUME, 1.5);
    EXPECT_DOUBLE_EQ(r.key.COMPACT, 2.0);
    EXPECT_EQ(r.key.Poligon, 5); // kind 1 carries no landfill: the card's only slot
}

TEST(KeyDataCombined, GrossMassLimitOfKinds2And3) {
    struct Case {
        QChar kind;
        const char* brutto;
        bool smallError;
    };
    // Kinds 2 and 3 flag a gross mass above 63000 as a small error but keep the number; kind 1
    // sets no limit.
    const Case cases[] = {
        {u'2', "63000", false}, {u'2', "63001", true}, {u'3', "63000", false},
        {u'3', "63001", true},  {u'3', "99999", true}, {u'1', "99999", false},
    };
    for (const auto& c : cases) {
        ActFields f;
        f.brutto = QString::fromLatin1(c.brutto);
        const Reading r = read(actText(c.kind, kCardCode, f));
        EXPECT_EQ(r.key.SmallError, c.smallError) << QString(c.kind).toStdString() << " " << c.brutto;
        EXPECT_EQ(r.key.Brutto, f.brutto.toInt()) << c.brutto; // the value itself is kept
    }
}

TEST(KeyDataCombined, BadFieldsStayZeroAndMarkSmallError) {
    struct Case {
        const char* name;
        void (*change)(ActFields&);
        void (*check)(const TKeyData&);
    };
    // Each case spoils one field. That field alone stays 0 while the rest are read, the call still
    // succeeds and SmallError is set. The date is twelve digits giving day, month, year, hour and
    // minute, so "050320242515" is hour 25 against the default 10:15 on 5 March 2024.
    const Case cases[] = {
        {"gross not a number", [](ActFields& f) { f.brutto = "12a45"; },
         [](const TKeyData& k) {
             EXPECT_EQ(k.Brutto, 0);
             EXPECT_EQ(k.Tara, 6789);
         }},
        {"tare with a blank inside", [](ActFields& f) { f.tara = "12 45"; },
         [](const TKeyData& k) {
             EXPECT_EQ(k.Tara, 0);
             EXPECT_EQ(k.Brutto, 12345);
         }},
        {"31 February", [](ActFields& f) { f.date = "310220241015"; },
         [](const TKeyData& k) {
             EXPECT_EQ(k.DTScan, 0.0);
             EXPECT_EQ(k.Brutto, 12345);
         }},
        {"hour 25", [](ActFields& f) { f.date = "050320242515"; },
         [](const TKeyData& k) { EXPECT_EQ(k.DTScan, 0.0); }},
        {"year 0", [](ActFields& f) { f.date = "050300001015"; },
         [](const TKeyData& k) { EXPECT_EQ(k.DTScan, 0.0); }},
        {"letters in the date", [](ActFields& f) { f.date = "05032024ab15"; },
         [](const TKeyData& k) { EXPECT_EQ(k.DTScan, 0.0); }},
        {"volume 1-2", [](ActFields& f) { f.volume = "001-2"; },
         [](const TKeyData& k) {
             EXPECT_EQ(k.VOLUME, 0.0);
             EXPECT_DOUBLE_EQ(k.COMPACT, 0.0);
         }},
        {"compaction two separators", [](ActFields& f) { f.compact = "1,2,3"; },
         [](const TKeyData& k) {
             EXPECT_EQ(k.COMPACT, 0.0);
             EXPECT_DOUBLE_EQ(k.VOLUME, 12.5);
         }},
    };
    for (const auto& c : cases) {
        ActFields f;
        c.change(f);
        const Reading r = read(actText(u'3', kCardCode, f));
        EXPECT_TRUE(r.result) << c.name;
        EXPECT_TRUE(r.key.SmallError) << c.name;
        EXPECT_EQ(r.key.AKT_NUM, QStringLiteral("000045")) << c.name;
        EXPECT_EQ(r.key.Poligon, 5) << c.name;
        c.check(r.key);
    }
}

TEST(KeyDataCombined, LenientDecimalsFollowTheSeparator) {
    ActFields f;
    f.volume = QStringLiteral("012.5");
    // With either decimal separator in the context, "012.5" reads as 12.5.
    for (const QChar sep : {QChar(u','), QChar(u'.')}) {
        const Reading r = read(actText(u'3', kCardCode, f), 0, fixedContext(sep));
        EXPECT_FALSE(r.key.SmallError) << sep.toLatin1();
        EXPECT_DOUBLE_EQ(r.key.VOLUME, 12.5) << sep.toLatin1();
    }
    f.volume = QStringLiteral("0012."); // the last character is not examined:
    EXPECT_TRUE(read(actText(u'3', kCardCode, f), 0, fixedContext(u',')).key.SmallError); // "." stays
    EXPECT_FALSE(read(actText(u'3', kCardCode, f), 0, fixedContext(u'.')).key.SmallError);
}

TEST(KeyDataCombined, ShortPayloads) {
    ActFields f;
    f.compact = QStringLiteral("003,5");
    // A 100-character key keeps every cut text above 91 characters, and so still read as a
    // combined text.
    const QString full = actText(u'2', QString(100, u'K'), f);
    const qsizetype hash = full.indexOf(u'#');
    struct Case {
        int part2Length;
        bool aktNum;
        bool date;
        bool brutto;
        bool compact;
        bool poligon;
    };
    // Each field appears only once the cut covers it, and SmallError stays set until KeyPart2
    // reaches its full 69 characters, which include the landfill.
    const Case cases[] = {
        {1, false, false, false, false, false}, {5, true, false, false, false, false},
        {19, true, true, false, false, false},  {53, true, true, true, false, false},
        {67, true, true, true, false, false},   {68, true, true, true, true, false},
        {69, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        const QString text = full.left(hash + c.part2Length); // KeyPart2: kind + (length - 1) characters
        ASSERT_GT(text.size(), 91);
        const Reading r = read(text);
        EXPECT_TRUE(r.result) << c.part2Length;
        EXPECT_EQ(r.key.KeyPart2.size(), c.part2Length);
        EXPECT_EQ(r.key.SmallError, !c.poligon) << c.part2Length;
        EXPECT_EQ(!r.key.AKT_NUM.isEmpty(), c.aktNum) << c.part2Length;
        EXPECT_EQ(r.key.DTScan != 0, c.date) << c.part2Length;
        EXPECT_EQ(r.key.Brutto != 0, c.brutto) << c.part2Length;
        EXPECT_EQ(r.key.COMPACT != 0, c.compact) << c.part2Length;
        EXPECT_EQ(r.key.Poligon != 0, c.poligon) << c.part2Length;
    }
}

TEST(KeyDataCombined, WithoutHashTheKeyIsEmpty) {
    const QString text = QStringLiteral("3") + QString(120, u'7');
    const Reading r = read(text);
    EXPECT_TRUE(r.result);
    EXPECT_TRUE(r.key.DataKey.isEmpty());
    EXPECT_EQ(r.key.KeyPart2, QStringLiteral("3") + text); // the kind, then the whole text again
    // KeyPart2 holds the kind twice, so the payload fields start one character early and the act
    // number begins with the kind "3".
    EXPECT_EQ(r.key.AKT_NUM, QStringLiteral("377777"));
    EXPECT_TRUE(r.key.SmallError); // "777777777777" is no date
    EXPECT_EQ(r.key.KardIND, 0);
}

TEST(KeyDataCombined, HashRightAfterTheKind) {
    // An empty key puts "#" right after the kind; 30 trailing blanks lift the text past 91
    // characters without touching the payload fields.
    const Reading r = read(actText(u'3', QString()) + QString(30, u' '));
    EXPECT_TRUE(r.result);
    EXPECT_TRUE(r.key.DataKey.isEmpty());
    EXPECT_EQ(r.key.Brutto, 12345);
}

TEST(KeyDataCombined, SmallErrorIsResetByEachPayload) {
    TKeyData k;
    k.SmallError = true;
    EXPECT_TRUE(k.ParseKey(actText(u'3', kCardCode), 0, fixedContext()));
    EXPECT_FALSE(k.SmallError);
    k.SmallError = true;
    EXPECT_TRUE(k.ParseKey(kCardCode, 0, fixedContext())); // no payload: left as it was
    EXPECT_TRUE(k.SmallError);
}

TEST(KeyDataPacked, AllFields) {
    // The text is kind "4", the card code, "#PACK1" and the encoded payload; KeyPart2 again starts
    // with the kind, followed by what comes after "#".
    const Reading r = read(packedText(kCardCode), 0);
    EXPECT_TRUE(r.result);
    EXPECT_FALSE(r.key.SmallError);
    EXPECT_TRUE(r.key.KeyPart2.startsWith(QLatin1String("4PACK1")));
    EXPECT_EQ(r.key.AVG_VES, 3);
    EXPECT_DOUBLE_EQ(r.key.DTScan, 45292.5);
    EXPECT_EQ(r.key.Brutto, 12345);
    EXPECT_EQ(r.key.Tara, 6789);
    EXPECT_EQ(r.key.Poligon, 70005 - 65536); // the low 16 bits; the card cardSlots are then skipped
    EXPECT_EQ(r.key.AKT_NUM, QStringLiteral("045"));
    EXPECT_EQ(r.key.Voditel, QStringLiteral("Иванов И.И."));
    // The card read after the payload sets the plate, tariff and region.
    EXPECT_EQ(r.key.GosNomer, QStringLiteral("А123ВС63"));
    EXPECT_EQ(r.key.Tarif, 2);
    EXPECT_EQ(r.key.Region, 63);
    EXPECT_EQ(r.key.KardIND, 4321);

    // Without a card behind the payload, tariff, region and plate come from the payload itself:
    // tariff 5 here, against the card's 2.
    const QString noCard = packedText(QString(40, u'K'));
    const Reading p = read(noCard);
    EXPECT_EQ(p.key.Tarif, 5);
    EXPECT_EQ(p.key.Region, 63);
    EXPECT_EQ(p.key.GosNomer, QStringLiteral("А123ВС63"));
    EXPECT_EQ(p.key.DataKey, QString(40, u'K'));
}

TEST(KeyDataPacked, NotPackLeavesEverythingUnreadAndNoError) {
    // Only the exact, case-sensitive "#PACK1" starts a packed payload. Any other marker reads no
    // payload field, yet still clears SmallError, and the card before it is still read.
    for (const char* marker : {"#PAKC1", "#pack1", "#PAC", "#"}) {
        QString text = packedText(kCardCode);
        text.replace(QStringLiteral("#PACK1"), QString::fromLatin1(marker));
        TKeyData k;
        k.SmallError = true;
        EXPECT_TRUE(k.ParseKey(text, 0, fixedContext())) << marker;
        EXPECT_FALSE(k.SmallError) << marker;
        EXPECT_EQ(k.Brutto, 0) << marker;
        EXPECT_EQ(k.DTScan, 0.0) << marker;
        EXPECT_EQ(k.AVG_VES, 0) << marker;
        EXPECT_EQ(k.AKT_NUM, QStringLiteral("432107")) << marker; // the card's act number
    }
}

TEST(KeyDataPacked, ShortPayloadKeepsWhatIsThereAndMarksSmallError) {
    const QByteArray full = packedPayload();
    // The payload is cut at every byte count below its full size. A value is kept once all its
    // bytes are present: 2 bytes for AVG_VES, 14 for Brutto, 26 for Region, 30 for AKT_NUM. Any
    // cut, even to 0 bytes, marks SmallError.
    for (int n = 0; n < full.size(); ++n) {
        const Reading r = read(packedText(QString(100, u'K'), full.left(n)));
        EXPECT_TRUE(r.result) << n;
        EXPECT_TRUE(r.key.SmallError) << n;
        EXPECT_EQ(r.key.AVG_VES, n >= 2 ? 3 : 0) << n;
        EXPECT_EQ(r.key.Brutto, n >= 14 ? 12345 : 0) << n;
        EXPECT_EQ(r.key.Region, n >= 26 ? 63 : 0) << n;
        EXPECT_EQ(r.key.AKT_NUM, n >= 30 ? QStringLiteral("045") : QString()) << n;
    }
}

TEST(KeyDataPacked, ADateThatIsNoDateMarksSmallError) {
    // A stored date that is no calendar value becomes 0 and is marked, while later fields such as
    // Brutto are still read.
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e18}) {
        PackedFields f;
        f.dtScan = bad;
        const Reading r = read(packedText(QString(40, u'K'), packedPayload(f)));
        EXPECT_TRUE(r.key.SmallError) << bad;
        EXPECT_EQ(r.key.DTScan, 0.0) << bad;
        EXPECT_EQ(r.key.Brutto, 12345) << bad;
    }
}

TEST(KeyData, ClearKeepsTheCallersFields) {
    TKeyData k;
    k.DataKey = k.KeyPart2 = k.Voditel = k.GosNomer = k.AKT_NUM = QStringLiteral("x");
    k.Ver = u'1';
    k.KardIND = k.P_USERID = k.Brutto = k.Tara = k.KontragentID = 9;
    k.Region = k.Poligon = k.Tarif = 9;
    k.PickTickCount = 9;
    k.AVG_VES = 9;
    k.DTScan = k.VOLUME = k.COMPACT = 9;
    k.Direction = TDirection::Out;
    k.isTalon = true;
    k.Talon = municipalTalon();
    k.Talon.SmallError = true;
    k.INFO = k.OperatorFIO = QStringLiteral("kept");
    k.Options = k.is_sort = 32;
    k.GARBAGE_SOURCE = 4;
    k.SmallError = true;
    // clear() resets every parsed field and the talon record except the talon's SmallError. It
    // keeps INFO, OperatorFIO, Options, is_sort, GARBAGE_SOURCE and the record's own SmallError.
    k.clear();
    EXPECT_TRUE(k.DataKey.isEmpty() && k.KeyPart2.isEmpty() && k.Voditel.isEmpty() && k.GosNomer.isEmpty() &&
                k.AKT_NUM.isEmpty());
    EXPECT_TRUE(k.Ver.isNull());
    EXPECT_EQ(k.KardIND + k.P_USERID + k.Brutto + k.Tara + k.KontragentID, 0);
    EXPECT_EQ(k.Region + k.Poligon + k.Tarif + k.AVG_VES, 0);
    EXPECT_EQ(k.PickTickCount, 0u);
    EXPECT_EQ(k.DTScan + k.VOLUME + k.COMPACT, 0.0);
    EXPECT_EQ(k.Direction, TDirection::None);
    EXPECT_FALSE(k.isTalon);
    EXPECT_TRUE(k.Talon.Talon.isEmpty());
    // The cleared talon record goes back to version 1, not 0.
    EXPECT_EQ(k.Talon.Ver, 1);
    EXPECT_TRUE(k.Talon.SmallError);
    EXPECT_EQ(k.INFO, QStringLiteral("kept"));
    EXPECT_EQ(k.OperatorFIO, QStringLiteral("kept"));
    EXPECT_EQ(k.Options, 32);
    EXPECT_EQ(k.is_sort, 32);
    EXPECT_EQ(k.GARBAGE_SOURCE, QVariant(4));
    EXPECT_TRUE(k.SmallError);
}

TEST(KeyData, FreshRecord) {
    const TKeyData k;
    // A fresh record holds an invalid QVariant as its garbage source, not 0.
    EXPECT_FALSE(k.GARBAGE_SOURCE.isValid());
    EXPECT_EQ(k.Brutto, 0);
    EXPECT_TRUE(k.DataKey.isEmpty());
    EXPECT_FALSE(k.SmallError);
}
