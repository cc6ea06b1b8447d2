/*
 * Builds the counterparty window over the data module's shared Proprietor data set and drives its
 * commands, its choice and its closing. The constructor lays out two command bars around a grid.
 * showEvent then decides from the Update button whether the grid may be edited, filters the data
 * set to Ftype, loads the sub-contractor ids and moves to the preselected rows. Insert and Delete,
 * while a row is being typed, only store it and stop. Refresh and closing store it first and stop
 * when that fails. In dialog mode a double-click or Enter ends the dialog with Ok, or with All
 * when ticks are shown.
 */
#include "refdata/ui/ProprietorForm.h"

#include "frame/CommandBar.h"
#include "frame/MdiChild.h"
#include "frame/WindowFrame.h"

#include "db/DataSet.h"
#include "refdata/RefDataStatements.h"
#include "refdata/ui/Choosers.h"
#include "session/Caches.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBox.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QVBoxLayout>

namespace vorlan::refdata {

TProprietorForm::TProprietorForm(session::TFDB& fdb, QWidget* parent) : QDialog(parent), m_fdb(fdb) {
    setObjectName(QStringLiteral("ProprietorForm"));
    setWindowTitle(QStringLiteral("Контрагенты"));
    resize(560, 600);

    auto* commands = new frame::CommandBar(this);
    InsertButton = commands->add(frame::Command::Add);
    UpdateButton = commands->add(frame::Command::Edit);
    UpdateButton->setIcon(
        style()->standardIcon(QStyle::SP_DialogSaveButton)); // it stores the row being typed
    DeleteButton = commands->add(frame::Command::Delete);
    RefreshButton = commands->add(frame::Command::Refresh);
    ExportButton = commands->add(frame::Command::Export, "ExportButton", QString());
    commands->addStretch();
    auto* closing = new frame::CommandBar(this);
    closing->addStretch();
    SelectButton =
        closing->addButton("SelectButton", QStringLiteral("Выбрать"), QStyle::SP_DialogApplyButton);
    CloseButton = closing->add(frame::Command::Close);
    // Deleting stays off until a rights entry turns it on; the export button is not used here.
    DeleteButton->hide();
    DeleteButton->setEnabled(false);
    ExportButton->hide();

    DBGridEh1 = new widgets::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The hidden IND column carries each row's id; the key field, the preselection and the
    // sub-contractor check all read it by this name.
    widgets::GridColumn ind;
    ind.field = QStringLiteral("IND");
    ind.title = QStringLiteral("Код");
    ind.visible = false;
    ind.readOnly = true;
    DBGridEh1->addColumn(ind);
    DBGridEh1->addColumn(QStringLiteral("Fname"), QStringLiteral("Псевдоним (наименование) организации"),
                         480);
    DBGridEh1->setColumnStretch(1);
    DBGridEh1->setKeyField(QStringLiteral("IND"));
    DBGridEh1->setSearchPanelVisible(true);
    DBGridEh1->setAlternatingRowColors(true);
    // The grid starts read-only; showEvent opens it for edits only when the Update command is
    // enabled and not hidden at show time.
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setDataSet(&m_fdb.Proprietor());
    // Name cells of sub-contractor rows (ids in m_subContractors) stay locked even in an editable
    // grid; see loadSubContractors.
    DBGridEh1->setCellEditable([this](int row, int) {
        return !m_subContractors.contains(DBGridEh1->value(row, QStringLiteral("IND")).toInt());
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(commands);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(closing);

    connect(InsertButton, &QAbstractButton::clicked, this, &TProprietorForm::InsertButtonClick);
    connect(UpdateButton, &QAbstractButton::clicked, this, &TProprietorForm::UpdateButtonClick);
    connect(DeleteButton, &QAbstractButton::clicked, this, &TProprietorForm::DeleteButtonClick);
    connect(RefreshButton, &QAbstractButton::clicked, this, &TProprietorForm::RefreshButtonClick);
    connect(SelectButton, &QAbstractButton::clicked, this, &TProprietorForm::SelectButtonClick);
    connect(CloseButton, &QAbstractButton::clicked, this, &TProprietorForm::CloseButtonClick);
    connect(DBGridEh1, &widgets::DataGrid::cellDoubleClicked, this, &TProprietorForm::DBGridEh1DblClick);
}

TProprietorForm::~TProprietorForm() {
    delete DBGridEh1; // detach from the shared data set before anything else goes
    DBGridEh1 = nullptr;
}

// Ftype is set before the first show because showEvent filters the shared data set by it.
TProprietorForm* TProprietorForm::ListWindow(session::TFDB& fdb, int16_t ftype) {
    auto* form = new TProprietorForm(fdb);
    form->Ftype = ftype;
    form->SelectButton->setEnabled(false);
    frame::ApplyRightsOnFirstShow(*form, fdb, QString()); // the section of its object name
    return form;
}

// Hiding Update here also keeps the grid read-only, since showEvent derives editability from that
// button.
void TProprietorForm::setEditable(bool on) {
    for (QAbstractButton* b : {InsertButton, UpdateButton, DeleteButton})
        b->setVisible(on);
}

// With ticks on, preselect ticks the ids of Def_CARRIERS.multiselectarray, and Select or a
// double-click end with All instead of Ok.
void TProprietorForm::setExtendetSelect(bool on) {
    m_extendet = on;
    DBGridEh1->setTicksVisible(on);
}

void TProprietorForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    DBGridEh1->setColumnTitle(1, QStringLiteral("Псевдоним (наименование) организации"));
    setWindowTitle(QStringLiteral("Контрагенты"));
    const bool editable = UpdateButton->isEnabled() && !UpdateButton->isHidden();
    DBGridEh1->setReadOnly(!editable);
    // Only updating and inserting are granted to the grid; rows are deleted through
    // DeleteButtonClick.
    if (editable)
        DBGridEh1->setAllowedOperations(widgets::Operations(widgets::Operation::Update) |
                                        widgets::Operation::Insert);
    // A database failure is shown, yet preselect still runs over whatever rows the data set holds.
    try {
        ProprietorFilter(m_fdb, Ftype);
        loadSubContractors();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
    preselect();
}

// With sub-contractors shown, a sub-contractor's name cell holds "SUB_FNAME (FNAME)"; the fixed update
// statement would write that whole text into FNAME, so such rows are not renamed in the grid.
void TProprietorForm::loadSubContractors() {
    m_subContractors.clear();
    // The first column of each result row is taken as a sub-contractor id.
    if (!m_fdb.SubContractorVisible) return;
    m_fdb.read(refdata::SubContractorsStatement(),
               [this](const db::Query& q) { m_subContractors.insert(q.value(0).toInt()); });
}

void TProprietorForm::preselect() {
    widgets::DataGrid& grid = *DBGridEh1;
    // Multiple choice: each id of the array found among the rows is ticked and moved to the top,
    // and the search for that id stops at its first match. Ids with no row are skipped.
    if (m_extendet) {
        if (!Def_CARRIERS.multiselectarray) return;
        for (const int id : *Def_CARRIERS.multiselectarray)
            for (int row = 0; row < grid.rowCount(); ++row)
                if (grid.value(row, QStringLiteral("IND")).toInt() == id) {
                    grid.setTicked(row, true);
                    grid.moveRowToTop(row);
                    break;
                }
        // After the rows are rearranged the cursor goes to the first row.
        if (grid.rowCount() > 0) grid.setCurrentRow(0);
        return;
    }
    // Single choice: the row whose IND equals _id becomes current; without _id or a match the
    // cursor stays where it is.
    if (!Def_CARRIERS._id) return;
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.value(row, QStringLiteral("IND")).toInt() == *Def_CARRIERS._id) {
            grid.setCurrentRow(row);
            return;
        }
}

void TProprietorForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) DBGridEh1->activateSearchPanel();
}

