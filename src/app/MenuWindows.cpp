#include "app/MenuWindows.h"

#include "acts/ui/TScanAktForm.h"
#include "integrations/ui/GpsCheckRun.h"
#include "refdata/ui/ProprietorForm.h"
#include "reports/ui/TTemplateForm.h"
#include "talons/ui/TalonsPromList.h"
#include "talons/ui/TalonsTKOList.h"
#include "vehicles/ui/Reestr_Avto.h"

#include <QAction>
#include <QMdiArea>

namespace vorlan::app {

const std::vector<MenuWindow>& MenuWindows() {
    using frame::ChildPlacement;
    using frame::WindowContext;
    static const std::vector<MenuWindow> windows = {
        {"N2", ChildPlacement::Maximized, [](const WindowContext& c) { return new acts::TScanAktForm(c); }},
        {"mnProprietor", ChildPlacement::FullHeight,
         [](const WindowContext& c) { return refdata::TProprietorForm::ListWindow(c.fdb, 0); }},
        {"KontrProm", ChildPlacement::FullHeight,
         [](const WindowContext& c) { return refdata::TProprietorForm::ListWindow(c.fdb, 1); }},
        {"AvtoReg", ChildPlacement::AsDesigned,
         [](const WindowContext& c) -> QWidget* {
             return c.templates ? new vehicles::TFReestr_Avto(c) : nullptr;
         }},
        {"TalonTKO_menu", ChildPlacement::AsDesigned,
         [](const WindowContext& c) { return new talons::TTalonsTKOListForm(c); }},
        {"TalonProm_menu", ChildPlacement::AsDesigned,
         [](const WindowContext& c) { return new talons::TTalonsPromListForm(c); }},
        {"ReportTempl", ChildPlacement::Maximized,
         [](const WindowContext& c) -> QWidget* {
             return c.templates ? new reports::TTemplate_form(c) : nullptr;
         }},
    };
    return windows;
}

QWidget* OpenMenuWindow(const QString& item, const frame::WindowContext& context, QMdiArea& area,
                        const std::function<void(QWidget&)>& prepare) {
    for (const MenuWindow& w : MenuWindows()) {
        if (item != QLatin1String(w.item)) continue;
        QWidget* window = w.make(context);
        if (!window) return nullptr;
        if (prepare) prepare(*window);
        frame::OpenMdiChild(area, window, w.placement);
        return window;
    }
    return nullptr;
}

void BindRegisterToMenu(acts::TScanAktForm& form, const RegisterMenuItems& items) {
    if (items.gpsCheck) items.gpsCheck->setEnabled(true);
    form.setDispatchShown(items.dispatch && items.dispatch->isVisible());
    // Every register binds the dispatch commands; only the active one acts on them, and a register
    // that closed (its binding goes with it) never does.
    const auto bind = [&form](QAction* item, void (acts::TScanAktForm::*command)()) {
        if (!item) return;
        QObject::connect(item, &QAction::triggered, &form, [&form, command] {
            if (form.isActiveRegister()) (form.*command)();
        });
    };
    bind(items.dispatch, &acts::TScanAktForm::MarkAktsForDispatch);
    bind(items.toPoligon, &acts::TScanAktForm::SendAktsToPoligon);
    if (QAction* item = items.gpsCheck)
        QObject::connect(item, &QAction::triggered, &form, [&form] {
            if (form.isActiveRegister()) integrations::checkRegisterTracks(form);
        });
    if (QAction* item = items.toPoligon)
        QObject::connect(&form, &acts::TScanAktForm::registerActiveChanged, item, &QAction::setVisible);
}

} // namespace vorlan::app
