/*
 * Puts a window into the main window's MDI area in one of four placements, or over the main window
 * as a modal top-level window, and closes a window through the frame that holds it. The window's
 * size is read before the area adopts it, because the area resizes what it adds.
 */
#include "frame/MdiChild.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace vorlan::frame {

QMdiSubWindow* OpenMdiChild(QMdiArea& area, QWidget* window, ChildPlacement placement) {
    const int designedWidth = window->width();
    // WA_Resized is set only once the window has been given a size explicitly; without it there is
    // no designed size to restore.
    const bool designed = window->testAttribute(Qt::WA_Resized);
    const QSize designedSize = window->size();
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (placement == ChildPlacement::Modal) {
        // Reparented as a top-level window of the main window, it bypasses the area, and the
        // WA_DeleteOnClose set above frees it when it closes.
        window->setParent(area.window(), Qt::Window);
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        return nullptr;
    }
    QMdiSubWindow* child = area.addSubWindow(window);
    child->setAttribute(Qt::WA_DeleteOnClose);
    switch (placement) {
    case ChildPlacement::AsDesigned:
        // The frame takes the window's designed size (the area would otherwise size it to its hint),
        // within the area.
        if (designed) {
            const int border =
                2 * child->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child);
            const int title = child->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, child);
            // Example: a 400×300 window with 4-pixel borders and a 22-pixel title gets a 408×330
            // frame, shrunk to the viewport when that is smaller.
            child->resize(QSize(designedSize.width() + border, designedSize.height() + border + title)
                              .boundedTo(area.viewport()->size()));
        }
        child->show();
        break;
    case ChildPlacement::Maximized:
        child->showMaximized();
        break;
    case ChildPlacement::FullHeight: {
        // The window's designed width inside the frame's borders, the area's whole height.
        const int border = 2 * child->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child);
        child->resize(std::max(child->width(), designedWidth + border), area.viewport()->height());
        child->move(child->x(), 0);
        child->show();
        break;
    }
    case ChildPlacement::Modal:
        break;
    }
    return child;
}

void CloseWindow(QWidget& window) {
    // Closing the frame closes the window inside it, and both are freed because both carry
    // WA_DeleteOnClose.
    if (auto* child = qobject_cast<QMdiSubWindow*>(window.parentWidget()))
        child->close();
    else
        window.close();
}

} // namespace vorlan::frame
