/*
 * Builds the readable form of an error: the known place parts joined by commas with the first
 * letter raised, then a colon and the message; with no place it is the bare message.
 */
#include "reports/engine/ReportError.h"

#include <QStringList>

namespace vorlan::reports {

QString ReportError::toString() const {
    QStringList where;
    if (!templateKey.isEmpty()) where << QStringLiteral("шаблон «%1»").arg(templateKey);
    // A zero line means no known position, so the column is left out with it.
    if (line > 0) where << QStringLiteral("строка %1, столбец %2").arg(line).arg(column);
    if (!band.isEmpty()) where << QStringLiteral("бэнд «%1»").arg(band);
    if (!object.isEmpty()) where << QStringLiteral("объект «%1»").arg(object);
    if (where.isEmpty()) return message;
    QString head = where.join(QStringLiteral(", "));
    head[0] = head.at(0).toUpper();
    return head + QStringLiteral(": ") + message;
}

} // namespace vorlan::reports
