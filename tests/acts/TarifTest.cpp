/*
 * Checks the tariff helpers of acts/Tarif.h against a model kept in the test: the eight captions
 * by code, the SQL filter GetTarifSQL builds from a rights string, and the entries AddTarif offers
 * for a tariff type. In the model, rights keys 0 to 3 each hide the tariff code of the same
 * number, and key 4 hides codes 4 to 7 together. The exhaustive tests walk all 32 key sets as a
 * bit mask, turn each one into a rights string with rightsFor, and compare every result with what
 * codeVisible predicts.
 */
#include "acts/Tarif.h"
#include "widgets/ComboItems.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace vorlan::acts;

namespace {

// The five rights keys in the order of the tariff groups they hide: codes 0, 1, 2, 3 and 4 to 7.
const char* const kKeys[] = {"tarif_tko.6", "tarif_svalki.6", "tarif_ns.6", "tarif_tail.6", "tarif_prom.6"};

// Captions indexed by tariff code 0 to 7, as TarifName and AddTarif must give them.
const char* const kCaptions[] = {"ТКО",       "Свалки",    "Н/С",       "Хвосты",
                                 "Пром.Кл.3", "Пром.Кл.4", "Пром.Кл.5", "Пром"};

// Bit `key` of the mask says whether kKeys[key] is granted; mask 5 (binary 101) holds keys 0 and
// 2.
bool keyInMask(int mask, int key) {
    return (mask >> key) & 1;
}

// A rights string holding the keys of the mask; odd masks put them in a window section to show that
// the section does not matter.
QString rightsFor(int mask) {
    // button1.0 is in every string, so the parser has to pass over keys that are not tariff keys;
    // mask 0 gives "all(button1.0)".
    QStringList entries{"button1.0"};
    for (int key = 0; key < 5; ++key) {
        if (keyInMask(mask, key)) entries.append(kKeys[key]);
    }
    // Mask 3 gives "scanaktform(button1.0,tarif_tko.6,tarif_svalki.6)", and mask 2 gives
    // "all(button1.0,tarif_svalki.6)".
    return QString(mask % 2 ? "scanaktform(%1)" : "all(%1)").arg(entries.join(','));
}

// Codes 4 to 7 all map to key 4; mask 16 hides 4, 5, 6 and 7 and leaves 0 to 3 visible.
bool codeVisible(int mask, int code) {
    return !keyInMask(mask, code < 4 ? code : 4);
}

using Offer = std::vector<std::pair<QString, int>>;

// Records each caption and code in the order AddTarif hands them to the callback, so the
// comparison covers the order as well as the entries.
Offer offered(int tarifType, const QString& rights) {
    Offer offer;
    AddTarif([&](const QString& caption, int code) { offer.emplace_back(caption, code); }, tarifType, rights);
    return offer;
}

} // namespace

TEST(Tarif, NamesByCode) {
    ASSERT_EQ(TarifNames().size(), 8);
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(TarifName(code), kCaptions[code]) << code;
    // Codes outside 0 to 7 give an empty name rather than failing.
    EXPECT_EQ(TarifName(-1), "");
    EXPECT_EQ(TarifName(8), "");
}

TEST(Tarif, GetTarifSQLForEveryCombinationOfKeys) {
    for (int mask = 0; mask < 32; ++mask) {
        const QString rights = rightsFor(mask);
        QStringList visible;
        for (int code = 0; code < 8; ++code) {
            if (codeVisible(mask, code)) visible.append(QString::number(code));
        }
        // When every code is hidden (mask 31), the list is "-1", so the clause stays valid SQL and
        // matches no row.
        const QString list = visible.isEmpty() ? "-1" : visible.join(',');
        // A filter is expected only when at least one code is hidden; mask 0 must give an empty
        // string.
        const bool restricted = visible.size() < 8;
        for (const char* alias : {"D", "R", ""}) {
            const QString column = QString(alias).isEmpty() ? "TARIF" : QString(alias) + ".TARIF";
            // The clause has a leading and a trailing blank so it can be appended straight to a
            // where clause.
            const QString expected = restricted ? " and (" + column + " in (" + list + ")) " : "";
            EXPECT_EQ(GetTarifSQL(rights, alias), expected) << rights.toStdString() << " alias " << alias;
        }
    }
}

TEST(Tarif, GetTarifSQLExamples) {
    struct Case {
        const char* rights;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"all(tarif_prom.6)", " and (D.TARIF in (0,1,2,3)) "},
        {"all(tarif_tko.6,tarif_prom.6)", " and (D.TARIF in (1,2,3)) "},
        {"all(tarif_tail.6)", " and (D.TARIF in (0,1,2,4,5,6,7)) "},
        {"all(tarif_tko.6,tarif_svalki.6,tarif_ns.6,tarif_tail.6,tarif_prom.6)", " and (D.TARIF in (-1)) "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTarifSQL(c.rights, "D"), c.expected) << c.rights;
}

TEST(Tarif, AddTarifForEveryCombinationOfKeysAndType) {
    for (int mask = 0; mask < 32; ++mask) {
        const QString rights = rightsFor(mask);
        for (int tarifType : {0, 1, 2}) {
            Offer expected;
            for (int code = 0; code < 8; ++code) {
                // Type 0 offers all codes, type 1 codes 0 to 3 and type 2 codes 4 to 7; the rights
                // then remove hidden codes from that group.
                const bool inGroup = tarifType == 0 || (tarifType == 1 ? code < 4 : code >= 4);
                if (inGroup && codeVisible(mask, code)) expected.emplace_back(kCaptions[code], code);
            }
            EXPECT_EQ(offered(tarifType, rights), expected) << rights.toStdString() << " type " << tarifType;
        }
    }
}

TEST(Tarif, AddTarifWithAnUnknownTypeOffersNothing) {
    // Types outside 0 to 2 offer nothing, even with no rights restricting them.
    EXPECT_TRUE(offered(3, "").empty());
    EXPECT_TRUE(offered(-1, "").empty());
}

TEST(Tarif, AddTarifAppendsToADropDownWithTheCodeAsData) {
    QComboBox box;
    // The item already in the box shows that AddTarif appends and leaves existing items in place.
    box.addItem("уже было", 99);
    // svalki hides code 1 and prom hides codes 4 to 7, which leaves codes 0, 2 and 3 after the
    // existing item.
    AddTarif(vorlan::widgets::itemsOf(&box), TarifTypeAll, "all(tarif_svalki.6,tarif_prom.6)");
    ASSERT_EQ(box.count(), 4);
    const std::pair<const char*, int> items[] = {{"уже было", 99}, {"ТКО", 0}, {"Н/С", 2}, {"Хвосты", 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(box.itemText(i), items[i].first);
        EXPECT_EQ(box.itemData(i).toInt(), items[i].second);
    }
    // A null box is wrapped by itemsOf as well, and the call must simply do nothing.
    AddTarif(vorlan::widgets::itemsOf(nullptr), TarifTypeAll, ""); // no list: nothing happens
}
