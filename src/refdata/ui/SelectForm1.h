#pragma once
// The chooser of reference entries: a list of (code, name, extra) entries in a dialog, chosen one at a
// time or ticked several at once.

#include "refdata/Spravochnik.h"

#include <QDialog>
#include <QVariant>

class QPushButton;

namespace vorlan::widgets {
class DataGrid;
class MemTable;
} // namespace vorlan::widgets

namespace vorlan::refdata {

// Dialog "Выберите" over an in-memory table KOD, NAME, DOP.
class TFormSelect1 : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelect1(QWidget* parent = nullptr);
    ~TFormSelect1() override;

    widgets::DataGrid* grid() const { return m_grid; }
    widgets::MemTable& table() const { return *m_table; }
    QPushButton* selectButton() const { return m_select; }

    // Tick boxes on the rows; "Выбрать" then just accepts. Off: the table is shown sorted by KOD.
    void setMulti(bool on);
    // Orders the rows once the table is filled: by KOD, or as added and moved (multiple choice).
    void applyOrder();
    bool isMulti() const { return m_multi; }
    // The extra column DOP, titled "Класс" (the industrial-talon window shows it).
    void showDopColumn();
    void hideCodeColumn();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Enter on a row chooses it

private:
    void onDoubleClick();

    std::unique_ptr<widgets::MemTable> m_table;
    widgets::DataGrid* m_grid = nullptr;
    QPushButton* m_select = nullptr;
    bool m_multi = false;
};

// Shows `list` in TFormSelect1 and returns the chosen entries in `chosen`.
// preselected: an integer id (single choice) or a text of comma-separated ids (multiple choice).
// fitWidth widens the dialog by the longest name; hideCode hides the code column. On OK a single
// choice gives the current row, a multiple choice every ticked row; any other end of the dialog gives
// the preselected entries found in the list. The dialog's owner is `owner` (or the active window);
// when that window is the industrial-talon window the extra column is shown. True on OK.
bool SelectFromSpravochnik(const arraySpravochnik& list, const QVariant& preselected, bool fitWidth,
                           arraySpravochnik& chosen, bool hideCode, bool multi, QWidget* owner = nullptr);

} // namespace vorlan::refdata
