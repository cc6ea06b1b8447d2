#pragma once
// Builders of the texts the tests read: act payloads as the weighing-act printout writes them,
// packed payloads, and a few fixed talon and card records.
#include "QtPrinters.h"
#include "talons/Base64Url.h"
#include "talons/DayCount.h"
#include "talons/KeyData.h"
#include "talons/Payload.h"
#include "talons/TalonCodes.h"
#include "talons/TextHelpers.h"

#include <QDateTime>
#include <QString>

namespace vorlan::talons::test {

// A municipal-waste talon for January 2024, talon "000123".
inline TNewTalonData municipalTalon() {
    TNewTalonData t;
    t.clear();
    t.TalonDT = DateToDayCount(QDate(2024, 1, 1));
    t.TalonDTend = DateToDayCount(QDate(2024, 1, 31));
    t.KontragentID = 123;
    t.PoligonID = 5;
    t.Region = 63;
    t.TARIF = 0;
    t.Talon = QStringLiteral("000123");
    return t;
}

// A card admitted to landfill 5 only (the other cardSlots 48).
inline TRFIDData sampleCard(std::array<qint16, 4> cardSlots = {5, 48, 48, 48}) {
    TRFIDData c;
    c.Ver = 1;
    c.IND = 4321;
    c.KontragentID = 77;
    c.Poligon = cardSlots;
    c.Region = 63;
    c.Tarif = 2;
    c.GosNomer = QStringLiteral("А123ВС63");
    return c;
}

// The fields of an older act payload, already as text (so a test can put anything in them).
struct ActFields {
    QString aktNum = QStringLiteral("000045");
    QString date = QStringLiteral("050320241015"); // 05.03.2024 10:15
    QString voditel = QStringLiteral("ivanov ii");
    QString gos = QStringLiteral("a123vs63");
    QString brutto = QStringLiteral("12345");
    QString tara = QStringLiteral("06789");
    QString volume = QStringLiteral("012,5");
    QString compact = QStringLiteral("00000");
    QString poligon = QString(QChar(5));
};

// kind + key + "#" + the fixed-width payload (kind "1": 4-character act number, no landfill).
inline QString actText(QChar kind, const QString& key, const ActFields& f = {}) {
    const bool kind1 = kind == u'1';
    QString s = QString(kind) + key + u'#';
    s += PadZeroLeft(f.aktNum.right(kind1 ? 4 : 6), kind1 ? 4 : 6);
    s += f.date;
    s += PadBlankRight(f.voditel, 20);
    s += PadBlankRight(f.gos, 9);
    s += f.brutto + f.tara + f.volume + f.compact;
    if (!kind1) s += f.poligon;
    return s;
}

struct PackedFields {
    quint8 version = 1;
    quint8 avgVes = 3;
    double dtScan = 45292.5; // 01.01.2024 12:00
    qint32 brutto = 12345;
    qint32 tara = 6789;
    qint32 poligon = 70005; // low 16 bits: 4469
    qint16 tarif = 5;
    qint16 region = 63;
    QString aktNum = QStringLiteral("045");
    QString voditel = QStringLiteral("Иванов И.И.");
    QString gos = QStringLiteral("А123ВС63");
};

inline QByteArray packedPayload(const PackedFields& f = {}) {
    PayloadWriter w;
    w.put<quint8>(f.version);
    w.put<quint8>(f.avgVes);
    w.put<double>(f.dtScan);
    w.put<qint32>(f.brutto);
    w.put<qint32>(f.tara);
    w.put<qint32>(f.poligon);
    w.put<qint16>(f.tarif);
    w.put<qint16>(f.region);
    w.putShortText(f.aktNum);
    w.putShortText(f.voditel);
    w.putShortText(f.gos);
    return w.bytes();
}

inline QString packedText(const QString& key, const QByteArray& payload = packedPayload()) {
    return QStringLiteral("4") + key + QStringLiteral("#PACK1") + EncodeBase64Url(payload);
}

// A context with "," as the decimal separator and a clock standing at 10:07.
inline KeyReadingContext fixedContext(QChar separator = u',', int minute = 7) {
    KeyReadingContext c;
    c.decimalSeparator = separator;
    c.now = [minute] { return QDateTime(QDate(2024, 3, 5), QTime(10, minute)); };
    return c;
}

} // namespace vorlan::talons::test
