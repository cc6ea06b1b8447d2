/*
 * Holds the fixed region list and linear lookups over the loaded caches; each lookup returns the
 * first entry whose id matches.
 */
#include "refdata/Spravochnik.h"

#include "refdata/Domain.h"

#include <algorithm>

namespace vorlan::refdata {

const arraySpravochnik& RegionList() {
    // Built once, on the first call, and then shared by every caller for the rest of the run.
    static const arraySpravochnik regions = {
        {RegionKhabarovsk, QStringLiteral("Хабаровский край"), QString()},
        {RegionSamara, QStringLiteral("Самарская область"), QString()},
    };
    return regions;
}

QString RegionName(int id) {
    for (const CachSpravochnik& region : RegionList()) {
        if (region.id == id) return region.name;
    }
    return {};
}

QString CarrierNameByID(const CarrierCachArray& cache, int id, bool withParent) {
    const auto it =
        std::find_if(cache.cbegin(), cache.cend(), [id](const TCarrierCach& c) { return c.IND == id; });
    if (it == cache.cend()) return {};
    // A carrier with SUB_FNAME "Б" and FNAME "А" reads "Б (А)"; a carrier without a sub-name gets
    // FNAME alone.
    if (withParent && !it->SUB_FNAME.isEmpty())
        return it->SUB_FNAME + QStringLiteral(" (") + it->FNAME + QLatin1Char(')');
    return it->FNAME;
}

int PoligonIndexByID(const arraySpravochnik& cache, int id) {
    for (qsizetype i = 0; i < cache.size(); ++i) {
        if (cache[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

QString PoligonNameByID(const arraySpravochnik& cache, int id) {
    const int index = PoligonIndexByID(cache, id);
    return index < 0 ? QString() : cache[index].name;
}

} // namespace vorlan::refdata
