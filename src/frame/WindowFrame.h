#pragma once
// What every window does the same way around its own content: the user's rights applied when it is
// first shown, and a grid's column arrangement kept per user.

#include <QString>

#include <functional>

class QWidget;

namespace vorlan::session {
class TFDB;
}
namespace vorlan::widgets {
class DataGrid;
}

namespace vorlan::frame {

// When the window is first shown: applies the current user's rights for `formName` (the rights
// section of the window), then calls `then`.
void ApplyRightsOnFirstShow(QWidget& window, session::TFDB& fdb, const QString& formName,
                            std::function<void()> then = {});

// Restores the grid's columns as the current user left them under layout `number`, and stores them
// again when the window closes. A database error is shown; the window opens and closes all the same.
void KeepGridLayout(QWidget& window, widgets::DataGrid& grid, session::TFDB& fdb, int number);

} // namespace vorlan::frame
