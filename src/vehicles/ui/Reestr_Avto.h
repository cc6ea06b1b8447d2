#pragma once
// The window "Реестр автомобилей", a list window: the vehicles admitted to deliver waste, filtered by
// landfill, counterparty and external list; vehicles are added, edited and deleted through the dialog
// "Редактирование", and "Печать" prints the current vehicle's card with its QR code.

#include "frame/ListWindow.h"
#include "vehicles/VehicleRules.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPainter;
class QRect;

namespace vorlan::db {
class DataSet;
} // namespace vorlan::db

namespace vorlan::reports {
class TemplateStore;
}

namespace vorlan::widgets {
class DataGrid;
class TCheckedComboBox;
} // namespace vorlan::widgets

namespace vorlan::refdata {

class TCARRIERSSelectBox;
class TPoligonSelectBox;
} // namespace vorlan::refdata

namespace vorlan::vehicles {

using refdata::TCARRIERSSelectBox;
using refdata::TPoligonSelectBox;
struct ReestrEditResult;

// The five squares of the "KESTRA" cell (bits 1, 2, 4, 8, 16 from left to right): 7 pixels wide,
// black border, green when the bit is set, white otherwise.
void PaintKestraSquares(QPainter& painter, const QRect& cell, int mask);
// The hint of the "KESTRA" cell: the captions of the set bits, one per line.
QString KestraHint(int mask);

// Writes the dialog's values into the current row being edited or inserted (not REGION, QRCODE).
void WriteReestrFields(db::DataSet& list, const ReestrEditResult& values);

class TFReestr_Avto : public frame::ListWindow {
    Q_OBJECT

public:
    // Prints with the context's templates, which must be loaded.
    explicit TFReestr_Avto(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TFReestr_Avto() override;

    // The filters as they stand now.
    ReestrFilter filter() const;
    void PrintButtonClick();

protected:
    db::TableStatements statements() const override;
    void openEditor(bool inserting) override;                   // the dialog "Редактирование"
    bool eventFilter(QObject* watched, QEvent* event) override; // the hint of the "KESTRA" cell

private:
    void buildFilters(bool region27);
    void buildColumns();
    bool storeCardCode(const QString& code);

    TPoligonSelectBox* PoligonBox = nullptr;
    TCARRIERSSelectBox* KontragentBox = nullptr;
    QLabel* KestraLabel = nullptr;
    widgets::TCheckedComboBox* chkKestra = nullptr;
    reports::TemplateStore& m_store;
    int m_kestraColumn = -1;
};

} // namespace vorlan::vehicles
