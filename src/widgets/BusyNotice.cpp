/*
 * Draws a semi-transparent overlay that covers its parent, with a rounded box of text in the
 * middle. An event filter on the parent keeps the overlay the parent's size, and showText paints
 * it at once. BusyScope shows the notice for as long as the scope lives and hides it afterwards,
 * using a guarded pointer in case the notice is destroyed first.
 */
#include "widgets/BusyNotice.h"

#include <QEvent>
#include <QPainter>

namespace vorlan::widgets {

BusyNotice::BusyNotice(QWidget* over) : QWidget(over) {
    // The overlay takes the mouse events, so the covered widget gets no clicks while the notice is
    // shown.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    hide();
    over->installEventFilter(this);
}

void BusyNotice::showText(const QString& text) {
    m_text = text;
    // Sized again on every show, so a parent resized while the notice was hidden is still covered.
    setGeometry(parentWidget()->rect());
    raise();
    show();
    // repaint paints at once rather than queuing a paint, so the box appears before the long run
    // blocks the event loop.
    repaint();
}

void BusyNotice::hideNotice() {
    hide();
}

bool BusyNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void BusyNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 255, 110));
    const QFontMetrics fm(font());
    // The box is the text width plus 48 pixels, but never wider than the widget minus 8; longer
    // text is cut off with an ellipsis.
    const int w = std::min(width() - 8, fm.horizontalAdvance(m_text) + 48);
    const int h = fm.height() + 28;
    const QRect box(rect().center().x() - w / 2, rect().center().y() - h / 2, w, h);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::ToolTipBase));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawText(box, Qt::AlignCenter, fm.elidedText(m_text, Qt::ElideRight, box.width() - 12));
}

BusyScope::BusyScope(BusyNotice& notice, const QString& text) : m_notice(&notice) {
    notice.showText(text);
}

BusyScope::~BusyScope() {
    if (m_notice) m_notice->hideNotice();
}

} // namespace vorlan::widgets
