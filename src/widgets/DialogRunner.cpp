/*
 * Routes modal dialogs through a stack of interceptors: ExecDialog uses the innermost live one, or
 * the dialog's own exec when there is none. Each interceptor remembers the one it replaced and
 * restores it when destroyed, so they must be destroyed in the reverse order of their creation.
 */
#include "widgets/DialogRunner.h"

#include <QCoreApplication>
#include <QDialog>

namespace vorlan::widgets {

namespace {
// The innermost live interceptor; only tests install one.
DialogInterceptor* g_activeInterceptor = nullptr;
} // namespace

int ExecDialog(QDialog& dialog) {
    if (g_activeInterceptor) return g_activeInterceptor->run(dialog);
    return dialog.exec();
}

DialogInterceptor::DialogInterceptor(std::function<void(QDialog&)> answer)
    : m_answer(std::move(answer)), m_previous(g_activeInterceptor) {
    g_activeInterceptor = this;
}

DialogInterceptor::~DialogInterceptor() {
    g_activeInterceptor = m_previous;
}

int DialogInterceptor::run(QDialog& dialog) {
    ++m_count;
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    QCoreApplication::processEvents();
    if (m_answer) m_answer(dialog);
    // A dialog the answer left open is closed as Rejected, so the event loop holds no visible
    // dialog afterwards.
    if (dialog.isVisible()) dialog.done(QDialog::Rejected);
    return dialog.result();
}

} // namespace vorlan::widgets
