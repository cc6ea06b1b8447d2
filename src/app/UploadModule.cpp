/*
 * Lets the user pick an existing file (or takes one from an injected chooser) and hands its read
 * contents to session::uploadModule. Both the read and the upload run inside frame::guarded.
 */
#include "app/UploadModule.h"

#include "frame/ListWindow.h"
#include "session/ModuleUpload.h"

#include <QFileDialog>

namespace vorlan::app {

QString chooseModuleFileInDialog(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().constFirst()
               : QString();
}

void uploadModuleFile(session::TFDB& fdb, QWidget* parent, const ChooseModuleFile& choose) {
    const QString path = choose(parent);
    if (path.isEmpty()) return;
    // The read sits inside guarded too, so an unreadable file is handled the same way as a
    // database error.
    frame::guarded(parent, [&] { session::uploadModule(fdb, session::readModuleFile(path)); });
}

} // namespace vorlan::app
