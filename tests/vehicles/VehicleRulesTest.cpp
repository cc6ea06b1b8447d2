// The vehicle registry's rules without a window: plates, the list statement, the scanned RFID number,
// the order of the dialog's checks, the card code of a row and the painted "KESTRA" cell.
#include "support/Controls.h"
#include "vehicles/VehicleCard.h"
#include "vehicles/ui/ReestrEdit.h"
#include "vehicles/ui/Reestr_Avto.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vorlan::refdata;
using namespace vorlan::vehicles;
using vorlan::talons::TRFIDData;
using vorlan::testing::control;

namespace {

std::string toStd(const QString& s) {
    return s.toStdString();
}

TEST(VerifiGOSNomer, Plates) {
    struct Case {
        const char* plate;
        bool valid;
    };
    const Case cases[] = {
        // the three patterns
        {"А123ВС63", true},
        {"А123ВС163", true},
        {"Х999ХХ27", true},
        {"12АВ3456", true},
        {"12AB345", true},
        {"00ZZ999", true},
        // commas inside the character classes are accepted where a letter is expected
        {",123ВС63", true},
        {"А123,,63", true},
        {"12,,3456", true},
        {"12A,345", true},
        // lower case, Latin where Cyrillic is required, wrong lengths
        {"а123вс63", false},
        {"A123BC63", false},
        {"А123ВС6", false},
        {"А123ВС1634", false},
        {"А12ВС63", false},
        {"12AB3456", false},
        {"12ab345", false},
        {"12АВ345", false},
        {"12AB34", false},
        // Cyrillic letters outside the twelve, blanks, a final line feed, empty
        {"Б123ВС63", false},
        {"А123ВС63 ", false},
        {" А123ВС63", false},
        {"А 123 ВС 63", false},
        {"А123ВС63\n", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VerifiGOSNomer(QString::fromUtf8(c.plate)), c.valid) << c.plate;
}

TEST(ReestrListSQL, NoFilterAllRegions) {
    EXPECT_EQ(toStd(ReestrListSQL({}, 0, false).sql), std::string(kReestrSelectBase) + " where (1=1)");
    EXPECT_EQ(toStd(ReestrListSQL({}, -1, true).sql), std::string(kReestrSelectBase) + " where (1=1)");
}

TEST(ReestrListSQL, ConditionsInOrder) {
    struct Case {
        ReestrFilter filter;
        int region;
        bool sub;
        const char* tail;
    };
    const Case cases[] = {
        {{}, 27, false, "and(R.REGION=27)"},
        {{"5,7", "", true, 0},
         0,
         false,
         " and( (R.POLIGON1 in (5,7)) or (R.POLIGON2 in (5,7)) or (R.POLIGON3 in (5,7)) or (R.POLIGON4 in "
         "(5,7)) )"},
        {{"", "3", true, 0},
         0,
         false,
         "and(Exists (select * from CARRIERS where (IND=R.CARRIER)and(IND in (3) or SUB_IND in (3))))"},
        {{"", "3,4", true, 0}, 0, true, "and(R.CARRIER in (3,4))"},
        {{"", "", true, 9}, 0, false, "and (BIN_AND(SEND_TO_KESTRA,9)>0)"},
        // a hidden list filters nothing even with ticks
        {{"", "", false, 9}, 0, false, ""},
        {{"2", "8", true, 16},
         63,
         true,
         "and(R.REGION=63) and( (R.POLIGON1 in (2)) or (R.POLIGON2 in (2)) or (R.POLIGON3 in (2)) or "
         "(R.POLIGON4 in (2)) )and(R.CARRIER in (8))and (BIN_AND(SEND_TO_KESTRA,16)>0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toStd(ReestrListSQL(c.filter, c.region, c.sub).sql),
                  std::string(kReestrSelectBase) + " where (1=1)" + c.tail)
            << c.tail;
}

TEST(ReestrStatements, RefreshIsTheListHeadForOneRow) {
    EXPECT_EQ(toStd(reestrStatements({}, 0, false).refresh),
              std::string(kReestrSelectBase) + " Where R.IND=:IND");
}

// KestraLists holds five lists and bit i of the mask picks list i, so 9 (bits 0 and 3) names the
// first and fourth captions, and 31 names all five.
TEST(KestraLists, BitsAndCaptions) {
    ASSERT_EQ(KestraLists().size(), 5);
    EXPECT_TRUE(KestraCaptions(0).isEmpty());
    EXPECT_EQ(KestraCaptions(9), QStringList({QStringLiteral("Список для отправки номер 1"),
                                              QStringLiteral("Список Предбоевой")}));
    EXPECT_EQ(KestraCaptions(31).size(), 5);
    // 36 sets bits 2 and 5; bit 5 has no list and is dropped, which leaves only the third caption.
    EXPECT_EQ(KestraCaptions(32 + 4), QStringList({QStringLiteral("Список для BORVIN")}));
    // 18 sets bits 1 and 4, and the hint joins their captions with a line feed; a zero mask gives
    // a null string.
    EXPECT_EQ(KestraHint(18), QStringLiteral("Список для отправки номер 2\nСписок Боевой"));
    EXPECT_EQ(KestraHint(0), QString());
}

// A right item inside all(...) ending ".6" hides tariffs: tarif_tko hides code 0, tarif_ns code 2,
// and tarif_prom codes 4 to 7 together. An item ending ".0", or an item outside all(...), hides
// nothing.
TEST(ReestrEditTarifs, HiddenByRights) {
    struct Case {
        const char* rights;
        QList<int> codes;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"all(tarif_tko.6)", {1, 2, 3, 4, 5, 6, 7}},
        {"scanaktform(button3.0),all(tarif_prom.6,tarif_ns.6)", {0, 1, 3}},
        {"all(tarif_tko.6,tarif_svalki.6,tarif_ns.6,tarif_tail.6,tarif_prom.6)", {}},
        {"all(tarif_tko.0)", {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        // A fresh dialog is built for each rights string, and codes come from item data rather
        // than the row index, so a hidden tariff shows as a gap in the code list.
        TFReestrEdit dialog(nullptr, QString::fromUtf8(c.rights), 63);
        QList<int> codes;
        for (int i = 0; i < control<QComboBox>(dialog, "TarifBox")->count(); ++i)
            codes << control<QComboBox>(dialog, "TarifBox")->itemData(i).toInt();
        EXPECT_EQ(codes, c.codes) << c.rights;
    }
    // With no rights, all eight captions appear in code order 0 to 7, joined here with "|" only to
    // compare them as one string.
    TFReestrEdit dialog(nullptr, QString(), 63);
    QStringList captions;
    for (int i = 0; i < control<QComboBox>(dialog, "TarifBox")->count(); ++i)
        captions << control<QComboBox>(dialog, "TarifBox")->itemText(i);
    EXPECT_EQ(captions.join(QLatin1Char('|')),
              QStringLiteral("ТКО|Свалки|Н/С|Хвосты|Пром.Кл.3|Пром.Кл.4|Пром.Кл.5|Пром"));
}

// A card text is IN or OUT, then one of ':', ' ' or '-', then hexadecimal in either case, with
// blanks trimmed: "1A2B" gives 6699, "FF" 255 and "10" 16. No digits, non-hex digits, no prefix or
// more than 64 bits all give "0", which is still a value.
TEST(RfidFromScan, ScannedTexts) {
    struct Case {
        const char* scanned;
        const char* rfid; // nullptr: ignored
    };
    const Case cases[] = {
        {"IN:1A2B", "6699"},
        {"IN 1a2b", "6699"},
        {"  IN:1A2B  ", "6699"},
        {"OUT:FF", "255"},
        {"OUT-10", "16"},
        {"IN:", "0"},
        {"IN:XYZ", "0"},
        {"IN:FFFFFFFF", "4294967295"},  // beyond 32 bits; RFID_ID is a BIGINT
        {"IN:FFFFFFFFFFFFFFFFFF", "0"}, // beyond 64 bits
        {"12345", "0"},
        {"", "0"},
        // typed under the Russian layout: "ШТ" is "IN"
        {"ШТ:1A2B", "6699"},
        {"ЩГЕ:FF", "255"},
        // a text beginning "u" is not a card
        {"uIN:1A2B", nullptr},
        {"г123", nullptr},
    };
    for (const Case& c : cases) {
        // nullopt means the text is not a card and must be ignored, while "0" is a card text that
        // yielded no number; the test keeps the two apart.
        const std::optional<QString> rfid = RfidFromScan(QString::fromUtf8(c.scanned));
        if (!c.rfid) {
            EXPECT_FALSE(rfid.has_value()) << c.scanned;
            continue;
        }
        ASSERT_TRUE(rfid.has_value()) << c.scanned;
        EXPECT_EQ(toStd(*rfid), c.rfid) << c.scanned;
    }
}

// Feeds keys ("\r" is Enter) and returns what was swallowed and what was captured.
struct Fed {
    // Every key the scanner kept from the controls, including the marks and Enter, in the order
    // fed.
    QString swallowed;
    QStringList captured;
};
// Enter is passed as empty text with the flag set, so the scanner sees the key and not a typed
// carriage-return character.
Fed feed(CardScanCapture& scanner, const QString& keys) {
    Fed fed;
    for (const QChar ch : keys) {
        const bool enter = ch == QLatin1Char('\r');
        const CardScanCapture::Step step = scanner.key(enter ? QString() : QString(ch), enter);
        if (step.swallow) fed.swallowed += ch;
        if (step.captured) fed.captured << *step.captured;
    }
    return fed;
}

// "/" or "|" starts capturing, and the next mark or Enter ends it, yielding the text between
// without the marks. Keys before a start mark pass through: in "x/IN" only "/IN" is swallowed, and
// capture is still open at the end.
TEST(CardScanCapture, StartsAndEndsOnMarks) {
    struct Case {
        const char* keys;
        const char* swallowed;
        QStringList captured;
        bool capturingAfter;
    };
    const Case cases[] = {
        {"abc", "", {}, false},
        {"/IN:1A\r", "/IN:1A\r", {"IN:1A"}, false},
        {"|OUT:FF|", "|OUT:FF|", {"OUT:FF"}, false},
        {"/IN:1/", "/IN:1/", {"IN:1"}, false},
        // Enter or a mark with nothing captured keeps capturing
        {"/\r/IN\r", "/\r/IN\r", {"IN"}, false},
        {"x/IN", "/IN", {}, true},
        // after a capture, keys reach the controls again
        {"/A\rxy", "/A\r", {"A"}, false},
    };
    for (const Case& c : cases) {
        // A new scanner per case, because capture state carries from key to key.
        CardScanCapture scanner;
        const Fed fed = feed(scanner, QString::fromUtf8(c.keys));
        EXPECT_EQ(toStd(fed.swallowed), c.swallowed) << c.keys;
        EXPECT_EQ(fed.captured, c.captured) << c.keys;
        EXPECT_EQ(scanner.capturing(), c.capturingAfter) << c.keys;
    }
}

constexpr const char* kLettersHint =
    "Гос. номер указан неправильно!\r\nБуквы номера набираются заглавными русскими буквами (кириллицей): "
    "А В Е К М Н О Р С Т У Х";

// CheckReestrEdit reports only the first failure in the fixed order carrier, landfill 1, RFID and
// plate, with ReestrEditField::None and an empty message when all pass. A landfill of 0 counts as
// unset, an empty RFID passes, and twenty nines overflow and fail.
TEST(CheckReestrEdit, OrderAndMessages) {
    struct Case {
        ReestrEditValues values;
        ReestrEditField field;
        const char* message;
    };
    const QString good = QStringLiteral("А123ВС63");
    // The brace values are carrier, landfill 1, RFID text and plate. A plate that fails only
    // through lower case, Latin look-alikes or surrounding blanks gets the longer letters hint
    // instead of the short message.
    const Case cases[] = {
        // every field wrong: the counterparty is named first, and so on down the list
        {{std::nullopt, std::nullopt, "12x", "bad"}, ReestrEditField::Carrier, "Не указан перевозчик"},
        {{5, std::nullopt, "12x", "bad"}, ReestrEditField::Poligon1, "Не указан полигон 1"},
        {{5, 0, "12x", "bad"}, ReestrEditField::Poligon1, "Не указан полигон 1"},
        {{5, 3, "12x", "bad"}, ReestrEditField::Rfid, "RFID ID указан не верно!"},
        {{5, 3, "99999999999999999999", good}, ReestrEditField::Rfid, "RFID ID указан не верно!"},
        {{5, 3, "", "bad"}, ReestrEditField::GosNomer, "Гос. номер указан неправильно!"},
        {{5, 3, "", "А123ВС6"}, ReestrEditField::GosNomer, "Гос. номер указан неправильно!"},
        // a plate that passes with Cyrillic capitals for its letters says so
        {{5, 3, "123", "а123вс63"}, ReestrEditField::GosNomer, kLettersHint},
        {{5, 3, "", " A123BC63"}, ReestrEditField::GosNomer, kLettersHint}, // Latin look-alikes
        {{5, 3, "", "А123BС163"}, ReestrEditField::GosNomer, kLettersHint}, // one Latin letter
        {{5, 3, "", "12ХУ3456"}, ReestrEditField::None, ""},
        // the plate is checked trimmed
        {{5, 3, "", "  А123ВС63 "}, ReestrEditField::None, ""},
        {{5, 3, "4567", good}, ReestrEditField::None, ""},
    };
    for (const Case& c : cases) {
        const ReestrEditCheck check = CheckReestrEdit(c.values);
        EXPECT_EQ(check.field, c.field) << c.message;
        EXPECT_EQ(toStd(check.message), c.message);
    }
    // Empty text is no number rather than zero, and leading zeros are read as decimal, so "0012"
    // gives 12.
    EXPECT_EQ(RfidNumber(QString()), std::nullopt);
    EXPECT_EQ(RfidNumber(QStringLiteral("0012")), 12);
}

// Slots 2 and 4 have no landfill and a blank name, which exercises the skipping of unset slots
// below.
ReestrRow sampleRow() {
    ReestrRow row;
    row.IND = 4711;
    row.CARRIER = 12;
    row.POLIGON = {7, std::nullopt, 9, std::nullopt};
    row.PNAME = {QStringLiteral("Полигон Северный"), QString(), QStringLiteral("Полигон Южный"), QString()};
    row.GOS_NOMER = QStringLiteral("А123ВС27");
    row.CARRIER_NAME = QStringLiteral("ООО \"Вывоз\"");
    row.REGION = 27;
    row.TARIF = 3;
    return row;
}

// CardDataOf copies IND, the carrier as KontragentID, the plate, region and tariff, writes unset
// landfills as 0 and sets version 0. The encoded code starts "RFID0" and parses back to the same
// landfills and tariff.
TEST(VehicleCard, CardDataOfRow) {
    const TRFIDData card = CardDataOf(sampleRow());
    EXPECT_EQ(card.Ver, 0);
    EXPECT_EQ(card.IND, 4711);
    EXPECT_EQ(card.KontragentID, 12);
    EXPECT_EQ(card.GosNomer, QStringLiteral("А123ВС27"));
    EXPECT_EQ(card.Region, 27);
    EXPECT_EQ(card.Tarif, 3);
    EXPECT_EQ(card.Poligon, (std::array<qint16, 4>{7, 0, 9, 0}));

    const QString code = card.EncodeToString();
    EXPECT_TRUE(code.startsWith(QLatin1String("RFID0")));
    EXPECT_TRUE(CardCodeReadsBack(card, code));
    TRFIDData back;
    ASSERT_TRUE(back.ParseKey(code));
    EXPECT_EQ(back.Poligon, card.Poligon);
    EXPECT_EQ(back.Tarif, 3);
}

// Names are joined by CR LF only for slots that hold a landfill id, so blank slots add no empty
// lines.
TEST(VehicleCard, PoligonNamesOnlyOfSetLandfills) {
    ReestrRow row = sampleRow();
    EXPECT_EQ(CardPoligonNames(row), QStringLiteral("Полигон Северный\r\nПолигон Южный"));
    row.POLIGON = {7, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(CardPoligonNames(row), QStringLiteral("Полигон Северный"));
    EXPECT_EQ(CardDataOf(row).Poligon, (std::array<qint16, 4>{7, 0, 0, 0}));
}

// Read-back fails when any field decodes differently, here IND 4711 against 4712 or carrier 12
// against 13, and also when the text does not parse.
TEST(VehicleCard, MismatchedReadBack) {
    const TRFIDData card = CardDataOf(sampleRow());
    TRFIDData other = card;
    other.IND = 4712;
    EXPECT_FALSE(CardCodeReadsBack(card, other.EncodeToString()));
    other = card;
    other.KontragentID = 13;
    EXPECT_FALSE(CardCodeReadsBack(card, other.EncodeToString()));
    EXPECT_FALSE(CardCodeReadsBack(card, QStringLiteral("RFID0***")));
    // a plate character outside the card's code page does not come back
    ReestrRow row = sampleRow();
    // The check mark cannot be encoded, so the decoded plate differs from the row's and read-back
    // fails even on the card's own code.
    row.GOS_NOMER = QStringLiteral("А123ВС27✓");
    const TRFIDData odd = CardDataOf(row);
    EXPECT_FALSE(CardCodeReadsBack(odd, odd.EncodeToString()));
}

// The plate is split into letter, digits, letters and region with single blanks, "А123ВС27"
// becoming "А 123 ВС 27"; BARC is the given code unchanged.
TEST(VehicleCard, Variables) {
    const CardVariables v = CardVariablesOf(sampleRow(), QStringLiteral("RFID0abc"));
    EXPECT_EQ(v.GOS_NOMER, QStringLiteral("А 123 ВС 27"));
    EXPECT_EQ(v.CARRIER_NAME, QStringLiteral("ООО \"Вывоз\""));
    EXPECT_EQ(v.POLIGONs, QStringLiteral("Полигон Северный\r\nПолигон Южный"));
    EXPECT_EQ(v.BARC, QStringLiteral("RFID0abc"));
}

// Any region without its own logo, such as 0, falls back to LOGO63. LogoImage scales to the
// requested width, and the two regions' images must differ.
TEST(VehicleCard, Logos) {
    EXPECT_EQ(LogoResourceName(27), QStringLiteral("LOGO27"));
    EXPECT_EQ(LogoResourceName(63), QStringLiteral("LOGO63"));
    EXPECT_EQ(LogoResourceName(0), QStringLiteral("LOGO63"));
    const QImage a = LogoImage(27, 100), b = LogoImage(63, 100);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(a.width(), 100);
    EXPECT_NE(a, b);
    EXPECT_FALSE(CardBackImage(80).isNull());
}

// The squares start at x=2 and are spaced 8 pixels apart, each 7 wide with black borders and the
// top border at y=2. Bit i fills square i green and a clear bit leaves it white, so mask 1|4|16
// greens squares 0, 2 and 4.
TEST(KestraCell, FiveSquares) {
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        QPainter p(&image);
        PaintKestraSquares(p, QRect(0, 0, 60, 20), 1 | 4 | 16);
    }
    const QColor green(Qt::green), white(Qt::white), black(Qt::black);
    const int y = 10;
    for (int i = 0; i < 5; ++i) {
        const int left = 2 + 8 * i;
        const bool set = (1 << i) & (1 | 4 | 16);
        EXPECT_EQ(image.pixelColor(left, y), black) << i;     // border
        EXPECT_EQ(image.pixelColor(left + 6, y), black) << i; // right border, 7 pixels wide
        EXPECT_EQ(image.pixelColor(left + 3, y), set ? green : white) << i;
        EXPECT_EQ(image.pixelColor(left + 3, 2), black) << i; // top border at top + 2
        EXPECT_EQ(image.pixelColor(left + 3, 1), QColor(Qt::gray)) << i;
    }
    // x=43 lies past the fifth square's right border at 40 and is still gray, so nothing is
    // painted beyond five squares.
    EXPECT_EQ(image.pixelColor(2 + 8 * 5 + 1, y), QColor(Qt::gray));
}

} // namespace
