#pragma once
// What the selection boxes need from the data module: the three choices and the three lookups by id.
// The boxes hold an IPoligonInterface and never see TFDB; refdata/ui/FDBPoligonInterface.h is TFDB's
// side of it, handed to the windows in their context.

#include "refdata/SelectionRecords.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace vorlan::refdata {

class IPoligonInterface {
public:
    virtual ~IPoligonInterface() = default;

    virtual void SelectPoligons(const TSelectPoligon& current, bool multi, TSelectPoligon& value) = 0;
    // Names of the landfills of a comma-separated id list, joined by ", ".
    virtual QString PoligonNamesOf(const QString& ids) = 0;
    virtual void SelectCarriers(const TSelectCARRIERS& current, int parent, TSelectCARRIERS& value,
                                bool multi, int16_t kind) = 0;
    virtual void CarrierByID(int id, TSelectCARRIERS& value) = 0;
    virtual void PoligonByID(int id, TSelectPoligon& value) = 0;
    virtual void SelectGarbageSources(const TSelectGarbageSource& current, bool multi,
                                      TSelectGarbageSource& value) = 0;
    virtual void GarbageSourceByID(int id, TSelectGarbageSource& value) = 0;
};

} // namespace vorlan::refdata

Q_DECLARE_INTERFACE(vorlan::refdata::IPoligonInterface, "{BD110F0C-4D99-445E-9BCB-7CDA3911A771}")
