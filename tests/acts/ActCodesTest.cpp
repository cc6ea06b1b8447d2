/*
 * Table tests of the act code helpers: the three colour markers chosen from the data-source value
 * and the scanned key, and GPS status captions with their icons and filter order. They also cover
 * the bit-coded send states of two channels with eligibility for marking, and the captions of
 * history operation codes.
 */
#include "acts/ActCodes.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vorlan::acts;

// Null and 0 give blue; 1, 3, 101 and 250 give red; 2 and 100 give none of the three. A non-empty
// scanned key part adds green to whatever the source gives.
TEST(ActCodes, MarkersFromDataSourceAndScannedKey) {
    struct Case {
        std::optional<int> infafrom;
        const char* keyPart2;
        ActMarkers expected; // blue, red, green
    };
    const Case cases[] = {
        {std::nullopt, "", {true, false, false}},
        {0, "", {true, false, false}},
        {0, "K2", {true, false, true}},
        {1, "", {false, true, false}},
        {2, "", {false, false, false}},
        {2, "K2", {false, false, true}},
        {3, "", {false, true, false}},
        {100, "", {false, false, false}},
        {101, "", {false, true, false}},
        {250, "", {false, true, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ActMarkersFor(c.infafrom, c.keyPart2), c.expected)
            << (c.infafrom ? std::to_string(*c.infafrom) : "null") << " / " << c.keyPart2;
    }
    EXPECT_EQ(ActMarkersHintLines(),
              QStringList({"Синий - данные внесены из базы автоматически или в ручную при экспорте БД",
                           "Красный - данные внесены вручную", "Зеленый - данные внесены со сканера"}));
}

// Only 33, 1, 2 and 3 have captions and icons; any other value, and null, has no icon.
// GpsStatusCaption takes a plain int, so it is not asked about the null case.
TEST(ActCodes, GpsStatusCaptionsAndFilterOrder) {
    struct Case {
        std::optional<int> status;
        const char* caption;
        bool icon;
    };
    const Case cases[] = {
        {33, "Машина на полигоне", true},
        {1, "Машина не найдена", true},
        {2, "Пустой трек", true},
        {3, "Машина в другом месте", true},
        {0, "", false},
        {99, "", false},
        {std::nullopt, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GpsStatusHasIcon(c.status), c.icon);
        if (c.status) {
            EXPECT_EQ(GpsStatusCaption(*c.status), c.caption) << *c.status;
        }
    }
    // The filter lists 33 first, ahead of 1, 2 and 3.
    EXPECT_EQ(GpsFilterStatuses(), QList<int>({33, 1, 2, 3}));
}

// Channel 1 uses bit 2 for pending, 16 for sent and 128 for failed; channel 2 uses 4, 32 and 256.
// An act is eligible when it has no pending or sent bit, or when any failed bit is set. So 160 is
// eligible, while 48 is not. Channel 3 has no bits and reads None.
TEST(ActCodes, KestraEligibilityAndChannelStates) {
    using S = KestraChannelState;
    struct Case {
        int value;
        bool eligible;
        S channel1, channel2;
    };
    const Case cases[] = {
        {0, true, S::None, S::None},
        {2, false, S::Pending, S::None},
        {4, false, S::None, S::Pending},
        {6, false, S::Pending, S::Pending},
        {16, false, S::Sent, S::None},
        {32, false, S::None, S::Sent},
        {48, false, S::Sent, S::Sent},
        {128, true, S::Failed, S::None},
        {256, true, S::None, S::Failed},
        {160, true, S::Failed, S::Sent},
        {384, true, S::Failed, S::Failed},
        // Waiting is drawn before sent, sent before failed.
        {2 + 16 + 128, true, S::Pending, S::None},
        {32 + 256, true, S::None, S::Sent},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanMarkForKestra(c.value), c.eligible) << c.value;
        EXPECT_EQ(KestraChannel(c.value, 1), c.channel1) << c.value;
        EXPECT_EQ(KestraChannel(c.value, 2), c.channel2) << c.value;
    }
    EXPECT_EQ(KestraChannel(6, 3), S::None);
}

// Codes 1 to 17 and 77 have captions, which makes the 18 codes counted below; 0, 18 and 76 give an
// empty caption.
TEST(ActCodes, HistoryOperationCaptions) {
    struct Case {
        int code;
        const char* caption;
    };
    const Case cases[] = {
        {1, "Изменение Полигона"},
        {2, "Изменение Номера акта"},
        {3, "Изменение Даты акта"},
        {4, "Изменение Перевозчика"},
        {5, "Изменение ФИО водителя"},
        {6, "Изменение Гос. номера машины"},
        {7, "Изменение Тарифа"},
        {8, "Изменение Брутто"},
        {9, "Изменение Тары"},
        {10, "Изменение Объема"},
        {11, "Изменение Коэф. уплотнения"},
        {12, "Изменение Не учитывать перевозчика"},
        {13, "Изменение Не учитывать для полигона"},
        {14, "Изменен Комментарий"},
        {15, "Добавление"},
        {16, "Запрос состояния из Wialon"},
        {17, "Изменение источника отходов"},
        {77, "Команда на отправку данных в KESTRA"},
        {0, ""},
        {18, ""},
        {76, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryOperationCaption(c.code), c.caption) << c.code;
    EXPECT_EQ(HistoryOperationCodes().size(), 18);
}
