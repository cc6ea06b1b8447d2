/*
 * Runs the template-version window: a toolbar of commands and filters above an editable grid bound
 * to a data set that reads through the session's select transaction and writes through its edit
 * transaction. RefreshList rebuilds the list statement from the date filter and the search text
 * each time the window is shown or refreshed. Adding and editing go through the TTemplateEdit
 * dialog and write its fields into the row with append or edit, then post. Loading puts a file's
 * bytes and checksum into the row, and saving writes those bytes to disk. Adding, loading,
 * refreshing and closing first post any unfinished grid edit and stop when that post fails.
 */
#include "reports/ui/TTemplateForm.h"

#include "frame/CommandBar.h"
#include "frame/MdiChild.h"
#include "frame/WindowFrame.h"

#include "access/ui/ApplyRights.h"
#include "db/DataSet.h"
#include "reports/TemplateFile.h"
#include "reports/TemplateStatements.h"
#include "reports/TemplateStore.h"
#include "reports/ui/TTemplateEdit.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/DialogRunner.h"
#include "widgets/FlowLayout.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorlan::reports {
namespace {

// The file's name without its last four characters (".vrt", ".php" and the like).
QString stem(const QString& fileName) {
    // std::max keeps the count from going negative: "report.vrt" has 10 characters and gives
    // "report", while a three-character name gives -1, clamped to 0, so an empty stem.
    return fileName.left(std::max<qsizetype>(0, fileName.size() - 4));
}

} // namespace

// Both dialogs are the Qt static file dialogs with an empty caption; the last argument receives
// the filter entry the user picked.
TemplateFileDialogs NativeTemplateFileDialogs() {
    TemplateFileDialogs dialogs;
    dialogs.open = [](QWidget* parent, const QString& dir, const QString& filter, QString* selected) {
        return QFileDialog::getOpenFileName(parent, QString(), dir, filter, selected);
    };
    dialogs.save = [](QWidget* parent, const QString& dir, const QString& filter, QString* selected) {
        return QFileDialog::getSaveFileName(parent, QString(), dir, filter, selected);
    };
    return dialogs;
}

// m_fdb and m_store are references into the context, so the context's data module and template
// store must live longer than the window.
TTemplate_form::TTemplate_form(const frame::WindowContext& context, QWidget* parent)
    : QWidget(parent), m_fdb(context.fdb), m_store(*context.templates),
      m_reports(std::make_unique<db::DataSet>(m_fdb.database(), m_fdb.SelectTransaction(),
                                              m_fdb.EditTransaction())) {
    setObjectName(QStringLiteral("Template_form"));
    setWindowTitle(QStringLiteral("Шаблоны документов"));
    resize(1000, 600);

    m_reports->setObjectName(QStringLiteral("reports"));

    // buildToolbar creates m_closing and buildGrid creates DBGridEh1, so both must run before the
    // layout below uses them.
    QWidget* toolbar = buildToolbar();
    buildGrid();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_closing);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);

    // With this context Escape closes the window only while the focus is inside it, not while it
    // is in some other window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &TTemplate_form::CloseButtonClick);
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QStringLiteral("Template_form"));
}

TTemplate_form::~TTemplate_form() {
    delete DBGridEh1; // the grid lets go of the data set before the data set goes
    DBGridEh1 = nullptr;
}

