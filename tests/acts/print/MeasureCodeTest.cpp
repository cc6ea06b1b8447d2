// The printed act without a database: template choice, printing key, act code and its fields,
// script variables, document name; the act code read back by the scanner input.
#include "acts/PrintMeasureAkt.h"
#include "talons/DayCount.h"
#include "talons/KeyData.h"
#include "talons/TalonCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vorlan;
using acts::TMeasure;

namespace {

// Builds a local date-time from its parts with seconds zero, so it matches the minute resolution
// of the act code's date field.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// A key long enough for the scanner input to take the code as a combined text (more than 91 characters).
const QString kHandKey = QStringLiteral("05.03.2022 07:09:00.123");

// Baseline act used by the code tests; its values produce the exact code string checked in
// FieldsAtTheirPositions, and landfill 48 keeps the final landfill character printable.
TMeasure sampleAct() {
    TMeasure ms;
    ms.DataKey = kHandKey;
    ms.AKT_NUM = QStringLiteral("45");
    ms.DT = at(2022, 3, 5, 7, 9);
    ms.FIO = QStringLiteral("Иванов И.И.");
    ms.GOS_NOMER = QStringLiteral("А123ВС63");
    ms.TALON = QStringLiteral("000017");
    ms.Brutto = 15000;
    ms.TARA = 7000;
    ms.VOLUME = 12.5;
    ms.COMPACT = 0;
    ms.POLIGON = 48;
    ms.KontragentID = 12;
    ms.Tarif = 0;
    return ms;
}

// The failed-parse expectation records an error but still returns the key, so the caller's field
// checks run and show what went wrong.
talons::TKeyData readBack(const QString& code, QChar separator = u',') {
    talons::KeyReadingContext context;
    context.decimalSeparator = separator;
    talons::TKeyData key;
    EXPECT_TRUE(key.ParseKey(code, 0, context));
    return key;
}

// ---- form and template key ----

struct FormCase {
    const char* what;
    int printForm;
    QDateTime dt;
    int tarif;
    int poligon;
    int form;
    const char* key;
};

// With print form 0, the form follows the date: up to and including 01.11.2019 00:00 it is 1, up
// to and including 01.01.2020 00:00 it is 2, and later it is 3. A non-zero print form is used as
// given. Landfill 101 always selects E_AKT_TEST; otherwise tariffs 4 to 6 select E_AKT_PROM, and
// every other tariff, 7 included, picks the key of its form.
TEST(MeasureTemplate, FormAndKeyByDateTariffAndLandfill) {
    const FormCase cases[] = {
        {"2020 boundary exactly", 0, at(2020, 1, 1), 0, 5, 2, "E_AKT_NEW"},
        {"one minute after 2020", 0, at(2020, 1, 1, 0, 1), 0, 5, 3, "E_AKT_2020"},
        {"2019 boundary exactly", 0, at(2019, 11, 1), 0, 5, 1, "E_AKT"},
        {"one minute after 01.11.2019", 0, at(2019, 11, 1, 0, 1), 0, 5, 2, "E_AKT_NEW"},
        {"last minute of 2019", 0, at(2019, 12, 31, 23, 59), 3, 5, 2, "E_AKT_NEW"},
        {"2018 act", 0, at(2018, 6, 1, 12, 0), 1, 5, 1, "E_AKT"},
        {"explicit form 1 in 2021", 1, at(2021, 5, 5, 10, 0), 0, 5, 1, "E_AKT"},
        {"explicit form 2 in 2021", 2, at(2021, 5, 5, 10, 0), 0, 5, 2, "E_AKT_NEW"},
        {"explicit form 3 in 2018", 3, at(2018, 5, 5, 10, 0), 0, 5, 3, "E_AKT_2020"},
        {"tariff 7 goes by form", 0, at(2021, 5, 5), 7, 5, 3, "E_AKT_2020"},
        {"tariff 7 with form 1", 1, at(2021, 5, 5), 7, 5, 1, "E_AKT"},
        {"tariff 4", 0, at(2021, 5, 5), 4, 5, 3, "E_AKT_PROM"},
        {"tariff 5 with form 1", 1, at(2021, 5, 5), 5, 5, 1, "E_AKT_PROM"},
        {"tariff 6 in 2018", 0, at(2018, 5, 5), 6, 5, 1, "E_AKT_PROM"},
        {"test landfill", 0, at(2021, 5, 5), 0, 101, 3, "E_AKT_TEST"},
        {"test landfill, industrial", 0, at(2021, 5, 5), 5, 101, 3, "E_AKT_TEST"},
        {"test landfill, explicit form 1", 1, at(2021, 5, 5), 0, 101, 1, "E_AKT_TEST"},
        {"test landfill, form 2, tariff 7", 2, at(2018, 5, 5), 7, 101, 2, "E_AKT_TEST"},
        {"landfill 100 is not the test one", 0, at(2021, 5, 5), 0, 100, 3, "E_AKT_2020"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int form = acts::MeasureForm(c.printForm, c.dt);
        EXPECT_EQ(form, c.form);
        EXPECT_EQ(acts::MeasureTemplateKey(c.tarif, form, c.poligon).toStdString(), c.key);
    }
}

// ---- printing key ----

TEST(MeasurePrintingKey, ActKeyWinsAndNoTalonGivesNoKey) {
    TMeasure ms = sampleAct();
    // A set DataKey is printed as is, even when the act also has a talon.
    ms.DataKey = QStringLiteral("RFID1abc");
    ms.TALON = QStringLiteral("123");
    EXPECT_EQ(acts::MeasurePrintingKey(ms), "RFID1abc");

    ms.DataKey.clear();
    // Without DataKey, talons "000000", "0" and "" all count as no talon, so the key is empty and
    // the code has nothing between "3" and "#".
    for (const char* none : {"000000", "0", ""}) {
        SCOPED_TRACE(none);
        ms.TALON = QString::fromLatin1(none);
        EXPECT_EQ(acts::MeasurePrintingKey(ms), "");
        EXPECT_TRUE(acts::MeasureActCode(ms, acts::MeasurePrintingKey(ms), u',').startsWith("3#000045"));
    }
}

// Without DataKey, talon "123" yields a TALON1 key that carries the talon padded to six digits,
// the first day of the act's month, region 63, the contractor, the landfill and the tariff.
TEST(MeasurePrintingKey, WithoutKeyTheTalonCodeOfTheActsMonthInRegion63) {
    TMeasure ms = sampleAct();
    ms.DataKey.clear();
    ms.TALON = QStringLiteral("123");
    ms.DT = at(2022, 3, 25, 17, 40);
    ms.KontragentID = 77;
    ms.POLIGON = 5;
    ms.Tarif = 2;
    const QString key = acts::MeasurePrintingKey(ms);
    ASSERT_TRUE(key.startsWith("TALON1")) << key.toStdString();

    talons::TNewTalonData talon;
    ASSERT_TRUE(talon.ParseKey(key));
    EXPECT_EQ(talon.Talon, "000123");
    EXPECT_EQ(talon.TalonDT, talons::DateToDayCount(QDate(2022, 3, 1)));
    EXPECT_EQ(talon.Region, 63);
    EXPECT_EQ(talon.KontragentID, 77);
    EXPECT_EQ(talon.PoligonID, 5);
    EXPECT_EQ(talon.TARIF, 2);

    const QString code = acts::MeasureActCode(ms, key, u',');
    // The code is "3", the key, "#" and then the fields, so the prefix is 1 + key length + 1
    // characters long.
    EXPECT_EQ(code.left(1 + key.size() + 1), "3" + key + "#");
    const talons::TKeyData read = readBack(code);
    EXPECT_EQ(read.DataKey, key);
    EXPECT_EQ(read.AKT_NUM, "000045");
    EXPECT_FALSE(read.SmallError);
}

// ---- act code ----

TEST(MeasureActCode, FieldsAtTheirPositions) {
    const TMeasure ms = sampleAct();
    const QString code = acts::MeasureActCode(ms, kHandKey, u',');
    // The fields after "#" are the act number (6), ddMMyyyyHHmm (12), the driver in lower-case
    // Latin letters padded to 20, the plate (9), gross (5), tare (5), volume (5), compaction (5)
    // and the landfill character (1), which adds up to 68.
    const QString expected = "3" + kHandKey + "#" + "000045" + "050320220709" + "ivanov i.i.         " +
                             "a123vs63 " + "15000" + "07000" + "012,5" + "00000" + "0";
    EXPECT_EQ(code.toStdString(), expected.toStdString());
    EXPECT_EQ(code.size(), 1 + kHandKey.size() + 1 + 68);
    // The landfill is one character whose code is the landfill number: 48 gives "0" and 101 gives
    // "e".
    EXPECT_EQ(code.back(), u'0'); // landfill 48 is the character "0"
}

TEST(MeasureActCode, ReadsBackToTheAct) {
    TMeasure ms = sampleAct();
    // Letters such as ё, щ and ж must come back as the same Cyrillic name after the trip through
    // the code.
    ms.FIO = QStringLiteral("Фёдоров Щ.Ж.");
    ms.GOS_NOMER = QStringLiteral("Х777ХХ27");
    ms.COMPACT = 2.25;
    ms.POLIGON = 101;
    const talons::TKeyData read = readBack(acts::MeasureActCode(ms, kHandKey, u','));
    EXPECT_FALSE(read.SmallError);
    EXPECT_EQ(read.DataKey, kHandKey);
    EXPECT_EQ(read.AKT_NUM, "000045");
    EXPECT_EQ(talons::DayCountToDateTime(read.DTScan), ms.DT);
    EXPECT_EQ(read.Voditel, ms.FIO);
    EXPECT_EQ(read.GosNomer.trimmed().toUpper().toStdString(),
              ms.GOS_NOMER.toStdString()); // the field keeps its blanks
    EXPECT_EQ(read.Brutto, 15000);
    EXPECT_EQ(read.Tara, 7000);
    EXPECT_DOUBLE_EQ(read.VOLUME, 12.5);
    EXPECT_DOUBLE_EQ(read.COMPACT, 2.25);
    EXPECT_EQ(read.Poligon, 101);
}

TEST(MeasureActCode, NumberFields) {
    struct Case {
        double value;
        QChar separator;
        const char* field;
    };
    // Each decimal fills the width with the separator included and keeps as many decimals as fit:
    // 1.234 gives "1,234", 123.456 rounds to "123,5" and 12.5 is zero-padded to "012,5". 99999.4
    // rounds to "99999", but 99999.7 rounds to 100000, which does not fit and so gives dashes, as
    // do NaN and infinity.
    const Case decimals[] = {
        {0, u',', "00000"},
        {12.5, u',', "012,5"},
        {12.5, u'.', "012.5"},
        {1.234, u',', "1,234"},
        {123.456, u',', "123,5"},
        {99999.4, u',', "99999"},
        {7, u',', "00007"},
        {99999.7, u',', "-----"},
        {123456, u',', "-----"},
        {std::numeric_limits<double>::quiet_NaN(), u',', "-----"},
        {std::numeric_limits<double>::infinity(), u',', "-----"},
    };
    for (const Case& c : decimals) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(acts::CodeDecimalField(c.value, 5, c.separator).toStdString(), c.field);
    }
    // Integers are zero-padded to the width; 100000 needs six digits, so it is replaced by dashes.
    const std::pair<qint64, const char*> integers[] = {
        {0, "00000"},     {7000, "07000"},   {63000, "63000"},
        {99999, "99999"}, {100000, "-----"}, {1234567, "-----"},
    };
    for (const auto& [value, field] : integers) {
        SCOPED_TRACE(value);
        EXPECT_EQ(acts::CodeIntegerField(value, 5).toStdString(), field);
    }
}

TEST(MeasureActCode, TextDateActNumberAndLandfillFields) {
    EXPECT_EQ(acts::CodeLandfillField(48), "0");
    EXPECT_EQ(acts::CodeLandfillField(101), "e");
    // 32767 is the largest landfill that still gets a character; 32768 and negative numbers give
    // an empty field, which makes the code one character shorter.
    EXPECT_EQ(acts::CodeLandfillField(32767), QString(QChar(char16_t(32767))));
    EXPECT_EQ(acts::CodeLandfillField(32768), "");
    EXPECT_EQ(acts::CodeLandfillField(-5), "");
    // Text fields are padded with blanks or cut to the width.
    EXPECT_EQ(acts::CodeTextField("ab", 5), "ab   ");
    EXPECT_EQ(acts::CodeTextField("abcdefghij", 9), "abcdefghi");
    EXPECT_EQ(acts::CodeTextField("", 3), "   ");
    // Act numbers are zero-padded to six digits, and seven digits give six dashes.
    EXPECT_EQ(acts::CodeActNumberField("45"), "000045");
    EXPECT_EQ(acts::CodeActNumberField("123456"), "123456");
    EXPECT_EQ(acts::CodeActNumberField("1234567"), "------");
    EXPECT_EQ(acts::CodeDateTimeField(at(2019, 11, 1, 0, 1)), "011120190001");
    // A null date-time gives twelve dashes, the width of the date field.
    EXPECT_EQ(acts::CodeDateTimeField(QDateTime()), "------------");
}

// Values longer than their fields never shift the fields after them: texts are cut, numbers that do
// not fit are refused by the reader (a scanning error), every other field still reads right.
TEST(MeasureActCode, OverlongValuesKeepTheOtherFieldsInPlace) {
    struct Case {
        const char* what;
        // `change` alters the baseline act, and `check` tests the parsed result for the field that
        // was changed.
        std::function<void(TMeasure&)> change;
        bool smallError;
        std::function<void(const talons::TKeyData&)> check;
    };
    const Case cases[] = {
        {"long driver name cut",
         [](TMeasure& m) { m.FIO = QStringLiteral("Константинопольский Александр В."); }, false,
         [](const talons::TKeyData& k) {
             // The driver field is 20 characters: the long name is cut to "konstantinopol7skiy "
             // and reads back as the surname alone.
             EXPECT_EQ(k.KeyPart2.mid(19, 20), "konstantinopol7skiy ");
             EXPECT_EQ(k.Voditel, "Константинопольский");
         }},
        {"long plate cut", [](TMeasure& m) { m.GOS_NOMER = QStringLiteral("АВ1234567890"); }, false,
         [](const talons::TKeyData& k) { EXPECT_EQ(k.GosNomer, "ав1234567"); }},
        {"gross above 99999", [](TMeasure& m) { m.Brutto = 123456; }, true,
         [](const talons::TKeyData& k) { EXPECT_EQ(k.Brutto, 0); }},
        {"tare above 99999", [](TMeasure& m) { m.TARA = 100000; }, true,
         [](const talons::TKeyData& k) { EXPECT_EQ(k.Tara, 0); }},
        {"volume too long", [](TMeasure& m) { m.VOLUME = 123456.75; }, true,
         [](const talons::TKeyData& k) { EXPECT_EQ(k.VOLUME, 0); }},
        {"compaction rounded", [](TMeasure& m) { m.COMPACT = 1.23456; }, false,
         [](const talons::TKeyData& k) { EXPECT_DOUBLE_EQ(k.COMPACT, 1.235); }},
        {"landfill without a character", [](TMeasure& m) { m.POLIGON = 40000; }, true,
         [](const talons::TKeyData& k) { EXPECT_EQ(k.Brutto, 15000); }},
        {"negative landfill", [](TMeasure& m) { m.POLIGON = -1; }, true,
         [](const talons::TKeyData& k) { EXPECT_DOUBLE_EQ(k.VOLUME, 12.5); }},
        {"act number of 7 digits", [](TMeasure& m) { m.AKT_NUM = QStringLiteral("1234567"); }, false,
         [](const talons::TKeyData& k) { EXPECT_EQ(k.AKT_NUM, "------"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMeasure ms = sampleAct();
        // Compaction 3.5 is a known value near the end of the code; reading it back shows the
        // later fields kept their positions.
        ms.COMPACT = 3.5;
        c.change(ms);
        const QString code = acts::MeasureActCode(ms, kHandKey, u',');
        // Both landfill cases leave the field empty, so the code is 67 characters after "#"
        // instead of 68.
        EXPECT_EQ(code.size(), 1 + kHandKey.size() + 1 + (ms.POLIGON == 48 ? 68 : 67));
        const talons::TKeyData read = readBack(code);
        EXPECT_EQ(read.SmallError, c.smallError);
        c.check(read);
        // The fields after the changed one are where the reader looks for them.
        EXPECT_EQ(read.Poligon, ms.POLIGON == 48 ? 48 : 0);
        EXPECT_EQ(talons::DayCountToDateTime(read.DTScan), ms.DT);
        // A refused tare reads back as 0, so it is compared only when it fits.
        if (ms.TARA < 100000) {
            EXPECT_EQ(read.Tara, ms.TARA);
        }
        // Only the compaction case changes COMPACT; all others must still read 3.5.
        if (ms.COMPACT == 3.5) {
            EXPECT_DOUBLE_EQ(read.COMPACT, 3.5);
        }
    }
}

// ---- variables and document name ----

TEST(MeasureVariables, ValuesAsTheTemplateReadsThem) {
    TMeasure ms = sampleAct();
    ms.TALON = QStringLiteral("123");
    ms.Tarif = 7;
    ms.PoligonName = QStringLiteral("Полигон г. Самара");
    ms.OperatorFIO = QStringLiteral("pol4_1");
    ms.AVG_VES = 4500;
    // NAME and POVER of the scales, passed through to the VES and POVER variables.
    const acts::TScales scales{QStringLiteral("Весы ВА-60 №41"), QStringLiteral("__________")};
    // The variables come back as a list of name and value pairs; 20 pairs and 20 map entries mean
    // no name appears twice.
    const auto list = acts::MeasureVariables(ms, QStringLiteral("KEY"), QStringLiteral("CODE"),
                                             QStringLiteral("ООО \"ЭкоТранс\""), scales);
    QVariantMap v;
    for (const auto& [name, value] : list)
        v.insert(name, value);
    EXPECT_EQ(list.size(), 20);
    EXPECT_EQ(v.size(), 20);
    EXPECT_EQ(v["AKT_NUM"].toString(), "45");
    // TALON is padded to six digits, TARIF holds the caption of code 7, and TARIFINT keeps the
    // code.
    EXPECT_EQ(v["TALON"].toString(), "000123");
    EXPECT_EQ(v["TARIF"].toString(), "Пром");
    EXPECT_EQ(v["TARIFINT"].toInt(), 7);
    EXPECT_EQ(v["DT"].toDateTime(), ms.DT);
    // DT stays a date-time value rather than text, so the template can format it itself.
    EXPECT_EQ(v["DT"].typeId(), QMetaType::QDateTime);
    EXPECT_EQ(v["BRUTTO"].toInt(), 15000);
    EXPECT_EQ(v["TARA"].toInt(), 7000);
    EXPECT_DOUBLE_EQ(v["VOLUME"].toDouble(), 12.5);
    EXPECT_EQ(v["FIO"].toString(), ms.FIO);
    // FIO and VODITEL both carry the driver's name.
    EXPECT_EQ(v["VODITEL"].toString(), ms.FIO);
    EXPECT_EQ(v["GOS_NOMER"].toString(), ms.GOS_NOMER);
    EXPECT_EQ(v["POLIGON"].toString(), ms.PoligonName);
    EXPECT_EQ(v["OPERATOR"].toString(), "pol4_1");
    EXPECT_EQ(v["AVG_VES"].toInt(), 4500);
    EXPECT_EQ(v["KANTRAGENT"].toString(), "ООО \"ЭкоТранс\"");
    EXPECT_EQ(v["VES"].toString(), scales.NAME);
    EXPECT_EQ(v["POVER"].toString(), "__________");
    EXPECT_EQ(v["DATAKEY"].toString(), "KEY");
    EXPECT_EQ(v["QR_CODE"].toString(), "CODE");
}

TEST(MeasureDocumentName, PaddedNumberAndShortDate) {
    TMeasure ms = sampleAct();
    // The name uses the act number padded to six digits and the date as dd.MM.yyyy.
    EXPECT_EQ(acts::MeasureDocumentName(ms), "АКТ взвешивания № 000045 от 05.03.2022 г.");
    ms.AKT_NUM = QStringLiteral("123456");
    ms.DT = at(2019, 12, 31, 23, 59);
    EXPECT_EQ(acts::MeasureDocumentName(ms), "АКТ взвешивания № 123456 от 31.12.2019 г.");
}

TEST(MeasureScales, VerificationText) {
    // A null or empty value gives a blank line of underscores, a date-time at midnight gives the
    // date alone, any other time adds hh:mm:ss, a QDate gives the date, and other text is kept as
    // it is.
    const std::pair<QVariant, const char*> cases[] = {
        {QVariant(), "__________"},
        {QVariant(QString()), "__________"},
        {QVariant(QDateTime(QDate(2022, 3, 15), QTime(0, 0))), "15.03.2022"},
        {QVariant(QDateTime(QDate(2022, 3, 15), QTime(10, 30))), "15.03.2022 10:30:00"},
        {QVariant(QDate(2021, 1, 2)), "02.01.2021"},
        {QVariant(QStringLiteral("до 01.2025")), "до 01.2025"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(acts::PoverText(value).toStdString(), text);
    }
}

} // namespace
