#pragma once
// The counterparty window "Контрагенты": the shared counterparty data set of one kind, renamed in the
// grid, added and (softly) deleted; opened from the menu as an MDI child or by SelectCarriers as the
// choice dialog (single choice, or ticks for several).

#include "refdata/SelectionRecords.h"

#include <QDialog>
#include <QSet>

#include <cstdint>

class QAbstractButton;

namespace vorlan::session {
class TFDB;
}

namespace vorlan::widgets {
class DataGrid;
}

namespace vorlan::refdata {

class TProprietorForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool ExtendetSelect READ ExtendetSelect WRITE setExtendetSelect)

public:
    // The dialog's results: "Выбрать" in single choice gives Ok, in multiple choice All.
    enum Result { Cancelled = QDialog::Rejected, Ok = QDialog::Accepted, All = 2 };

    explicit TProprietorForm(session::TFDB& fdb, QWidget* parent = nullptr);
    ~TProprietorForm() override;

    // The list window of the main menu for one counterparty kind: "Выбрать" disabled.
    static TProprietorForm* ListWindow(session::TFDB& fdb, int16_t ftype);

    int16_t Ftype = 0;            // counterparty kind shown
    TSelectCARRIERS Def_CARRIERS; // preselected when shown as a dialog
    bool ExtendetSelect() const { return m_extendet; }
    void setExtendetSelect(bool on);
    // The double-click chooses (only the choice dialog does this).
    void setDialogMode(bool on) { m_dialogMode = on; }
    // Without the commands that add, change and delete counterparties (the choice dialog).
    void setEditable(bool on);

    widgets::DataGrid* grid() const { return DBGridEh1; }

    void InsertButtonClick();
    void UpdateButtonClick();
    void DeleteButtonClick();
    void RefreshButtonClick();
    void SelectButtonClick();
    void CloseButtonClick();

    // Escape: the choice dialog is cancelled; the list window closes with its frame.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override; // FormShow
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Enter on a row chooses it
    void changeEvent(QEvent* event) override;      // activation: the search panel takes the focus

private:
    QAbstractButton* InsertButton = nullptr;
    QAbstractButton* UpdateButton = nullptr;
    QAbstractButton* DeleteButton = nullptr;
    QAbstractButton* RefreshButton = nullptr;
    QAbstractButton* ExportButton = nullptr;
    QAbstractButton* SelectButton = nullptr;
    QAbstractButton* CloseButton = nullptr;

    void DBGridEh1DblClick();
    void preselect();
    void loadSubContractors();
    bool postPending();

    session::TFDB& m_fdb;
    widgets::DataGrid* DBGridEh1 = nullptr;
    bool m_extendet = false;
    bool m_dialogMode = false;
    bool m_closing = false;
    QSet<int> m_subContractors; // rows that show a display expression, not their own name
};

} // namespace vorlan::refdata
