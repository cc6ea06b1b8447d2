/*
 * Encodes and reads the talon and vehicle card codes. Each struct writes its fields in a fixed
 * order with PayloadWriter, adds a marker and the version, and Base64URL-encodes the bytes.
 * ParseKey decodes the text and reads the same order back with PayloadReader, and fields whose
 * bytes are missing keep their reset values. CheckedTalonCode joins the two directions by
 * accepting a code only when it reads back.
 */
#include "talons/TalonCodes.h"

#include "talons/Base64Url.h"
#include "talons/DecodeError.h"
#include "talons/Payload.h"
#include "talons/TextHelpers.h"

#include <QRandomGenerator>

namespace vorlan::talons {
namespace {

// The random value that makes two codes of the same content differ: 0 <= r < 65534.
// The securely seeded global generator, so two encodings in the same millisecond differ too.
quint16 freshRandomValue() {
    return quint16(QRandomGenerator::global()->bounded(65534u));
}

} // namespace

// --- TNewTalonData ---------------------------------------------------------------------------

void TNewTalonData::clear() {
    Ver = 1;
    KontragentID = 0;
    PoligonID = 0;
    Region = 0;
    TARIF = 0;
    TalonDT = 0;
    TalonDTend = 0;
    Talon.clear();
    DataKey.clear();
    klass_othod.clear();
    FKKO.clear();
}

QString TNewTalonData::EncodeToString() const {
    return EncodeToString(freshRandomValue());
}

QString TNewTalonData::EncodeToString(quint16 randomValue) const {
    // Layout: Ver (1 byte), the random value (2), TalonDT and TalonDTend (8 each), KontragentID
    // and PoligonID (4 each), Region and TARIF (2 each), 31 bytes so far. For TARIF 7 a count byte
    // and 4 bytes per entry follow, then the talon number as a short text. ParseKey reads in
    // exactly this order.
    PayloadWriter w;
    w.put<quint8>(Ver);
    w.put<quint16>(randomValue);
    w.put<double>(TalonDT);
    w.put<double>(TalonDTend);
    w.put<qint32>(KontragentID);
    w.put<qint32>(PoligonID);
    w.put<qint16>(Region);
    w.put<quint16>(TARIF);
    if (TARIF == kTarifWithWasteTypes) {
        const qsizetype count = std::min<qsizetype>(FKKO.size(), 255);
        w.put<quint8>(quint8(count));
        for (qsizetype i = 0; i < count; ++i)
            w.put<qint32>(FKKO[i]);
    }
    w.putShortText(Talon);
    return QStringLiteral("TALON") + QString::number(Ver) + EncodeBase64Url(w.bytes());
}

bool TNewTalonData::ParseKey(const QString& key, int /*Current_poligon*/) {
    clear();
    DataKey = key;
    // Only "TALON1" is stripped; for another version the prefix stays in the text given to
    // DecodeBase64Url.
    const QStringView payload = key.startsWith(QLatin1String("TALON1")) ? QStringView(key).mid(6) : key;
    PayloadReader r(DecodeBase64Url(payload));
    // A get that finds too few bytes leaves its field at the cleared value. For example, an
    // 11-byte payload fills Ver and TalonDT, while TalonDTend and the later fields stay 0 and
    // Talon stays empty.
    r.get(Ver);
    r.skip(2); // the random value
    r.get(TalonDT);
    r.get(TalonDTend);
    r.get(KontragentID);
    r.get(PoligonID);
    r.get(Region);
    r.get(TARIF);
    if (TARIF == kTarifWithWasteTypes) {
        quint8 count = 0;
        // When the count byte is missing, count stays 0 and no entries are read. A count above the
        // entries present stops at the first missing one.
        r.get(count);
        for (int i = 0; i < count; ++i) {
            qint32 entry = 0;
            if (!r.get(entry)) break;
            FKKO.append(entry);
        }
    }
    r.getShortText(Talon);
    return true;
}

QString CheckedTalonCode(const TNewTalonData& talon) {
    const QString code = talon.EncodeToString();
    TNewTalonData back;
    try {
        back.ParseKey(code, 0);
    } catch (const DecodeError&) {
        return {}; // a version other than 1 makes the text unreadable
    }
    // Doubles are compared exactly. A real date matches, but a NaN TalonDT never equals itself and
    // gives an empty code.
    const bool same = back.TalonDT == talon.TalonDT && back.Ver == talon.Ver && back.TARIF == talon.TARIF &&
                      back.KontragentID == talon.KontragentID && back.PoligonID == talon.PoligonID &&
                      back.Region == talon.Region;
    return same ? code : QString();
}

// --- TRFIDData -------------------------------------------------------------------------------

QString TRFIDData::EncodeToString() const {
    return EncodeToString(freshRandomValue());
}

QString TRFIDData::EncodeToString(quint16 randomValue) const {
    // Layout: Ver (1), the random value (2), IND and KontragentID (4 each), four Poligon slots (2
    // each), Region and Tarif (2 each), 23 bytes, then the plate as a short text.
    PayloadWriter w;
    w.put<quint8>(Ver);
    w.put<quint16>(randomValue);
    w.put<qint32>(IND);
    w.put<qint32>(KontragentID);
    for (const qint16 slot : Poligon)
        w.put<qint16>(slot);
    w.put<qint16>(Region);
    w.put<qint16>(Tarif);
    w.putShortText(GosNomer);
    return QStringLiteral("RFID") + QString::number(Ver) + EncodeBase64Url(w.bytes());
}

bool TRFIDData::ParseKey(const QString& key) {
    *this = TRFIDData{};
    // After the reset, Ver is 0, so a payload too short to hold a version reads as version 0
    // rather than 1.
    Ver = 0;
    DataKey = key;
    if (key.startsWith(QLatin1String("RFID"))) {
        // Drops "RFID" and one version character; the min keeps the start inside a text that is
        // only "RFID".
        PayloadReader r(DecodeBase64Url(QStringView(key).mid(std::min<qsizetype>(5, key.size()))));
        r.get(Ver);
        r.skip(2); // the random value
        r.get(IND);
        r.get(KontragentID);
        for (qint16& slot : Poligon)
            r.get(slot);
        r.get(Region);
        r.get(Tarif);
        r.getShortText(GosNomer);
        return true;
    }
    // An older card key. Reading its fields needs the producer's position table, which is not
    // available: even a key of the right shape is not recognised.
    if (!IsOlderCardKeyShape(key)) return false;
    return false;
}

bool TRFIDData::IsOlderCardKeyShape(const QString& key) {
    // The optional counts as true for any number, 0 included. Because StrictStrToInt skips leading
    // blanks and takes a sign, " 7" or "+3" in those positions also pass.
    return !key.startsWith(QLatin1String("RFID")) && key.size() >= 41 &&
           StrictStrToInt(QStringView(key).mid(1, 2));
}

} // namespace vorlan::talons
