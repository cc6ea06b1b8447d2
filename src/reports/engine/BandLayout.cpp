/*
 * Lays out one band and turns it into page items, in millimetres relative to the band's top-left
 * corner. layout tests the band's print condition, then builds one Plan per object: prepareObject
 * evaluates each object's print condition and, for text that grows with its content, the text and
 * its height. computeShifts then moves objects that sit below a grown object downwards, and the
 * band height becomes the lowest object bottom. When emitting, each printed object is passed to
 * emitObject and the emitter for its kind. The Evaluator supplies values and warnings, and
 * aggregate values must be loaded before the expressions that use them are evaluated.
 */
#include "reports/engine/BandLayout.h"

#include "reports/engine/Barcodes.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ValueFormat.h"

#include <QTextDocumentFragment>

#include <algorithm>
#include <numeric>

namespace vorlan::reports {
namespace {

// Tolerance for comparing edges. It lets objects that only touch, or nearly touch, count as
// adjacent rather than overlapping. It also allows a small rounding margin when checking whether
// lines fit.
constexpr double kEpsilon = 0.01; // mm

// Only a text object set to stretch with its content, in a band that allows stretching, can change
// its height while the band is being sized.
bool growsWithContent(const CompiledBand& band, const CompiledObject& object) {
    return band.source->stretch && object.source->kind == ObjectKind::Text &&
           object.source->stretch == StretchMode::Content;
}

// An object that follows the band takes the band's final height. For that reason it is kept out of
// the band-height calculation, so that its height cannot feed back into the band height.
bool followsBand(const CompiledBand& band, const CompiledObject& object) {
    return band.source->stretch && object.source->stretch == StretchMode::Band;
}

// The two spans must share more than kEpsilon of width. For example, a spanning 0–50 and b
// spanning 50–80 do not overlap, because 50 < 50 − 0.01 is false.
bool overlapsHorizontally(const QRectF& a, const QRectF& b) {
    return a.left() < b.right() - kEpsilon && b.left() < a.right() - kEpsilon;
}

// An invalid (unset) colour is passed to the page items as 0.
QRgb rgba(const QColor& color) {
    return color.isValid() ? color.rgba() : 0;
}

// Scales the image to the largest size that fits in the box with its aspect ratio kept, and
// centres it. Example: a 200×100 image in a 50×50 box at (0,0) gives scale min(0.25, 0.5) = 0.25,
// so size 50×25 placed at (0, 12.5).
QRectF fitted(const QSizeF& image, const QRectF& box) {
    const double scale = std::min(box.width() / image.width(), box.height() / image.height());
    const QSizeF size = image * scale;
    return QRectF(box.left() + (box.width() - size.width()) / 2.0,
                  box.top() + (box.height() - size.height()) / 2.0, size.width(), size.height());
}

// Returns the centred region of the image, in image pixels, that has the box's aspect ratio, cut
// from the longer side. Example: a 400×100 image in a 20×10 box (aspect 2) has aspect 4 > 2, so
// width = 200 and the source rectangle is (100, 0, 200, 100).
QRectF croppedSource(const QSizeF& image, const QRectF& box) {
    const double boxAspect = box.width() / box.height();
    if (image.width() / image.height() > boxAspect) {
        const double width = image.height() * boxAspect;
        return QRectF((image.width() - width) / 2.0, 0, width, image.height());
    }
    const double height = image.width() / boxAspect;
    return QRectF(0, (image.height() - height) / 2.0, image.width(), height);
}

} // namespace

// Evaluates `expr` with the band and object as context, then formats the result with the object's
// number format, date format and separators. It produces both the text parts and the barcode and
// QR data.
QString BandLayout::valueText(const CompiledBand& band, const CompiledObject& object, int expr) {
    const ReportObject& source = *object.source;
    const DisplayFormat format{source.numberFormat, source.dateFormat, source.decimalSeparator,
                               source.groupSeparator};
    return displayText(ExpressionEngine::toVariant(m_eval.evaluate(expr, band, &object)), format);
}

void BandLayout::evaluateText(const CompiledBand& band, Plan& plan) {
    if (plan.evaluated) return;
    // The flag is set before evaluating, so prepareObject and emitText share a single evaluation
    // of the Plan's text.
    plan.evaluated = true;
    const CompiledObject& object = *plan.object;
    const ReportObject& source = *object.source;
    for (const CompiledPart& part : object.parts) {
        plan.text += part.expression ? valueText(band, object, part.expr) : part.literal;
        // The length is checked after each part is appended. An overlong text therefore stops the
        // report at the first part that crosses m_maxText, reporting the object's source position.
        if (plan.text.size() > m_maxText) {
            ReportError error;
            error.line = source.pos.line;
            error.column = source.pos.column;
            error.band = band.source->name;
            error.object = source.name;
            error.message = QStringLiteral("текст объекта длиннее %1 символов").arg(m_maxText);
            throw ReportException(error);
        }
    }
    // Text is laid out in the width inside the padding on both sides, and never a negative width.
    // For example, width 40 with padding 2 gives 36.
    const double width = std::max(0.0, source.geometry.width() - 2 * source.padding);
    // HTML text only yields a height here. Plain text keeps its laid-out lines, which emitText
    // reuses.
    if (source.html)
        plan.htmlHeight = htmlHeight(htmlDocumentText(plan.text, source.align), object.font, width);
    else
        plan.block = layoutText(plan.text, object.font, width, source.wrap, source.align);
}

double BandLayout::contentHeight(const Plan& plan) const {
    const ReportObject& source = *plan.object->source;
    const double text = source.html ? plan.htmlHeight : plan.block.height;
    return text + 2 * source.padding;
}

// Evaluates what the height depends on; false when the object is not printed.
bool BandLayout::prepareObject(const CompiledBand& band, Plan& plan) {
    const CompiledObject& object = *plan.object;
    // Starts from the designed height; only a growing object changes it.
    plan.height = object.source->geometry.height();
    const bool grows = growsWithContent(band, object);
    // When only measuring, objects that cannot grow are not evaluated at all, and their print
    // condition is not tested, so they count as printed.
    if (!m_emit && !grows) return true;
    // The object's aggregate values are loaded first because its print condition and text may
    // refer to them.
    m_eval.loadAggregates(object.aggregates);
    if (object.printIf >= 0 && !m_eval.evaluate(object.printIf, band, &object).toBool()) return false;
    if (grows) {
        evaluateText(band, plan);
        // Growth is never negative, so shorter content keeps the designed height. For example,
        // designed 10 with content 14 gives growth 4 and height 14.
        plan.growth = std::max(0.0, contentHeight(plan) - plan.height);
        plan.height += plan.growth;
    }
    return true;
}

// An object below a grown one (and overlapping it horizontally) moves down by
// that object's growth plus its own shift.
void BandLayout::computeShifts(std::vector<Plan>& plans) const {
    // Objects are visited by designed top, and the stable sort keeps template order for equal
    // tops. This way every object that can push an object down already has its final shift when
    // that object is reached.
    std::vector<size_t> order(plans.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&plans](size_t a, size_t b) {
        return plans[a].object->source->geometry.top() < plans[b].object->source->geometry.top();
    });
    for (size_t i = 0; i < order.size(); ++i) {
        Plan& plan = plans[order[i]];
        const QRectF& geometry = plan.object->source->geometry;
        for (size_t j = 0; j < i; ++j) {
            const Plan& above = plans[order[j]];
            const QRectF& aboveGeometry = above.object->source->geometry;
            // Only printed, grown objects count, and only when their designed bottom is at or
            // above this top (within kEpsilon) and they share horizontal span with this object.
            if (!above.printed || above.growth <= 0 || aboveGeometry.bottom() > geometry.top() + kEpsilon ||
                !overlapsHorizontally(aboveGeometry, geometry))
                continue;
            // Taking the maximum lets shifts chain. Example: A (bottom 10) grows 5; B at top 10
            // gets shift 5 and grows 3; C below both gets max(0 + 5, 5 + 3) = 8.
            plan.shift = std::max(plan.shift, above.shift + above.growth);
        }
    }
}

