/*
 * Routes every box the program shows through ShowMessageBox, which fills in a missing caption. The
 * innermost MessageInterceptor answers if there is one; without a widget application the text is
 * logged and a fallback button chosen; otherwise a modal QMessageBox runs. Interceptors form a
 * stack through a global pointer and each one's saved predecessor, so they must be destroyed in
 * reverse order of creation.
 */
#include "widgets/MessageBox.h"

#include "db/DbError.h"

#include <QApplication>
#include <QtDebug>

namespace vorlan::widgets {

namespace {

// The innermost live interceptor; only tests install one.
MessageInterceptor* g_activeInterceptor = nullptr;

QMessageBox::StandardButton fallbackAnswer(const MessageRequest& request) {
    // Example: with no default and buttons Yes | No, the loop walks the flags from low to high and
    // returns Yes, whose flag value is lower than No's.
    if (request.defaultButton != QMessageBox::NoButton) return request.defaultButton;
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (request.buttons.testFlag(static_cast<QMessageBox::StandardButton>(bit)))
            return static_cast<QMessageBox::StandardButton>(bit);
    }
    return QMessageBox::NoButton;
}

QString displayText(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void showBox(QMessageBox::Icon icon, const QString& caption, const QString& text, QWidget* parent) {
    ShowMessageBox({caption, text, icon, QMessageBox::Ok, QMessageBox::Ok}, parent);
}

} // namespace

QString ProgramCaption() {
    return QStringLiteral("Vorlan");
}

QMessageBox::StandardButton ShowMessageBox(const MessageRequest& given, QWidget* parent) {
    MessageRequest request = given;
    if (request.caption.isEmpty()) request.caption = ProgramCaption();
    // This runs before the application check, so tests get their answers even without a
    // QApplication.
    if (g_activeInterceptor) return g_activeInterceptor->answer(request);
    // A QCoreApplication or QGuiApplication fails this cast and takes the logging path.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No widgets in this process (command line): report the text instead of crashing.
        qWarning().noquote() << request.caption << ":" << request.text;
        return fallbackAnswer(request);
    }
    QMessageBox box(request.icon, request.caption, displayText(request.text), request.buttons, parent);
    if (request.defaultButton != QMessageBox::NoButton) box.setDefaultButton(request.defaultButton);
    // For standard buttons, exec returns the value of the pressed button, hence the cast.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShowMessage(const QString& text, QWidget* parent) {
    showBox(QMessageBox::Information, ProgramCaption(), text, parent);
}

void ShowInformation(const QString& caption, const QString& text, QWidget* parent) {
    showBox(QMessageBox::Information, caption, text, parent);
}

void ShowWarning(const QString& caption, const QString& text, QWidget* parent) {
    showBox(QMessageBox::Warning, caption, text, parent);
}

void ShowError(const QString& caption, const QString& text, QWidget* parent) {
    showBox(QMessageBox::Critical, caption, text, parent);
}

void ShowDatabaseError(const std::exception& error, QWidget* parent) {
    ShowError(ProgramCaption(), db::operatorMessage(error), parent);
}

bool AskYesNo(const QString& caption, const QString& text, QMessageBox::StandardButton defaultButton,
              QMessageBox::Icon icon, QWidget* parent) {
    const MessageRequest request{caption, text, icon, QMessageBox::Yes | QMessageBox::No, defaultButton};
    return ShowMessageBox(request, parent) == QMessageBox::Yes;
}

MessageInterceptor::MessageInterceptor(QList<QMessageBox::StandardButton> answers)
    : m_answers(std::move(answers)), m_previous(g_activeInterceptor) {
    g_activeInterceptor = this;
}

MessageInterceptor::~MessageInterceptor() {
    g_activeInterceptor = m_previous;
}

// The request is recorded before onRequest runs, so the callback already finds it in requests().
// Scripted answers are used first in, first out.
QMessageBox::StandardButton MessageInterceptor::answer(const MessageRequest& request) {
    m_requests.append(request);
    if (onRequest) onRequest(request);
    if (m_answers.isEmpty()) return fallbackAnswer(request);
    return m_answers.takeFirst();
}

bool ConfirmDelete(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    // No is the default, so pressing Enter alone does not confirm a deletion.
    return AskYesNo(QStringLiteral("Внимание"), text, QMessageBox::No, icon, parent);
}

} // namespace vorlan::widgets