QWidget* TTemplate_form::buildToolbar() {
    auto* commands = new frame::CommandBar(this, frame::CommandBar::Style::Tools);
    InsertButton = commands->add(frame::Command::Add);
    UpdateButton = commands->add(frame::Command::Edit);
    DeleteButton = commands->add(frame::Command::Delete);
    LoadButton = commands->addButton("LoadButton", QStringLiteral("Загрузить / обновить документ "),
                                     QStyle::SP_DialogOpenButton);
    SaveButton =
        commands->addButton("SaveButton", QStringLiteral("Сохранить и открыть"), QStyle::SP_DialogSaveButton);
    RefreshButton = commands->add(frame::Command::Refresh);
    auto* closing = new frame::CommandBar(this);
    ClearCacheButton = closing->addButton("ClearCacheButton", QStringLiteral("Очистить кеш"));
    CloseButton = closing->add(frame::Command::Close);
    m_closing = closing;

    DT1Check = new QCheckBox(this);
    DT1Check->setObjectName(QStringLiteral("DT1Check"));
    // The date filter starts ticked, so the first list is filtered by today's date.
    DT1Check->setChecked(true);
    DT1 = new widgets::DateBox(QDate::currentDate(), this);
    DT1->setObjectName(QStringLiteral("DT1"));
    connect(DT1Check, &QCheckBox::toggled, DT1, &QWidget::setEnabled);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setClearButtonEnabled(true);
    Edit1->setMinimumWidth(200);

    // clicked carries no modifiers, so the keyboard state is queried at the moment of the click;
    // Shift then makes the new version a copy of the current row.
    connect(InsertButton, &QAbstractButton::clicked, this,
            [this] { InsertButtonClick(QApplication::queryKeyboardModifiers()); });
    connect(UpdateButton, &QAbstractButton::clicked, this, &TTemplate_form::UpdateButtonClick);
    connect(DeleteButton, &QAbstractButton::clicked, this, &TTemplate_form::DeleteButtonClick);
    connect(LoadButton, &QAbstractButton::clicked, this, &TTemplate_form::LoadButtonClick);
    connect(SaveButton, &QAbstractButton::clicked, this, &TTemplate_form::SaveButtonClick);
    connect(RefreshButton, &QAbstractButton::clicked, this, &TTemplate_form::RefreshList);
    connect(ClearCacheButton, &QAbstractButton::clicked, this, &TTemplate_form::ClearCacheButtonClick);
    connect(CloseButton, &QAbstractButton::clicked, this, &TTemplate_form::CloseButtonClick);

    // The commands, the date and the search wrap onto further lines in a narrow window.
    auto* toolbar = new QWidget(this);
    auto* flow = new widgets::FlowLayout(toolbar, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(commands);
    // Each caption and its fields share one box, so the flow layout moves them as a unit and never
    // puts a label and its field on different lines.
    const auto group = [toolbar, flow](const QString& caption, std::initializer_list<QWidget*> fields) {
        auto* box = new QWidget(toolbar);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(caption, box));
        for (QWidget* field : fields)
            row->addWidget(field);
        flow->addWidget(box);
    };
    group(QStringLiteral("Дата действия"), {DT1Check, DT1});
    group(QStringLiteral("Поиск по шаблонам"), {Edit1});
    return toolbar;
}

void TTemplate_form::buildGrid() {
    DBGridEh1 = new widgets::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    widgets::DataGrid& g = *DBGridEh1;
    widgets::GridColumn versions;
    versions.field = QStringLiteral("VERSIONS");
    versions.title = QStringLiteral("VERSIONS");
    versions.visible = false;
    g.addColumn(versions);
    // ID, key, file name and edit date are read-only; dates, information and the parameter columns
    // can be changed in the cell.
    g.addColumn(QStringLiteral("ID"), QStringLiteral("Код"), 50).readOnly = true;
    g.addColumn(QStringLiteral("KNAME"), QStringLiteral("Код"), 160).readOnly = true;
    g.addColumn(QStringLiteral("BEGINFROM"), QStringLiteral("Действует|С"), 80).displayFormat =
        QStringLiteral("dd.mm.yyyy");
    g.addColumn(QStringLiteral("ENDTO"), QStringLiteral("Действует|по"), 80).displayFormat =
        QStringLiteral("dd.mm.yyyy");
    g.addColumn(QStringLiteral("FILENAME_T"), QStringLiteral("Файл"), 160).readOnly = true;
    g.addColumn(QStringLiteral("INFO"), QStringLiteral("Дополнительная информация"), 240);
    g.addColumn(QStringLiteral("EXTPARAM"), QStringLiteral("Параметр|Значение"), 80);
    g.addColumn(QStringLiteral("EXTPARAM_INFO"), QStringLiteral("Параметр|Описание"), 180);
    g.addColumn(QStringLiteral("EDITDATE"), QStringLiteral("Последнее изменение"), 160).readOnly = true;
    g.setKeyField(QStringLiteral("ID"));
    g.setAlternatingRowColors(true);
    // Cells are changed in place; rows are added and deleted only through the toolbar.
    g.setAllowedOperations(widgets::Operations(widgets::Operation::Update));
    g.setDataSet(m_reports.get());
}

void TTemplate_form::showEvent(QShowEvent* event) {
    // Every show event, not only the first, reloads the list, so showing the window again picks up
    // changes made elsewhere.
    QWidget::showEvent(event);
    RefreshList();
}