// Returns false when posting throws (the error is shown) or when the data set is still outside
// Browse state; a closed data set counts as nothing pending.
bool TProprietorForm::postPending() {
    try {
        DBGridEh1->postEdits();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
        return false;
    }
    return !m_fdb.Proprietor().isActive() || m_fdb.Proprietor().state() == db::DataSet::State::Browse;
}

void TProprietorForm::InsertButtonClick() {
    db::DataSet& ds = m_fdb.Proprietor();
    // A row being typed is stored instead of a second row being appended, and the click ends
    // there.
    if (ds.state() == db::DataSet::State::Edit || ds.state() == db::DataSet::State::Insert) {
        postPending();
        return;
    }
    try {
        ds.append();
        // The new row gets the window's kind, so it belongs to the rows the window filters for.
        ds.setFieldValue(QStringLiteral("FTYPE"), int(Ftype));
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
        return;
    }
    DBGridEh1->editCurrentCell();
}

void TProprietorForm::UpdateButtonClick() {
    postPending();
}

void TProprietorForm::DeleteButtonClick() {
    db::DataSet& ds = m_fdb.Proprietor();
    if (ds.state() == db::DataSet::State::Edit || ds.state() == db::DataSet::State::Insert) {
        postPending();
        return;
    }
    const int row = DBGridEh1->currentRow();
    if (row < 0) return;
    if (!widgets::ConfirmDelete(this, QStringLiteral("Удалить запись?"), QMessageBox::Warning)) return;
    try {
        // The grid's row is translated to the data source's row before deleting.
        DBGridEh1->source()->deleteRow(DBGridEh1->sourceRow(row));
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

void TProprietorForm::RefreshButtonClick() {
    // A row still being typed is stored first; when it cannot be, it stays on screen to be corrected.
    if (!postPending()) return;
    db::DataSet& ds = m_fdb.Proprietor();
    try {
        ds.close();
        ds.open();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

void TProprietorForm::SelectButtonClick() {
    // The caller reads the ticked rows after All, the current row after Ok.
    done(m_extendet ? All : Ok);
}

void TProprietorForm::CloseButtonClick() {
    frame::CloseWindow(*this);
}

void TProprietorForm::reject() {
    // Hiding the list window would leave its frame empty in the main window's area.
    if (!m_dialogMode && !m_closing && qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame::CloseWindow(*this);
        return;
    }
    QDialog::reject();
}

void TProprietorForm::DBGridEh1DblClick() {
    if (!m_dialogMode) return;
    if (DBGridEh1->ticksVisible()) {
        // With nothing ticked, the current row is ticked, so All carries at least that row when
        // one exists.
        if (DBGridEh1->tickedCount() == 0 && DBGridEh1->currentRow() >= 0)
            DBGridEh1->setTicked(DBGridEh1->currentRow(), true);
        done(All);
        return;
    }
    done(Ok);
}

void TProprietorForm::keyPressEvent(QKeyEvent* event) {
    // Only the keys isEnterOnRows accepts on the grid choose a row; all other keys keep the
    // dialog's handling.
    if (m_dialogMode && isEnterOnRows(*event, *DBGridEh1)) {
        DBGridEh1DblClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TProprietorForm::closeEvent(QCloseEvent* event) {
    if (!postPending()) {
        // The window stays open with the unsaved row on screen to be corrected.
        event->ignore();
        return;
    }
    const QScopedValueRollback closing(m_closing, true);
    QDialog::closeEvent(event);
}

} // namespace vorlan::refdata
