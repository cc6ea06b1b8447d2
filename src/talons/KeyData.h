#pragma once
// TKeyData: the reading of any scanned text — a talon code, a vehicle card code, or a combined
// text of a key, "#" and an act payload (the older kinds "1", "2", "3" and the packed kind "4").
#include "talons/TalonCodes.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

namespace vorlan::talons {

// The direction of a weighing read from a code: none given, in or out.
enum class TDirection { None, In, Out };

// What the reading takes from the workstation, passed in so tests can fix it.
struct KeyReadingContext {
    QChar decimalSeparator = u'.';  // for the lenient decimals of the older payloads
    std::function<QDateTime()> now; // local time, for the act number of a card; empty: the clock

    // The system locale's decimal separator and the system clock.
    static KeyReadingContext Workstation();
    QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTime(); }
};

// No code this system prints is longer (a combined act text is at most a 200-character key, "#" and
// a 250-character payload); a longer text is refused before it is decoded.
constexpr qsizetype kMaxScannedTextLength = 512;

struct TKeyData {
    QString DataKey;  // the talon code, the card code, or the key before "#"
    QString KeyPart2; // combined text: the kind character and everything after "#"
    qint32 KardIND = 0;
    QChar Ver; // cleared only
    qint16 Region = 0;
    QString Voditel;  // driver
    QString GosNomer; // plate
    QString INFO;
    QString AKT_NUM;
    double DTScan = 0; // day count (DayCount.h): time of weighing
    qint32 P_USERID = 0;
    qint32 Options = 0;
    qint32 Brutto = 0; // kg
    qint32 Tara = 0;   // kg
    qint32 is_sort = 0;
    QVariant GARBAGE_SOURCE; // unassigned until a caller sets it
    double VOLUME = 0;
    double COMPACT = 0;
    quint8 AVG_VES = 0;
    qint32 KontragentID = 0;
    quint32 PickTickCount = 0;
    TNewTalonData Talon;
    bool SmallError = false; // a field of an act payload could not be read
    QString OperatorFIO;
    TDirection Direction = TDirection::None;
    bool isTalon = false;
    qint16 Poligon = 0;
    qint16 Tarif = 0;

    // Kind "2"/"3" payloads with a gross mass above this are erroneous.
    static constexpr qint32 kMaxBrutto = 63000;

    // Resets the fields the reading fills; INFO, Options, is_sort, GARBAGE_SOURCE, OperatorFIO
    // and SmallError keep their values.
    void clear();

    // Classifies and reads a scanned text; Current_poligon is the landfill of the scanning place
    // (0 when not known). Returns whether the text was recognised. Throws DecodeError when the
    // text is longer than kMaxScannedTextLength, or when a talon code, a card code or a packed
    // payload is not Base64URL (the record is then partly filled and must not be used).
    bool ParseKey(const QString& key, int currentPoligon,
                  const KeyReadingContext& context = KeyReadingContext::Workstation());

private:
    void readActPayload(QChar kind, const KeyReadingContext& context);
    void readPackedPayload();
    bool readCard(const QString& key, int currentPoligon, const KeyReadingContext& context);
};

} // namespace vorlan::talons
