#pragma once
#include "frame/WindowContext.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QMdiArea;
class QMenu;

namespace vorlan::app {

// The main window: a multiple-document frame with the main menu. Most items are hidden in the design
// and shown by the user's rights; each opens a window of its own.
class TStartForm : public QMainWindow {
    Q_OBJECT
public:
    // The windows it opens get the session, the templates and the selection service of the run.
    explicit TStartForm(session::TFDB& fdb, reports::TemplateStore* templates = nullptr,
                        refdata::IPoligonInterface* selection = nullptr, QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return m_mdi; }
    // The menu item by its name, e.g. "wialon1", "Kestra1", "miToPoligon".
    QAction* menuItem(const QString& name) const;
    // What a menu item does beyond opening its window (the windows are bound by MenuWindows()).
    void setItemAction(const QString& name, std::function<void()> action, bool notForCarrierUsers = false);
    // The report template catalogue of the run (windows that print reach it through their context).
    void setTemplateStore(reports::TemplateStore* store) { m_context.templates = store; }
    const frame::WindowContext& context() const { return m_context; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QMenu* addMenu(QMenu* parent, const char* name, const QString& caption, bool visible);
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, bool visible);
    void FormShow();

    void openWindow(const char* item);

    frame::WindowContext m_context;
    session::TFDB& m_fdb;
    QMdiArea* m_mdi;
    bool m_shown = false;
};

} // namespace vorlan::app
