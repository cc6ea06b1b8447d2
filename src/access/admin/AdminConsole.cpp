/*
 * A list window over USERS that lets an administrator add, edit, soft-delete and recolour users
 * and manage their rights. The landfill box and the letter strip update m_filter, and statements()
 * turns it into SQL through userListStatements on each refresh. Rows are written through
 * TUser_edit dialogs and storeRow, and every post passes the list's beforePost hook so the last
 * active administrator is kept. One TRightsForm edits the current user's rights or, on its group
 * tab, adds or removes rights for every listed user of one interface type. It follows the current
 * row except while m_reloadSuspended is set.
 */
#include "access/admin/AdminConsole.h"

#include "access/admin/LetterStrip.h"
#include "access/admin/UserEdit.h"
#include "access/ui/TRightsForm.h"
#include "db/DataSet.h"
#include "frame/FormControls.h"
#include "frame/MdiChild.h"
#include "refdata/Spravochnik.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/ui/GetReport.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>

namespace vorlan::access {

namespace {

// Background of rows with DEL 1.
const QColor kDeletedRow(254, 136, 136);
// Background of rows whose PROGVERSION holds the no-program marker.
const QColor kNoProgramRow(136, 254, 153);

// Asked before applying the individual tab's rights to all users of a type.
const QString kIndividualQuestion = QStringLiteral(
    "Данные правила будут задействованы ВСЕХ пользователей\r\nзарегистрированных в программе с "
    "учетом выбранного условия.\r\nПродолжить ?");
// Asked before the group tab changes the rights of every listed user of a type.
const QString kGroupQuestion = QStringLiteral(
    "Данные изменения будут применены для ВСЕХ пользователей\r\nзарегистрированных в программе с "
    "учетом выбранного условия.\r\nПродолжить ?");

bool askWarning(QWidget* parent, const QString& text) {
    // No is the default answer.
    return widgets::AskYesNo(QStringLiteral("Предупреждение"), text, QMessageBox::No, QMessageBox::Question,
                             parent);
}

} // namespace

// The new-user dialog is created once and reset with prepareNew before each insert. m_program is
// this program's own executable, so "Войти" starts another copy of it.
TUserMenager::TUserMenager(const frame::WindowContext& context, QWidget* parent)
    : frame::ListWindow(context,
                        {"UserMenager",
                         QStringLiteral("Управление пользователями"),
                         {frame::Command::Add},
                         frame::CommandBar::Style::Tools,
                         false, // the user administration keeps no rights section
                         -1,
                         QStringLiteral("Удалить запись?"),
                         QMessageBox::Warning},
                        parent),
      m_rightsForm(new TRightsForm(context.fdb, this)),
      m_newUser(new TUser_edit(context.fdb, context.selection, true, this)),
      m_program(QCoreApplication::applicationFilePath()) {
    // Kept so updateButtons can hide it while a row is being edited.
    m_insert = commands().button(frame::Command::Add);
    m_update =
        commands().addButton("UpdateButton", QStringLiteral("Изменить"), QStyle::SP_FileDialogDetailedView);
    m_delete = commands().addButton("DeleteButton", QStringLiteral("Удалить"), QStyle::SP_TrashIcon);
    connect(m_update, &QAbstractButton::clicked, this, &TUserMenager::UpdateButtonClick);
    connect(m_delete, &QAbstractButton::clicked, this, &TUserMenager::DeleteButtonClick);
    connect(
        commands().addButton("CopyButton", QStringLiteral("Копировать права"), QStyle::SP_DialogSaveButton),
        &QAbstractButton::clicked, this, &TUserMenager::CopyButtonClick);
    m_paste =
        commands().addButton("PasteButton", QStringLiteral("Вставить права"), QStyle::SP_DialogOpenButton);
    // Stays disabled until CopyButtonClick has taken rights from a row.
    m_paste->setEnabled(false);
    connect(m_paste, &QAbstractButton::clicked, this, &TUserMenager::PasteButtonClick);
    connect(commands().addButton("SpeedButton5", QStringLiteral("Фильтр по правам"),
                                 QStyle::SP_FileDialogListView),
            &QAbstractButton::clicked, this, &TUserMenager::SpeedButton5Click);
    QAbstractButton* rights = commands().addButton("SpeedButton1", QStringLiteral("Права пользователя"),
                                                   QStyle::SP_DialogYesButton);
    rights->setToolTip(QStringLiteral("Права пользователя на доступ к элементам управления"));
    connect(rights, &QAbstractButton::clicked, this, &TUserMenager::SpeedButton1Click);
    commands().addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Полигон"), this));
    m_poligonBox = frame::controls::selectBox<refdata::TPoligonSelectBox>(this, "PoligonBox");
    m_poligonBox->setExtendetSelect(false); // one landfill
    m_poligonBox->setPoligonInterface(context.selection);
    // No chosen landfill gives 0, which userListStatements treats as every landfill.
    connect(m_poligonBox, &refdata::TSelectBox::OnSelectChange, this, [this] {
        m_filter.poligonId = m_poligonBox->Poligon()._ID.value_or(0);
        refresh();
    });
    top->addWidget(m_poligonBox);
    m_letters = new LetterStrip(this);
    // The strip starts out showing the filter's initial letter cell and deleted-users state.
    m_letters->setState(m_filter.letterCell, m_filter.showDel);
    connect(m_letters, &LetterStrip::cellClicked, this, &TUserMenager::PaintBox1Click);
    top->addWidget(m_letters, 1);
    addTopRow(top);

    auto* bottom = new QWidget(this);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    // Helper that adds a named button to the bottom row; autoDefault is off so none of these
    // buttons becomes the default.
    const auto button = [&](const char* name, const QString& caption, void (TUserMenager::*click)()) {
        auto* b = new QPushButton(caption, bottom);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, click);
        row->addWidget(b);
    };
    button("BitBtn2", QStringLiteral("Печать карты для оператора"), &TUserMenager::BitBtn2Click);
    button("UserInProgramm", QStringLiteral("Войти"), &TUserMenager::UserInProgrammClick);
    row->addStretch();
    auto* close = new QPushButton(QStringLiteral("&Закрыть"), bottom);
    close->setObjectName(QStringLiteral("BitBtn1"));
    connect(close, &QPushButton::clicked, this, [this] { frame::CloseWindow(*this); });
    row->addWidget(close);
    addBottomWidget(bottom);

