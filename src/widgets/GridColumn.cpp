#include "widgets/GridColumn.h"

namespace vorlan::widgets {

QString GridColumn::lookupCaption(const QVariant& key) const {
    // A key the list does not hold (a null, or a 0 where 0 is no key) has no caption: the cell is blank.
    const qsizetype at = key.isNull() ? -1 : keyList.indexOf(key.toString());
    return at >= 0 && at < pickList.size() ? pickList[at] : QString();
}

QVariant GridColumn::keyOfCaption(const QString& caption) const {
    const qsizetype at = pickList.indexOf(caption);
    if (at < 0 || at >= keyList.size()) return {};
    const QString& key = keyList[at];
    bool isNumber = false;
    const qlonglong number = key.toLongLong(&isNumber);
    return isNumber ? QVariant(number) : QVariant(key);
}

} // namespace vorlan::widgets
