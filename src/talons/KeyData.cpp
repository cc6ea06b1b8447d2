#include "talons/KeyData.h"

#include "talons/Base64Url.h"
#include "talons/DayCount.h"
#include "talons/DecodeError.h"
#include "talons/Payload.h"
#include "talons/TextHelpers.h"

#include <algorithm>

namespace vorlan::talons {
namespace {

// Positions of the fields of the older act payloads in KeyPart2, counted from 1 (position 1 is
// the kind character). Kind "1" has no landfill and no limit on the gross mass.
struct ActLayout {
    int aktNum, aktNumLen, date, voditel, gos, brutto, tara, volume, compact;
    int poligon; // 0: not carried
    bool limitBrutto;
};
constexpr ActLayout kKind1{2, 4, 6, 18, 38, 47, 52, 57, 62, 0, false};
constexpr ActLayout kKind23{2, 6, 8, 20, 40, 49, 54, 59, 64, 69, true};
constexpr int kDateLen = 12, kVoditelLen = 20, kGosLen = 9, kNumberLen = 5;

// The characters from position `from` (1-based), at most `length`, as far as the text goes.
QString field(const QString& s, int from, int length) {
    const qsizetype start = from - 1;
    if (start >= s.size()) return {};
    return s.mid(start, std::min<qsizetype>(length, s.size() - start));
}

bool complete(const QString& s, int from, int length) {
    return qsizetype(from - 1 + length) <= s.size();
}

// "ddMMyyyyhhnn" as a day count; nullopt when malformed.
std::optional<double> readDate(QStringView text) {
    const auto part = [&](qsizetype from, qsizetype length) {
        return StrictStrToInt(text.mid(from, length));
    };
    const auto day = part(0, 2), month = part(2, 2), year = part(4, 4), hour = part(8, 2),
               minute = part(10, 2);
    if (!day || !month || !year || !hour || !minute) return std::nullopt;
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute);
    if (*year < 1 || !date.isValid() || !time.isValid()) return std::nullopt;
    return DayCountOf(date, time);
}

} // namespace

KeyReadingContext KeyReadingContext::Workstation() {
    KeyReadingContext c;
    c.decimalSeparator = WorkstationDecimalSeparator();
    return c;
}

void TKeyData::clear() {
    Ver = QChar();
    Poligon = 0;
    Region = 0;
    KontragentID = 0;
    KardIND = 0;
    PickTickCount = 0;
    AVG_VES = 0;
    Tarif = 0;
    DTScan = 0;
    Brutto = 0;
    Tara = 0;
    VOLUME = 0;
    COMPACT = 0;
    P_USERID = 0;
    DataKey.clear();
    KeyPart2.clear();
    Voditel.clear();
    GosNomer.clear();
    AKT_NUM.clear();
    Direction = TDirection::None;
    isTalon = false;
    Talon.clear();
}

bool TKeyData::ParseKey(const QString& key, int currentPoligon, const KeyReadingContext& context) {
    clear();
    if (key.size() > kMaxScannedTextLength)
        throw DecodeError("the text is " + std::to_string(key.size()) +
                          " characters long; no code is longer than " +
                          std::to_string(kMaxScannedTextLength));
    if (key.size() < 20) return false;

    if (key.startsWith(QLatin1String("TALON"))) {
        isTalon = true;
        const bool result = Talon.ParseKey(key, currentPoligon);
        Tarif = qint16(Talon.TARIF);
        DataKey = Talon.DataKey;
        Region = Talon.Region;
        Poligon = qint16(Talon.PoligonID); // its low 16 bits
        KontragentID = Talon.KontragentID;
        return result;
    }
    if (key.startsWith(QLatin1String("RFID"))) return readCard(key, currentPoligon, context);
    if (key.size() > 40 && key.size() < 56 && key.startsWith(u'X'))
        return readCard(key, currentPoligon, context);

    // The key: the whole text, or in a combined text the part between the kind and "#". It is
    // DataKey; a card key is read below, a talon code there stays as it is (it is not read).
    QString innerKey = key;
    const QChar kind = key[0];
    if (key.size() > 91 && kind >= u'1' && kind <= u'4') {
        // A combined text: kind, key, "#", payload. p is the 1-based position of the first "#",
        // 0 when there is none (then the key is empty and KeyPart2 repeats the whole text).
        const qsizetype p = key.indexOf(u'#') + 1;
        KeyPart2 = kind + key.mid(p);
        SmallError = false;
        if (kind == u'4')
            readPackedPayload();
        else
            readActPayload(kind, context);
        innerKey = p >= 2 ? key.mid(1, p - 2) : QString();
    }
    DataKey = innerKey;

    if (innerKey.startsWith(u'X') || innerKey.startsWith(QLatin1String("RFID")))
        return readCard(innerKey, currentPoligon, context);
    return true;
}

