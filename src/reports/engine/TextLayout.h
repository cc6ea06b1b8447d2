#pragma once

// Fonts and line breaking. Text is measured once, at 1200 units per inch with
// unhinted fonts given in pixels of that grid, and the lines are stored; every
// output device then draws the same lines scaled, so preview, printer and PDF agree.

#include "reports/engine/ReportTemplate.h"

#include <QFont>
#include <QString>

#include <vector>

namespace vorlan::reports {

constexpr double kLayoutDpi = 1200.0;
constexpr double kLayoutUnitsPerMm = kLayoutDpi / 25.4;

// A font for the template's family, size and style; a family the system does
// not have becomes the DejaVu family of the same kind, which covers Cyrillic.
QFont makeFont(const FontSpec& spec);

struct LaidOutLine {
    double x = 0;        // mm from the box's left edge
    double baseline = 0; // mm from the box's top edge
    QString text;
};

struct TextBlock {
    std::vector<LaidOutLine> lines;
    double height = 0; // mm taken by all lines
    double lineHeight = 0;
};

// Lines of `text` in a box `width` mm wide: '\n' breaks a line, `wrap` breaks
// long lines at word boundaries (or inside a word that is too long).
TextBlock layoutText(const QString& text, const QFont& font, double width, bool wrap, HAlign align);

// Height in mm of rich text laid out to `width` mm.
double htmlHeight(const QString& html, const QFont& font, double width);

// The HTML a text object's rich text becomes (line breaks kept, blanks kept).
QString htmlDocumentText(const QString& text, HAlign align);

} // namespace vorlan::reports
