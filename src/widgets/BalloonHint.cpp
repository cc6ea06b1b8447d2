#include "widgets/BalloonHint.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace vorlan::widgets {

namespace {

const char kHintProperty[] = "vorlanBalloonHint";

class BalloonHint : public QFrame {
public:
    BalloonHint(QWidget* anchor, const QString& title, const QString& text)
        : QFrame(anchor->window(), Qt::ToolTip | Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("BalloonHint"));
        setAttribute(Qt::WA_DeleteOnClose);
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
    hint->move(tip.x() - hint->width() / 2, tip.y() - hint->height());
    hint->show();
    QTimer::singleShot(ms, hint, &QWidget::close);
}

QWidget* BalloonHintOf(const QWidget* anchor) {
    if (!anchor) return nullptr;
    const QPointer<QWidget> hint = anchor->property(kHintProperty).value<QPointer<QWidget>>();
    return hint && hint->isVisible() ? hint.data() : nullptr;
}

} // namespace vorlan::widgets
