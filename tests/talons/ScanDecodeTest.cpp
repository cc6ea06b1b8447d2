// The JSON of a reading, as "vorlan-cli decode" prints it.
#include "TestCodes.h"

#include "talons/ScanDecode.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSet>

using namespace vorlan::talons;
using namespace vorlan::talons::test;

namespace {

QJsonObject decode(const QString& text, int poligon = 0) {
    return DecodeScannedText(text, poligon, fixedContext());
}

// These are the exact top-level keys KeyDataToJson must emit, 29 in all. They are compared as a
// set, so order is free, but one extra or one missing key fails the test.
const QStringList kKeyFields = {"DataKey",        "KeyPart2", "KardIND",    "Ver",         "Region",
                                "Voditel",        "GosNomer", "INFO",       "AKT_NUM",     "DTScan",
                                "P_USERID",       "Options",  "Brutto",     "Tara",        "is_sort",
                                "GARBAGE_SOURCE", "VOLUME",   "COMPACT",    "AVG_VES",     "KontragentID",
                                "PickTickCount",  "Talon",    "SmallError", "OperatorFIO", "Direction",
                                "isTalon",        "Poligon",  "Tarif",      "recognised"};
// These are the keys of the nested "Talon" object. "Ver" and "Region" appear both here and at the
// top level, so each level is checked on its own.
const QStringList kTalonFields = {"SmallError", "KontragentID", "PoligonID",  "Talon",
                                  "DataKey",    "TalonDT",      "TalonDTend", "TARIF",
                                  "FKKO",       "klass_othod",  "Ver",        "Region"};

// Turns the keys into a set, so that comparing them ignores the order QJsonObject keeps.
QSet<QString> keysOf(const QJsonObject& o) {
    const QStringList keys = o.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

} // namespace

// Parses a municipal talon code and then checks the key names at both levels of the JSON, not
// their values.
TEST(KeyDataJson, EveryFieldUnderItsName) {
    TKeyData k;
    k.ParseKey(municipalTalon().EncodeToString(), 0, fixedContext());
    const QJsonObject o = KeyDataToJson(k, true);
    EXPECT_EQ(keysOf(o), QSet<QString>(kKeyFields.begin(), kKeyFields.end()));
    EXPECT_EQ(keysOf(o["Talon"].toObject()), QSet<QString>(kTalonFields.begin(), kTalonFields.end()));
}

TEST(KeyDataJson, Values) {
    TKeyData k;
    k.ParseKey(actText(u'3', sampleCard().EncodeToString()), 0, fixedContext());
    // GARBAGE_SOURCE and Direction are set after parsing, so the JSON must report the fields as
    // they are now rather than what the code held.
    k.GARBAGE_SOURCE = 17;
    k.Direction = TDirection::In;
    const QJsonObject o = KeyDataToJson(k, true);
    EXPECT_EQ(o["recognised"], true);
    EXPECT_EQ(o["DTScan"], "2024-03-05T10:15:00");
    EXPECT_EQ(o["Voditel"], "Иванов И.И.");
    EXPECT_EQ(o["Brutto"], 12345);
    EXPECT_EQ(o["VOLUME"], 12.5);
    EXPECT_EQ(o["KardIND"], 4321);
    EXPECT_EQ(o["Poligon"], 5);
    EXPECT_EQ(o["GARBAGE_SOURCE"], 17);
    EXPECT_EQ(o["Direction"], "_IN");
    // This reading is a card, not a talon. Ver comes out as an empty string, and the nested talon
    // keeps its defaults: number "000000", and a date of zero days, which prints as 1899-12-30.
    EXPECT_EQ(o["Ver"], "");
    EXPECT_EQ(o["isTalon"], false);
    EXPECT_EQ(o["Talon"]["Talon"], "000000");
    EXPECT_EQ(o["Talon"]["TalonDT"], "1899-12-30T00:00:00");

    // A TKeyData that never parsed anything, given false, shows the empty forms: null for
    // GARBAGE_SOURCE and "_NONE" for Direction.
    TKeyData fresh;
    const QJsonObject f = KeyDataToJson(fresh, false);
    EXPECT_TRUE(f["GARBAGE_SOURCE"].isNull());
    EXPECT_EQ(f["Direction"], "_NONE");
    EXPECT_EQ(f["recognised"], false);
}

TEST(KeyDataJson, TalonDatesAndWasteTypes) {
    TNewTalonData t = municipalTalon();
    t.TARIF = 7;
    t.FKKO = {3, 4};
    // A date that is not finite is written as JSON null instead of a date string.
    t.TalonDTend = std::numeric_limits<double>::infinity();
    const QJsonObject o = TalonDataToJson(t);
    EXPECT_EQ(o["TalonDT"], "2024-01-01T00:00:00");
    EXPECT_TRUE(o["TalonDTend"].isNull());
    EXPECT_EQ(o["FKKO"], (QJsonArray{3, 4}));
    EXPECT_EQ(o["TARIF"], 7);
    EXPECT_EQ(o["Ver"], 1);
}

TEST(DecodeScannedText, ReadsTheTextForTheLandfill) {
    // The card lists landfills {5, 7, 48, 48}. Decoding for landfill 7 gives Poligon 7, for 5
    // gives 5, and with the default 0 gives 0, as the next lines check.
    const QJsonObject o = decode(sampleCard({5, 7, 48, 48}).EncodeToString(), 7);
    EXPECT_EQ(o["recognised"], true);
    EXPECT_EQ(o["Poligon"], 7);
    EXPECT_EQ(o["GosNomer"], "А123ВС63");
    EXPECT_EQ(o["AKT_NUM"], "432107");

    EXPECT_EQ(decode(sampleCard({5, 7, 48, 48}).EncodeToString(), 5)["Poligon"], 5);
    EXPECT_EQ(decode(sampleCard({5, 7, 48, 48}).EncodeToString())["Poligon"], 0);
    // Text that starts with "--" is still treated as a reading, not an option, and long enough
    // text counts as recognised.
    EXPECT_EQ(decode("--not-an-option-but-long-text")["recognised"], true);
}

TEST(DecodeScannedText, TalonNestedUnderTalon) {
    const QString code = municipalTalon().EncodeToString();
    const QJsonObject o = decode(code);
    EXPECT_EQ(o["isTalon"], true);
    EXPECT_EQ(o["DataKey"], code);
    EXPECT_EQ(o["Talon"]["Talon"], "000123");
    EXPECT_EQ(o["Talon"]["TalonDTend"], "2024-01-31T00:00:00");
    EXPECT_EQ(o["Talon"]["KontragentID"], 123);
}

TEST(DecodeScannedText, UnrecognisedTextIsNoError) {
    // Text too short to read gives recognised false rather than throwing.
    EXPECT_EQ(decode("short")["recognised"], false);
}

TEST(DecodeScannedText, DecodingErrorNamesThePlace) {
    try {
        // After the six-character prefix the payload is "AAAA!…", so '!' is its fifth character.
        // The message counts from 1 and names the code point.
        decode(QStringLiteral("TALON1AAAA!") + QString(19, u'A'));
        ADD_FAILURE() << "no DecodeError";
    } catch (const DecodeError& e) {
        EXPECT_STREQ(e.what(), "invalid Base64URL payload: character U+0021 at position 5 of the payload");
    }
}
