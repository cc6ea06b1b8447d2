/*
 * Turns a prepared page's millimetre display list into painter calls. paintPage scales the painter
 * from layout units to device dots, then visits each page item with ItemPainter. Each ItemPainter
 * overload converts its item's millimetre geometry to layout units through units() and draws one
 * item kind, setting the pen and font it draws with. renderPage wraps this to give a white RGB32
 * image at a chosen resolution. qrPath, used by the QR overload, merges horizontal runs of dark
 * modules into rectangles. The painter's state is saved and restored around the whole page.
 */
#include "reports/engine/PageRenderer.h"

#include "reports/engine/Overloaded.h"
#include "reports/engine/TextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainterPath>
#include <QTextDocument>

#include <cmath>

namespace vorlan::reports {
namespace {

// Layout units per millimetre: multiplying a millimetre value by it gives a coordinate in the
// space that paintPage sets up on the painter.
constexpr double kPerMm = kLayoutUnitsPerMm;

QPointF units(const QPointF& mm) {
    return mm * kPerMm;
}
// Both the corner and the size are scaled, so width and height are converted as well as position.
QRectF units(const QRectF& mm) {
    return QRectF(mm.topLeft() * kPerMm, mm.size() * kPerMm);
}

// Visitor for std::visit over PageItem; it holds a reference to the caller's painter and must not
// outlive it.
class ItemPainter {
public:
    explicit ItemPainter(QPainter& painter) : m_p(painter) {}

    void operator()(const TextItem& item) {
        m_p.setFont(item.font);
        m_p.setPen(QColor::fromRgba(item.color));
        // QPainter::drawText with a point puts the baseline there, matching TextItem.baseline; the
        // font's pixel size is already in layout units, so it needs no scaling.
        m_p.drawText(units(item.baseline), item.text);
    }

    void operator()(const HtmlItem& item) {
        // The 1x1 image is used only as a paint device, to give the text layout a resolution of
        // kLayoutDpi so that fonts and the wrapping width are measured in the painter's layout
        // units. Dividing by 0.0254 turns dots per inch into dots per metre; for example, 300 dpi
        // would give 11811.
        QImage device(1, 1, QImage::Format_Mono);
        const int dotsPerMeter = int(std::lround(kLayoutDpi / 0.0254));
        device.setDotsPerMeterX(dotsPerMeter);
        device.setDotsPerMeterY(dotsPerMeter);
        QTextDocument document;
        document.documentLayout()->setPaintDevice(&device);
        // A zero margin makes the text start exactly at the rect's top-left corner.
        document.setDocumentMargin(0);
        document.setDefaultFont(item.font);
        document.setHtml(item.html);
        const QRectF rect = units(item.rect);
        document.setTextWidth(rect.width());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, QColor::fromRgba(item.color));
        // The clip is relative to the translated origin, so lines that run past the rect's height
        // are not drawn.
        context.clip = QRectF(QPointF(0, 0), rect.size());
        // save and restore undo the translate, so later items are drawn in page coordinates again.
        m_p.save();
        m_p.translate(rect.topLeft());
        document.documentLayout()->draw(&m_p, context);
        m_p.restore();
    }

    void operator()(const LineItem& item) {
        // In Qt, a pen of width 0 is a one-pixel cosmetic line, so a width of zero or less draws
        // nothing at all.
        if (item.width <= 0) return;
        QPen pen(QColor::fromRgba(item.color), item.width * kPerMm);
        // With a flat cap the line ends exactly at `from` and `to` instead of extending half its
        // width beyond them.
        pen.setCapStyle(Qt::FlatCap);
        m_p.setPen(pen);
        m_p.drawLine(units(item.from), units(item.to));
    }

    void operator()(const RectItem& item) {
        const QRectF rect = units(item.rect);
        if (qAlpha(item.fill) != 0) m_p.fillRect(rect, QColor::fromRgba(item.fill));
        if (item.penWidth > 0) {
            QPen pen(QColor::fromRgba(item.penColor), item.penWidth * kPerMm);
            pen.setJoinStyle(Qt::MiterJoin);
            m_p.setPen(pen);
            // With no brush, drawRect only outlines and does not paint over the fill drawn just
            // above.
            m_p.setBrush(Qt::NoBrush);
            m_p.drawRect(rect);
        }
    }

    // Only the `source` part of the image is scaled into `target`.
    void operator()(const ImageItem& item) { m_p.drawImage(units(item.target), item.image, item.source); }

