#pragma once
// The choice operations behind the selection boxes: counterparties through the counterparty window,
// landfills and waste sources through the chooser over the lookup caches (no query).

#include "refdata/SelectionRecords.h"
#include "refdata/Spravochnik.h"

#include <cstdint>

class QKeyEvent;
class QWidget;

namespace vorlan::session {
class TFDB;
}

namespace vorlan::widgets {
class DataGrid;
}

namespace vorlan::refdata {

// Whether a key that reached a chooser is Enter pressed on the rows of its grid (the grid's search
// takes its own Enter): every chooser then takes the current row, as a double-click does.
bool isEnterOnRows(const QKeyEvent& event, const widgets::DataGrid& grid);

// The counterparty choice dialog. `parent` has no effect. OK gives the current row; in multiple
// choice "Выбрать" (or a double-click) gives every ticked row; closing gives `current` back.
void SelectCarriers(session::TFDB& fdb, const TSelectCARRIERS& current, int parent, TSelectCARRIERS& value,
                    bool multi, int16_t kind, QWidget* owner = nullptr);

// Landfill and waste-source choices over PoligonCach and GarbageSourceCach. A cancelled choice gives
// the preselected entries the cache holds (others are dropped).
void SelectPoligons(session::TFDB& fdb, const TSelectPoligon& current, bool multi, TSelectPoligon& value,
                    QWidget* owner = nullptr);
void SelectGarbageSources(session::TFDB& fdb, const TSelectGarbageSource& current, bool multi,
                          TSelectGarbageSource& value, QWidget* owner = nullptr);

// The chosen entries as a selection: their ids as the list, their names joined by ", ", and the id
// alone when exactly one entry was chosen.
struct ChosenEntries {
    std::optional<int> id;
    IdList list;
    QString names;
};
ChosenEntries FromChosen(const arraySpravochnik& chosen);

} // namespace vorlan::refdata
