/*
 * Date changes from user input are held back until the input settles, and all other changes are
 * emitted at once. Each input handler runs its base handler inside typed(), which sets m_typing
 * only for that call. A dateChanged raised during it marks the change pending and restarts the
 * single-shot pause timer. The timer's timeout and editingFinished both call commitPending, which
 * emits only when something is pending.
 */
#include "widgets/FilterDateEdit.h"

#include <QScopedValueRollback>

namespace vorlan::widgets {

FilterDateEdit::FilterDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_pause.setSingleShot(true);
    m_pause.setInterval(kTypingPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &FilterDateEdit::commitPending);
    connect(this, &QDateEdit::dateChanged, this, &FilterDateEdit::onDateChanged);
    connect(this, &QAbstractSpinBox::editingFinished, this, &FilterDateEdit::commitPending);
}

void FilterDateEdit::commitPending() {
    m_pause.stop();
    if (!m_pending) return;
    m_pending = false;
    emit dateCommitted(date());
}

void FilterDateEdit::onDateChanged() {
    if (m_typing) {
        m_pending = true;
        m_pause.start();
        return;
    }
    m_pending = true;
    // Setting the flag first makes commitPending emit. It also stops the timer, so a typed change
    // still waiting is reported once, with this newer date.
    commitPending();
}

template <typename Input> void FilterDateEdit::typed(Input&& input) {
    // The rollback puts back the previous value when the scope ends, so nested calls leave
    // m_typing as they found it.
    const QScopedValueRollback typing(m_typing, true);
    input();
}

void FilterDateEdit::keyPressEvent(QKeyEvent* event) {
    typed([&] { QDateEdit::keyPressEvent(event); });
}

void FilterDateEdit::wheelEvent(QWheelEvent* event) {
    typed([&] { QDateEdit::wheelEvent(event); });
}

void FilterDateEdit::mousePressEvent(QMouseEvent* event) {
    typed([&] { QDateEdit::mousePressEvent(event); });
}

void FilterDateEdit::timerEvent(QTimerEvent* event) {
    typed([&] { QDateEdit::timerEvent(event); });
}

} // namespace vorlan::widgets
