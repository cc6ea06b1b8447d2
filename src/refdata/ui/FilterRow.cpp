/*
 * Builds the two parts shared by the list windows. The first is a filter row: a landfill box and a
 * carrier box, each after its caption, both backed by the given selection interface. The second is
 * a landfill grid column whose pick list comes from a cache of landfills, falling back to a stored
 * name.
 */
#include "refdata/ui/FilterRow.h"

#include "frame/FormControls.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "widgets/DataGrid.h"

#include <QBoxLayout>
#include <QLabel>

namespace vorlan::refdata {

PoligonCarrierFilter addPoligonCarrierFilter(QWidget* window, QBoxLayout* row, IPoligonInterface* selection,
                                             const QString& poligonCaption, const QString& carrierCaption) {
    PoligonCarrierFilter f;
    // The filter boxes keep their multiple choice, so every ticked landfill or carrier filters the
    // list.
    f.poligons =
        frame::controls::selectBox<TPoligonSelectBox>(window, "PoligonBox", frame::controls::kAllChosen, 0);
    f.poligons->setPoligonInterface(selection);
    f.carriers = frame::controls::selectBox<TCARRIERSSelectBox>(window, "KontragentBox",
                                                                frame::controls::kAllChosen, 0);
    f.carriers->setPoligonInterface(selection);
    row->addWidget(new QLabel(poligonCaption, window));
    // The two boxes take equal stretch, so they share the row's spare width.
    row->addWidget(f.poligons, 2);
    row->addWidget(new QLabel(carrierCaption, window));
    row->addWidget(f.carriers, 2);
    return f;
}

void addPoligonColumn(widgets::DataGrid& grid, const QString& field, const QString& nameField,
                      const QString& title, int width, const arraySpravochnik& landfills) {
    widgets::GridColumn& column = grid.addColumn(field, title, width);
    // keyList and pickList grow in step, so entry i pairs id i with name i. A landfill with id 12
    // named "Север" gives "12" at the same index as "Север".
    for (const CachSpravochnik& landfill : landfills) {
        column.keyList << QString::number(landfill.id);
        column.pickList << landfill.name;
    }
    // An id absent from keyList leaves the cell text empty; the row's own name field is then shown
    // instead.
    column.onCellParams = [nameField](const widgets::CellRef& cell, widgets::CellParams& params) {
        if (params.text.isEmpty()) params.text = cell.field(nameField).toString();
    };
}

} // namespace vorlan::refdata
