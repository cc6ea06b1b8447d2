#pragma once
// The window "Реестр автомобилей": the vehicles admitted to deliver waste, filtered by landfill,
// counterparty and external list; vehicles are added, edited and deleted through the dialog
// "Редактирование", and "Печать" prints the current vehicle's card with its QR code.

#include "frame/WindowContext.h"
#include "vehicles/VehicleRules.h"

#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;
class QPainter;
class QPushButton;
class QRect;

namespace vorlan::db {
class DataSet;
} // namespace vorlan::db
namespace vorlan::session {
class TFDB;
}

namespace vorlan::reports {
class TemplateStore;
}

namespace vorlan::frame {
class CommandBar;
}

namespace vorlan::widgets {
class DataGrid;
class TCheckedComboBox;
} // namespace vorlan::widgets

namespace vorlan::refdata {
class FDBPoligonInterface;
class TCARRIERSSelectBox;
class TPoligonSelectBox;
} // namespace vorlan::refdata

namespace vorlan::vehicles {

using refdata::FDBPoligonInterface;
using refdata::TCARRIERSSelectBox;
using refdata::TPoligonSelectBox;
struct ReestrEditResult;
class TFReestrEdit;

// The five squares of the "KESTRA" cell (bits 1, 2, 4, 8, 16 from left to right): 7 pixels wide,
// black border, green when the bit is set, white otherwise.
void PaintKestraSquares(QPainter& painter, const QRect& cell, int mask);
// The hint of the "KESTRA" cell: the captions of the set bits, one per line.
QString KestraHint(int mask);

// Writes the dialog's values into the current row being edited or inserted (not REGION, QRCODE).
void WriteReestrFields(db::DataSet& list, const ReestrEditResult& values);

class TFReestr_Avto : public QWidget {
    Q_OBJECT

public:
    // Prints with the context's templates, which must be loaded.
    explicit TFReestr_Avto(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TFReestr_Avto() override;

    widgets::DataGrid* grid() const { return DBGridEh1; }
    db::DataSet& list() const { return *m_list; }
    // The filters as they stand now.
    ReestrFilter filter() const;
    // Rebuilds the list from the filters.
    void RefreshList();

    void InsertButtonClick();
    void UpdateButtonClick();
    void DeleteButtonClick();
    void PrintButtonClick();

protected:
    void showEvent(QShowEvent* event) override;                 // FormShow: the list on first show
    bool eventFilter(QObject* watched, QEvent* event) override; // the hint of the "KESTRA" cell

private:
    TPoligonSelectBox* PoligonBox = nullptr;
    TCARRIERSSelectBox* KontragentBox = nullptr;
    QLabel* KestraLabel = nullptr;
    widgets::TCheckedComboBox* chkKestra = nullptr;
    QAbstractButton* InsertButton = nullptr;
    QAbstractButton* UpdateButton = nullptr;
    QAbstractButton* DeleteButton = nullptr;
    QAbstractButton* ExportButton = nullptr;
    QPushButton* PrintButton = nullptr;

    void buildFilters(bool region27);
    void buildButtons();
    void buildGrid();
    void buildLayout();
    void presetDialog(TFReestrEdit& dialog) const;
    bool postRow(const ReestrEditResult& values, bool inserting);
    bool storeCardCode(const QString& code);

    session::TFDB& m_fdb;
    reports::TemplateStore& m_store;
    frame::CommandBar* m_commands = nullptr;
    std::unique_ptr<FDBPoligonInterface> m_selection;
    std::unique_ptr<db::DataSet> m_list;
    widgets::DataGrid* DBGridEh1 = nullptr;
    int m_kestraColumn = -1;
    bool m_shown = false;
};

} // namespace vorlan::vehicles