void TTemplate_form::RefreshList() {
    if (!postPending()) return; // a version being typed is stored first, never dropped
    const std::optional<QDate> date =
        DT1Check->isChecked() ? std::optional<QDate>(DT1->date()) : std::nullopt;
    const db::TableStatements s = buildTemplateListStatement(date, Edit1->text());
    // The set is closed before its statements change and reopened after; if any step throws, the
    // error is shown and the list may stay closed.
    try {
        m_reports->close();
        m_reports->setStatements(s);
        m_reports->open();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

bool TTemplate_form::isEditing() const {
    // Edit and Insert are the states that hold unposted changes; every other state means nothing
    // is pending.
    const db::DataSet::State state = m_reports->state();
    return state == db::DataSet::State::Edit || state == db::DataSet::State::Insert;
}

bool TTemplate_form::postPending() {
    // A cell editor's text is moved into the row first, otherwise the post would miss what is
    // being typed.
    DBGridEh1->postEdits();
    try {
        // A failed post is shown, not rethrown; the row stays in edit state, so the false result
        // stops the caller.
        if (isEditing()) m_reports->post();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
    return !isEditing();
}

bool TTemplate_form::editorOpen() const {
    // Cell editors are children of the grid's viewport, so focus inside it means a cell is being
    // edited.
    const QWidget* focus = QApplication::focusWidget();
    return focus && DBGridEh1->view()->viewport()->isAncestorOf(focus);
}

bool TTemplate_form::hasCurrentRow() const {
    // A row counts only when the set is open, positioned on a row, and the row's ID is not null,
    // so an empty list or a row whose ID is still null is refused.
    return m_reports->isActive() && m_reports->currentRow() >= 0 &&
           !m_reports->fieldValue(QStringLiteral("ID")).isNull();
}

TemplateVersionFields TTemplate_form::currentFields() const {
    TemplateVersionFields f;
    const auto text = [this](const char* field) {
        return m_reports->fieldValue(QLatin1String(field)).toString();
    };
    // A version without dates keeps the dialog's own dates.
    if (const QDate begin = m_reports->fieldValue(QStringLiteral("BEGINFROM")).toDate(); begin.isValid())
        f.BEGINFROM = begin;
    if (const QDate end = m_reports->fieldValue(QStringLiteral("ENDTO")).toDate(); end.isValid())
        f.ENDTO = end;
    f.KNAME = text("KNAME");
    f.EXTPARAM = text("EXTPARAM");
    f.EXTPARAM_INFO = text("EXTPARAM_INFO");
    f.VERIFI_IDS = text("VERIFI_IDS");
    return f;
}

void TTemplate_form::putFields(const TemplateVersionFields& f) {
    db::DataSet& ds = *m_reports;
    // Callers put the set into edit or append state before this and post afterwards; this only
    // sets the six fields.
    ds.setFieldValue(QStringLiteral("EXTPARAM"), f.EXTPARAM);
    ds.setFieldValue(QStringLiteral("EXTPARAM_INFO"), f.EXTPARAM_INFO);
    ds.setFieldValue(QStringLiteral("KNAME"), f.KNAME);
    ds.setFieldValue(QStringLiteral("BEGINFROM"), f.BEGINFROM);
    ds.setFieldValue(QStringLiteral("ENDTO"), f.ENDTO);
    ds.setFieldValue(QStringLiteral("VERIFI_IDS"), f.VERIFI_IDS);
}

void TTemplate_form::InsertButtonClick(Qt::KeyboardModifiers modifiers) {
    if (!m_reports->isActive() || !postPending()) return;
    TTemplateEdit dialog(this);
    dialog.setWindowTitle(QStringLiteral("Новый шаблон"));
    // With no rows or no current row the dialog keeps its defaults; otherwise Shift copies all six
    // fields, and a plain click copies only the key, so a new version of the same template starts
    // from its name.
    if (m_reports->recordCount() > 0 && m_reports->currentRow() >= 0) {
        if (modifiers.testFlag(Qt::ShiftModifier))
            dialog.setFields(currentFields());
        else
            dialog.setKey(m_reports->fieldValue(QStringLiteral("KNAME")).toString());
    }
    // The row is appended only after the dialog is accepted, so cancelling leaves the data set
    // unchanged.
    if (widgets::ExecDialog(dialog) != QDialog::Accepted) return;
    try {
        m_reports->append();
        putFields(dialog.fields());
        m_reports->post();
    } catch (const std::exception& e) {
        // cancel drops the appended row, so a failed post leaves no half-filled row in the list.
        m_reports->cancel();
        widgets::ShowDatabaseError(e, this);
    }
}

void TTemplate_form::UpdateButtonClick() {
    if (!hasCurrentRow()) return;
    TTemplateEdit dialog(this);
    dialog.setFields(currentFields());
    if (widgets::ExecDialog(dialog) != QDialog::Accepted) return;
    try {
        // The row enters edit state only after the dialog is accepted, so cancelling changes
        // nothing.
        m_reports->edit();
        putFields(dialog.fields());
        m_reports->post();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

void TTemplate_form::DeleteButtonClick() {
    // While a cell is being edited, the first click only posts that edit and returns; deleting
    // needs a second click.
    if (isEditing() || editorOpen()) {
        postPending();
        return;
    }
    if (!hasCurrentRow()) return;
    if (!widgets::ConfirmDelete(this, QStringLiteral("Удалить документ"))) return;
    try {
        m_reports->deleteRecord();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

void TTemplate_form::LoadButtonClick() {
    if (!hasCurrentRow() || !postPending()) return;
    // FILENAME is read before the edit: its stem names the extra filter entry, e.g. "act.vrt"
    // gives "(act.*)", and whether it is empty decides below if the loaded file's name is stored.
    const QString fileName = m_reports->fieldValue(QStringLiteral("FILENAME")).toString();
    const QString own = QStringLiteral("Шаблон (%1.*)").arg(stem(fileName));
    const QString filter =
        QStringLiteral("Шаблон Vorlan (*.vrt);;Шаблон PHP (*.php);;Все файлы (*.*);;") + own;
    // The row's own entry is preselected, so the dialog first lists the files that share the
    // stored name.
    QString selected = own;
    const QString path = fileDialogs.open(this, QString(), filter, &selected);
    if (path.isEmpty()) return;

    QString error;
    const std::optional<TemplateFileChange> change = readTemplateFile(path, &error);
    if (!change) {
        widgets::ShowError(widgets::ProgramCaption(), error, this);
        return;
    }
    try {
        m_reports->edit();
        // The bytes and the checksum are written together so they always describe the same
        // content; when replacesBytes is false only the file name can change.
        if (change->replacesBytes) {
            m_reports->setFieldValue(QStringLiteral("REPORT"), change->bytes);
            m_reports->setFieldValue(QStringLiteral("CRC32"), qint64(change->crc32));
        }
        // The version keeps the name of the first file loaded into it.
        if (fileName.isEmpty()) m_reports->setFieldValue(QStringLiteral("FILENAME"), change->fileName);
        m_reports->post();
    } catch (const std::exception& e) {
        m_reports->cancel();
        widgets::ShowDatabaseError(e, this);
    }
}

void TTemplate_form::SaveButtonClick() {
    if (!hasCurrentRow()) return;
    // DefSaveDir is filled here once and never changed by a save, so every save dialog opens in
    // the same folder.
    if (DefSaveDir.isEmpty()) DefSaveDir = QCoreApplication::applicationDirPath();
    // Only the last path component is kept, so a stored name that includes folders still proposes
    // a plain file name.
    const QString fileName =
        QFileInfo(m_reports->fieldValue(QStringLiteral("FILENAME")).toString()).fileName();
    const QString name = stem(fileName);
    const QString first = QStringLiteral("Шаблон Vorlan (%1.vrt)").arg(name);
    const QString filter = first + QStringLiteral(";;Шаблон PHP (%1.php)").arg(name);
    QString selected = first;
    QString path = fileDialogs.save(this, QDir(DefSaveDir).filePath(fileName), filter, &selected);
    // Cancelling, or choosing the PHP entry, writes nothing; only the Vorlan entry goes on.
    if (path.isEmpty() || selected != first) return;

    // The bytes are checked after the dialog, so an empty REPORT is reported only once a path has
    // been chosen.
    const QByteArray bytes = m_reports->fieldValue(QStringLiteral("REPORT")).toByteArray();
    if (bytes.isEmpty()) {
        widgets::ShowMessage(QStringLiteral("Файл не прикреплен"), this);
        return;
    }
    const QFileInfo target(path);
    // A name typed with a .php ending still gets the Vorlan suffix in the same folder: "a.b.php"
    // becomes "a.b.vrt", since completeBaseName keeps every part before the last dot.
    if (target.suffix().compare(QLatin1String("php"), Qt::CaseInsensitive) == 0)
        path = target.dir().filePath(target.completeBaseName() + QStringLiteral(".vrt"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    // A short write counts as failure, like a failed open or commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        widgets::ShowError(widgets::ProgramCaption(),
                           QStringLiteral("Файл «%1» не записан: %2").arg(path, file.errorString()), this);
    }
}

void TTemplate_form::ClearCacheButtonClick() {
    // Only the store's documents held in memory are dropped; the list and its data set are not
    // touched.
    m_store.ClearDocumentCache();
}

void TTemplate_form::CloseButtonClick() {
    frame::CloseWindow(*this);
}

void TTemplate_form::closeEvent(QCloseEvent* event) {
    // Closing is refused while a pending edit cannot be posted, so the typed values stay and the
    // error has been shown.
    if (!postPending()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace vorlan::reports