LaidOutBand BandLayout::layout(const CompiledBand& band) {
    LaidOutBand result;
    // The band's aggregates are loaded before its print condition is evaluated.
    m_eval.loadAggregates(band.aggregates);
    // A band that is not printed returns printed false, height 0 and no items.
    if (band.printIf >= 0 && !m_eval.evaluate(band.printIf, band, nullptr).toBool()) return result;
    result.printed = true;
    result.height = band.source->height;
    // When measuring a band that cannot stretch, the designed height is final and no object is
    // evaluated.
    if (!m_emit && !band.stretches) return result;

    std::vector<Plan> plans(band.objects.size());
    for (size_t i = 0; i < band.objects.size(); ++i) {
        plans[i].object = &band.objects[i];
        plans[i].printed = prepareObject(band, plans[i]);
    }
    // The band height is the maximum of its designed height and each printed, non-following
    // object's shifted bottom. For example, design 20 and an object at top 12 with shift 0 and
    // height 14 give 26.
    if (band.stretches) {
        computeShifts(plans);
        for (const Plan& plan : plans) {
            if (plan.printed && !followsBand(band, *plan.object))
                result.height =
                    std::max(result.height, plan.object->source->geometry.top() + plan.shift + plan.height);
        }
    }
    if (!m_emit) return result;
    for (Plan& plan : plans) {
        if (!plan.printed) continue;
        // A band-following object fills down to the final band height. For example, band height
        // 26, top 5 and shift 0 give height 21, and a negative result is clamped to 0.
        if (followsBand(band, *plan.object))
            plan.height = std::max(0.0, result.height - plan.object->source->geometry.top() - plan.shift);
        emitObject(band, plan, result.items);
    }
    return result;
}

