#pragma once
// What a scanned text carries, as JSON: the reading behind "vorlan-cli decode".
#include "talons/DecodeError.h"
#include "talons/KeyData.h"

#include <QJsonObject>
#include <QString>

namespace vorlan::talons {

// Every field of the record under its own name; dates as ISO 8601 local date-times without a
// zone (null when the day count is not a date); Ver as a one-character text (empty when 0);
// GARBAGE_SOURCE null when unassigned; Direction "_NONE", "_IN" or "_OUT".
QJsonObject TalonDataToJson(const TNewTalonData& talon);
// The same for the reading, the talon nested under "Talon", and "recognised": the result.
QJsonObject KeyDataToJson(const TKeyData& key, bool recognised);

// What TEXT carries, read with TKeyData::ParseKey for landfill `poligon`, as KeyDataToJson's object
// (an unrecognised text is no error: "recognised" is false). Throws DecodeError when a payload cannot
// be decoded.
QJsonObject DecodeScannedText(const QString& text, int poligon, const KeyReadingContext& context);

} // namespace vorlan::talons