    addColumns();
    // Every post of the list, from the grid or from storeRow, runs the user checks and may throw.
    list().beforePost = [this](db::DataSet& rows) { userBeforePost(fdb(), rows); };
    // Switches the edit button between Edit and Save as the list enters or leaves editing.
    connect(&list(), &db::DataSet::stateChanged, this, &TUserMenager::updateButtons);
    // The rights form follows the current row.
    connect(&list(), &db::DataSet::currentChanged, this, &TUserMenager::reloadRightsForm);

    // The rights editor of this window: its save button stores the user's rights.
    connect(m_rightsForm->saveButton(), &QPushButton::clicked, this, &TUserMenager::saveUserRights);
    connect(m_rightsForm->templateButton(), &QPushButton::clicked, this, &TUserMenager::N6Click);
    connect(m_rightsForm->allUsersButton(), &QPushButton::clicked, this, &TUserMenager::N3Click);
    // Entering the group tab fixes the interface type the group change will use, so moving the
    // cursor afterwards does not change the group.
    connect(m_rightsForm, &TRightsForm::tabChanged, this, [this](bool group) {
        if (group) m_groupInterface = currentInterface();
        reloadRightsForm();
    });
    resize(1100, 600);
}

TUserMenager::~TUserMenager() = default;

void TUserMenager::addColumns() {
    widgets::DataGrid* g = grid();
    // The grid allows in-place updates only; rows are added and deleted through the buttons.
    g->setReadOnly(false);
    g->setAllowedOperations(widgets::Operation::Update);
    g->addColumn(QStringLiteral("USERNAME"), QStringLiteral("Имя пользователя"), 120).readOnly = true;
    g->addColumn(QStringLiteral("REALFIO"), QStringLiteral("ФИО"), 200);
    widgets::GridColumn& region = g->addColumn(QStringLiteral("REGION"), QStringLiteral("Регион"), 130);
    region.readOnly = true;
    // Key and name lists are built in step from the region cache, so each region id lines up with
    // its name.
    for (const refdata::CachSpravochnik& r : fdb().RegionCach) {
        region.keyList << QString::number(r.id);
        region.pickList << r.name;
    }
    widgets::GridColumn& type = g->addColumn(QStringLiteral("INTERFASEID"), QStringLiteral("Интерфейс"), 170);
    type.keyList = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    type.pickList = interfaceNames();
    widgets::GridColumn& del = g->addColumn(QStringLiteral("DEL"), QStringLiteral("Вход в программу"), 110);
    // The value 1, a deleted user, is not one of the choices, so the grid cannot set it.
    del.keyList = loginStateKeys();
    del.pickList = loginStateNames();
    g->addColumn(QStringLiteral("LASTACCESS"), QStringLiteral("Последний вход"), 130).displayFormat =
        QStringLiteral("dd.mm.yyyy hh:nn:ss");
    g->addColumn(QStringLiteral("PROGVERSION"), QStringLiteral("Версия прог."), 90);
    g->addColumn(QStringLiteral("CARRIERName"), QStringLiteral("Перевозчик"), 160).readOnly = true;
    g->addColumn(QStringLiteral("POLIGONName"), QStringLiteral("Полигон"), 160).readOnly = true;
    g->addColumn(QStringLiteral("Email"), QStringLiteral("Email"), 150);
    g->addColumn(QStringLiteral("IP_ADRESS"), QStringLiteral("Последний вход с IP"), 120);
    g->addColumn(QStringLiteral("COMENT"), QStringLiteral("Коментарий"), 150);
    g->addColumn(QStringLiteral("DOLGNOST"), QStringLiteral("Должность"), 120);
    g->addColumn(QStringLiteral("NTEL"), QStringLiteral("Телефон"), 110);
    // A deleted row takes the red background even when it also carries the no-program marker.
    g->onCellParams = [](const widgets::CellRef& cell, widgets::CellParams& p) {
        if (cell.field(QStringLiteral("DEL")).toInt() == 1)
            p.background = kDeletedRow;
        else if (cell.field(QStringLiteral("PROGVERSION")).toString() == QLatin1String("NOPROG"))
            p.background = kNoProgramRow;
    };
}

