#include "widgets/GridColumn.h"

namespace vorlan::widgets {

QString GridColumn::lookupCaption(const QVariant& key) const {
    const QString text = key.toString();
    const qsizetype at = keyList.indexOf(text);
    return at >= 0 && at < pickList.size() ? pickList[at] : text;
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
