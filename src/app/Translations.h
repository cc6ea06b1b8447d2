#pragma once
// How the program's texts reach the window system: window titles exactly as the windows set them, and
// Qt's own buttons and dialogs (Yes, No, Open, Cancel, file dialogs) in Russian.

class QCoreApplication;

namespace vorlan::app {

// Once the application object exists. False when Qt's Russian translation is not installed (the
// standard buttons then stay in English).
bool SetUpUserInterfaceTexts(QCoreApplication& app);

} // namespace vorlan::app
