/*
 * Paints the shared status icons and card pictures in code with QPainter onto transparent pixmaps:
 * 16 by 16 pixels for icons, 96 by 96 for cards. Nothing is cached, so each SharedImage or
 * CardPicture call draws a new image.
 */
#include "widgets/SharedImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vorlan::widgets {

namespace {

constexpr int kSize = 16;

QPixmap canvas() {
    QPixmap pix(kSize, kSize);
    pix.fill(Qt::transparent);
    return pix;
}

// A round badge with a mark drawn by `mark` in white.
template <typename Mark> QIcon badge(const QColor& fill, Mark mark) {
    QPixmap pix = canvas();
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is the fill darkened. The circle's rectangle starts at 0.5 so that its 1-pixel
    // pen falls on pixel centres and stays inside the canvas.
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(0.5, 0.5, kSize - 1, kSize - 1));
    // The white 2-pixel pen with round ends and no brush is set here, so each mark lambda only
    // draws its lines.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    mark(p);
    return QIcon(pix);
}

QIcon onPoligon() {
    return badge(QColor(46, 160, 67), [](QPainter& p) {
        p.drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(7, 11.5), QPointF(12, 5)}));
    });
}

QIcon carNotFound() {
    return badge(QColor(214, 48, 49), [](QPainter& p) {
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    });
}

QIcon emptyTrack() {
    return badge(QColor(140, 140, 140), [](QPainter& p) { p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8)); });
}

// A map pin: the vehicle was somewhere else.
QIcon elsewhere() {
    QPixmap pix = canvas();
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pin;
    // The outline starts at the tip at the bottom and curves up the left side. It then arcs
    // clockwise over the top of the 11-pixel circle, from its left edge to its right, and curves
    // back down to the tip.
    pin.moveTo(8, 15.5);
    pin.cubicTo(3, 9.5, 2.5, 7.5, 2.5, 6);
    pin.arcTo(QRectF(2.5, 0.5, 11, 11), 180, -180);
    pin.cubicTo(13.5, 7.5, 13, 9.5, 8, 15.5);
    p.setPen(QPen(QColor(170, 95, 0), 1));
    p.setBrush(QColor(245, 150, 20));
    p.drawPath(pin);
    // The white hole is drawn without an outline on top of the filled pin.
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(5.5, 3.5, 5, 5));
    return QIcon(pix);
}

QIcon photo() {
    QPixmap pix = canvas();
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 60, 90), 1));
    p.setBrush(QColor(90, 120, 170));
    // A camera body, the small bump on its top, and a pale lens circle over the body.
    p.drawRoundedRect(QRectF(0.5, 4.5, 15, 10), 2, 2);
    p.drawRect(QRectF(5.5, 2.5, 5, 2));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QRectF(4.5, 6, 7, 7));
    return QIcon(pix);
}

// A sheet with a heading bar and lines: the act; a coupon with a perforated stub: the talon.
QPixmap card(CardPictureKind kind) {
    constexpr int kCardSide = 96;
    QPixmap pix(kCardSide, kCardSide);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 60, 90);
    p.setPen(QPen(ink, 2));
    // Any kind other than Act gets the coupon drawing below.
    if (kind == CardPictureKind::Act) {
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(18, 6, 60, 84), 4, 4);
        p.fillRect(QRectF(26, 14, 44, 8), QColor(90, 120, 170));
        p.setPen(QPen(ink, 1.5));
        // Five ruled lines, at y 32, 42, 52, 62 and 72.
        for (int y = 32; y <= 72; y += 10)
            p.drawLine(QPointF(26, y), QPointF(70, y));
        p.setPen(QPen(QColor(46, 160, 67), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPolyline(QPolygonF({QPointF(52, 80), QPointF(58, 86), QPointF(72, 70)}));
        return pix;
    }
    p.setBrush(QColor(250, 236, 200));
    p.drawRoundedRect(QRectF(6, 24, 84, 48), 6, 6);
    p.setPen(QPen(ink, 1.5, Qt::DashLine));
    // The dashed line at x 28 marks off the stub, which holds the round mark, from the coupon's
    // lines.
    p.drawLine(QPointF(28, 26), QPointF(28, 70));
    p.setPen(QPen(ink, 1.5));
    p.setBrush(QColor(90, 120, 170));
    p.drawEllipse(QRectF(11, 40, 12, 12));
    for (int y = 36; y <= 60; y += 8)
        p.drawLine(QPointF(36, y), QPointF(82, y));
    return pix;
}

} // namespace

QPixmap CardPicture(CardPictureKind kind) {
    return card(kind);
}

QIcon SharedImage(int index) {
    switch (index) {
    case IMG_CAR_NOT_FOUND:
        return carNotFound();
    case IMG_EMPTY_TRACK:
        return emptyTrack();
    case IMG_ELSEWHERE:
        return elsewhere();
    case IMG_ON_POLIGON:
        return onPoligon();
    case IMG_PHOTO:
        return photo();
    default:
        // An index with no picture gives a null QIcon.
        return {};
    }
}

} // namespace vorlan::widgets
