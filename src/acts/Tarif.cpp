/*
 * Maps tariff codes to captions and rights keys, and uses a rights text to decide which tariffs a
 * user sees. AddTarif offers the visible ones through a callback; GetTarifSQL turns the same
 * decision into a statement condition. A right's presence hides a tariff, and all industrial codes
 * share one right.
 */
#include "acts/Tarif.h"

#include "access/RightsString.h"

namespace vorlan::acts {

namespace {

// True when the rights hold the tariff's key, meaning the tariff is hidden.
bool hidden(const QString& rights, int code) {
    return access::HasRight(rights, TarifRightKey(code));
}

} // namespace

const QStringList& TarifNames() {
    static const QStringList names = {
        QStringLiteral("ТКО"),       QStringLiteral("Свалки"),    QStringLiteral("Н/С"),
        QStringLiteral("Хвосты"),    QStringLiteral("Пром.Кл.3"), QStringLiteral("Пром.Кл.4"),
        QStringLiteral("Пром.Кл.5"), QStringLiteral("Пром"),
    };
    return names;
}

QString TarifName(int code) {
    // Guards the index, so 8 or -1 give an empty caption.
    return code >= 0 && code < TarifCount ? TarifNames()[code] : QString();
}

bool IsIndustrialTarif(int code) {
    return code >= TarifPromKl3 && code <= TarifProm;
}

QString TarifRightKey(int code) {
    switch (code) {
    case TarifTKO:
        return QLatin1String(access::KeyTarifTko);
    case TarifSvalki:
        return QLatin1String(access::KeyTarifSvalki);
    case TarifNS:
        return QLatin1String(access::KeyTarifNs);
    case TarifTail:
        return QLatin1String(access::KeyTarifTail);
    default:
        return IsIndustrialTarif(code) ? QLatin1String(access::KeyTarifProm) : QString();
    }
}

void AddTarif(const TarifSink& list, int tarifType, const QString& rights) {
    if (tarifType == TarifTypeAll || tarifType == TarifTypeMunicipal) {
        for (int code = TarifTKO; code <= TarifTail; ++code) {
            if (!hidden(rights, code)) list(TarifName(code), code);
        }
    }
    // All industrial codes share one key, so TarifProm's key shows or hides all four together.
    if ((tarifType == TarifTypeAll || tarifType == TarifTypeIndustrial) && !hidden(rights, TarifProm)) {
        for (int code = TarifPromKl3; code <= TarifProm; ++code)
            list(TarifName(code), code);
    }
}

QString GetTarifSQL(const QString& rights, const QString& letter) {
    QString codes;
    int count = 0;
    const auto add = [&](int keyCode, const char* piece) {
        if (!hidden(rights, keyCode)) {
            codes += QLatin1String(piece);
            ++count;
        }
    };
    add(TarifTKO, "0,");
    add(TarifSvalki, "1,");
    add(TarifNS, "2,");
    add(TarifTail, "3,");
    add(TarifProm, "4,5,6,7,");
    // There are five groups, so count reaches 5 only when none is hidden, and then no condition is
    // added. With only Svalki hidden, codes is "0,2,3,4,5,6,7," and the result is " and (TARIF in
    // (0,2,3,4,5,6,7)) ".
    if (count > 4) return {};
    // With every group hidden, -1 matches no tariff. The chop below drops the trailing comma,
    // which every piece carries.
    if (count == 0) codes = QStringLiteral("-1,");
    codes.chop(1);
    const QString column = letter.isEmpty() ? QStringLiteral("TARIF") : letter + QStringLiteral(".TARIF");
    return QStringLiteral(" and (") + column + QStringLiteral(" in (") + codes + QStringLiteral(")) ");
}

} // namespace vorlan::acts
