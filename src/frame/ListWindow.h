#pragma once
// The window every list is built on: a data set and its grid under the standard command bar, with what
// every list does the same way. The list is read when the window is first shown and read again with
// "Обновить" (the current row kept); a row being edited in the grid is posted before a refresh, a
// delete or closing; a delete is asked first; add, edit and a double-click open the window's own
// dialog; the rights of the window's section apply when it is first shown; the user's column layout
// is kept; "Закрыть" and Escape close it; a database error is shown in Russian. A window plugs in its
// statements, its columns, its dialog and, above the command bar, its filters.
//
// A list edited in its grid (Setup::editInGrid) lets the grid insert, edit and delete rows as far as
// the list has statements for them; "Изменить" then starts editing the current row in the grid, or
// posts the row being edited; "Добавить" pressed while a row is being edited only posts it; and the
// commands follow the list's state: no "Изменить" while a new row is being inserted, no "Добавить"
// while a row is being edited.

#include "db/TableStatements.h"
#include "frame/CommandBar.h"
#include "frame/WindowContext.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QBoxLayout;
class QLayout;
class QVBoxLayout;

namespace vorlan::db {
class DataSet;
}
namespace vorlan::widgets {
class DataGrid;
}

namespace vorlan::frame {

// Runs `fn`; an error it throws is shown over `window` (a Russian sentence first, then the server's
// text). False when it threw.
bool guarded(QWidget* window, const std::function<void()>& fn);

class ListWindow : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        const char* objectName = "";
        QString caption;
        QList<Command> commands = {Command::Add,     Command::Edit,   Command::Delete,
                                   Command::Refresh, Command::Export, Command::Close};
        CommandBar::Style style = CommandBar::Style::Buttons;
        bool rights = true;  // the rights of the section named like the window apply on first show
        int gridLayout = -1; // the number the user's column layout is kept under; -1: not kept
        QString deleteQuestion = QStringLiteral("Удалить запись ?");
        QMessageBox::Icon deleteIcon = QMessageBox::Question;
        bool editInGrid = false;
    };

    ListWindow(const WindowContext& context, Setup setup, QWidget* parent = nullptr);
    ~ListWindow() override;

    db::DataSet& list() const { return *m_list; }
    widgets::DataGrid* grid() const { return m_grid; }
    CommandBar& commands() const { return *m_commands; }
    session::TFDB& fdb() const { return m_context.fdb; }
    const WindowContext& context() const { return m_context; }

    // Reads the list again with the statements as the filters stand now, keeping the current row.
    void refresh();
    // Posts a row being edited in the grid; false, with the error shown, when it cannot be stored.
    bool postPending();
    void addRow();
    void editRow();
    // A row being edited is posted and nothing more; otherwise the current row is deleted once the
    // question is answered "Да".
    void deleteRow();

protected:
    // The list's statements with the filters as they stand now.
    virtual db::TableStatements statements() const = 0;
    // Opens the window's dialog for a new row or for the current one and stores it (storeRow). The
    // default does nothing: a list edited in its grid only.
    virtual void openEditor(bool inserting);
    // Appends a row (or edits the current one), lets `write` set its fields and posts it. A row that
    // cannot be stored is given up and the error shown; false then.
    bool storeRow(bool inserting, const std::function<void(db::DataSet&)>& write);
    // Puts a row of filters (or any widget) above the command bar, in the order added.
    void addTopRow(QLayout* row);
    void addTopWidget(QWidget* widget);
    // Puts a widget (a row of buttons of the window's own) under the grid.
    void addBottomWidget(QWidget* widget);
    // Moves the command bar into a row of the window's own (beside its filters, say).
    void placeCommandsIn(QBoxLayout* row, int stretch = 0);
    // The list is open and has a current row.
    bool hasCurrentRow() const;

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool commandAllowed(Command command) const;
    void run(Command command);
    void followState();

    WindowContext m_context;
    Setup m_setup;
    std::unique_ptr<db::DataSet> m_list;
    widgets::DataGrid* m_grid = nullptr;
    CommandBar* m_commands = nullptr;
    QVBoxLayout* m_layout = nullptr;
    int m_topRows = 0;
    bool m_shown = false;
    QList<Command> m_disabledByState; // commands the list's state disabled, enabled again by it
};

} // namespace vorlan::frame
