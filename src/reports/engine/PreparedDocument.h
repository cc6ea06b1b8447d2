#pragma once

// A prepared report: pages as compact display lists in millimetres. Text is
// kept as positioned lines, symbols as module data; pictures share their pixels
// (QImage is implicitly shared), so a page costs a few kilobytes.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vorlan::reports {

// One line of text; `baseline` is the left end of its baseline.
struct TextItem {
    QPointF baseline;
    QString text;
    QFont font; // pixel size in layout units (1200 per inch)
    QRgb color = 0xff000000;
};

// Rich text (a few HTML tags) laid out to a width.
struct HtmlItem {
    QRectF rect;
    QString html;
    QFont font;
    QRgb color = 0xff000000;
    QString plainText; // for search
};

struct LineItem {
    QPointF from;
    QPointF to;
    float width = 0.2f;
    QRgb color = 0xff000000;
};

struct RectItem {
    QRectF rect;
    QRgb fill = 0;         // alpha 0: none
    float penWidth = 0.0f; // 0: no outline
    QRgb penColor = 0xff000000;
};

struct ImageItem {
    QRectF target;
    QImage image;
    QRectF source; // part of the image shown
};

// Bars of a one-dimensional barcode, in the symbol's own units.
struct BarcodeShape {
    struct Bar {
        float x, y, width, height;
    };
    struct Label {
        float x, y; // baseline centre
        float size; // font height
        QString text;
    };
    float width = 0;
    float height = 0;
    std::vector<Bar> bars;
    std::vector<Label> labels;
};

struct BarcodeItem {
    QRectF rect;
    std::shared_ptr<const BarcodeShape> shape;
    QFont font;
    QRgb color = 0xff000000;
};

// Square module matrix of a QR code, one byte per module (1 = dark).
struct QrMatrix {
    int size = 0;
    QByteArray modules;
    bool dark(int x, int y) const { return modules.at(y * size + x) != 0; }
};

struct QrItem {
    QRectF rect; // the square, quiet zone included
    std::shared_ptr<const QrMatrix> matrix;
    int quietZone = 2;
    QRgb color = 0xff000000;
};

using PageItem = std::variant<TextItem, HtmlItem, LineItem, RectItem, ImageItem, BarcodeItem, QrItem>;

struct PreparedPage {
    QSizeF size; // mm
    std::vector<PageItem> items;
};

struct TextMatch {
    int page = -1;
    int item = -1;
    QRectF rect; // mm, for highlighting
};

class PreparedDocument {
public:
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    int pageCount() const { return int(m_pages.size()); }
    const PreparedPage& page(int index) const { return m_pages.at(size_t(index)); }
    PreparedPage& page(int index) { return m_pages.at(size_t(index)); }
    void addPage(PreparedPage page) { m_pages.push_back(std::move(page)); }
    void append(const PreparedDocument& other);
    void clear() { m_pages.clear(); }
    void removeLastPage() { m_pages.pop_back(); }
    bool isEmpty() const { return m_pages.empty(); }

    // Next text item containing `text` (case-insensitive) after (page, item).
    std::optional<TextMatch> find(const QString& text, int fromPage = 0, int afterItem = -1) const;
    // Approximate heap bytes held by the pages (shared pixels counted once per item).
    qint64 memoryUsage() const;

private:
    QString m_name;
    std::vector<PreparedPage> m_pages;
};

void translateItem(PageItem& item, const QPointF& offset);

} // namespace vorlan::reports
