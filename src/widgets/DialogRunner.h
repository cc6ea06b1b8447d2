#pragma once
// Runs the program's modal dialogs. Tests install a DialogInterceptor that works the dialog (clicks
// its buttons) instead of a user, without an event loop of its own.

#include <functional>

class QDialog;

namespace vorlan::widgets {

// Shows the dialog modally and returns its result code.
int ExecDialog(QDialog& dialog);

// While alive, ExecDialog shows the dialog (its show event runs), hands it to `answer` and returns the
// result the dialog ended with (Rejected when `answer` left it open). Interceptors nest.
class DialogInterceptor {
public:
    explicit DialogInterceptor(std::function<void(QDialog&)> answer);
    ~DialogInterceptor();
    DialogInterceptor(const DialogInterceptor&) = delete;
    DialogInterceptor& operator=(const DialogInterceptor&) = delete;

    int run(QDialog& dialog);
    int count() const { return m_count; }

private:
    std::function<void(QDialog&)> m_answer;
    DialogInterceptor* m_previous = nullptr;
    int m_count = 0;
};

} // namespace vorlan::widgets
