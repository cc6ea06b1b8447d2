#pragma once
// "Залить обновление": a new build of a program module chosen in a file dialog replaces the module's
// bytes in the database. Nothing is said when it is stored or when no module has that name; a file that
// cannot be read or a database error is shown, and nothing is written.

#include <QString>

#include <functional>

class QWidget;

namespace vorlan::session {
class TFDB;
}

namespace vorlan::app {

// The file the user chooses; empty when the dialog is cancelled.
using ChooseModuleFile = std::function<QString(QWidget* parent)>;
QString chooseModuleFileInDialog(QWidget* parent); // "OpenDialog1"

void uploadModuleFile(session::TFDB& fdb, QWidget* parent,
                      const ChooseModuleFile& choose = chooseModuleFileInDialog);

} // namespace vorlan::app
