/*
 * Builds vector symbols for barcode objects. encodeBarcode runs zint on the UTF-8 bytes of the
 * data and copies the bar rectangles and text labels into a BarcodeShape. encodeQr runs
 * libqrencode and copies its module grid into a QrMatrix. Both return null with a message for
 * empty or unencodable data. The library structures are held in unique_ptr with deleters, so they
 * are freed on every return path.
 */
#include "reports/engine/Barcodes.h"

#include <qrencode.h>
#include <zint.h>

namespace vorlan::reports {
namespace {

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

struct QrDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// Only 'L', 'Q' and 'H' are matched explicitly. Anything else, including 'M' or lower-case
// letters, gives level M.
QRecLevel qrLevel(QChar level) {
    switch (level.toLatin1()) {
    case 'L':
        return QR_ECLEVEL_L;
    case 'Q':
        return QR_ECLEVEL_Q;
    case 'H':
        return QR_ECLEVEL_H;
    default:
        return QR_ECLEVEL_M;
    }
}

} // namespace

std::shared_ptr<const BarcodeShape> encodeBarcode(BarcodeType type, const QString& data, bool showText,
                                                  QString* error) {
    if (data.isEmpty()) {
        if (error) *error = QStringLiteral("пустые данные штрихкода");
        return nullptr;
    }
    std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    // EAN-13 maps to zint's EANX symbology; every other type is encoded as Code 128.
    symbol->symbology = type == BarcodeType::Ean13 ? BARCODE_EANX : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = showText ? 1 : 0;
    // Quiet zones are included, so the shape's extent covers the margins around the bars.
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray bytes = data.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), 0);
    // zint results at or above ZINT_ERROR are failures; warnings below that still produce a shape.
    if (result >= ZINT_ERROR || !symbol->vector) {
        if (error)
            *error =
                QStringLiteral("штрихкод «%1» не построен: %2").arg(data, QString::fromUtf8(symbol->errtxt));
        return nullptr;
    }
    auto shape = std::make_shared<BarcodeShape>();
    shape->width = symbol->vector->width;
    shape->height = symbol->vector->height;
    // Bars and labels are copied in zint's list order, in zint's vector units, with width and
    // height as the extent.
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        shape->bars.push_back({r->x, r->y, r->width, r->height});
    for (const zint_vector_string* s = symbol->vector->strings; s; s = s->next)
        shape->labels.push_back(
            {s->x, s->y, s->fsize, QString::fromUtf8(reinterpret_cast<const char*>(s->text))});
    return shape;
}

std::shared_ptr<const QrMatrix> encodeQr(const QString& data, QChar level, QString* error) {
    if (data.isEmpty()) {
        if (error) *error = QStringLiteral("пустые данные QR-кода");
        return nullptr;
    }
    const QByteArray bytes = data.toUtf8();
    // Version 0 lets libqrencode pick the smallest version that holds the data. A null result is
    // reported as the data being too long.
    std::unique_ptr<QRcode, QrDeleter> code(QRcode_encodeData(
        int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, qrLevel(level)));
    if (!code) {
        if (error)
            *error = QStringLiteral("QR-код не построен: данные слишком длинные (%1 байт)").arg(bytes.size());
        return nullptr;
    }
    auto matrix = std::make_shared<QrMatrix>();
    matrix->size = code->width;
    matrix->modules.resize(qsizetype(code->width) * code->width);
    // The grid is row-major, width × width. Bit 0 of each byte tells whether the module is dark,
    // so only that bit is kept.
    for (int i = 0; i < code->width * code->width; ++i)
        matrix->modules[i] = char(code->data[i] & 1);
    return matrix;
}

} // namespace vorlan::reports