db::TableStatements TUserMenager::statements() const {
    // Rebuilt from the current filter on every refresh.
    return userListStatements(m_filter);
}

int TUserMenager::currentInd() const {
    return list().fieldValue(QStringLiteral("IND")).toInt();
}

int TUserMenager::currentInterface() const {
    const QVariant type = list().fieldValue(QStringLiteral("INTERFASEID"));
    // Null becomes -1, as in userFieldsOf.
    return type.isNull() ? -1 : type.toInt();
}

QString TUserMenager::currentRights() const {
    return list().fieldValue(QStringLiteral("RIGHTS")).toString();
}

void TUserMenager::updateButtons() {
    // While a row is edited in the grid the edit button, captioned "Сохранить", takes the place of all three.
    const bool editing = list().isEditing();
    m_insert->setVisible(!editing);
    m_delete->setVisible(!editing);
    m_update->setText(editing ? QStringLiteral("Сохранить") : QStringLiteral("Изменить"));
    // Example: with hints of 80, 80 and 90 the button becomes at least 262 wide, covering the
    // space of all three.
    m_update->setMinimumWidth(editing ? m_insert->sizeHint().width() + m_delete->sizeHint().width() +
                                            m_update->sizeHint().width() + 12
                                      : 0);
}

// ---- new, edited and deleted users

void TUserMenager::openEditor(bool inserting) {
    // The current row's rights are taken before the dialog opens and are used only when the new
    // user is set to copy them.
    if (inserting) {
        const QString copied = hasCurrentRow() ? currentRights() : QString();
        m_newUser->prepareNew(m_filter.poligonId, m_poligonBox->Poligon().Poligonname);
        if (widgets::ExecDialog(*m_newUser) != QDialog::Accepted) return;
        const UserFields f = m_newUser->fields();
        storeRow(true, [&](db::DataSet& row) { writeNewUser(row, f, f.copyRights ? copied : QString()); });
        return;
    }
    // An edit uses a fresh dialog filled from the current row.
    TUser_edit dialog(fdb(), context().selection, false, this);
    dialog.showUser(userFieldsOf(list()));
    if (widgets::ExecDialog(dialog) != QDialog::Accepted) return;
    const UserFields f = dialog.fields();
    storeRow(false, [&](db::DataSet& row) { writeEditedUser(row, f); });
}

void TUserMenager::UpdateButtonClick() {
    // While editing, this button is Save and posts the pending row.
    if (list().isEditing()) {
        postPending();
        return;
    }
    editRow();
}

void TUserMenager::DeleteButtonClick() {
    // While editing, this button discards the pending change.
    if (list().isEditing()) {
        list().cancel();
        return;
    }
    if (!hasCurrentRow()) {
        widgets::ShowMessage(QStringLiteral("Удалять то нечего"), this);
        return;
    }
    if (!widgets::ConfirmDelete(this, QStringLiteral("Удалить запись?"), QMessageBox::Warning)) return;
    // The administrator check runs with DEL 1 before deleteRecord, so if it throws the row is not
    // deleted.
    frame::guarded(this, [this] {
        keepAnAdministrator(fdb(), currentInd(), currentInterface(), 1);
        list().deleteRecord();
    });
    if (m_filter.showDel) refresh(); // the deleted row is listed, in its colour
}

