#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace vorlan::widgets {

// One box the program wants to show.
struct MessageRequest {
    QString caption;
    QString text; // line breaks as "\r\n" or "\n"
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// The caption of plain messages and error boxes, and of any box asked for without a caption.
QString ProgramCaption();

// Every window shows its boxes through these functions. Each returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(const MessageRequest& request, QWidget* parent = nullptr);

// A plain message: information icon, OK, the program's caption.
void ShowMessage(const QString& text, QWidget* parent = nullptr);
void ShowInformation(const QString& caption, const QString& text, QWidget* parent = nullptr);
void ShowWarning(const QString& caption, const QString& text, QWidget* parent = nullptr);
void ShowError(const QString& caption, const QString& text, QWidget* parent = nullptr);
// The shared handler of database (and other) errors, under the program's caption: a server error as
// db::operatorMessage tells it (a Russian sentence, then the server's text), any other error's text as
// it is.
void ShowDatabaseError(const std::exception& error, QWidget* parent = nullptr);

// A confirmation with Yes and No; true when the answer is Yes.
bool AskYesNo(const QString& caption, const QString& text,
              QMessageBox::StandardButton defaultButton = QMessageBox::No,
              QMessageBox::Icon icon = QMessageBox::Question, QWidget* parent = nullptr);

// The question before a deletion: caption "Внимание", "No" the default; true for "Yes".
bool ConfirmDelete(QWidget* parent, const QString& text = QStringLiteral("Удалить запись ?"),
                   QMessageBox::Icon icon = QMessageBox::Question);

// While alive, boxes are not shown: each request is recorded and answered by the next scripted
// answer, or by the request's default button (else its first button) when no answer is left.
// Interceptors nest; the innermost one answers.
class MessageInterceptor {
public:
    explicit MessageInterceptor(QList<QMessageBox::StandardButton> answers = {});
    ~MessageInterceptor();
    MessageInterceptor(const MessageInterceptor&) = delete;
    MessageInterceptor& operator=(const MessageInterceptor&) = delete;

    void addAnswer(QMessageBox::StandardButton answer) { m_answers.append(answer); }
    // Called with each message as it comes, to look at the program's state at that moment.
    std::function<void(const MessageRequest&)> onRequest;
    const QList<MessageRequest>& requests() const { return m_requests; }

    QMessageBox::StandardButton answer(const MessageRequest& request);

private:
    QList<QMessageBox::StandardButton> m_answers;
    QList<MessageRequest> m_requests;
    MessageInterceptor* m_previous = nullptr;
};

} // namespace vorlan::widgets
