/*
 * Shows a bold-titled hint in a frameless tool tip window parented to the anchor's top-level
 * window. The anchor keeps a guarded pointer to its current hint in a dynamic property, so a new
 * hint closes the old one and BalloonHintOf can find it. The hint deletes itself when it closes,
 * whether by its timer or otherwise, and the guarded pointer then reads null.
 */
#include "widgets/BalloonHint.h"

#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vorlan::widgets {

namespace {

const char kHintProperty[] = "vorlanBalloonHint";

class BalloonHint : public QFrame {
public:
    // Parenting to the anchor's window rather than to the anchor keeps the frame a separate
    // top-level window, so the anchor's area does not clip it.
    BalloonHint(QWidget* anchor, const QString& title, const QString& text)
        : QFrame(anchor->window(), Qt::ToolTip | Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("BalloonHint"));
        setAttribute(Qt::WA_DeleteOnClose);
        // The hint never takes the focus away from the field being checked.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameShape(QFrame::Box);
        setPalette(QPalette(QColor(255, 255, 225)));
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 6, 8, 6);
        auto* caption = new QLabel(title, this);
        caption->setObjectName(QStringLiteral("BalloonTitle"));
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        auto* body = new QLabel(text, this);
        body->setObjectName(QStringLiteral("BalloonText"));
        layout->addWidget(caption);
        layout->addWidget(body);
        // The size is fixed here so that ShowBalloonHint can centre the hint using its width and
        // height.
        adjustSize();
    }
};

} // namespace

void ShowBalloonHint(QWidget* anchor, const QString& title, const QString& text, int ms) {
    if (!anchor) return;
    if (QWidget* old = BalloonHintOf(anchor)) old->close();
    auto* hint = new BalloonHint(anchor, title, text);
    anchor->setProperty(kHintProperty, QVariant::fromValue(QPointer<QWidget>(hint)));
    const QPoint tip = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
    // For example, an anchor 100 pixels wide whose top-left is at (200, 300), with a hint of 150
    // by 40, puts the tip at (250, 300) and the hint at (175, 260).
    QPoint at(tip.x() - hint->width() / 2, tip.y() - hint->height());
    // A control near the screen's edge keeps its hint on the screen: moved along, or below the control
    // when there is no room above it.
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // The max keeps clamp's upper bound from falling below its lower bound when the hint is
        // wider than the screen.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - hint->width())));
        if (at.y() < room.top()) at.setY(anchor->mapToGlobal(QPoint(0, anchor->height())).y()); // below it
    }
    hint->move(at);
    hint->show();
    // Tying the timer to the hint drops the timeout if the hint is deleted sooner, for example
    // when a newer hint replaces it.
    QTimer::singleShot(ms, hint, &QWidget::close);
}

QWidget* BalloonHintOf(const QWidget* anchor) {
    if (!anchor) return nullptr;
    const QPointer<QWidget> hint = anchor->property(kHintProperty).value<QPointer<QWidget>>();
    // The visibility check also drops a hint that is closed but not yet deleted.
    return hint && hint->isVisible() ? hint.data() : nullptr;
}

} // namespace vorlan::widgets
