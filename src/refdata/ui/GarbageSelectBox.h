#pragma once
// Selection boxes for a counterparty, a landfill and a waste source. Their find button opens the
// choice through IPoligonInterface; the selected value is the selection record of the box.

#include "refdata/SelectionRecords.h"
#include "refdata/ui/SelectBox.h"

#include <cstdint>
#include <functional>

namespace vorlan::refdata {

class IPoligonInterface;

// Base of the three typed boxes: holds the data module's interface.
class TTypedSelectBox : public TSelectBox {
    Q_OBJECT
    Q_PROPERTY(bool ExtendetSelect READ ExtendetSelect WRITE setExtendetSelect)

public:
    explicit TTypedSelectBox(QWidget* parent = nullptr) : TSelectBox(parent) {}

    // The window sets the interface of its context; without one the box looks nothing up.
    void setPoligonInterface(IPoligonInterface* poligons) { m_poligons = poligons; }
    IPoligonInterface* poligonInterface() const { return m_poligons; }
    bool ExtendetSelect() const { return m_extendet; }
    void setExtendetSelect(bool on) { m_extendet = on; }

protected:
    // Runs a lookup or a choice with the interface; a database error is shown and leaves the box as
    // it was. False when there is no interface or the work failed.
    bool guarded(const std::function<void(IPoligonInterface&)>& work);

    IPoligonInterface* m_poligons = nullptr;
    bool m_extendet = false;
};

class TCARRIERSSelectBox : public TTypedSelectBox {
    Q_OBJECT
    Q_PROPERTY(int SType READ SType WRITE setSType)
    Q_PROPERTY(int ParentCARRIERS READ ParentCARRIERS WRITE setParentCARRIERS)

public:
    explicit TCARRIERSSelectBox(QWidget* parent = nullptr);

    int SType() const { return m_stype; }
    void setSType(int kind) { m_stype = int16_t(kind); }
    int ParentCARRIERS() const { return m_parent; }
    void setParentCARRIERS(int id) { m_parent = id; }

    const TSelectCARRIERS& CARRIERS() const { return m_value; }
    // Presets the box from stored values; an empty name is looked up by id. Nothing happens when both
    // equal the current ones.
    void Select(int id, const QString& name);
    void clear_all() override;

protected:
    void FindButtonClick() override;

private:
    int16_t m_stype = 0;
    int m_parent = 0;
    TSelectCARRIERS m_value;
};

class TPoligonSelectBox : public TTypedSelectBox {
    Q_OBJECT
public:
    explicit TPoligonSelectBox(QWidget* parent = nullptr);

    const TSelectPoligon& Poligon() const { return m_value; }
    // Always presets: the id, the name (looked up by id when empty) and no list.
    void Select(int id, const QString& name);
    void clear_all() override;

protected:
    void FindButtonClick() override;

private:
    TSelectPoligon m_value;
};

class TGarbageSourceSelectBox : public TTypedSelectBox {
    Q_OBJECT
public:
    explicit TGarbageSourceSelectBox(QWidget* parent = nullptr);

    const TSelectGarbageSource& GarbageSource() const { return m_value; }
    void Select(int id, const QString& name);
    void clear_all() override;

protected:
    void FindButtonClick() override;

private:
    TSelectGarbageSource m_value;
};

// Hands the selection interface of the window's context to every selection box of the window.
void SetPoligonInterface(QWidget& window, IPoligonInterface* selection);

} // namespace vorlan::refdata
