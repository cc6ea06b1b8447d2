/*
 * Turns readings into JSON. DecodeScannedText parses a text with TKeyData::ParseKey and passes the
 * record and its result to KeyDataToJson, which nests TalonDataToJson's object for the talon. Day
 * counts go through dateValue and directions through directionName, so both objects use the same
 * forms.
 */
#include "talons/ScanDecode.h"

#include "talons/DayCount.h"

#include <QJsonArray>

namespace vorlan::talons {
namespace {

QJsonValue dateValue(double dayCount) {
    // DayCountToIsoString gives an empty text when the day count is not a date, and that becomes
    // JSON null rather than an empty string.
    const QString iso = DayCountToIsoString(dayCount);
    return iso.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(iso);
}

QString directionName(TDirection d) {
    switch (d) {
    case TDirection::In:
        return QStringLiteral("_IN");
    case TDirection::Out:
        return QStringLiteral("_OUT");
    case TDirection::None:
        break;
    }
    // Reached for None and for any value outside the three enumerators, so the name is never
    // empty.
    return QStringLiteral("_NONE");
}

} // namespace

QJsonObject TalonDataToJson(const TNewTalonData& t) {
    QJsonArray fkko;
    for (const qint32 id : t.FKKO)
        fkko.append(id);
    return QJsonObject{
        {"SmallError", t.SmallError},
        {"KontragentID", t.KontragentID},
        {"PoligonID", t.PoligonID},
        {"Talon", t.Talon},
        {"DataKey", t.DataKey},
        {"TalonDT", dateValue(t.TalonDT)},
        {"TalonDTend", dateValue(t.TalonDTend)},
        {"TARIF", t.TARIF},
        {"FKKO", fkko},
        {"klass_othod", t.klass_othod},
        {"Ver", t.Ver},
        {"Region", t.Region},
    };
}

QJsonObject KeyDataToJson(const TKeyData& k, bool recognised) {
    // A null Ver gives an empty text, not a text holding U+0000. PickTickCount is widened to
    // qint64 so every quint32 value stays an exact number.
    return QJsonObject{
        {"DataKey", k.DataKey},
        {"KeyPart2", k.KeyPart2},
        {"KardIND", k.KardIND},
        {"Ver", k.Ver.isNull() ? QString() : QString(k.Ver)},
        {"Region", k.Region},
        {"Voditel", k.Voditel},
        {"GosNomer", k.GosNomer},
        {"INFO", k.INFO},
        {"AKT_NUM", k.AKT_NUM},
        {"DTScan", dateValue(k.DTScan)},
        {"P_USERID", k.P_USERID},
        {"Options", k.Options},
        {"Brutto", k.Brutto},
        {"Tara", k.Tara},
        {"is_sort", k.is_sort},
        {"GARBAGE_SOURCE", k.GARBAGE_SOURCE.isValid() ? QJsonValue::fromVariant(k.GARBAGE_SOURCE)
                                                      : QJsonValue(QJsonValue::Null)},
        {"VOLUME", k.VOLUME},
        {"COMPACT", k.COMPACT},
        {"AVG_VES", k.AVG_VES},
        {"KontragentID", k.KontragentID},
        {"PickTickCount", qint64(k.PickTickCount)},
        {"Talon", TalonDataToJson(k.Talon)},
        {"SmallError", k.SmallError},
        {"OperatorFIO", k.OperatorFIO},
        {"Direction", directionName(k.Direction)},
        {"isTalon", k.isTalon},
        {"Poligon", k.Poligon},
        {"Tarif", k.Tarif},
        {"recognised", recognised},
    };
}

QJsonObject DecodeScannedText(const QString& text, int poligon, const KeyReadingContext& context) {
    TKeyData key;
    // A DecodeError from ParseKey is not caught here: it reaches the caller, and no object is
    // built from the partly filled record.
    const bool recognised = key.ParseKey(text, poligon, context);
    return KeyDataToJson(key, recognised);
}

} // namespace vorlan::talons
