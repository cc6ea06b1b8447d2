#pragma once
#include <QMainWindow>
#include <functional>

class QAction;
class QMdiArea;
class QMenu;
class QMdiSubWindow;

namespace vorlan::session {
class TFDB;
}
namespace vorlan::reports {
class TemplateStore;
}

namespace vorlan::app {

// The main window: a multiple-document frame with the main menu. Most items are hidden in the design
// and shown by the user's rights; each opens a window of its own.
class TStartForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TStartForm(session::TFDB& fdb, QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return m_mdi; }
    // Adds a child window (it frees itself when closed); `maximized` as the menu item asks.
    QMdiSubWindow* addChild(QWidget* child, bool maximized = false);
    // The menu item by its name, e.g. "wialon1", "Kestra1", "miToPoligon".
    QAction* menuItem(const QString& name) const;
    // What a menu item opens; later windows register themselves here.
    void setItemAction(const QString& name, std::function<void()> action, bool notForCarrierUsers = false);
    // The report template catalogue of the run (windows that print reach it here).
    void setTemplateStore(reports::TemplateStore* store) { m_templates = store; }
    reports::TemplateStore* templateStore() const { return m_templates; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QMenu* addMenu(QMenu* parent, const char* name, const QString& caption, bool visible);
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, bool visible);
    void FormShow();

    session::TFDB& m_fdb;
    QMdiArea* m_mdi;
    bool m_shown = false;
    reports::TemplateStore* m_templates = nullptr;
};

} // namespace vorlan::app
