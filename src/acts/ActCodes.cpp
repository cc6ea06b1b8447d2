/*
 * Turns the act columns' codes into captions and display states. The GPS and history captions sit
 * in function-local static QMaps that are built on first use and shared by every lookup. Source
 * markers come from INFAFROM, and the KESTRA states are bit tests on SEND_TO_KESTRA.
 */
#include "acts/ActCodes.h"

#include <QMap>

namespace vorlan::acts {

namespace {

const QMap<int, QString>& gpsCaptions() {
    static const QMap<int, QString> captions = {
        {GPS_ON_POLIGON, QStringLiteral("Машина на полигоне")},
        {GPS_CAR_NOT_FOUND, QStringLiteral("Машина не найдена")},
        {GPS_EMPTY_TRACK, QStringLiteral("Пустой трек")},
        {GPS_ELSEWHERE, QStringLiteral("Машина в другом месте")},
    };
    return captions;
}

const QMap<int, QString>& historyCaptions() {
    static const QMap<int, QString> captions = {
        {HIST_POLIGON, QStringLiteral("Изменение Полигона")},
        {HIST_AKT_NUM, QStringLiteral("Изменение Номера акта")},
        {HIST_DATE, QStringLiteral("Изменение Даты акта")},
        {HIST_CARRIER, QStringLiteral("Изменение Перевозчика")},
        {HIST_FIO, QStringLiteral("Изменение ФИО водителя")},
        {HIST_GOS_NOMER, QStringLiteral("Изменение Гос. номера машины")},
        {HIST_TARIF, QStringLiteral("Изменение Тарифа")},
        {HIST_BRUTTO, QStringLiteral("Изменение Брутто")},
        {HIST_TARA, QStringLiteral("Изменение Тары")},
        {HIST_VOLUME, QStringLiteral("Изменение Объема")},
        {HIST_COMPACTING, QStringLiteral("Изменение Коэф. уплотнения")},
        {HIST_NO_CARRIER, QStringLiteral("Изменение Не учитывать перевозчика")},
        {HIST_NO_POLIGON, QStringLiteral("Изменение Не учитывать для полигона")},
        {HIST_INFO, QStringLiteral("Изменен Комментарий")},
        {HIST_INSERT, QStringLiteral("Добавление")},
        {HIST_WIALON, QStringLiteral("Запрос состояния из Wialon")},
        {HIST_GARBAGE_SOURCE, QStringLiteral("Изменение источника отходов")},
        {HIST_KESTRA, QStringLiteral("Команда на отправку данных в KESTRA")},
    };
    return captions;
}

} // namespace

ActMarkers ActMarkersFor(const std::optional<int>& infafrom, const QString& keyPart2) {
    // A null source counts as 0. Red is for odd values or values above 100: 1 and 3 are red, 2 is
    // neither red nor blue, 100 is neither, and 101 and 102 are both red. Green depends only on
    // keyPart2.
    const int source = infafrom.value_or(INFAFROM_DATABASE);
    return {
        source == INFAFROM_DATABASE,
        source % 2 != 0 || source > INFAFROM_COPY_ABOVE,
        !keyPart2.isEmpty(),
    };
}

QStringList ActMarkersHintLines() {
    return {
        QStringLiteral("Синий - данные внесены из базы автоматически или в ручную при экспорте БД"),
        QStringLiteral("Красный - данные внесены вручную"),
        QStringLiteral("Зеленый - данные внесены со сканера"),
    };
}

QString GpsStatusCaption(int status) {
    // QMap::value gives an empty QString for a code without a caption, such as 0 or 99.
    return gpsCaptions().value(status);
}

QList<int> GpsFilterStatuses() {
    // The list is written out because the map's keys would come out sorted as 1, 2, 3, 33.
    return {GPS_ON_POLIGON, GPS_CAR_NOT_FOUND, GPS_EMPTY_TRACK, GPS_ELSEWHERE};
}

bool GpsStatusHasIcon(const std::optional<int>& status) {
    // Null, 0 and 99 have no caption, so they get no icon.
    return status && gpsCaptions().contains(*status);
}

bool CanMarkForKestra(int sendToKestra) {
    // A pending or sent value with an error bit still counts. For example, 16|256 = 272 gives
    // true, while 2 gives false.
    return sendToKestra == 0 || (sendToKestra & KST_ERRORS) > 0;
}

KestraChannelState KestraChannel(int sendToKestra, int channel) {
    if (channel != 1 && channel != 2) return KestraChannelState::None;
    const bool first = channel == 1;
    // The bits are checked in this order. For 2|32, channel 1 is Pending and channel 2 is Sent.
    if (sendToKestra & (first ? KST_PENDING_1 : KST_PENDING_2)) return KestraChannelState::Pending;
    if (sendToKestra & (first ? KST_SENT_1 : KST_SENT_2)) return KestraChannelState::Sent;
    if (sendToKestra & (first ? KST_ERROR_1 : KST_ERROR_2)) return KestraChannelState::Failed;
    return KestraChannelState::None;
}

QString HistoryOperationCaption(int ftype) {
    return historyCaptions().value(ftype);
}

QList<int> HistoryOperationCodes() {
    // QMap keeps its keys sorted, so the codes come out in ascending order, with 77 last.
    return historyCaptions().keys();
}

} // namespace vorlan::acts
