#pragma once
// Windows of the main window's area: each menu click opens one, and a closed one is freed.

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace vorlan::frame {

enum class ChildPlacement {
    AsDesigned, // the window's own size
    Maximized,
    FullHeight, // the window's own width, the area's height, at the top
    Modal,      // a window of its own over the main window, which takes no input while it is open
};

// Puts `window` into the area in a child frame and shows it. The frame and the window are freed when
// the frame closes. A modal window gets no frame (null is returned) and is freed when it closes.
QMdiSubWindow* OpenMdiChild(QMdiArea& area, QWidget* window, ChildPlacement placement);

// Closes the window's child frame, or the window itself when it has none.
void CloseWindow(QWidget& window);

} // namespace vorlan::frame
