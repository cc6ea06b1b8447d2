/*
 * A list window: a command bar above a data grid bound to a DataSet on the session's select and
 * edit transactions. Bar commands are dispatched by run, and database errors are caught by guarded
 * and shown as a message. Loading waits for the first show, which restores the grid layout and
 * then refreshes. Before refreshing, adding, editing or closing, a row being edited is posted, and
 * a failed post stops the action. With editInGrid, rows are edited in the grid itself; otherwise
 * through openEditor and storeRow.
 */
#include "frame/ListWindow.h"

#include "frame/MdiChild.h"
#include "frame/WindowFrame.h"

#include "db/DataSet.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/DridToExcel.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <utility>

namespace vorlan::frame {

// Only std::exception is caught and shown, giving false; any other exception passes through.
bool guarded(QWidget* window, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, window);
        return false;
    }
}

ListWindow::ListWindow(const WindowContext& context, Setup setup, QWidget* parent)
    : QWidget(parent), m_context(context), m_setup(std::move(setup)),
      m_list(std::make_unique<db::DataSet>(context.fdb.database(), context.fdb.SelectTransaction(),
                                           context.fdb.EditTransaction())) {
    setObjectName(QLatin1String(m_setup.objectName));
    setWindowTitle(m_setup.caption);

    m_commands = new CommandBar(this, m_setup.style);
    // std::exchange yields the old flag, so the stretch goes in once, before the first right-hand
    // command. For example, {Add, Edit, Refresh, Close} lays out Add, Edit, stretch, Refresh,
    // Close.
    bool stretched = false; // refreshing, exporting and closing stand at the right
    for (const Command command : m_setup.commands) {
        const bool right =
            command == Command::Refresh || command == Command::Export || command == Command::Close;
        if (right && !std::exchange(stretched, true)) m_commands->addStretch();
        m_commands->add(command);
    }
    connect(m_commands, &CommandBar::triggered, this, &ListWindow::run);

    m_grid = new widgets::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setReadOnly(!m_setup.editInGrid);
    m_grid->setDataSet(m_list.get());
    // Only a grid edited in place follows the data set's state.
    if (m_setup.editInGrid) connect(m_list.get(), &db::DataSet::stateChanged, this, &ListWindow::followState);
    connect(m_grid, &widgets::DataGrid::cellDoubleClicked, this,
            [this] { // a grid edited in place edits the cell
                if (!m_setup.editInGrid && commandAllowed(Command::Edit)) editRow();
            });

    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(m_commands);
    m_layout->addWidget(m_grid, 1);

    if (m_setup.rights) ApplyRightsOnFirstShow(*this, fdb(), QString()); // the section of its object name
}

ListWindow::~ListWindow() = default;

void ListWindow::addTopRow(QLayout* row) {
    m_layout->insertLayout(m_topRows++, row);
}

void ListWindow::addTopWidget(QWidget* widget) {
    m_layout->insertWidget(m_topRows++, widget);
}

void ListWindow::addBottomWidget(QWidget* widget) {
    m_layout->addWidget(widget);
}

void ListWindow::placeCommandsIn(QBoxLayout* row, int stretch) {
    m_layout->removeWidget(m_commands);
    row->addWidget(m_commands, stretch);
}

void ListWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows, after a hide, neither restore the layout again nor reload.
    if (m_shown) return;
    m_shown = true;
    if (m_setup.gridLayout >= 0) KeepGridLayout(*this, *m_grid, fdb(), m_setup.gridLayout);
    refresh();
}

void ListWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseWindow(*this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ListWindow::closeEvent(QCloseEvent* event) {
    // When the pending row posts, the window closes normally. When it fails, the user chooses: Yes
    // drops the row and closes, No keeps the window open.
    if (m_list->isEditing() && !postPending()) {
        const bool drop =
            widgets::AskYesNo(QStringLiteral("Внимание"),
                              QStringLiteral("Изменения строки не сохранены. Закрыть окно без них?"),
                              QMessageBox::No, QMessageBox::Warning, this);
        if (!drop) {
            event->ignore();
            return;
        }
        m_list->cancel();
    }
    QWidget::closeEvent(event);
}

bool ListWindow::commandAllowed(Command command) const {
    const QAbstractButton* button = m_commands->button(command);
    // A command that is missing, disabled or hidden (for example by rights) is not run from a
    // double click.
    return button && button->isEnabled() && !button->isHidden();
}

void ListWindow::run(Command command) {
    switch (command) {
    case Command::Add:
        addRow();
        break;
    case Command::Edit:
        editRow();
        break;
    case Command::Delete:
        deleteRow();
        break;
    case Command::Refresh:
        refresh();
        break;
    case Command::Export:
        widgets::DridToExcel(m_grid);
        break;
    case Command::Close:
        CloseWindow(*this);
        break;
    }
}

bool ListWindow::postPending() {
    // Commits the cell editor first, so the typed value is in the row before its editing state is
    // checked.
    m_grid->commitOpenEditor(); // a cell being typed in belongs to the row
    if (!m_list->isEditing()) return true;
    return guarded(this, [this] { m_list->post(); });
}

// While inserting, Edit is disabled; while editing, Add is disabled. A button is enabled again
// only if this method disabled it, as tracked in m_disabledByState, so one disabled for another
// reason stays disabled.
void ListWindow::followState() {
    const db::DataSet::State state = m_list->state();
    const auto follow = [this](Command command, bool disable) {
        QAbstractButton* button = m_commands->button(command);
        if (!button) return;
        if (disable && button->isEnabled()) {
            button->setEnabled(false);
            m_disabledByState.append(command);
        } else if (!disable && m_disabledByState.removeAll(command) > 0) {
            button->setEnabled(true);
        }
    };
    follow(Command::Edit, state == db::DataSet::State::Insert);
    follow(Command::Add, state == db::DataSet::State::Edit);
}

void ListWindow::refresh() {
    if (!postPending()) return;
    guarded(this, [this] {
        const db::TableStatements s = statements();
        // The allowed operations are ANDed, so a refresh can only narrow them; an operation
        // removed once stays removed.
        if (m_setup.editInGrid) { // the grid does only what the list has statements for
            widgets::Operations possible;
            possible.setFlag(widgets::Operation::Insert, !s.insert.isEmpty());
            possible.setFlag(widgets::Operation::Update, !s.update.isEmpty());
            possible.setFlag(widgets::Operation::Delete, !s.remove.isEmpty());
            m_grid->setAllowedOperations(m_grid->allowedOperations() & possible);
        }
        m_list->setStatements(s);
        // An open list is reopened; the first refresh opens it.
        if (m_list->isActive())
            m_list->reopen();
        else
            m_list->open();
    });
}

bool ListWindow::hasCurrentRow() const {
    return m_list->isActive() && !m_list->isEmpty() && m_list->currentRow() >= 0;
}

void ListWindow::addRow() {
    // In the grid, pressing Add while a row is being edited saves that row and adds nothing.
    if (m_setup.editInGrid && m_list->isEditing()) {
        postPending();
        return;
    }
    if (!m_list->isActive() || !postPending()) return;
    openEditor(true);
}

void ListWindow::editRow() {
    if (m_setup.editInGrid) {
        // In the grid, Edit saves a row being edited, or else starts editing the current row at
        // the current cell.
        if (m_list->isEditing())
            postPending();
        else if (hasCurrentRow())
            guarded(this, [this] {
                m_list->edit();
                m_grid->editCurrentCell();
            });
        return;
    }
    if (!postPending() || !hasCurrentRow()) return;
    openEditor(false);
}

void ListWindow::deleteRow() {
    // Delete pressed while a row is being edited posts that row instead of deleting anything.
    if (m_list->isEditing()) {
        postPending();
        return;
    }
    if (!hasCurrentRow()) return;
    if (!widgets::ConfirmDelete(this, m_setup.deleteQuestion, m_setup.deleteIcon)) return;
    guarded(this, [this] { m_list->deleteRecord(); });
}

void ListWindow::openEditor(bool) {}

// Appends or edits, lets `write` fill the fields, then posts. Any failure cancels the open row and
// is rethrown to guarded, which shows a std::exception and returns false.
bool ListWindow::storeRow(bool inserting, const std::function<void(db::DataSet&)>& write) {
    return guarded(this, [&] {
        try {
            if (inserting)
                m_list->append();
            else
                m_list->edit();
            write(*m_list);
            m_list->post();
        } catch (...) {
            if (m_list->isEditing()) m_list->cancel();
            throw;
        }
    });
}

} // namespace vorlan::frame
