/*
 * Builds the main window: an MDI area and a menu tree whose items carry object names. Those names
 * are how menuItem() and setItemAction() find the items. The MenuWindows() table binds items to
 * openWindow(), and "N5" is bound to the module upload. Each binding checks, at trigger time,
 * whether the current user is a carrier's representative. On the first show only, rights are
 * applied, the template item is shown or hidden by the user, and carrier representatives lose two
 * top-level menus. Closing the window closes every MDI child first.
 */
#include "app/TStartForm.h"

#include "access/ui/ApplyRights.h"
#include "acts/ui/TScanAktForm.h"
#include "app/MenuWindows.h"
#include "app/UploadModule.h"
#include "refdata/Domain.h"
#include "session/TFDB.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>

namespace vorlan::app {

namespace {
// Room for the window manager's title bar and borders around the default size.
constexpr int kFrameAllowance = 64;
} // namespace

// The initializers follow the members' declared order: m_context, then m_fdb, then m_mdi.
TStartForm::TStartForm(session::TFDB& fdb, reports::TemplateStore* templates,
                       refdata::IPoligonInterface* selection, QWidget* parent)
    : QMainWindow(parent), m_context{fdb, templates, selection}, m_fdb(fdb), m_mdi(new QMdiArea(this)) {
    setObjectName(QStringLiteral("StartForm"));
    setWindowTitle(QStringLiteral("Vorlan  v. ") + QStringLiteral(VORLAN_VERSION));
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));

    // Only three entries are created visible: "Акты", "Шаблоны документов" and "Связь с
    // полигонами". Renaming an object name breaks every lookup that uses it.
    QMenu* directory = addMenu(nullptr, "Directory", QStringLiteral("Справочники"), false);
    addItem(directory, "mnProprietor", QStringLiteral("Контрагенты ТКО"), false);
    addItem(directory, "KontrProm", QStringLiteral("Контрагенты ПРОМ"), false);
    addItem(directory, "mnFKKO", QStringLiteral("Виды отходов"), false);
    addItem(directory, "VesLimit", QStringLiteral("Лимиты"), false);
    addItem(directory, "AvtoReg", QStringLiteral("Реестр авто"), false);
    QMenu* talons = addMenu(nullptr, "N1", QStringLiteral("Талоны"), false);
    addItem(talons, "TalonTKO_menu", QStringLiteral("ТКО"), false);
    addItem(talons, "TalonProm_menu", QStringLiteral("Пром"), false);
    addItem(nullptr, "N2", QStringLiteral("Акты"), true);
    addItem(nullptr, "In_OUT_LOG", QStringLiteral("Журнал Вьезд/Выезд"), false);
    QMenu* admin = addMenu(nullptr, "N3", QStringLiteral("Администрирование"), false);
    addItem(admin, "N4", QStringLiteral("Управление пользователями"), false);
    addItem(admin, "N5", QStringLiteral("Залить обновление"), false);
    addItem(admin, "FireBird1", QStringLiteral("Импортировать данные из базы полигона FireBird"), false);
    addItem(admin, "wialon1", QStringLiteral("Проверить трек из Wialon"), false);
    addItem(admin, "menu_vesy", QStringLiteral("Справочник весов"), false);
    addItem(admin, "N8", QStringLiteral("Закрытые периоды"), false);
    addItem(admin, "ReportTempl", QStringLiteral("Шаблоны документов"), true);
    addItem(admin, "Kestra1", QStringLiteral("Отправить в KESTRA`у"), false);
    addItem(admin, "miToPoligon", QStringLiteral("Отправить акты на полигон"), false);
    addItem(admin, "miLastScan", QStringLiteral("Связь с полигонами"), true);
    // Each table entry binds its item to openWindow() with its name, and the table's flag decides
    // whether carrier representatives are turned away.
    for (const MenuWindow& window : MenuWindows())
        setItemAction(
            QLatin1String(window.item), [this, item = window.item] { openWindow(item); },
            window.notForCarrierUsers);
    // This binding is set after the table loop. Because setItemAction() drops earlier connections,
    // it replaces anything the table gave "N5".
    setItemAction(
        QStringLiteral("N5"), [this] { uploadModuleFile(m_fdb, this); }, true);
    // 1200 by 800, or less on a smaller screen so that the frame fits too; centred on the screen.
    QSize size(1200, 800);
    // For example, an available area of 1280x720 less 64 gives 1216x656, so the size becomes
    // 1200x656. Without a screen the window keeps 1200x800 and is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        size = size.boundedTo(available.size() - QSize(kFrameAllowance, kFrameAllowance));
        resize(size);
        // rect() already has the new size here, so the window's centre lands on the centre of the
        // available area.
        move(available.center() - rect().center());
    } else {
        resize(size);
    }
}

