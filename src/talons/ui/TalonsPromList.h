#pragma once
// "Журнал талонов" of industrial talons: one row per talon valid in a period, the issue of new
// talons and the reprint of one talon.
#include "frame/WindowContext.h"
#include "talons/issue/TalonIssue.h"

#include <QWidget>

#include <memory>

class QAbstractButton;

namespace vorlan::db {
class DataSet;
}
namespace vorlan::widgets {
class DataGrid;
class FilterDateEdit;
} // namespace vorlan::widgets
namespace vorlan::refdata {
class FDBPoligonInterface;
class TCARRIERSSelectBox;
class TPoligonSelectBox;
} // namespace vorlan::refdata

namespace vorlan::talons {

class TTalonsPromListForm : public QWidget {
    Q_OBJECT

public:
    explicit TTalonsPromListForm(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TTalonsPromListForm() override;

    widgets::DataGrid* grid() const { return DBGridEh1; }
    db::DataSet& list() const { return *m_list; }
    TalonJournalFilter filter() const;
    void RefreshList();

    void PrintNewButtonClick();
    void RePrintButtonClick();

    widgets::FilterDateEdit* DT1 = nullptr;
    widgets::FilterDateEdit* DT2 = nullptr;
    refdata::TPoligonSelectBox* PoligonBox = nullptr;
    refdata::TCARRIERSSelectBox* KontragentBox = nullptr;
    QAbstractButton* PrintNewButton = nullptr;
    QAbstractButton* RePrintButton = nullptr;

private:
    void filterChanged();

    frame::WindowContext m_context;
    session::TFDB& m_fdb;
    std::unique_ptr<refdata::FDBPoligonInterface> m_selection;
    std::unique_ptr<db::DataSet> m_list;
    widgets::DataGrid* DBGridEh1 = nullptr;
};

} // namespace vorlan::talons
