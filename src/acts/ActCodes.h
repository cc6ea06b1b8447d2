#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vorlan::acts {

// Act flags, column OPTIONS.
inline constexpr int OPT_NO_POLIGON = 4;   // not counted for the landfill
inline constexpr int OPT_NO_CARRIER = 8;   // not counted for the carrier
inline constexpr int OPT_NEW_DRIVER = 16;  // new driver; cleared whenever the act card stores the act
inline constexpr int OPT_COPY = 32;        // a copy made by the act card (stored with OPTIONS = 32 exactly)
inline constexpr int OPT_TRACK_SENT = 512; // trip passed to the GPS service after a good track check

inline bool HasOption(int options, int flag) {
    return (options & flag) != 0;
}

// Background of the cells of acts not counted for the landfill, the carrier, or with a new driver.
inline QColor LightRed() {
    return QColor(255, 202, 202);
}

// Data source, column INFAFROM.
inline constexpr int INFAFROM_DATABASE = 0;     // from the landfills' systems (also null)
inline constexpr int INFAFROM_MANUAL = 1;       // entered by hand or imported from a landfill database
inline constexpr int INFAFROM_SCANNED = 2;      // read from a scanned act code
inline constexpr int INFAFROM_COPY_ABOVE = 100; // above: a copy, the value is the copied act's IND

// The three markers of the register's first column.
struct ActMarkers {
    bool blue = false;  // came automatically from a database
    bool red = false;   // entered by hand, imported, or a copy
    bool green = false; // read from a scanned act code

    bool operator==(const ActMarkers&) const = default;
};
ActMarkers ActMarkersFor(const std::optional<int>& infafrom, const QString& keyPart2);
// The hint of the marker column, one line per colour.
QStringList ActMarkersHintLines();

// GPS track check result, column GPS_STATUS (null until checked).
inline constexpr int GPS_ON_POLIGON = 33;
inline constexpr int GPS_CAR_NOT_FOUND = 1;
inline constexpr int GPS_EMPTY_TRACK = 2;
inline constexpr int GPS_ELSEWHERE = 3;
inline constexpr int GPS_FAILED = 0;
inline constexpr int GPS_UNREADABLE = 99;

// Caption in filters; empty for values without one.
QString GpsStatusCaption(int status);
// The values filters offer, in the order shown: 33, 1, 2, 3.
QList<int> GpsFilterStatuses();
// The register draws an icon for exactly these values.
bool GpsStatusHasIcon(const std::optional<int>& status);

// Dispatch state towards KESTRA, column SEND_TO_KESTRA of SCAN_DATA: two channels.
inline constexpr int KST_PENDING_1 = 2;
inline constexpr int KST_PENDING_2 = 4;
inline constexpr int KST_SENT_1 = 16;
inline constexpr int KST_SENT_2 = 32;
inline constexpr int KST_ERROR_1 = 128;
inline constexpr int KST_ERROR_2 = 256;
inline constexpr int KST_ERRORS = KST_ERROR_1 | KST_ERROR_2; // 384

// An act may be marked (again) when it was never marked or a channel failed.
bool CanMarkForKestra(int sendToKestra);

enum class KestraChannelState { None, Pending, Sent, Failed };
// State drawn for channel 1 or 2: waiting wins over sent, sent over failed.
KestraChannelState KestraChannel(int sendToKestra, int channel);

// Operation codes of SCAN_DATA_HISTORY.FTYPE.
inline constexpr int HIST_POLIGON = 1;
inline constexpr int HIST_AKT_NUM = 2;
inline constexpr int HIST_DATE = 3;
inline constexpr int HIST_CARRIER = 4;
inline constexpr int HIST_FIO = 5;
inline constexpr int HIST_GOS_NOMER = 6;
inline constexpr int HIST_TARIF = 7;
inline constexpr int HIST_BRUTTO = 8;
inline constexpr int HIST_TARA = 9;
inline constexpr int HIST_VOLUME = 10;
inline constexpr int HIST_COMPACTING = 11;
inline constexpr int HIST_NO_CARRIER = 12;
inline constexpr int HIST_NO_POLIGON = 13;
inline constexpr int HIST_INFO = 14;
inline constexpr int HIST_INSERT = 15;
inline constexpr int HIST_WIALON = 16;
inline constexpr int HIST_GARBAGE_SOURCE = 17;
inline constexpr int HIST_KESTRA = 77;

// Caption of a history operation; empty for an unknown code.
QString HistoryOperationCaption(int ftype);
// All known operation codes in ascending order.
QList<int> HistoryOperationCodes();

} // namespace vorlan::acts
