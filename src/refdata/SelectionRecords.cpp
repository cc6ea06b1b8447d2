/*
 * Parses comma-separated id texts and turns the selection records into SQL id lists. The records'
 * Set methods parse through ParseIdList, so bad text throws before the assignment and the old list
 * stays as it was.
 */
#include "refdata/SelectionRecords.h"

#include <QStringList>

namespace vorlan::refdata {

IdList ParseIdList(const QString& text) {
    IdList ids;
    // Every item must parse, so an empty text, a trailing comma ("1,2,") or "0x1" throws instead
    // of being skipped.
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString& item : items) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok, 10);
        if (!ok)
            throw ConversionError(QStringLiteral("'%1' не является целым числом").arg(item).toStdString());
        ids.append(id);
    }
    return ids;
}

QString GetSQLINstring(const std::optional<int>& id, const std::optional<IdList>& list) {
    // A present list wins over the id: id 7 with list [3,-1,5] gives "3,5".
    if (!list) return id && *id >= 0 ? QString::number(*id) : QString();
    QStringList parts;
    for (const int element : *list) {
        if (element >= 0) parts.append(QString::number(element));
    }
    return parts.join(QLatin1Char(','));
}

void TSelectCARRIERS::SetMultiselectFromString(const QString& s) {
    if (s.trimmed().isEmpty()) return;
    multiselectarray = ParseIdList(s);
}

void TSelectPoligon::SetMultiSelectFromString(const QString& s) {
    if (s.trimmed().isEmpty()) {
        multiselectarray.reset();
        return;
    }
    multiselectarray = ParseIdList(s);
}

bool TSelectPoligon::Kod_in_Multiselect(int k) const {
    return multiselectarray && multiselectarray->contains(k);
}

void TSelectGarbageSource::SetMultiselectFromString(const QString& s) {
    if (s.trimmed().isEmpty()) return;
    multiselectarray = ParseIdList(s);
}

} // namespace vorlan::refdata
