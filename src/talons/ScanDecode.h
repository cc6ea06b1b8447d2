#pragma once
// What a scanned text carries, as JSON: the reading behind "vorlan-cli decode".
#include "talons/KeyData.h"

#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

namespace vorlan::talons {

// Every field of the record under its own name; dates as ISO 8601 local date-times without a
// zone (null when the day count is not a date); Ver as a one-character text (empty when 0);
// GARBAGE_SOURCE null when unassigned; Direction "_NONE", "_IN" or "_OUT".
QJsonObject TalonDataToJson(const TNewTalonData& talon);
// The same for the reading, the talon nested under "Talon", and "recognised": the result.
QJsonObject KeyDataToJson(const TKeyData& key, bool recognised);

// decode [--poligon N] TEXT: reads TEXT with TKeyData::ParseKey and writes the JSON object to
// out. Returns 0; 2 with one line on err for wrong arguments or a decoding error.
int RunDecode(const QStringList& args, const KeyReadingContext& context, QTextStream& out, QTextStream& err);

} // namespace vorlan::talons
