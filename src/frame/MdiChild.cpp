#include "frame/MdiChild.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace vorlan::frame {

QMdiSubWindow* OpenMdiChild(QMdiArea& area, QWidget* window, ChildPlacement placement) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* child = area.addSubWindow(window);
    child->setAttribute(Qt::WA_DeleteOnClose);
    switch (placement) {
    case ChildPlacement::AsDesigned:
        child->show();
        break;
    case ChildPlacement::Maximized:
        child->showMaximized();
        break;
    case ChildPlacement::FullHeight:
        child->resize(child->width(), area.viewport()->height());
        child->move(child->x(), 0);
        child->show();
        break;
    }
    return child;
}

void CloseWindow(QWidget& window) {
    if (auto* child = qobject_cast<QMdiSubWindow*>(window.parentWidget()))
        child->close();
    else
        window.close();
}

} // namespace vorlan::frame
