#pragma once
// What the journals of municipal and industrial talons share, on the list window: the period and the
// landfill and counterparty boxes at the top right, the two command buttons, the read-only grid of the
// list and its rebuilding whenever a filter changes. Each journal names its list's statement, adds the
// columns of its numbers and opens its own issue window.
#include "frame/ListWindow.h"
#include "talons/issue/TalonIssue.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;

namespace vorlan::widgets {
class DataGrid;
class DateBox;
} // namespace vorlan::widgets
namespace vorlan::refdata {
class IPoligonInterface;
class TCARRIERSSelectBox;
class TPoligonSelectBox;
} // namespace vorlan::refdata

namespace vorlan::talons {

class TalonJournalWindow : public frame::ListWindow {
    Q_OBJECT

public:
    ~TalonJournalWindow() override;
    TalonJournalFilter filter() const;

    virtual void PrintNewButtonClick() = 0;
    virtual void RePrintButtonClick() = 0;

protected:
    widgets::DateBox* m_dt1 = nullptr;
    widgets::DateBox* m_dt2 = nullptr;
    refdata::TPoligonSelectBox* m_poligonBox = nullptr;
    refdata::TCARRIERSSelectBox* m_kontragentBox = nullptr;
    QAbstractButton* m_printNewButton = nullptr;
    QAbstractButton* m_rePrintButton = nullptr;

    struct Layout {
        const char* objectName;
        QString rePrintCaption;
        int width;
        Statement (*statement)(const TalonJournalFilter&, const session::TCurrentUser&);
        // The journal's own columns between the counterparty and the print date, and its grid settings.
        std::function<void(widgets::DataGrid&)> numberColumns;
    };
    TalonJournalWindow(const frame::WindowContext& context, const Layout& layout, QWidget* parent);

    db::TableStatements statements() const override;
    // The whole months of the period: the issue window opens on them.
    QDate periodStart() const;
    QDate periodEnd() const;
    // A field of the current row.
    QVariant currentValue(const char* field) const;

private:
    void filterChanged();

    Statement (*m_statement)(const TalonJournalFilter&, const session::TCurrentUser&);
};

} // namespace vorlan::talons