void BandLayout::emitObject(const CompiledBand& band, Plan& plan, std::vector<PageItem>& items) {
    const ReportObject& source = *plan.object->source;
    // The box keeps the designed left and width, moves down by the shift, and uses the planned
    // height.
    const QRectF box(source.geometry.left(), source.geometry.top() + plan.shift, source.geometry.width(),
                     plan.height);
    switch (source.kind) {
    case ObjectKind::Text:
        emitText(band, plan, box, items);
        break;
    case ObjectKind::Picture:
        emitPicture(band, plan, box, items);
        break;
    case ObjectKind::Barcode:
        emitBarcode(band, plan, box, items);
        break;
    case ObjectKind::QrCode:
        emitQr(band, plan, box, items);
        break;
    case ObjectKind::Line:
        // A line runs from the box's top-left corner to its bottom-right corner.
        items.push_back(
            LineItem{box.topLeft(), box.bottomRight(), float(source.lineWidth), rgba(source.color)});
        break;
    case ObjectKind::Rect:
        // A rectangle's outline width is 0 when no side of its frame is set.
        items.push_back(RectItem{box, rgba(source.fill),
                                 source.frame.any() ? float(source.frame.width) : 0.0f,
                                 rgba(source.frame.color)});
        break;
    }
}

void BandLayout::emitFrame(const FrameSpec& frame, const QRectF& box, std::vector<PageItem>& items) {
    // Nothing is drawn when no side is set or the pen width is not positive. A full frame becomes
    // one unfilled rectangle, and partial frames become one line per side.
    if (!frame.any() || frame.width <= 0) return;
    const QRgb color = rgba(frame.color);
    const float width = float(frame.width);
    if (frame.left && frame.top && frame.right && frame.bottom) {
        items.push_back(RectItem{box, 0, width, color});
        return;
    }
    // Sides run over the corners by half the pen, so joined sides close.
    const double half = frame.width / 2.0;
    if (frame.top)
        items.push_back(
            LineItem{{box.left() - half, box.top()}, {box.right() + half, box.top()}, width, color});
    if (frame.bottom)
        items.push_back(
            LineItem{{box.left() - half, box.bottom()}, {box.right() + half, box.bottom()}, width, color});
    if (frame.left)
        items.push_back(
            LineItem{{box.left(), box.top() - half}, {box.left(), box.bottom() + half}, width, color});
    if (frame.right)
        items.push_back(
            LineItem{{box.right(), box.top() - half}, {box.right(), box.bottom() + half}, width, color});
}

