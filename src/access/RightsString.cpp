/*
 * Plain-text queries on a rights string. HasRight is a substring test. RightsWorkingList combines
 * two RightsSectionList lookups into a comma-terminated list, which RightsEntryCodes then scans
 * for one component's entries.
 */
#include "access/RightsString.h"

namespace vorlan::access {

bool HasRight(const QString& rights, const QString& key) {
    // A case-sensitive substring search that ignores section boundaries.
    return !key.isEmpty() && rights.contains(key);
}

QString RightsSectionList(const QString& rights, const QString& section) {
    const QString head = section + QLatin1Char('(');
    const qsizetype start = rights.indexOf(head);
    if (start < 0) return {};
    const qsizetype from = start + head.size();
    const qsizetype close = rights.indexOf(QLatin1Char(')'), from);
    if (close < 0) return {};
    return rights.mid(from, close - from);
}

QString RightsWorkingList(const QString& rights, const QString& section) {
    QString list;
    for (const QString& part :
         {RightsSectionList(rights, QStringLiteral("all")), RightsSectionList(rights, section)}) {
        // Each non-empty part gains a trailing comma: all(a.1) and main(b.2) give "a.1,b.2,".
        if (!part.isEmpty()) list += part + QLatin1Char(',');
    }
    return list;
}

QStringList RightsEntryCodes(const QString& workingList, const QString& componentName) {
    const QString needle = componentName + QLatin1Char('.');
    QStringList codes;
    qsizetype from = 0;
    while (from < workingList.size()) {
        const qsizetype found = workingList.indexOf(needle, from);
        if (found < 0) break;
        const qsizetype comma = workingList.indexOf(QLatin1Char(','), found);
        // Trace for needle "btn." in "xbtn.3,btn.5": the first hit at 1 follows an "x" and is
        // skipped; the search resumes after the comma, finds 7, and yields code "5".
        const bool startsEntry = found == 0 || workingList[found - 1] == QLatin1Char(',');
        if (startsEntry) {
            const qsizetype codeStart = found + needle.size();
            codes.append(comma < 0 ? workingList.mid(codeStart)
                                   : workingList.mid(codeStart, comma - codeStart));
        }
        // With no comma after a hit, that hit was the last entry.
        if (comma < 0) break;
        from = comma + 1;
    }
    return codes;
}

} // namespace vorlan::access
