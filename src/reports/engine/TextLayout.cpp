/*
 * Turns template font specs into Qt fonts sized on the 1200 dpi layout grid, breaks plain text
 * into positioned lines in millimetres, and measures rich text on the same grid. layoutText
 * measures each paragraph with QFontMetricsF in grid units. It wraps through QTextLayout only the
 * paragraphs wider than the box, then converts every x offset and baseline back to mm by dividing
 * by kLayoutUnitsPerMm. htmlHeight does the same conversion for a QTextDocument bound to an image
 * with the grid's resolution. Both read lengths from the font in grid units, so the font's pixel
 * size must be on that grid, as makeFont sets it.
 */
#include "reports/engine/TextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace vorlan::reports {
namespace {

// Picks a replacement by substring of the lowercased name. "mono" or "courier" gives the monospace
// family, checked first, so "Serif Mono" becomes monospace. "times", "serif" or "georgia" gives
// serif unless the name also contains "sans", so "Sans Serif" maps to sans. Anything else gives
// the sans family.
QString fallbackFamily(const QString& family) {
    const QString lower = family.toLower();
    if (lower.contains(QLatin1String("mono")) || lower.contains(QLatin1String("courier")))
        return QStringLiteral("DejaVu Sans Mono");
    if (lower.contains(QLatin1String("times")) || lower.contains(QLatin1String("serif")) ||
        lower.contains(QLatin1String("georgia")))
        return lower.contains(QLatin1String("sans")) ? QStringLiteral("DejaVu Sans")
                                                     : QStringLiteral("DejaVu Serif");
    return QStringLiteral("DejaVu Sans");
}

// Offset of a line inside its box, in the unit of the arguments; a line wider than the box gets a
// negative offset when centred or right-aligned, so it overflows the left edge.
double alignedX(HAlign align, double boxWidth, double lineWidth) {
    switch (align) {
    case HAlign::Left:
        return 0.0;
    case HAlign::Center:
        return (boxWidth - lineWidth) / 2.0;
    case HAlign::Right:
        return boxWidth - lineWidth;
    }
    // Reached only for a value outside the enum.
    return 0.0;
}

// A paint device of the layout grid, for rich text given in points.
QImage layoutDevice() {
    QImage device(1, 1, QImage::Format_Mono);
    // Dots per metre for 1200 dpi: 1200 / 0.0254 ≈ 47244.09, rounded to 47244.
    const int dotsPerMeter = int(std::lround(kLayoutDpi / 0.0254));
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return device;
}

// Drops trailing whitespace only, so leading indentation survives; a line of blanks becomes empty.
QString trimmedRight(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

QFont makeFont(const FontSpec& spec) {
    // A family the font database lacks is replaced by the rule in fallbackFamily before the QFont
    // is built.
    const QString family = QFontDatabase::hasFamily(spec.family) ? spec.family : fallbackFamily(spec.family);
    QFont font(family);
    // Points to grid pixels: 10 pt gives 10 × 1200 / 72 ≈ 166.67, rounded to 167; the floor of 1
    // keeps a zero or tiny size a valid pixel size.
    font.setPixelSize(std::max(1, int(std::lround(spec.size * kLayoutDpi / 72.0))));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    // No hinting and no kerning, so measured widths do not depend on grid fitting or pair
    // adjustments.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

TextBlock layoutText(const QString& text, const QFont& font, double width, bool wrap, HAlign align) {
    TextBlock block;
    const QFontMetricsF metrics(font);
    // Metrics arrive in grid units because the font's pixel size is on that grid; dividing by
    // kLayoutUnitsPerMm (≈ 47.24) yields mm.
    const double lineHeight = metrics.lineSpacing() / kLayoutUnitsPerMm;
    const double ascent = metrics.ascent() / kLayoutUnitsPerMm;
    // The box width goes the other way, so comparisons with advances stay in grid units.
    const double widthUnits = width * kLayoutUnitsPerMm;
    block.lineHeight = lineHeight;
    QString normalized = text;
    // CR is removed so CRLF breaks behave like LF and no stray CR is measured.
    normalized.remove(QLatin1Char('\r'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    double top = 0.0;
    // Each line gets its alignment offset and its baseline in mm, then top moves down one line
    // spacing; top is the running block height.
    auto addLine = [&](const QString& line, double lineWidthUnits) {
        block.lines.push_back(
            {alignedX(align, width, lineWidthUnits / kLayoutUnitsPerMm), top + ascent, line});
        top += lineHeight;
    };
    for (const QString& paragraph : paragraphs) {
        const double natural = metrics.horizontalAdvance(paragraph);
        // With wrap off, or when the paragraph fits, it stays one line even if wider than the box;
        // an empty paragraph still adds a blank line.
        if (!wrap || natural <= widthUnits) {
            addLine(paragraph, natural);
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // Breaks at spaces where possible, and inside a word only when that word alone is wider
        // than the box.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        // Every line gets the full box width; createLine returns an invalid line once the
        // paragraph's text is used up.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(widthUnits);
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // The space left at a wrap point is trimmed and the part re-measured, so right and
            // centre alignment ignore it.
            const QString part = trimmedRight(paragraph.mid(line.textStart(), line.textLength()));
            addLine(part, metrics.horizontalAdvance(part));
        }
    }
    // Drop an empty last line that a trailing '\n' leaves behind.
    if (block.lines.size() > 1 && block.lines.back().text.isEmpty()) {
        block.lines.pop_back();
        // top shrinks too, so the height excludes the dropped line; an empty text keeps its one
        // blank line because only a second line is dropped.
        top -= lineHeight;
    }
    block.height = top;
    return block;
}

double htmlHeight(const QString& html, const QFont& font, double width) {
    // The image gives the document the grid's resolution, so point sizes in the HTML resolve as in
    // layoutText; device is declared before document and so outlives it.
    QImage device = layoutDevice();
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&device);
    // Zero margin, so the height is the text's alone.
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.setHtml(html);
    // Width in grid units; the resulting document height is converted back to mm.
    document.setTextWidth(width * kLayoutUnitsPerMm);
    return document.size().height() / kLayoutUnitsPerMm;
}

// CRs are dropped, each LF becomes <br>, and pre-wrap keeps runs of spaces; the text is inserted
// as it is, so markup in it stays markup.
QString htmlDocumentText(const QString& text, HAlign align) {
    QString body = text;
    body.remove(QLatin1Char('\r'));
    body.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    // Any alignment other than Center and Right maps to left.
    const char* alignName = align == HAlign::Center ? "center" : align == HAlign::Right ? "right" : "left";
    return QStringLiteral("<div align=\"%1\" style=\"white-space:pre-wrap\">%2</div>")
        .arg(QLatin1String(alignName), body);
}

} // namespace vorlan::reports
