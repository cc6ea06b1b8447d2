/*
 * Implements operations on a prepared document's pages of variant items: moving an item, appending
 * one document to another, searching text and estimating memory. Each per-item operation is a
 * std::visit with one lambda per item kind, so adding a kind to PageItem stops these visits
 * compiling until that kind is handled. find walks pages and items in order, so passing the last
 * match's page and item back to it yields the next match.
 */
#include "reports/engine/PreparedDocument.h"

#include "reports/engine/Overloaded.h"
#include "reports/engine/TextLayout.h"

#include <QFontMetricsF>
#include <QSet>

namespace vorlan::reports {
namespace {

// Box of a text line in millimetres, used for highlighting. The font's pixel size is in layout
// units, so its metrics are divided by kLayoutUnitsPerMm. The top is the baseline minus the
// ascent, and the height is the ascent plus the descent.
QRectF textRect(const TextItem& item) {
    const QFontMetricsF metrics(item.font);
    const double width = metrics.horizontalAdvance(item.text) / kLayoutUnitsPerMm;
    const double ascent = metrics.ascent() / kLayoutUnitsPerMm;
    const double descent = metrics.descent() / kLayoutUnitsPerMm;
    return QRectF(item.baseline.x(), item.baseline.y() - ascent, width, ascent + descent);
}

} // namespace

// Shifts an item by a millimetre offset by moving its anchor; a line moves both of its ends.
void translateItem(PageItem& item, const QPointF& offset) {
    std::visit(Overloaded{
                   [&](TextItem& i) { i.baseline += offset; },
                   [&](HtmlItem& i) { i.rect.translate(offset); },
                   [&](LineItem& i) {
                       i.from += offset;
                       i.to += offset;
                   },
                   [&](RectItem& i) { i.rect.translate(offset); },
                   [&](ImageItem& i) { i.target.translate(offset); },
                   [&](BarcodeItem& i) { i.rect.translate(offset); },
                   [&](QrItem& i) { i.rect.translate(offset); },
               },
               item);
}

void PreparedDocument::append(const PreparedDocument& other) {
    // Pages are copied, but copied QImages and shared_ptr shapes still refer to the same pixel and
    // shape data.
    m_pages.insert(m_pages.end(), other.m_pages.begin(), other.m_pages.end());
    // The other document's name is taken only when this document has none.
    if (m_name.isEmpty()) m_name = other.m_name;
}

std::optional<TextMatch> PreparedDocument::find(const QString& text, int fromPage, int afterItem) const {
    // QString::contains matches an empty needle everywhere, so an empty search returns no match
    // instead of the first item.
    if (text.isEmpty()) return std::nullopt;
    for (int p = std::max(0, fromPage); p < pageCount(); ++p) {
        const std::vector<PageItem>& items = m_pages[size_t(p)].items;
        // Only the starting page resumes after `afterItem`; the default of -1 starts at item 0.
        // For example, fromPage 2 with afterItem 5 searches page 2 from item 6, then page 3 from
        // item 0. A negative fromPage never equals p, so every page starts at 0.
        const int start = p == fromPage ? afterItem + 1 : 0;
        for (int i = std::max(0, start); i < int(items.size()); ++i) {
            if (const auto* t = std::get_if<TextItem>(&items[size_t(i)]);
                t && t->text.contains(text, Qt::CaseInsensitive))
                return TextMatch{p, i, textRect(*t)};
            // HTML items are searched in their plain text, so tag names never match; the match
            // rect is the whole item rect.
            if (const auto* h = std::get_if<HtmlItem>(&items[size_t(i)]);
                h && h->plainText.contains(text, Qt::CaseInsensitive))
                return TextMatch{p, i, h->rect};
        }
    }
    return std::nullopt;
}

qint64 PreparedDocument::memoryUsage() const {
    // This is an estimate. Capacities count reserved slots as well as used ones, and each PageItem
    // slot is the size of the variant.
    qint64 bytes = qint64(sizeof(*this)) + qint64(m_pages.capacity() * sizeof(PreparedPage));
    // Shared pixels are keyed by cacheKey and shapes by address, so each is counted once across
    // the whole document.
    QSet<qint64> images;
    QSet<const void*> shapes;
    for (const PreparedPage& page : m_pages) {
        bytes += qint64(page.items.capacity() * sizeof(PageItem));
        for (const PageItem& item : page.items) {
            std::visit(Overloaded{
                           [&](const TextItem& i) { bytes += i.text.capacity() * 2 + 16; },
                           [&](const HtmlItem& i) {
                               bytes += (i.html.capacity() + i.plainText.capacity()) * 2 + 32;
                           },
                           [&](const LineItem&) {},
                           [&](const RectItem&) {},
                           [&](const ImageItem& i) {
                               if (!images.contains(i.image.cacheKey())) {
                                   images.insert(i.image.cacheKey());
                                   bytes += i.image.sizeInBytes();
                               }
                           },
                           [&](const BarcodeItem& i) {
                               // Barcode shapes and QR matrices share one address set; each label
                               // is counted at a flat 64 bytes.
                               if (i.shape && !shapes.contains(i.shape.get())) {
                                   shapes.insert(i.shape.get());
                                   bytes += qint64(sizeof(BarcodeShape) +
                                                   i.shape->bars.size() * sizeof(BarcodeShape::Bar) +
                                                   i.shape->labels.size() * 64);
                               }
                           },
                           [&](const QrItem& i) {
                               if (i.matrix && !shapes.contains(i.matrix.get())) {
                                   shapes.insert(i.matrix.get());
                                   // Each module takes one byte, so the byte array's capacity is
                                   // its byte count.
                                   bytes += qint64(sizeof(QrMatrix)) + i.matrix->modules.capacity() + 16;
                               }
                           },
                       },
                       item);
        }
    }
    return bytes;
}

} // namespace vorlan::reports
