#pragma once
// The landfill and carrier filter of a list window: two boxes choosing several, each after its
// caption, "==ВСЕ==" while nothing is chosen (every row passes).

#include <QString>

class QBoxLayout;
class QWidget;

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

} // namespace vorlan::refdata