    void operator()(const BarcodeItem& item) {
        // A missing shape, or one with zero size, is skipped; this also keeps the divisions below
        // from dividing by zero.
        if (!item.shape || item.shape->width <= 0 || item.shape->height <= 0) return;
        const BarcodeShape& shape = *item.shape;
        const QRectF rect = units(item.rect);
        // Symbol units are scaled to the rect separately on each axis, so the bars stretch to fill
        // the rect even when its aspect ratio differs from the shape's.
        const double sx = rect.width() / shape.width;
        const double sy = rect.height() / shape.height;
        QPainterPath bars;
        for (const BarcodeShape::Bar& bar : shape.bars)
            bars.addRect(
                QRectF(rect.left() + bar.x * sx, rect.top() + bar.y * sy, bar.width * sx, bar.height * sy));
        // Antialiasing is switched off while the bars are filled so their edges stay sharp, and
        // the caller's setting is then put back.
        const bool antialiased = m_p.testRenderHint(QPainter::Antialiasing);
        m_p.setRenderHint(QPainter::Antialiasing, false);
        m_p.fillPath(bars, QColor::fromRgba(item.color));
        m_p.setRenderHint(QPainter::Antialiasing, antialiased);
        m_p.setPen(QColor::fromRgba(item.color));
        for (const BarcodeShape::Label& label : shape.labels) {
            QFont font = item.font;
            // The label size is scaled by the smaller axis factor, with a floor of 1 pixel; for
            // example, size 10 with sx 2 and sy 3 gives 20.
            font.setPixelSize(std::max(1, int(std::lround(label.size * std::min(sx, sy)))));
            m_p.setFont(font);
            // The width is measured with the font just set, so the label is centred on label.x.
            const double width = m_p.fontMetrics().horizontalAdvance(label.text);
            m_p.drawText(QPointF(rect.left() + label.x * sx - width / 2.0, rect.top() + label.y * sy),
                         label.text);
        }
    }

    void operator()(const QrItem& item) {
        if (!item.matrix || item.matrix->size == 0) return;
        const QRectF rect = units(item.rect);
        // The symbol is a square on the shorter side of the rect. For example, a matrix of size 21
        // with a quiet zone of 2 in a side of 250 gives 250 / 25 = 10 units per module.
        const double side = std::min(rect.width(), rect.height());
        const double module = side / (item.matrix->size + 2 * item.quietZone);
        // qrPath builds the symbol from the origin with the quiet-zone offset; the translation
        // anchors it at the rect's top-left, so a rect that is not square leaves its spare space
        // on the right or bottom.
        const QPainterPath path = qrPath(*item.matrix, item.quietZone, module).translated(rect.topLeft());
        const bool antialiased = m_p.testRenderHint(QPainter::Antialiasing);
        m_p.setRenderHint(QPainter::Antialiasing, false);
        m_p.fillPath(path, QColor::fromRgba(item.color));
        m_p.setRenderHint(QPainter::Antialiasing, antialiased);
    }

private:
    QPainter& m_p;
};

} // namespace

// Each row is scanned left to right and every run of dark modules becomes one rectangle, which
// gives fewer shapes and no seams between neighbouring modules. For example, dark modules at x =
// 3, 4 and 5 give one rect at (3 + quietZone) * module, 3 modules wide.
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
            // The run ends at the first light module or at the end of the row; the outer loop then
            // carries on from that x.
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
    // This maps layout units to device dots: a dpi equal to kLayoutDpi gives a scale of 1, and
    // half of it gives 0.5.
    painter.scale(dpiX / kLayoutDpi, dpiY / kLayoutDpi);
    ItemPainter itemPainter(painter);
    for (const PageItem& item : page.items)
        std::visit(itemPainter, item);
    painter.restore();
}

QImage renderPage(const PreparedPage& page, double dpi) {
    // Millimetres become pixels as mm / 25.4 * dpi, rounded, with at least 1 pixel. For example,
    // 210 mm at 96 dpi gives 793.7, which rounds to 794.
    const QSize size(std::max(1, int(std::lround(page.size.width() / 25.4 * dpi))),
                     std::max(1, int(std::lround(page.size.height() / 25.4 * dpi))));
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds no defined pixels, so it is filled white to act as paper.
    image.fill(Qt::white);
    // This records the resolution in the image; for example, 96 dpi becomes 3780 dots per metre.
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
