#include "reports/engine/PageRenderer.h"

#include "reports/engine/Overloaded.h"
#include "reports/engine/TextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainterPath>
#include <QTextDocument>

#include <cmath>

namespace vorlan::reports {
namespace {

constexpr double k = kLayoutUnitsPerMm;

QPointF units(const QPointF& mm) {
    return mm * k;
}
QRectF units(const QRectF& mm) {
    return QRectF(mm.topLeft() * k, mm.size() * k);
}

class ItemPainter {
public:
    explicit ItemPainter(QPainter& painter) : p_(painter) {}

    void operator()(const TextItem& item) {
        p_.setFont(item.font);
        p_.setPen(QColor::fromRgba(item.color));
        p_.drawText(units(item.baseline), item.text);
    }

    void operator()(const HtmlItem& item) {
        QImage device(1, 1, QImage::Format_Mono);
        const int dotsPerMeter = int(std::lround(kLayoutDpi / 0.0254));
        device.setDotsPerMeterX(dotsPerMeter);
        device.setDotsPerMeterY(dotsPerMeter);
        QTextDocument document;
        document.documentLayout()->setPaintDevice(&device);
        document.setDocumentMargin(0);
        document.setDefaultFont(item.font);
        document.setHtml(item.html);
        const QRectF rect = units(item.rect);
        document.setTextWidth(rect.width());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, QColor::fromRgba(item.color));
        context.clip = QRectF(QPointF(0, 0), rect.size());
        p_.save();
        p_.translate(rect.topLeft());
        document.documentLayout()->draw(&p_, context);
        p_.restore();
    }

    void operator()(const LineItem& item) {
        if (item.width <= 0) return;
        QPen pen(QColor::fromRgba(item.color), item.width * k);
        pen.setCapStyle(Qt::FlatCap);
        p_.setPen(pen);
        p_.drawLine(units(item.from), units(item.to));
    }

    void operator()(const RectItem& item) {
        const QRectF rect = units(item.rect);
        if (qAlpha(item.fill) != 0) p_.fillRect(rect, QColor::fromRgba(item.fill));
        if (item.penWidth > 0) {
            QPen pen(QColor::fromRgba(item.penColor), item.penWidth * k);
            pen.setJoinStyle(Qt::MiterJoin);
            p_.setPen(pen);
            p_.setBrush(Qt::NoBrush);
            p_.drawRect(rect);
        }
    }

    void operator()(const ImageItem& item) { p_.drawImage(units(item.target), item.image, item.source); }

    void operator()(const BarcodeItem& item) {
        if (!item.shape || item.shape->width <= 0 || item.shape->height <= 0) return;
        const BarcodeShape& shape = *item.shape;
        const QRectF rect = units(item.rect);
        const double sx = rect.width() / shape.width;
        const double sy = rect.height() / shape.height;
        QPainterPath bars;
        for (const BarcodeShape::Bar& bar : shape.bars)
            bars.addRect(
                QRectF(rect.left() + bar.x * sx, rect.top() + bar.y * sy, bar.width * sx, bar.height * sy));
        const bool antialiased = p_.testRenderHint(QPainter::Antialiasing);
        p_.setRenderHint(QPainter::Antialiasing, false);
        p_.fillPath(bars, QColor::fromRgba(item.color));
        p_.setRenderHint(QPainter::Antialiasing, antialiased);
        p_.setPen(QColor::fromRgba(item.color));
        for (const BarcodeShape::Label& label : shape.labels) {
            QFont font = item.font;
            font.setPixelSize(std::max(1, int(std::lround(label.size * std::min(sx, sy)))));
            p_.setFont(font);
            const double width = p_.fontMetrics().horizontalAdvance(label.text);
            p_.drawText(QPointF(rect.left() + label.x * sx - width / 2.0, rect.top() + label.y * sy),
                        label.text);
        }
    }

    void operator()(const QrItem& item) {
        if (!item.matrix || item.matrix->size == 0) return;
        const QRectF rect = units(item.rect);
        const double side = std::min(rect.width(), rect.height());
        const double module = side / (item.matrix->size + 2 * item.quietZone);
        const QPainterPath path = qrPath(*item.matrix, item.quietZone, module).translated(rect.topLeft());
        const bool antialiased = p_.testRenderHint(QPainter::Antialiasing);
        p_.setRenderHint(QPainter::Antialiasing, false);
        p_.fillPath(path, QColor::fromRgba(item.color));
        p_.setRenderHint(QPainter::Antialiasing, antialiased);
    }

private:
    QPainter& p_;
};

} // namespace

QPainterPath qrPath(const QrMatrix& matrix, int quietZone, double module) {
    QPainterPath path;
    for (int y = 0; y < matrix.size; ++y) {
        int x = 0;
        while (x < matrix.size) {
            if (!matrix.dark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < matrix.size && matrix.dark(x, y))
                ++x;
            path.addRect(
                QRectF((start + quietZone) * module, (y + quietZone) * module, (x - start) * module, module));
        }
    }
    return path;
}

void paintPage(QPainter& painter, const PreparedPage& page, double dpiX, double dpiY) {
    painter.save();
    painter.scale(dpiX / kLayoutDpi, dpiY / kLayoutDpi);
    ItemPainter itemPainter(painter);
    for (const PageItem& item : page.items)
        std::visit(itemPainter, item);
    painter.restore();
}

QImage renderPage(const PreparedPage& page, double dpi) {
    const QSize size(std::max(1, int(std::lround(page.size.width() / 25.4 * dpi))),
                     std::max(1, int(std::lround(page.size.height() / 25.4 * dpi))));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    paintPage(painter, page, dpi, dpi);
    return image;
}

} // namespace vorlan::reports
