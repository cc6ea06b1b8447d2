#pragma once

// Symbols for barcode objects: Code 128 and EAN-13 through zint, QR codes
// through libqrencode. Both keep vector data, never bitmaps.

#include "reports/engine/PreparedDocument.h"
#include "reports/engine/ReportTemplate.h"

#include <memory>

namespace vorlan::reports {

// Bars and human-readable text of a linear barcode; null with `error` set when
// the data cannot be encoded (EAN-13 needs 12 or 13 digits; Code 128 Latin-1 text).
std::shared_ptr<const BarcodeShape> encodeBarcode(BarcodeType type, const QString& data, bool showText,
                                                  QString* error);

// Module matrix of a QR code holding the UTF-8 bytes of `data`; level is L, M, Q or H.
std::shared_ptr<const QrMatrix> encodeQr(const QString& data, QChar level, QString* error);

} // namespace vorlan::reports
