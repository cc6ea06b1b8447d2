/*
 * Attaches shared behaviour to a window by installing small event filters on it: one applies the
 * user's rights on the first Show, another saves the grid's column layout on every Close. Each
 * filter object is a child of the window, so it is freed with it.
 */
#include "frame/WindowFrame.h"

#include "access/ui/ApplyRights.h"
#include "session/GridLayoutStore.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBox.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace vorlan::frame {

namespace {

// Watches one event of the window and runs `action` on it; once only when asked.
class EventHook : public QObject {
public:
    EventHook(QWidget& window, QEvent::Type type, bool once, std::function<void()> action)
        : QObject(&window), m_type(type), m_once(once), m_action(std::move(action)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter returns false, so the window still receives the event; a one-shot hook
        // removes itself before acting, so a Show raised inside the action does not run it again.
        if (watched == parent() && event->type() == m_type) {
            if (m_once) watched->removeEventFilter(this);
            m_action();
        }
        return false;
    }

private:
    QEvent::Type m_type;
    bool m_once;
    std::function<void()> m_action;
};

} // namespace

void ApplyRightsOnFirstShow(QWidget& window, session::TFDB& fdb, const QString& formName,
                            std::function<void()> then) {
    QPointer<QWidget> target(&window);
    // fdb is captured by reference and must outlive the window; the QPointer skips the work when
    // the window is already gone.
    new EventHook(window, QEvent::Show, true, [target, &fdb, formName, then = std::move(then)] {
        if (!target) return;
        access::ApllyRights(target, fdb.CurrentUser.RIGHTS, formName);
        if (then) then();
    });
}

void KeepGridLayout(QWidget& window, widgets::DataGrid& grid, session::TFDB& fdb, int number) {
    try {
        QByteArray stored;
        if (session::GetColumnsFromTemplate(fdb, number, stored)) grid.restoreColumnLayout(stored);
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, &window);
    }
    QPointer<QWidget> target(&window);
    QPointer<widgets::DataGrid> layoutOf(&grid);
    // Not one-shot: a close can be refused and tried again, and each Close event stores the
    // layout.
    new EventHook(window, QEvent::Close, false, [target, layoutOf, &fdb, number] {
        if (!target || !layoutOf) return;
        try {
            session::SetColumnsToTemplate(fdb, number, layoutOf->saveColumnLayout());
        } catch (const std::exception& e) {
            widgets::ShowDatabaseError(e, target); // the window closes all the same
        }
    });
}

} // namespace vorlan::frame
