/*
 * Runs the choice dialogs behind the selection boxes and folds what was chosen into the selection
 * records. Landfills and waste sources go through the generic chooser over TFDB's caches and then
 * FromChosen. Counterparties go through TProprietorForm in dialog mode and are read from its grid.
 * In each chooser the record in `value` is written from the dialog's outcome.
 */
#include "refdata/ui/Choosers.h"

#include "refdata/ui/ProprietorForm.h"
#include "refdata/ui/SelectForm1.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace vorlan::refdata {

namespace {

// Removes the ", " after the last name (only when the names hold a comma).
void dropLastSeparator(QString& names) {
    // Every name is followed by ", ", so any non-empty list holds a comma; an empty list is left
    // alone.
    if (names.contains(QLatin1Char(','))) names.chop(2);
}

arraySpravochnik choose(const arraySpravochnik& cache, const std::optional<int>& id, const QString& idList,
                        bool multi, QWidget* owner) {
    arraySpravochnik chosen;
    // In multi mode the chooser is preselected with the id list text; otherwise it gets the single
    // id, or -1 when there is none.
    const QVariant preselected = multi ? QVariant(idList) : QVariant(id.value_or(-1));
    SelectFromSpravochnik(cache, preselected, true, chosen, true, multi, owner);
    return chosen;
}

} // namespace

bool isEnterOnRows(const QKeyEvent& event, const widgets::DataGrid& grid) {
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    const QWidget* focus = QApplication::focusWidget();
    // Return and the keypad Enter count alike, and only while focus is on the grid's view or on a
    // widget inside it.
    return enter && focus && (focus == grid.view() || grid.view()->isAncestorOf(focus));
}

ChosenEntries FromChosen(const arraySpravochnik& chosen) {
    ChosenEntries out;
    for (const CachSpravochnik& e : chosen) {
        out.list.append(e.id);
        out.names += e.name + QStringLiteral(", ");
    }
    // An id is set only for a single choice: [3 "А", 5 "Б"] yields list [3,5], names "А, Б" and no
    // id.
    if (chosen.size() == 1) out.id = chosen.first().id;
    dropLastSeparator(out.names);
    return out;
}

void SelectCarriers(session::TFDB& fdb, const TSelectCARRIERS& current, int /*parent*/,
                    TSelectCARRIERS& value, bool multi, int16_t kind, QWidget* owner) {
    TProprietorForm form(fdb, owner);
    form.setDialogMode(true);
    form.grid()->setReadOnly(true);
    form.setEditable(false);
    form.Def_CARRIERS = current;
    form.Ftype = kind;
    form.setExtendetSelect(multi);
    widgets::DataGrid& grid = *form.grid();
    // Enter in the search when one counterparty is left takes it as "Выбрать" would.
    QObject::connect(&grid, &widgets::DataGrid::searchRowEntered, &form, [&grid, &form, multi](int row) {
        if (multi) grid.setTicked(row, true);
        form.SelectButtonClick();
    });
    const int result = widgets::ExecDialog(form);
    // A plain Ok takes the current row alone and drops any earlier list.
    if (result == TProprietorForm::Ok && grid.currentRow() >= 0) {
        const int row = grid.currentRow();
        value._id = grid.value(row, QStringLiteral("IND")).toInt();
        value.Name = grid.value(row, QStringLiteral("FNAME")).toString();
        value.multiselectarray.reset();
        return;
    }
    if (result == TProprietorForm::All) {
        grid.clearFilters();
        value._id.reset();
        value.Name.clear();
        value.multiselectarray = IdList();
        for (const int row : grid.tickedRows()) {
            value.multiselectarray->append(grid.value(row, QStringLiteral("IND")).toInt());
            value.Name += grid.value(row, QStringLiteral("FNAME")).toString() + QStringLiteral(", ");
        }
        // As in FromChosen, a single ticked row also becomes the id.
        if (value.multiselectarray->size() == 1) value._id = value.multiselectarray->first();
        dropLastSeparator(value.Name);
        return;
    }
    // Any other outcome, or Ok with no current row, hands back the selection unchanged.
    value = current;
}

void SelectPoligons(session::TFDB& fdb, const TSelectPoligon& current, bool multi, TSelectPoligon& value,
                    QWidget* owner) {
    const ChosenEntries c =
        FromChosen(choose(fdb.PoligonCach, current._ID, current.GetSQLINstring(), multi, owner));
    // Unlike SelectCarriers, this always replaces `value` with the chooser's result; an empty
    // result leaves no id, an empty list and no name.
    value._ID = c.id;
    value.multiselectarray = c.list;
    value.Poligonname = c.names;
}

void SelectGarbageSources(session::TFDB& fdb, const TSelectGarbageSource& current, bool multi,
                          TSelectGarbageSource& value, QWidget* owner) {
    const ChosenEntries c =
        FromChosen(choose(fdb.GarbageSourceCach, current._id, current.GetSQLINstring(), multi, owner));
    value._id = c.id;
    value.multiselectarray = c.list;
    value.Name = c.names;
}

} // namespace vorlan::refdata
