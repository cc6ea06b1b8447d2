#include "acts/ActCodes.h"

#include <QMap>

namespace vorlan::acts {

namespace {

const QMap<int, QString>& GpsCaptions() {
    static const QMap<int, QString> captions = {
        {GPS_ON_POLIGON, QStringLiteral("Машина на полигоне")},
        {GPS_CAR_NOT_FOUND, QStringLiteral("Машина не найдена")},
        {GPS_EMPTY_TRACK, QStringLiteral("Пустой трек")},
        {GPS_ELSEWHERE, QStringLiteral("Машина в другом месте")},
    };
    return captions;
}

const QMap<int, QString>& HistoryCaptions() {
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

ActMarkers ActMarkersFor(const std::optional<int>& INFAFROM, const QString& KEY_PART2) {
    const int source = INFAFROM.value_or(INFAFROM_DATABASE);
    return {
        source == INFAFROM_DATABASE,
        source % 2 != 0 || source > INFAFROM_COPY_ABOVE,
        !KEY_PART2.isEmpty(),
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
    return GpsCaptions().value(status);
}

QList<int> GpsFilterStatuses() {
    return {GPS_ON_POLIGON, GPS_CAR_NOT_FOUND, GPS_EMPTY_TRACK, GPS_ELSEWHERE};
}

bool GpsStatusHasIcon(const std::optional<int>& status) {
    return status && GpsCaptions().contains(*status);
}

bool CanMarkForKestra(int SEND_TO_KESTRA) {
    return SEND_TO_KESTRA == 0 || (SEND_TO_KESTRA & KST_ERRORS) > 0;
}

KestraChannelState KestraChannel(int SEND_TO_KESTRA, int channel) {
    if (channel != 1 && channel != 2) return KestraChannelState::None;
    const bool first = channel == 1;
    if (SEND_TO_KESTRA & (first ? KST_PENDING_1 : KST_PENDING_2)) return KestraChannelState::Pending;
    if (SEND_TO_KESTRA & (first ? KST_SENT_1 : KST_SENT_2)) return KestraChannelState::Sent;
    if (SEND_TO_KESTRA & (first ? KST_ERROR_1 : KST_ERROR_2)) return KestraChannelState::Failed;
    return KestraChannelState::None;
}

QString HistoryOperationCaption(int FTYPE) {
    return HistoryCaptions().value(FTYPE);
}

QList<int> HistoryOperationCodes() {
    return HistoryCaptions().keys();
}

} // namespace vorlan::acts
