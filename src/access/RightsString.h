#pragma once

#include <QString>
#include <QStringList>

namespace vorlan::access {

// Keys that code tests by plain substring search of the rights string.
inline constexpr char KeyTarifTko[] = "tarif_tko.6";
inline constexpr char KeyTarifSvalki[] = "tarif_svalki.6";
inline constexpr char KeyTarifNs[] = "tarif_ns.6";
inline constexpr char KeyTarifTail[] = "tarif_tail.6";
inline constexpr char KeyTarifProm[] = "tarif_prom.6";
inline constexpr char KeySubContractor[] = "sub_contractor.6";
inline constexpr char KeySuperEdit[] = "super_edit.7";
inline constexpr char KeyMassiveRecordUpdate[] = "massive_record_upate.6";
inline constexpr char KeyAktDateTimeHidden[] = "akt_date_time.0";

// True when the rights string contains key anywhere, whatever the section. An empty key is never present.
bool HasRight(const QString& rights, const QString& key);

// Sub-contractors appear as counterparties of their own when the rights hold "sub_contractor.6".
inline bool SubContractorVisible(const QString& rights) {
    return HasRight(rights, QLatin1String(KeySubContractor));
}

// The entries of the first section named `section` (the text after the first "section(" up to
// the next ")"); empty when there is no such section or no ")" after it.
QString RightsSectionList(const QString& rights, const QString& section);

// The list a window applies: the common section "all" first, then the window's section, each
// followed by "," when not empty.
QString RightsWorkingList(const QString& rights, const QString& section);

// The codes of the entries for one component, in order: every entry that starts with
// componentName + "." at the start of the list or right after a comma, its code running up
// to the next comma. componentName must already be lower-cased.
QStringList RightsEntryCodes(const QString& workingList, const QString& componentName);

} // namespace vorlan::access