// A null parent puts the menu on the menu bar. Hiding the menu's own action hides the whole
// submenu.
QMenu* TStartForm::addMenu(QMenu* parent, const char* name, const QString& caption, bool visible) {
    QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setVisible(visible);
    return menu;
}

QAction* TStartForm::addItem(QMenu* menu, const char* name, const QString& caption, bool visible) {
    // Top-level items without a submenu sit directly in the menu bar.
    QAction* action = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setVisible(visible);
    return action;
}

// findChild searches all descendants, so items inside submenus are found too. Names must be unique
// for the lookup to be predictable.
QAction* TStartForm::menuItem(const QString& name) const {
    return findChild<QAction*>(name);
}

// An unknown name is ignored. Every triggered connection is dropped first, so a second call
// replaces the action instead of adding to it.
void TStartForm::setItemAction(const QString& name, std::function<void()> action, bool notForCarrierUsers) {
    QAction* item = menuItem(name);
    if (!item) return;
    disconnect(item, &QAction::triggered, nullptr, nullptr);
    // The user's interface is read each time the item fires, not when it is bound.
    connect(item, &QAction::triggered, this, [this, action = std::move(action), notForCarrierUsers] {
        // Items that a carrier's representative may reach through his rights still do nothing for him.
        if (notForCarrierUsers && m_fdb.CurrentUser.INTERFASEID == refdata::InterfaceCarrierRepresentative)
            return;
        action();
    });
}

// Once a TScanAktForm is opened, its register is tied to the "wialon1", "Kestra1" and
// "miToPoligon" items.
void TStartForm::openWindow(const char* item) {
    OpenMenuWindow(QLatin1String(item), m_context, *m_mdi, [this](QWidget& window) {
        if (auto* form = qobject_cast<acts::TScanAktForm*>(&window))
            BindRegisterToMenu(*form,
                               {menuItem(QStringLiteral("wialon1")), menuItem(QStringLiteral("Kestra1")),
                                menuItem(QStringLiteral("miToPoligon"))});
    });
}

// showEvent comes on every show, for example after a restore. m_shown makes FormShow() run once.
void TStartForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TStartForm::FormShow() {
    const auto& user = m_fdb.CurrentUser;
    // This item is visible only for the user whose IND is 1. It is set before the rights are
    // applied.
    if (QAction* templ = menuItem(QStringLiteral("ReportTempl"))) templ->setVisible(user.IND == 1);
    access::ApllyRights(this, user.RIGHTS, QStringLiteral("startform"));
    if (!user.Carrier.Name.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + user.Carrier.Name);
    // These two menus are removed after the rights are applied here, so FormShow() leaves them off
    // the bar whatever those rights set.
    if (user.INTERFASEID == refdata::InterfaceCarrierRepresentative) {
        for (const char* name : {"N1", "N3"})
            if (auto* menu = findChild<QMenu*>(QLatin1String(name)))
                menuBar()->removeAction(menu->menuAction());
    }
}

void TStartForm::closeEvent(QCloseEvent* event) {
    m_mdi->closeAllSubWindows(); // every child is asked to close; closing is never refused
    event->accept();
}

} // namespace vorlan::app
