/*
 * Three selection boxes, for a counterparty, a landfill and a waste source. Each keeps its value
 * as the selection record. Select presets the box from stored values, looking up an empty name.
 * FindButtonClick opens the choice and replaces the value, emitting OnSelectChange only when the
 * choice differs. Every call to the interface goes through guarded, which shows a database error
 * and reports failure. clear_all resets both the base box and the record.
 */
#include "refdata/ui/GarbageSelectBox.h"

#include "refdata/PoligonInterface.h"
#include "widgets/MessageBox.h"

#include <QGuiApplication>

namespace vorlan::refdata {

namespace {

// An empty id becomes a null variant, so the box's selected id is cleared rather than set to 0.
QVariant idVariant(const std::optional<int>& id) {
    return id ? QVariant(*id) : QVariant();
}

} // namespace

// Only exceptions derived from std::exception are caught and shown; with no interface nothing runs
// and false is returned.
bool TTypedSelectBox::guarded(const std::function<void(IPoligonInterface&)>& work) {
    if (!m_poligons) return false;
    try {
        work(*m_poligons);
        return true;
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
        return false;
    }
}

// ---- counterparty

TCARRIERSSelectBox::TCARRIERSSelectBox(QWidget* parent) : TTypedSelectBox(parent) {}

void TCARRIERSSelectBox::Select(int id, const QString& name) {
    // Unlike the landfill and waste-source boxes, an unchanged id and name make this a no-op,
    // without a signal.
    if (m_value._id == id && m_value.Name == name) return;
    TSelectCARRIERS value;
    value._id = id;
    value.Name = name;
    // A failed or impossible lookup leaves the name empty, so the box then shows an empty text.
    if (name.isEmpty() && !guarded([&](IPoligonInterface& poligons) { poligons.CarrierByID(id, value); }))
        value.Name.clear();
    m_value = value;
    setSelectedID(id);
    setText(m_value.Name);
    emit OnSelectChange();
}

void TCARRIERSSelectBox::clear_all() {
    TSelectBox::clear_all();
    m_value = TSelectCARRIERS();
}

void TCARRIERSSelectBox::FindButtonClick() {
    TSelectCARRIERS chosen;
    if (!guarded([&](IPoligonInterface& poligons) {
            poligons.SelectCarriers(m_value, m_parent, chosen, m_extendet, m_stype);
        }))
        return;
    // Both the id and the name are compared; a choice equal to the current one, such as a closed
    // dialog returning `current`, emits nothing.
    if (chosen._id == m_value._id && chosen.Name == m_value.Name) return;
    m_value = chosen;
    setText(chosen.Name);
    setSelectedID(idVariant(chosen._id));
    emit OnSelectChange();
}

// ---- landfill

TPoligonSelectBox::TPoligonSelectBox(QWidget* parent) : TTypedSelectBox(parent) {}

// Presetting always emits OnSelectChange, even for the current id; a window listening on refresh
// reloads each time.
void TPoligonSelectBox::Select(int id, const QString& name) {
    setSelectedID(id);
    m_value = TSelectPoligon();
    m_value._ID = id;
    m_value.Poligonname = name;
    if (name.isEmpty()) {
        TSelectPoligon found;
        if (guarded([&](IPoligonInterface& poligons) { poligons.PoligonByID(id, found); }))
            m_value.Poligonname = found.Poligonname;
    }
    // An unknown or empty name falls back to the box's default text.
    setText(m_value.Poligonname.isEmpty() ? DefaultText() : m_value.Poligonname);
    emit OnSelectChange();
}

void TPoligonSelectBox::clear_all() {
    TSelectBox::clear_all();
    m_value = TSelectPoligon();
}

void TPoligonSelectBox::FindButtonClick() {
    TSelectPoligon chosen;
    if (!guarded([&](IPoligonInterface& poligons) { poligons.SelectPoligons(m_value, m_extendet, chosen); }))
        return;
    // Unchanged means the same id with neither side a list. Any list on either side counts as a
    // change, because a list of several ids may differ even when _ID stays the same.
    if (chosen._ID == m_value._ID && !chosen.multiselectarray && !m_value.multiselectarray) return;
    m_value = chosen;
    setText(chosen.Poligonname.isEmpty() ? DefaultText() : chosen.Poligonname);
    setSelectedID(idVariant(chosen._ID));
    emit OnSelectChange();
}

// ---- waste source

TGarbageSourceSelectBox::TGarbageSourceSelectBox(QWidget* parent) : TTypedSelectBox(parent) {}

void TGarbageSourceSelectBox::Select(int id, const QString& name) {
    setSelectedID(id);
    m_value = TSelectGarbageSource();
    m_value._id = id;
    m_value.Name = name;
    if (name.isEmpty()) {
        TSelectGarbageSource found;
        if (guarded([&](IPoligonInterface& poligons) { poligons.GarbageSourceByID(id, found); }))
            m_value.Name = found.Name;
    }
    setText(m_value.Name.isEmpty() ? DefaultText() : m_value.Name);
    emit OnSelectChange();
}

void TGarbageSourceSelectBox::clear_all() {
    TSelectBox::clear_all();
    m_value = TSelectGarbageSource();
}

void TGarbageSourceSelectBox::FindButtonClick() {
    TSelectGarbageSource chosen;
    if (!guarded(
            [&](IPoligonInterface& poligons) { poligons.SelectGarbageSources(m_value, m_extendet, chosen); }))
        return;
    if (chosen._id == m_value._id && !chosen.multiselectarray && !m_value.multiselectarray) return;
    m_value = chosen;
    setText(chosen.Name.isEmpty() ? DefaultText() : chosen.Name);
    setSelectedID(idVariant(chosen._id));
    emit OnSelectChange();
}

// findChildren searches the whole widget tree, so boxes inside nested layouts and panels are
// reached too.
void SetPoligonInterface(QWidget& window, IPoligonInterface* selection) {
    for (TTypedSelectBox* box : window.findChildren<TTypedSelectBox*>())
        box->setPoligonInterface(selection);
}

} // namespace vorlan::refdata
