/*
 * Implements the selection interface by forwarding each call to free functions, together with the
 * held data module. Choices go to the refdata choosers, with m_owner as the dialog owner. Lookups
 * by id go to the session functions. PoligonNamesOf is the one method that does its own work: it
 * resolves names from the landfill cache.
 */
#include "refdata/ui/FDBPoligonInterface.h"

#include "refdata/ui/Choosers.h"
#include "session/Caches.h"
#include "session/TFDB.h"

#include <QStringList>

namespace vorlan::refdata {

void FDBPoligonInterface::SelectPoligons(const TSelectPoligon& current, bool multi, TSelectPoligon& value) {
    refdata::SelectPoligons(m_fdb, current, multi, value, m_owner);
}

// The list is parsed into ids and each id is looked up in PoligonCach. An id with no name is
// dropped rather than shown blank. For example, if the ids are 3 and 7 and only 3 is cached, the
// result is just the name of 3, with no separator.
QString FDBPoligonInterface::PoligonNamesOf(const QString& ids) {
    QStringList names;
    // Blank or whitespace-only input gives an empty string without parsing.
    if (ids.trimmed().isEmpty()) return {};
    for (const int id : ParseIdList(ids)) {
        const QString name = PoligonNameByID(m_fdb.PoligonCach, id);
        if (!name.isEmpty()) names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

void FDBPoligonInterface::SelectCarriers(const TSelectCARRIERS& current, int parent, TSelectCARRIERS& value,
                                         bool multi, int16_t kind) {
    refdata::SelectCarriers(m_fdb, current, parent, value, multi, kind, m_owner);
}

void FDBPoligonInterface::CarrierByID(int id, TSelectCARRIERS& value) {
    session::CarrierByID(m_fdb, id, value);
}

void FDBPoligonInterface::PoligonByID(int id, TSelectPoligon& value) {
    session::PoligonByID(m_fdb, id, value);
}

void FDBPoligonInterface::SelectGarbageSources(const TSelectGarbageSource& current, bool multi,
                                               TSelectGarbageSource& value) {
    refdata::SelectGarbageSources(m_fdb, current, multi, value, m_owner);
}

void FDBPoligonInterface::GarbageSourceByID(int id, TSelectGarbageSource& value) {
    session::GarbageSourceByID(m_fdb, id, value);
}

} // namespace vorlan::refdata