void TKeyData::readActPayload(QChar kind, const KeyReadingContext& context) {
    const ActLayout& at = kind == u'1' ? kKind1 : kKind23;
    const QString& s = KeyPart2;

    // Text fields take what is there; number and date fields must be complete and well formed,
    // otherwise they stay 0 and SmallError is set.
    AKT_NUM = field(s, at.aktNum, at.aktNumLen);

    if (const auto dt = complete(s, at.date, kDateLen) ? readDate(field(s, at.date, kDateLen)) : std::nullopt)
        DTScan = *dt;
    else
        SmallError = true;

    Voditel = NormalizeDriverName(TranslitFromCode(field(s, at.voditel, kVoditelLen)));
    GosNomer = TranslitLettersFromCode(field(s, at.gos, kGosLen));

    const auto readInt = [&](int from, qint32& out) {
        const auto v =
            complete(s, from, kNumberLen) ? StrictStrToInt(field(s, from, kNumberLen)) : std::nullopt;
        if (v)
            out = *v;
        else
            SmallError = true;
    };
    const auto readDecimal = [&](int from, double& out) {
        const auto v = complete(s, from, kNumberLen)
                           ? LenientStrToFloat(field(s, from, kNumberLen), context.decimalSeparator)
                           : std::nullopt;
        if (v)
            out = *v;
        else
            SmallError = true;
    };
    readInt(at.brutto, Brutto);
    readInt(at.tara, Tara);
    readDecimal(at.volume, VOLUME);
    readDecimal(at.compact, COMPACT);

    if (at.poligon > 0) {
        if (complete(s, at.poligon, 1))
            Poligon = qint16(s[at.poligon - 1].unicode()); // the character's code
        else
            SmallError = true;
    }
    if (at.limitBrutto && Brutto > kMaxBrutto) SmallError = true;
}

void TKeyData::readPackedPayload() {
    // "PACK", a version character, then Base64URL. Anything else: nothing is read.
    if (KeyPart2.mid(1, 4) != QLatin1String("PACK")) return;
    PayloadReader r(DecodeBase64Url(QStringView(KeyPart2).mid(std::min<qsizetype>(6, KeyPart2.size()))));
    r.skip(1); // payload version
    r.get(AVG_VES);
    double dt = 0;
    if (r.get(dt)) {
        if (IsValidDayCount(dt))
            DTScan = dt;
        else
            SmallError = true; // NaN, an infinity or beyond the years 1 to 9999
    }
    r.get(Brutto);
    r.get(Tara);
    qint32 landfill = 0;
    if (r.get(landfill)) Poligon = qint16(landfill); // its low 16 bits
    r.get(Tarif);
    r.get(Region);
    r.getShortText(AKT_NUM);
    r.getShortText(Voditel);
    r.getShortText(GosNomer);
    if (r.ended()) SmallError = true; // the payload ended before its last field
}

bool TKeyData::readCard(const QString& key, int currentPoligon, const KeyReadingContext& context) {
    TRFIDData card;
    const bool result = card.ParseKey(key);
    DataKey = card.DataKey;
    KontragentID = card.KontragentID;
    GosNomer = card.GosNomer;
    KardIND = card.IND;
    Tarif = card.Tarif;
    Region = card.Region;

    if (Poligon == 0) {
        const auto& cardSlots = card.Poligon;
        const auto same = std::find(cardSlots.begin(), cardSlots.end(), currentPoligon);
        if (same != cardSlots.end()) {
            Poligon = *same;
        } else if (currentPoligon == 0 && cardSlots[0] != TRFIDData::kEmptySlot &&
                   cardSlots[1] == TRFIDData::kEmptySlot && cardSlots[2] == TRFIDData::kEmptySlot &&
                   cardSlots[3] == TRFIDData::kEmptySlot) {
            Poligon = cardSlots[0]; // the card's only landfill
        }
    }
    if (AKT_NUM.isEmpty()) {
        // The card number and the current minute of the hour.
        const QDateTime now = context.currentTime();
        const int minute = now.isValid() ? now.time().minute() : 0;
        AKT_NUM = QString::number(KardIND) + QStringLiteral("%1").arg(minute, 2, 10, QChar(u'0'));
    }
    Talon.Talon = QStringLiteral("000000");
    return result;
}

} // namespace vorlan::talons
