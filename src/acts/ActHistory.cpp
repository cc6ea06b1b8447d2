/*
 * Builds the history window's query and formats the values it returns. The query turns identifiers
 * into names for the landfill (1), carrier (4) and waste source (17) change kinds, using
 * subqueries chosen by FTYPE. The carrier's name expression depends on whether sub-contractors are
 * visible. HistoryValueText then renders the raw texts of the tariff and date kinds.
 */
#include "acts/ActHistory.h"

#include "acts/ActCodes.h"
#include "acts/Tarif.h"

#include <QRegularExpression>

namespace vorlan::acts {

db::Statement DocHistoryStatement(qint64 AKTind, bool subContractorVisible) {
    // With sub-contractors visible, a carrier with SUB_FNAME "A" and FNAME "B" shows as "A (B)";
    // an empty SUB_FNAME shows FNAME alone.
    const QString NF = subContractorVisible
                           ? QStringLiteral("iif(SUB_FNAME>'',SUB_FNAME||' ('||FNAME||')',FNAME)")
                           : QStringLiteral("FNAME");
    // Rows stored by one change share their time; the identity keeps them in the order written.
    return {QStringLiteral("Select VH.IND,VH.EDITDATE,VH.PRICHINA,U.UserName,VH.FTYPE, CASE VH.FTYPE \r\n"
                           "  WHEN 1 THEN (SELECT FNAME FROM POLIGONS WHERE IND=VH.NEW_VALUE) \r\n"
                           "  WHEN 4 THEN (SELECT ") +
                NF +
                QStringLiteral(" FROM CARRIERS WHERE IND=VH.NEW_VALUE) \r\n"
                               "  WHEN 17 THEN (SELECT FNAME FROM GARBAGE_SOURCE WHERE IND=VH.NEW_VALUE) \r\n"
                               "  ELSE VH.NEW_VALUE \r\n"
                               " END as NEW_VALUE,\r\n"
                               " CASE VH.FTYPE\r\n"
                               "  WHEN 1 THEN (SELECT FNAME FROM POLIGONS WHERE IND=VH.OLD_VALUE)\r\n"
                               "  WHEN 4 THEN (SELECT ") +
                NF +
                QStringLiteral(" FROM CARRIERS WHERE IND=VH.OLD_VALUE)\r\n"
                               "  WHEN 17 THEN (SELECT FNAME FROM GARBAGE_SOURCE WHERE IND=VH.OLD_VALUE) \r\n"
                               "  ELSE VH.OLD_VALUE\r\n"
                               " END as OLD_VALUE\r\n"
                               "from SCAN_DATA_HISTORY VH left join USERS U on U.ind=VH.Userid "
                               "where VH.SCANIND=:SCANIND order by VH.EDITDATE+0,VH.IND"),
            {{QStringLiteral("SCANIND"), AKTind}}};
}

QString HistoryValueText(int FTYPE, const QVariant& value) {
    const QString text = value.isNull() ? QString() : value.toString();
    // Null and empty values are both shown as empty.
    if (text.isEmpty()) return text;
    if (FTYPE == HIST_TARIF) {
        bool ok = false;
        // The text is trimmed before reading the code; a non-numeric text, or a code TarifName
        // gives no caption for, is shown as stored.
        const int code = text.trimmed().toInt(&ok);
        const QString caption = ok ? TarifName(code) : QString();
        return caption.isEmpty() ? text : caption;
    }
    if (FTYPE == HIST_DATE) {
        static const QRegularExpression stamp(
            QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2})"));
        // The pattern is anchored at the start and captures year, month, day, hour and minute, so
        // seconds and anything after them are dropped in the rearranged text.
        const QRegularExpressionMatch m = stamp.match(text);
        if (!m.hasMatch()) return text;
        return m.captured(3) + u'.' + m.captured(2) + u'.' + m.captured(1) + u' ' + m.captured(4) + u':' +
               m.captured(5);
    }
    return text;
}

} // namespace vorlan::acts