void BandLayout::emitText(const CompiledBand& band, Plan& plan, const QRectF& box,
                          std::vector<PageItem>& items) {
    const CompiledObject& object = *plan.object;
    const ReportObject& source = *object.source;
    // The text may already have been evaluated by prepareObject; otherwise it is evaluated here.
    evaluateText(band, plan);
    // The fill is pushed before the text, so the text is drawn over it.
    if (source.fill.isValid()) items.push_back(RectItem{box, rgba(source.fill), 0.0f, 0});
    const QRectF inner = box.adjusted(source.padding, source.padding, -source.padding, -source.padding);
    const double used = source.html ? plan.htmlHeight : plan.block.height;
    const double free = std::max(0.0, inner.height() - used);
    // Vertical alignment places the content in the space left inside the padding. For example,
    // inner height 20 with 8 used and Center alignment gives an offset of 6.
    const double offset = source.valign == VAlign::Center   ? free / 2.0
                          : source.valign == VAlign::Bottom ? free
                                                            : 0.0;
    if (source.html) {
        const QString html = htmlDocumentText(plan.text, source.align);
        // The HTML item is at least as tall as the inner box. It also carries the plain text
        // extracted from the HTML.
        items.push_back(HtmlItem{
            QRectF(inner.left(), inner.top() + offset, inner.width(), std::max(used, inner.height())), html,
            object.font, rgba(source.color), QTextDocumentFragment::fromHtml(html).toPlainText()});
    } else {
        const double lineHeight = plan.block.lineHeight;
        for (size_t i = 0; i < plan.block.lines.size(); ++i) {
            // Lines that do not fit a fixed-height box are left out (the first always prints).
            if (i > 0 && double(i + 1) * lineHeight > inner.height() + kEpsilon) break;
            const LaidOutLine& line = plan.block.lines[i];
            // Empty lines produce no item but still take up their line position.
            if (line.text.isEmpty()) continue;
            items.push_back(TextItem{QPointF(inner.left() + line.x, inner.top() + offset + line.baseline),
                                     line.text, object.font, rgba(source.color)});
        }
    }
    emitFrame(source.frame, box, items);
}

void BandLayout::emitPicture(const CompiledBand& band, const Plan& plan, const QRectF& box,
                             std::vector<PageItem>& items) {
    const CompiledObject& object = *plan.object;
    const ReportObject& source = *object.source;
    QImage image;
    // Without an expression, the picture is found by the object's name. A string result is used as
    // a picture name, and a non-empty byte array is decoded. Any other value yields no image.
    if (object.expression < 0) {
        image = m_pictures.value(source.name);
    } else {
        const QJSValue value = m_eval.evaluate(object.expression, band, &object);
        if (value.isString()) {
            image = m_pictures.value(value.toString());
        } else if (!value.isNull() && !value.isUndefined()) {
            const QVariant bytes = value.toVariant();
            if (bytes.typeId() == QMetaType::QByteArray && !bytes.toByteArray().isEmpty()) {
                image = QImage::fromData(bytes.toByteArray());
                // Bytes that do not decode give a warning; only the frame is drawn.
                if (image.isNull()) m_eval.warn(band, object, QStringLiteral("картинка не распознана"));
            }
        }
    }
    // With no image, or a box with no area, nothing is drawn except the frame.
    if (!image.isNull() && box.width() > 0 && box.height() > 0) {
        const QSizeF size = image.size();
        switch (source.fit) {
        case PictureFit::Stretch:
            items.push_back(ImageItem{box, image, QRectF(QPointF(0, 0), size)});
            break;
        case PictureFit::KeepAspect:
            items.push_back(ImageItem{fitted(size, box), image, QRectF(QPointF(0, 0), size)});
            break;
        case PictureFit::Crop:
            items.push_back(ImageItem{box, image, croppedSource(size, box)});
            break;
        }
    }
    emitFrame(source.frame, box, items);
}

void BandLayout::emitBarcode(const CompiledBand& band, const Plan& plan, const QRectF& box,
                             std::vector<PageItem>& items) {
    const CompiledObject& object = *plan.object;
    const ReportObject& source = *object.source;
    const QString data = valueText(band, object, object.expression);
    // Empty data prints nothing and gives no warning. Encoding errors give a warning and also
    // print nothing.
    if (data.isEmpty()) return;
    QString error;
    auto shape = encodeBarcode(source.barcodeType, data, source.showText, &error);
    if (!shape) {
        m_eval.warn(band, object, error);
        return;
    }
    items.push_back(BarcodeItem{box, std::move(shape), object.font, rgba(source.color)});
}

void BandLayout::emitQr(const CompiledBand& band, const Plan& plan, const QRectF& box,
                        std::vector<PageItem>& items) {
    const CompiledObject& object = *plan.object;
    const ReportObject& source = *object.source;
    const QString data = valueText(band, object, object.expression);
    if (data.isEmpty()) return;
    QString error;
    auto matrix = encodeQr(data, source.errorLevel, &error);
    if (!matrix) {
        m_eval.warn(band, object, error);
        return;
    }
    // A QR code is drawn in the largest square centred in the box. For example, a 30×20 box at
    // (0,0) gives a side of 20 at (5,0).
    const double side = std::min(box.width(), box.height());
    const QRectF square(box.left() + (box.width() - side) / 2.0, box.top() + (box.height() - side) / 2.0,
                        side, side);
    items.push_back(QrItem{square, std::move(matrix), source.quietZone, rgba(source.color)});
}

} // namespace vorlan::reports
