#pragma once
// What the act card and the register's act commands decide without a window: the card's checks, the
// key a stored card becomes, the flags an edit stores, the copy of an act and the field a column
// alignment writes.

#include "acts/ActRecord.h"
#include "talons/KeyData.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace vorlan::acts {

// The act card's values as the operator left them.
struct AktCardValues {
    QString talon;
    QString aktNum;
    QString gosNomer;
    QString fio;
    QDateTime dt;
    std::optional<int> poligon;
    std::optional<int> carrier;
    int tarif = 0;
    QVariant garbageSource; // null when none is chosen
    QVariant operatorId;    // the landfill operator chosen, null when none
    int brutto = 0;
    int tara = 0;
    bool noPoligon = false;
    bool noCarrier = false;
    bool sorting = false;
    QString info;
};

// The first failed check's message in the card's order, empty when every check passes. The plate
// rule runs only when the plate is not empty; the last check refuses a gross mass below the tare.
QString AktValidationMessage(const AktCardValues& card, const std::function<bool()>& checkGosNomer);

// The card read into a fresh key (entry and editing).
talons::TKeyData KeyFromCard(const AktCardValues& card);
// The comment as one line: tabs and line breaks (a pasted text brings them) become single blanks.
QString oneLineComment(const QString& text);

// The flags an edited act stores: the act's own, the new-driver mark cleared, bits 4 and 8 as the card sets
// them.
int EditedOptions(int actOptions, bool noPoligon, bool noCarrier);

// The act the card's values describe (what the card does not show stays as a new act has it).
ActRecord ActRecordOfCard(const AktCardValues& card);

// The card's values for a stored act (the landfill, its operators and the region are selected by the
// card's own boxes).
AktCardValues CardValuesOf(const ActRecord& act);

// The key of a copy: the act's values, OPTIONS 32 and the comment naming the user and the moment.
talons::TKeyData CopyKeyOf(const ActRecord& act, const QString& dataKey, const QString& userName,
                           const QDateTime& now);

// The field a column alignment writes for a column's field (names shown stand for their keys).
QString AlignedField(const QString& columnField);

// "0" on a gross or tare field is cleared when the field is entered.
inline bool ClearsOnEnter(const QString& text) {
    return text == QLatin1String("0");
}

} // namespace vorlan::acts
