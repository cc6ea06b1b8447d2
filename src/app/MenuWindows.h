#pragma once
// The windows of the main menu: which item opens which window, and how it sits in the main window's
// area. A register is bound to the menu items that follow it.

#include "frame/MdiChild.h"
#include "frame/WindowContext.h"

#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMdiArea;
class QWidget;

namespace vorlan::acts {
class TScanAktForm;
}

namespace vorlan::app {

struct MenuWindow {
    const char* item; // the menu item's name
    frame::ChildPlacement placement;
    // A new window; null when it cannot open in this context (templates not loaded).
    std::function<QWidget*(const frame::WindowContext&)> make;
    bool notForCarrierUsers = false; // the item does nothing for a carrier's representative
};
const std::vector<MenuWindow>& MenuWindows();

// Opens a new window of the item as a child of the area; `prepare` sees it before it is shown. Null
// for an item without a window.
QWidget* OpenMenuWindow(const QString& item, const frame::WindowContext& context, QMdiArea& area,
                        const std::function<void(QWidget&)>& prepare = {});

// The main menu's items a register follows: the GPS track check is enabled once a register exists,
// the dispatch filter is shown where the dispatch command is, and the landfill dispatch item is shown
// while a register is the active child. The two dispatch items run their commands on the register
// that is the active child; the GPS track check works on the register opened last of those still open,
// and is disabled while none is.
struct RegisterMenuItems {
    QAction* gpsCheck = nullptr;  // "wialon1"
    QAction* dispatch = nullptr;  // "Kestra1"
    QAction* toPoligon = nullptr; // "miToPoligon"
};
void BindRegisterToMenu(acts::TScanAktForm& form, const RegisterMenuItems& items);

} // namespace vorlan::app
