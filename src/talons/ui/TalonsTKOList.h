#pragma once
// "Журнал талонов" of municipal talons: the talons valid in a period condensed into ranges of
// consecutive numbers, the issue of new ranges and the reprint of a range, and the range detail.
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

class TTalonsTKOListForm : public QWidget {
    Q_OBJECT

public:
    explicit TTalonsTKOListForm(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TTalonsTKOListForm() override;

    widgets::DataGrid* grid() const { return DBGridEh1; }
    db::DataSet& list() const { return *m_list; }
    TalonJournalFilter filter() const;
    void RefreshList();

    void PrintNewButtonClick();
    void RePrintButtonClick();
    void DBGridEh1DblClick();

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