void TUserMenager::CopyButtonClick() {
    if (!hasCurrentRow()) return;
    // Kept until replaced, so it can be pasted onto several users in turn.
    m_copyRights = currentRights();
    m_paste->setEnabled(true);
}

void TUserMenager::PasteButtonClick() {
    // Any pending grid edit is posted first; if that fails, nothing is pasted.
    if (!hasCurrentRow() || !postPending()) return;
    storeRow(false, [this](db::DataSet& row) { row.setFieldValue(QStringLiteral("RIGHTS"), m_copyRights); });
}

// ---- filters

void TUserMenager::PaintBox1Click(int cell) {
    // Cell 31 toggles deleted users. Cells 1 to 30 choose the letter, with 29 and 30 meaning no
    // letter. A click outside any cell gives 0 and only redraws and refreshes.
    if (cell == kShowDeletedCell)
        m_filter.showDel = !m_filter.showDel;
    else if (cell >= 1 && cell < kShowDeletedCell)
        m_filter.letterCell = cell;
    m_letters->setState(m_filter.letterCell, m_filter.showDel);
    refresh();
}

void TUserMenager::SpeedButton5Click() {
    // A separate form in filter mode, whose save button just closes it with accept.
    TRightsForm filter(fdb(), this);
    filter.setFilterForm();
    connect(filter.saveButton(), &QPushButton::clicked, &filter, &QDialog::accept);
    widgets::ExecDialog(filter);
    // Read once the dialog has closed, and becomes the rights condition on U.RIGHTS.
    m_filter.rightsFilter = filter.GetSelectedRightasSQLFilter(QStringLiteral("U.RIGHTS"));
    refresh();
}

// ---- the rights editor on a user

void TUserMenager::nameRightsButtons(int interfaceId) {
    // Empty for an unknown type, so the captions end without a name.
    const QString name = interfaceName(interfaceId);
    m_rightsForm->templateButton()->setText(QStringLiteral("&Сохранить как шаблон для - ") + name);
    m_rightsForm->allUsersButton()->setText(QStringLiteral("&Применить для всех пользователей - ") + name);
}

void TUserMenager::SpeedButton1Click() {
    // A pending edit is posted first, so the form shows the stored rights.
    if (!hasCurrentRow() || !postPending()) return;
    const int type = currentInterface();
    // Rights are edited only for a known interface type, since the template and all-users buttons
    // act on that type.
    if (interfaceName(type).isEmpty()) {
        widgets::ShowError(widgets::ProgramCaption(),
                           QStringLiteral("Неизвестный интерфейс пользователя: %1").arg(type), this);
        return;
    }
    m_rightsForm->SetRigths(currentRights(), 0);
    nameRightsButtons(type);
    m_rightsForm->setIsAdmin(true);
    widgets::ExecDialog(*m_rightsForm);
}

void TUserMenager::reloadRightsForm() {
    // Skipped while this window stores rows itself, while the form is hidden, on the group tab, or
    // with no current row.
    if (m_reloadSuspended || !m_rightsForm->isVisible() || m_rightsForm->isGroupTab() || !hasCurrentRow())
        return;
    m_rightsForm->SetRigths(currentRights(), 0);
    nameRightsButtons(currentInterface());
}

void TUserMenager::saveUserRights() {
    if (!hasCurrentRow()) return;
    {
        // Keeps the form from reloading while the row is stored, since the post can change the
        // current row. The reload happens once, after the scope ends.
        const QScopedValueRollback<bool> suspended(m_reloadSuspended, true);
        const QString rights = m_rightsForm->GetRight();
        const bool stored =
            storeRow(false, [&](db::DataSet& row) { row.setFieldValue(QStringLiteral("RIGHTS"), rights); });
        // When the administrator edits their own row, the session's cached rights are updated too.
        if (stored && currentInd() == fdb().CurrentUser.IND) fdb().CurrentUser.RIGHTS = rights;
    }
    reloadRightsForm();
}

void TUserMenager::N6Click() {
    if (!hasCurrentRow()) return;
    if (!askWarning(m_rightsForm,
                    QStringLiteral("Данные правила будут задействованы по умолчанию\r\nдля всех "
                                   "новых пользователей указанного типа.\r\nПродолжить ?")))
        return;
    // Built from the current row's interface type.
    const db::Statement update = rightsTemplateStatement(m_rightsForm->GetRight(), currentInterface());
    // The rows shown are read again: they would otherwise hold the rights as they were.
    if (frame::guarded(m_rightsForm, [&] { fdb().execEdit(update); })) refresh();
}

