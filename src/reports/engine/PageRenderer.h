#pragma once

// Drawing of prepared pages on any paint device: PDF writer, printer, image, widget.

#include "reports/engine/PreparedDocument.h"

#include <QImage>
#include <QPainter>

namespace vorlan::reports {

// Paints `page` with its top-left paper corner at the painter's origin, on a
// device of `dpiX` by `dpiY` dots per inch (the painter's current transform applies on top).
void paintPage(QPainter& painter, const PreparedPage& page, double dpiX, double dpiY);

// The page as an image at `dpi`, white paper.
QImage renderPage(const PreparedPage& page, double dpi);

// Path of the dark modules of a QR code, merged into runs per row, `module`
// units per module, quiet zone included in the origin.
QPainterPath qrPath(const QrMatrix& matrix, int quietZone, double module);

} // namespace vorlan::reports
