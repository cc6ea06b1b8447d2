#include "refdata/ui/ProprietorForm.h"

#include "db/DataSet.h"
#include "session/TFDB.h"
#include "session/Caches.h"
#include "widgets/Buttons.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBox.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vorlan::refdata {

TProprietorForm::TProprietorForm(session::TFDB& fdb, QWidget* parent) : QDialog(parent), m_fdb(fdb) {
    setObjectName(QStringLiteral("ProprietorForm"));
    setWindowTitle(QStringLiteral("Контрагенты"));
    resize(560, 600);

    InsertButton = widgets::CommandButton(this, "InsertButton", QStringLiteral("Добавить"), QStyle::SP_FileDialogNewFolder);
    UpdateButton = widgets::CommandButton(this, "UpdateButton", QStringLiteral("Изменить"), QStyle::SP_DialogSaveButton);
    DeleteButton = widgets::CommandButton(this, "DeleteButton", QStringLiteral("Удалить"), QStyle::SP_TrashIcon);
    RefreshButton = widgets::CommandButton(this, "RefreshButton", QStringLiteral("Обновить"), QStyle::SP_BrowserReload);
    ExportButton = widgets::CommandButton(this, "ExportButton", QString(), QStyle::SP_DialogSaveButton);
    SelectButton = widgets::CommandButton(this, "SelectButton", QStringLiteral("Выбрать"), QStyle::SP_DialogApplyButton);
    CloseButton = widgets::CommandButton(this, "CloseButton", QStringLiteral("Закрыть"), QStyle::SP_DialogCloseButton);
    // As designed: deleting is off until a rights entry turns it on; the export button is unused.
    DeleteButton->hide();
    DeleteButton->setEnabled(false);
    ExportButton->hide();

    DBGridEh1 = new widgets::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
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
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setDataSet(&m_fdb.Proprietor());
    DBGridEh1->setCellEditable([this](int row, int) {
        return !m_subContractors.contains(DBGridEh1->value(row, QStringLiteral("IND")).toInt());
    });

    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {InsertButton, UpdateButton, DeleteButton, RefreshButton, ExportButton})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(SelectButton);
    bottom->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);

    connect(InsertButton, &QPushButton::clicked, this, &TProprietorForm::InsertButtonClick);
    connect(UpdateButton, &QPushButton::clicked, this, &TProprietorForm::UpdateButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TProprietorForm::DeleteButtonClick);
    connect(RefreshButton, &QPushButton::clicked, this, &TProprietorForm::RefreshButtonClick);
    connect(SelectButton, &QPushButton::clicked, this, &TProprietorForm::SelectButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TProprietorForm::CloseButtonClick);
    connect(DBGridEh1, &widgets::DataGrid::cellDoubleClicked, this, &TProprietorForm::DBGridEh1DblClick);
}

TProprietorForm::~TProprietorForm() {
    delete DBGridEh1; // detach from the shared data set before anything else goes
    DBGridEh1 = nullptr;
}

TProprietorForm* TProprietorForm::OpenAsChild(session::TFDB& fdb, QMdiArea& area, int16_t Ftype) {
    auto* form = new TProprietorForm(fdb);
    form->Ftype = Ftype;
    form->SelectButton->setEnabled(false);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* child = area.addSubWindow(form);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->resize(child->width(), area.viewport()->height());
    child->move(child->x(), 0);
    child->show();
    return form;
}

void TProprietorForm::setExtendetSelect(bool on) {
    fextendet = on;
    DBGridEh1->setTicksVisible(on);
}

void TProprietorForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    DBGridEh1->setColumnTitle(1, QStringLiteral("Псевдоним (наименование) организации"));
    setWindowTitle(QStringLiteral("Контрагенты"));
    const bool editable = UpdateButton->isEnabled() && !UpdateButton->isHidden();
    DBGridEh1->setReadOnly(!editable);
    if (editable)
        DBGridEh1->setAllowedOperations(widgets::Operations(widgets::Operation::Update) |
                                        widgets::Operation::Insert);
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
    if (!m_fdb.SubContractorVisible) return;
    db::Query& q = m_fdb.TMPFIBQuery();
    q.setSql(QStringLiteral("select IND from CARRIERS where SUB_FNAME>''"));
    q.execute();
    while (q.next())
        m_subContractors.insert(q.value(0).toInt());
}

void TProprietorForm::preselect() {
    widgets::DataGrid& grid = *DBGridEh1;
    if (fextendet) {
        if (!Def_CARRIERS.multiselectarray) return;
        for (const int id : *Def_CARRIERS.multiselectarray)
            for (int row = 0; row < grid.rowCount(); ++row)
                if (grid.value(row, QStringLiteral("IND")).toInt() == id) {
                    grid.setTicked(row, true);
                    grid.moveRowToTop(row);
                    break;
                }
        if (grid.rowCount() > 0) grid.setCurrentRow(0);
        return;
    }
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
    if (ds.state() == db::DataSet::State::Edit || ds.state() == db::DataSet::State::Insert) {
        postPending();
        return;
    }
    try {
        ds.append();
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
    if (!widgets::AskYesNo(QStringLiteral("Внимание"), QStringLiteral("Удалить запись?"), QMessageBox::No,
                           QMessageBox::Warning, this))
        return;
    try {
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
    done(fextendet ? All : Ok);
}

void TProprietorForm::CloseButtonClick() {
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

void TProprietorForm::DBGridEh1DblClick() {
    if (!m_dialogMode) return;
    if (DBGridEh1->ticksVisible()) {
        if (DBGridEh1->tickedCount() == 0 && DBGridEh1->currentRow() >= 0)
            DBGridEh1->setTicked(DBGridEh1->currentRow(), true);
        done(All);
        return;
    }
    done(Ok);
}

void TProprietorForm::closeEvent(QCloseEvent* event) {
    if (!postPending()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vorlan::refdata