void TUserMenager::N3Click() {
    if (!hasCurrentRow()) return;
    // The individual tab overwrites the rights of every user of the current row's type and resets
    // their USERID.
    if (!m_rightsForm->isGroupTab()) {
        if (!askWarning(m_rightsForm, kIndividualQuestion)) return;
        const db::Statement update = rightsForAllStatement(m_rightsForm->GetRight(), currentInterface());
        if (!frame::guarded(m_rightsForm, [&] { fdb().execEdit(update); })) return;
        refresh();
        widgets::ShowMessage(QStringLiteral("Готова"), m_rightsForm);
        return;
    }
    if (!askWarning(m_rightsForm, kGroupQuestion)) return;
    // Keeps the form unchanged while the loop moves the cursor from row to row.
    const QScopedValueRollback<bool> suspended(m_reloadSuspended, true);
    const QString selected = m_rightsForm->GetSelectedRight();
    const bool add = m_rightsForm->addsSelected();
    const int keep = list().currentRow();
    // The users to change, by key: a row that no longer matches the list's filters after its change
    // leaves the list, and the rows after it move up.
    QList<int> users;
    for (int i = 0; i < list().recordCount(); ++i) {
        const QVariant type = list().value(i, QStringLiteral("INTERFASEID"));
        if (!type.isNull() && type.toInt() == m_groupInterface)
            users << list().value(i, QStringLiteral("IND")).toInt();
    }
    for (const int ind : users) {
        int row = -1;
        // Each row is looked up again by key, because earlier stores can remove or shift rows.
        for (int i = 0; i < list().recordCount() && row < 0; ++i)
            if (list().value(i, QStringLiteral("IND")).toInt() == ind) row = i;
        if (row < 0) continue;
        list().setCurrentRow(row);
        const QString changed = groupRightsChange(currentRights(), selected, add);
        // Rows whose rights would not change are not posted.
        if (changed == currentRights()) continue;
        // The loop stops at the first failed store, so later users keep their rights.
        if (!storeRow(false, [&](db::DataSet& r) { r.setFieldValue(QStringLiteral("RIGHTS"), changed); }))
            break;
        if (ind == fdb().CurrentUser.IND) fdb().CurrentUser.RIGHTS = changed;
    }
    // The cursor is restored by position, only while that position still exists; it may now point
    // at another user.
    if (keep >= 0 && keep < list().recordCount()) list().setCurrentRow(keep);
}

// ---- the operator card and the program as the user

void TUserMenager::BitBtn2Click() {
    if (!hasCurrentRow()) return;
    // Only users of interface type 3 get an operator card.
    if (currentInterface() != 3) {
        widgets::ShowMessage(QStringLiteral("Для данного пользователя нельзя"), this);
        return;
    }
    // Without report templates the button does nothing.
    if (!context().templates) return;
    reports::Report report;
    if (!reports::GetReport(*context().templates, QStringLiteral("E_OPERATORKARD"), report,
                            QDate::currentDate(), this))
        return;
    const QString name = list().fieldValue(QStringLiteral("USERNAME")).toString();
    report.setVariable(
        QStringLiteral("QRKOD"),
        operatorCardCode(currentInd(), list().fieldValue(QStringLiteral("POLIGONID")).toInt(), name));
    // The FIO variable receives the login from USERNAME.
    report.setVariable(QStringLiteral("FIO"), name);
    report.setVariable(QStringLiteral("POLIGON"),
                       list().fieldValue(QStringLiteral("POLIGONName")).toString());
    if (!report.prepare()) {
        widgets::ShowError(widgets::ProgramCaption(), report.errorString(), this);
        return;
    }
    reports::ReportPreview preview(report.preparedDocument(), this);
    widgets::ExecDialog(preview);
}

void TUserMenager::UserInProgrammClick() {
    if (!hasCurrentRow()) return;
    qint64 pid = 0;
    // The row's stored password hash is handed to the new copy as its auto-login digest.
    if (!startProgramAsUser(m_program, list().fieldValue(QStringLiteral("HASH")).toString(), &pid)) {
        widgets::ShowError(widgets::ProgramCaption(),
                           QStringLiteral("Не удалось запустить программу %1").arg(m_program), this);
        return;
    }
    // Kept by the window after a successful start.
    m_startedPid = pid;
}

} // namespace vorlan::access
