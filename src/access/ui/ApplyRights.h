#pragma once

#include <QString>

class QObject;

namespace vorlan::access {

// Applies the rights string to a window as it is shown. The window's section is FormName
// lower-cased, or the window's objectName lower-cased when FormName is empty; the common
// section "all" comes first so that the window's own entries override it.
// Every named descendant of the window (widgets, actions, grids, data sets) is visited from
// the last to the first; its entries set "visible" (codes 0, 6), "enabled" (1, 7), "readOnly" (5)
// through the property system, and codes 2, 3, 4 take insert, update, delete away from a data
// grid (see widgets::IAllowedOperations). Any other code does nothing. A QMenu stands for its entry
// in the menu above it, so its codes 0, 1, 6, 7 go to menuAction(). Objects without a name are skipped. A
// code on an object without the property stops the run with the message "Ошибка при инициализации прав " +
// the reason; objects handled before keep their new state. Returns false after such an error.
bool ApllyRights(QObject* parent, const QString& rights, const QString& formName);

} // namespace vorlan::access
