#pragma once
// The talon code ("TALON1" + Base64URL payload) and the vehicle card code ("RFID" + version +
// Base64URL payload), with the older card key that the card reader recognises by its shape.
#include <QList>
#include <QString>

#include <array>

namespace vorlan::talons {

// One talon code's content. Dates are day counts (see DayCount.h).
struct TNewTalonData {
    bool SmallError = false; // not used by the talon code itself
    qint32 KontragentID = 0; // CARRIERS.IND
    qint32 PoligonID = 0;    // POLIGONS.IND
    QString Talon;           // talon number as printed
    QString DataKey;         // after reading: the whole code text
    double TalonDT = 0;      // first day of validity
    double TalonDTend = 0;   // last day of validity
    quint16 TARIF = 0;       // 7: industrial waste with the waste type list FKKO
    QList<qint32> FKKO;      // FKKO.IND, carried only for TARIF 7
    QString klass_othod;     // not carried in the code
    quint8 Ver = 1;
    qint16 Region = 0;

    static constexpr quint16 kTarifWithWasteTypes = 7;

    // Ver := 1, numbers and dates 0, texts empty, no FKKO entries; SmallError stays.
    void clear();

    // "TALON" + decimal Ver + Base64URL(payload), with a fresh random value from 0 to 65533.
    // At most 255 FKKO entries and 255 bytes of the talon number are written (the count and
    // the length are one byte each).
    QString EncodeToString() const;
    // The same with the given random value (tests; reproducible codes).
    QString EncodeToString(quint16 randomValue) const;

    // clear; DataKey := key; "TALON1" is dropped, any other text is decoded whole; fields are
    // read in order while their bytes last. Returns true. Throws DecodeError when the text is
    // not Base64URL. Current_poligon is not used.
    bool ParseKey(const QString& key, int currentPoligon = 0);
};

// The code of the talon, or an empty text when it does not read back with the same TalonDT,
// Ver, TARIF, KontragentID, PoligonID and Region.
QString CheckedTalonCode(const TNewTalonData& talon);

// One vehicle card code's content.
struct TRFIDData {
    QString DataKey; // the whole card text
    quint8 Ver = 1;
    QString GosNomer;
    qint32 IND = 0; // card number, REESTR_AVTO.IND
    qint16 Region = 0;
    qint16 Tarif = 0;
    qint32 KontragentID = 0;
    std::array<qint16, 4> Poligon{}; // older card keys mark an empty slot with 48

    static constexpr qint16 kEmptySlot = 48;

    // "RFID" + decimal Ver + Base64URL(payload), with a fresh random value from 0 to 65533.
    // A plate longer than 255 bytes is cut to 255.
    QString EncodeToString() const;
    QString EncodeToString(quint16 randomValue) const;

    // Every field is reset first, then DataKey := key.
    // "RFID...": the first five characters are dropped, the rest is decoded (DecodeError when
    // it is not Base64URL) and read while its bytes last; true.
    // Anything else is an older card key. Its positions are the card producer's table, which
    // we do not hold: such keys are recognised by their shape (at least 41 characters, the
    // second and third a decimal number) and always give false.
    bool ParseKey(const QString& key);

    // Not "RFID", at least 41 characters, the second and third characters a decimal number (the
    // shift of the producer's positions): the shape of an older card key.
    static bool IsOlderCardKeyShape(const QString& key);
};

} // namespace vorlan::talons
