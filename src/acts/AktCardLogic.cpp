/*
 * Converts between the act card's values, stored act records and scan keys, and holds the card's
 * checks. KeyFromCard and ActRecordOfCard both build their flags from zero through EditedOptions,
 * so a key and a record made from one card carry the same two flags. CardValuesOf reads those
 * flags back with HasOption. CopyKeyOf starts from a stored act rather than a card. The functions
 * share no state and need no call order.
 */
#include "acts/AktCardLogic.h"

#include "acts/ActCodes.h"
#include "talons/DayCount.h"

namespace vorlan::acts {

// Each check returns at its first failure. Because of the short-circuit, checkGosNomer is called
// only for a non-blank plate. With brutto 0 and tara 0 the card passes; brutto 5000 with tara 6000
// fails.
QString AktValidationMessage(const AktCardValues& card, const std::function<bool()>& checkGosNomer) {
    if (card.talon.trimmed().isEmpty()) return QStringLiteral("Необходимо указать номер талона");
    if (card.aktNum.trimmed().isEmpty()) return QStringLiteral("Необходимо указать номер акта");
    if (card.gosNomer.trimmed().isEmpty() || !checkGosNomer())
        return QStringLiteral("Проверьте Гос номер машины");
    if (card.fio.trimmed().isEmpty()) return QStringLiteral("Необходимо указать ФИО водителя");
    if (!card.poligon) return QStringLiteral("Необходимо заполнить полигон");
    if (!card.carrier) return QStringLiteral("Необходимо заполнить перевозчика");
    // A net mass below zero is no delivery (both 0: the masses are not known yet).
    if (card.brutto < card.tara) return QStringLiteral("Масса брутто не может быть меньше массы тары");
    return {};
}

int EditedOptions(int actOptions, bool noPoligon, bool noCarrier) {
    // Other bits are kept. With actOptions 0, as the card builders pass it, the result holds only
    // OPT_NO_POLIGON and/or OPT_NO_CARRIER.
    int options = actOptions & ~OPT_NEW_DRIVER;
    options = noPoligon ? options | OPT_NO_POLIGON : options & ~OPT_NO_POLIGON;
    return noCarrier ? options | OPT_NO_CARRIER : options & ~OPT_NO_CARRIER;
}

QString oneLineComment(const QString& text) {
    QString line;
    line.reserve(text.size());
    bool blank = false;
    // A run of control characters adds at most one blank, and only before a following character.
    // So "a\r\nb" gives "a b", "a \nb" gives "a b", and a leading or trailing break vanishes.
    // Ordinary spaces are kept as they are.
    for (const QChar c : text) {
        const bool control = c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
                             c == QChar::ParagraphSeparator;
        if (control) {
            blank = true;
            continue;
        }
        if (blank && !line.isEmpty() && !line.back().isSpace()) line += u' ';
        blank = false;
        line += c;
    }
    return line;
}

talons::TKeyData KeyFromCard(const AktCardValues& card) {
    talons::TKeyData key;
    key.DTScan = talons::DateTimeToDayCount(card.dt);
    key.Voditel = card.fio;
    key.GosNomer = card.gosNomer;
    key.Tara = card.tara;
    key.Brutto = card.brutto;
    key.AKT_NUM = card.aktNum;
    key.Talon.Talon = card.talon;
    // A missing carrier or landfill goes into the key as 0.
    key.KontragentID = card.carrier.value_or(0);
    key.Poligon = qint16(card.poligon.value_or(0));
    key.INFO = card.info.trimmed();
    // The tariff is written twice, into the key and into its talon, each narrowed to 16 bits.
    key.Tarif = qint16(card.tarif);
    key.Talon.TARIF = quint16(card.tarif);
    key.GARBAGE_SOURCE = card.garbageSource;
    // A null operator choice is stored as 0.
    key.P_USERID = card.operatorId.isNull() ? 0 : card.operatorId.toInt();
    key.Options = EditedOptions(0, card.noPoligon, card.noCarrier);
    return key;
}

ActRecord ActRecordOfCard(const AktCardValues& card) {
    ActRecord act;
    act.FDATETIME = card.dt;
    act.FIO = card.fio;
    act.GOS_NOMER = card.gosNomer;
    act.TARA = card.tara;
    act.BRUTTO = card.brutto;
    act.AKT_NUM = card.aktNum;
    act.TALON = card.talon;
    act.CARRIER = card.carrier;
    act.POLIGON = card.poligon;
    act.OPTIONS = EditedOptions(0, card.noPoligon, card.noCarrier);
    act.INFO = card.info;
    act.TARIF = card.tarif;
    act.GARBAGE_SOURCE = card.garbageSource;
    act.P_USERID = card.operatorId;
    // Stored as 1 or 0; CardValuesOf treats only 1 as sorting.
    act.IS_SORT = card.sorting ? 1 : 0;
    return act;
}

AktCardValues CardValuesOf(const ActRecord& act) {
    AktCardValues v;
    v.dt = act.FDATETIME;
    v.fio = act.FIO;
    v.gosNomer = act.GOS_NOMER;
    v.tara = act.TARA;
    v.brutto = act.BRUTTO;
    v.aktNum = act.AKT_NUM;
    v.talon = act.TALON;
    v.carrier = act.CARRIER;
    v.poligon = act.POLIGON;
    v.noPoligon = HasOption(act.OPTIONS, OPT_NO_POLIGON);
    v.noCarrier = HasOption(act.OPTIONS, OPT_NO_CARRIER);
    v.info = act.INFO;
    v.tarif = act.TARIF;
    v.garbageSource = act.GARBAGE_SOURCE;
    v.operatorId = act.P_USERID;
    v.sorting = act.IS_SORT == 1;
    return v;
}

talons::TKeyData CopyKeyOf(const ActRecord& act, const QString& dataKey, const QString& userName,
                           const QDateTime& now) {
    talons::TKeyData key;
    key.DTScan = talons::DateTimeToDayCount(act.FDATETIME);
    key.Voditel = act.FIO;
    key.GosNomer = act.GOS_NOMER;
    key.Tara = act.TARA;
    key.Brutto = act.BRUTTO;
    key.AKT_NUM = act.AKT_NUM;
    // Volume and compacting are absent on the card but kept on a copy, 0 when null.
    key.VOLUME = act.VOLUME.value_or(0);
    key.COMPACT = act.COMPACTING.value_or(0);
    key.Talon.Talon = act.TALON;
    key.DataKey = dataKey;
    key.KeyPart2 = act.KEY_PART2;
    key.KontragentID = act.CARRIER.value_or(0);
    key.Poligon = qint16(act.POLIGON.value_or(0));
    key.Tarif = qint16(act.TARIF);
    key.Talon.TARIF = quint16(act.TARIF);
    // A null garbage source becomes 0 here. ActRecordOfCard instead passes the QVariant through
    // unchanged.
    key.GARBAGE_SOURCE = act.GARBAGE_SOURCE.isNull() ? 0 : act.GARBAGE_SOURCE.toInt();
    key.P_USERID = act.P_USERID.toInt();
    // The act's own flags are dropped: a copy carries OPT_COPY alone.
    key.Options = OPT_COPY;
    // The act's comment is replaced by one naming the user and the moment, to the minute.
    key.INFO =
        QStringLiteral("Скопировано ") + userName + u' ' + now.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    return key;
}

QString AlignedField(const QString& columnField) {
    // Case-insensitive, so "carriername" also maps to CARRIER. Any other field is returned
    // unchanged.
    if (columnField.compare(QLatin1String("CARRIERName"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("CARRIER");
    if (columnField.compare(QLatin1String("USERNAME"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("P_USERID");
    return columnField;
}

} // namespace vorlan::acts
