#pragma once
// The landfill and carrier filter of a list window: two boxes choosing several, each after its
// caption, "==ВСЕ==" while nothing is chosen (every row passes). And the landfill column of a list
// edited in its grid.

#include "refdata/Spravochnik.h"

#include <QString>

class QBoxLayout;
class QWidget;

namespace vorlan::widgets {
class DataGrid;
}

namespace vorlan::refdata {

class IPoligonInterface;
class TCARRIERSSelectBox;
class TPoligonSelectBox;

struct PoligonCarrierFilter {
    TPoligonSelectBox* poligons = nullptr;  // "PoligonBox"
    TCARRIERSSelectBox* carriers = nullptr; // "KontragentBox"
};

// Adds the captions and boxes to `row`, the boxes asking `selection` for their choices.
PoligonCarrierFilter addPoligonCarrierFilter(QWidget* window, QBoxLayout* row, IPoligonInterface* selection,
                                             const QString& poligonCaption, const QString& carrierCaption);

// A grid column over the landfill id `field` that shows the landfill's name and, where the row may be
// edited, offers the landfills of `landfills` to choose from. A landfill that is not among them shows
// the name the row read in `nameField`.
void addPoligonColumn(widgets::DataGrid& grid, const QString& field, const QString& nameField,
                      const QString& title, int width, const arraySpravochnik& landfills);

} // namespace vorlan::refdata
