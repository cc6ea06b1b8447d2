/*
 * Fills the data module's lookup caches and single-name lookups from the database. Every query
 * goes through the module's one scratch query, so a row callback must not start another query. The
 * cache loaders rebuild each list completely from the current user's region and landfill settings.
 * ProprietorFilter reopens the shared counterparty data set only when its statement would change.
 */
#include "session/Caches.h"

#include "refdata/RefDataStatements.h"
#include "session/TFDB.h"

namespace vorlan::session {

using namespace refdata;
namespace {

// Runs a statement on the scratch read query and calls `row` for each row.
template <typename F> void forEachRow(session::TFDB& fdb, const db::Statement& statement, F row) {
    db::Query& q = fdb.TMPFIBQuery();
    q.setStatement(statement);
    q.execute();
    while (q.next())
        row(q);
}

arraySpravochnik idNameList(session::TFDB& fdb, const db::Statement& statement) {
    arraySpravochnik list;
    forEachRow(fdb, statement, [&](db::Query& q) {
        // Column 0 is the id and column 1 the name; the third member stays empty.
        list.append({q.value(0).toInt(), q.value(1).toString(), QString()});
    });
    return list;
}

QString nameOf(session::TFDB& fdb, const db::Statement& statement) {
    db::Query& q = fdb.TMPFIBQuery();
    q.setStatement(statement);
    return q.scalar().toString();
}

} // namespace

void LoadPoligonCach(session::TFDB& fdb) {
    const auto& u = fdb.CurrentUser;
    fdb.PoligonCach = idNameList(fdb, PoligonCachSQL(u.REGION, u.POLIGON_FILTER, u.Poligon));
}

void LoadCarrierCach(session::TFDB& fdb) {
    // The cache is cleared first so a reload does not add duplicate rows; column 2 fills the third
    // member that the id-name lists leave empty.
    fdb.CarrierCach.clear();
    forEachRow(fdb, CarrierCachSQL(fdb.CurrentUser.REGION), [&](db::Query& q) {
        fdb.CarrierCach.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    });
}

void LoadRegionCach(session::TFDB& fdb) {
    // Regions come from RegionList, not from a query here.
    fdb.RegionCach = RegionList();
}

void LoadGarbageSourceCach(session::TFDB& fdb) {
    fdb.GarbageSourceCach = idNameList(fdb, GarbageSourceCachSQL(fdb.CurrentUser.REGION));
}

void LoadLookupCaches(session::TFDB& fdb) {
    LoadPoligonCach(fdb);
    LoadCarrierCach(fdb);
    LoadRegionCach(fdb);
    LoadGarbageSourceCach(fdb);
}

void LoadFKKOCach(session::TFDB& fdb) {
    fdb.FKKOCach.clear();
    forEachRow(fdb, FKKOCachSQL(), [&](db::Query& q) {
        // The columns are read in the order 0, 2, 1, 3; column 2 is text, trimmed before
        // conversion, so " 123 " gives 123 and text that is not a number gives 0.
        fdb.FKKOCach.append({q.value(0).toLongLong(), q.value(2).toString().trimmed().toLongLong(),
                             q.value(1).toString(), q.value(3).toInt()});
    });
}

void CarrierByID(session::TFDB& fdb, int id, TSelectCARRIERS& value) {
    value._id = id;
    // Any earlier multi-selection is dropped, so the value names a single record.
    value.multiselectarray.reset();
    value.Name = nameOf(fdb, CarrierByIDSQL(id));
}

void PoligonByID(session::TFDB& fdb, int id, TSelectPoligon& value) {
    value._ID = id;
    value.multiselectarray.reset();
    value.Poligonname = nameOf(fdb, PoligonByIDSQL(id));
}

void GarbageSourceByID(session::TFDB& fdb, int id, TSelectGarbageSource& value) {
    value._id = id;
    value.multiselectarray.reset();
    value.Name = nameOf(fdb, GarbageSourceByIDSQL(id));
}

void ProprietorFilter(session::TFDB& fdb, int16_t ftype) {
    db::DataSet& ds = fdb.Proprietor();
    const db::TableStatements s =
        ProprietorFilterSQL(ftype, fdb.CurrentUser.Carrier, fdb.CurrentUser.REGION, fdb.SubContractorVisible);
    // An open set whose select needs no requery is left as it is, keeping its current row.
    if (ds.isActive() && !ProprietorNeedsRequery(ds.select(), s.select)) return;
    ds.close();
    ds.setStatements(s);
    ds.open();
}

} // namespace vorlan::session
