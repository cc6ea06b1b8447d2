#pragma once
#include "refdata/PoligonInterface.h"

#include <QObject>

class QWidget;

namespace vorlan::session {
class TFDB;
}

namespace vorlan::refdata {

// The data module's implementation: choices over its caches and counterparty window, lookups on its
// scratch query. Dialogs belong to `owner` (or the active window).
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

} // namespace vorlan::refdata
