/*
 * Maps main menu item names to window factories and placements, and opens a window for an item as
 * a child of the main window's area. BindRegisterToMenu ties each new register to the menu. The
 * GPS check goes through one GpsCheckTarget per action, which keeps the registers in opening
 * order. The dispatch actions are bound with connections that run a command only on the register
 * that is active when the item fires.
 */
#include "app/MenuWindows.h"

#include "access/admin/AdminConsole.h"
#include "acts/ui/TScanAktForm.h"
#include "integrations/ui/GpsCheckRun.h"
#include "refdata/ui/ClosedPeriods.h"
#include "refdata/ui/FKKOList.h"
#include "refdata/ui/LimitList.h"
#include "refdata/ui/ProprietorForm.h"
#include "refdata/ui/ScalesList.h"
#include "reports/ui/TTemplateForm.h"
#include "talons/ui/TalonsPromList.h"
#include "talons/ui/TalonsTKOList.h"
#include "vehicles/ui/Reestr_Avto.h"

#include <QAction>
#include <QMdiArea>
#include <QPointer>

namespace vorlan::app {

const std::vector<MenuWindow>& MenuWindows() {
    using frame::ChildPlacement;
    using frame::WindowContext;
    // A function-local static, built once on the first call; the returned reference stays valid
    // for the rest of the run.
    static const std::vector<MenuWindow> windows = {
        {"N2", ChildPlacement::Maximized, [](const WindowContext& c) { return new acts::TScanAktForm(c); }},
        {"mnProprietor", ChildPlacement::FullHeight,
         [](const WindowContext& c) { return refdata::TProprietorForm::ListWindow(c.fdb, 0); }},
        {"KontrProm", ChildPlacement::FullHeight,
         [](const WindowContext& c) { return refdata::TProprietorForm::ListWindow(c.fdb, 1); }},
        {"mnFKKO", ChildPlacement::FullHeight,
         [](const WindowContext& c) { return new refdata::TFKKOList(c); }},
        {"VesLimit", ChildPlacement::AsDesigned,
         [](const WindowContext& c) { return new refdata::TListLimitForm(c); }, true},
        {"menu_vesy", ChildPlacement::Modal,
         [](const WindowContext& c) { return new refdata::TSprVesyForm(c); }},
        {"N8", ChildPlacement::AsDesigned,
         [](const WindowContext& c) { return new refdata::TFCLOSEDPERIOD(c); }},
        {"AvtoReg", ChildPlacement::AsDesigned,
         [](const WindowContext& c) -> QWidget* {
             // Null here makes OpenMenuWindow return null without preparing or placing anything.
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
        {"N4", ChildPlacement::Modal, [](const WindowContext& c) { return new access::TUserMenager(c); }},
    };
    return windows;
}

QWidget* OpenMenuWindow(const QString& item, const frame::WindowContext& context, QMdiArea& area,
                        const std::function<void(QWidget&)>& prepare) {
    for (const MenuWindow& w : MenuWindows()) {
        // Names are compared exactly and the first match wins, so a later entry with the same name
        // is never reached.
        if (item != QLatin1String(w.item)) continue;
        QWidget* window = w.make(context);
        if (!window) return nullptr;
        // Runs before OpenMdiChild, so whatever `prepare` connects or sets is in place before the
        // window is placed and shown.
        if (prepare) prepare(*window);
        frame::OpenMdiChild(area, window, w.placement);
        return window;
    }
    return nullptr;
}

namespace {

// The register the GPS check item works on: the one opened last of those still open. With none open
// the item is disabled. It lives as a child of the item.
class GpsCheckTarget : public QObject {
public:
    static GpsCheckTarget& of(QAction& item) {
        // Looked up by object name among the action's direct children, so an action gets one
        // target however many registers bind to it; a new target is parented to the action, which
        // owns it.
        if (auto* target = item.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
            return *static_cast<GpsCheckTarget*>(target);
        return *new GpsCheckTarget(item);
    }

    void add(acts::TScanAktForm& form) {
        m_registers.append(&form);
        // Removes the form as soon as it reports closing, before it is destroyed, so a closing
        // register is never chosen.
        connect(&form, &acts::TScanAktForm::registerClosed, this, [this, closed = &form] {
            m_registers.removeAll(closed);
            update();
        });
        // Covers a form destroyed without announcing its close: its QPointer is already null, and
        // update() purges it.
        connect(&form, &QObject::destroyed, this, [this] { update(); });
        update();
    }

private:
    static constexpr char kName[] = "GpsCheckTarget";

    explicit GpsCheckTarget(QAction& item) : QObject(&item), m_item(item) {
        setObjectName(QLatin1String(kName));
        connect(&item, &QAction::triggered, this, [this] {
            if (acts::TScanAktForm* form = current()) integrations::checkRegisterTracks(*form);
        });
    }
    acts::TScanAktForm* current() const {
        // Walks from the newest entry. Example: with A and B opened in that order, B is used; once
        // B closes, A is used.
        for (auto it = m_registers.crbegin(); it != m_registers.crend(); ++it)
            if (*it) return *it;
        return nullptr;
    }
    void update() {
        // Drops the QPointers that went null when their form was destroyed.
        m_registers.removeAll(QPointer<acts::TScanAktForm>());
        m_item.setEnabled(current() != nullptr);
    }

    QAction& m_item;
    QList<QPointer<acts::TScanAktForm>> m_registers; // in the order they were opened
};

} // namespace

void BindRegisterToMenu(acts::TScanAktForm& form, const RegisterMenuItems& items) {
    if (items.gpsCheck) GpsCheckTarget::of(*items.gpsCheck).add(form);
    // Read once at binding time; a later change in the dispatch item's visibility does not reach
    // this register.
    form.setDispatchShown(items.dispatch && items.dispatch->isVisible());
    // Every register binds the dispatch commands; only the active one acts on them, and a register
    // that closed (its binding goes with it) never does.
    const auto bind = [&form](QAction* item, void (acts::TScanAktForm::*command)()) {
        if (!item) return;
        // The form is the connection's context, so the connection ends when the form is destroyed
        // and the captured reference is never used after that.
        QObject::connect(item, &QAction::triggered, &form, [&form, command] {
            if (form.isActiveRegister()) (form.*command)();
        });
    };
    bind(items.dispatch, &acts::TScanAktForm::MarkAktsForDispatch);
    bind(items.toPoligon, &acts::TScanAktForm::SendAktsToPoligon);
    // With several registers the item follows the most recent signal, and a closing register's
    // final false hides it.
    if (QAction* item = items.toPoligon)
        QObject::connect(&form, &acts::TScanAktForm::registerActiveChanged, item, &QAction::setVisible);
}

} // namespace vorlan::app
