#pragma once
// What the selection boxes need from the data module: the three choices and the three lookups by id.
// The boxes hold an IPoligonInterface and never see TFDB; FDBPoligonInterface is TFDB's side of it.

#include "refdata/SelectionRecords.h"

#include <QObject>
#include <QString>

#include <cstdint>

class QWidget;

namespace vorlan::session {
class TFDB;
}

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

namespace vorlan::refdata {

// The data module's implementation: choices over its caches and counterparty window, lookups on its
// scratch query. Dialogs belong to `owner` (or the active window). Named "FDB" as a child of the
// application object, it is the interface every box finds by itself (FindPoligonInterface).
class FDBPoligonInterface : public QObject, public IPoligonInterface {
    Q_OBJECT
    Q_INTERFACES(vorlan::refdata::IPoligonInterface)
public:
    explicit FDBPoligonInterface(session::TFDB& fdb, QWidget* owner = nullptr, QObject* parent = nullptr)
        : QObject(parent), m_fdb(fdb), m_owner(owner) {}

    void SelectPoligons(const TSelectPoligon& current, bool multi, TSelectPoligon& value) override;
    QString PoligonNamesOf(const QString& ids) override;
    void SelectCarriers(const TSelectCARRIERS& current, int parent, TSelectCARRIERS& value, bool multi,
                        int16_t kind) override;
    void CarrierByID(int id, TSelectCARRIERS& value) override;
    void PoligonByID(int id, TSelectPoligon& value) override;
    void SelectGarbageSources(const TSelectGarbageSource& current, bool multi,
                              TSelectGarbageSource& value) override;
    void GarbageSourceByID(int id, TSelectGarbageSource& value) override;

private:
    session::TFDB& m_fdb;
    QWidget* m_owner;
};

// The interface of the object named "FDB" among the application object's children, if any.
IPoligonInterface* FindPoligonInterface();

} // namespace vorlan::refdata
