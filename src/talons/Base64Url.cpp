/*
 * Encodes bytes as unpadded URL-safe Base64 and decodes such text back, rejecting anything else.
 * Encoding packs each three bytes into a 24-bit value and writes four 6-bit digits; one or two
 * trailing bytes become two or three digits. Decoding adds 6 bits per character to an accumulator
 * and emits a byte whenever eight bits are pending.
 */
#include "talons/Base64Url.h"

#include "talons/DecodeError.h"

#include <array>

namespace vorlan::talons {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The 6-bit value of a digit, or -1.
int digitValue(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'-') return 62;
    if (c == u'_') return 63;
    return -1;
}

} // namespace

QString EncodeBase64Url(const QByteArray& bytes) {
    QString out;
    // This is ceil(4n/3) digits. For example, 5 bytes give (20+2)/3 = 7: four digits for the first
    // three bytes and three for the last two.
    out.reserve((bytes.size() * 4 + 2) / 3);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const quint32 v = (quint32(p[i]) << 16) | (quint32(p[i + 1]) << 8) | p[i + 2];
        out += QLatin1Char(kAlphabet[(v >> 18) & 63]);
        out += QLatin1Char(kAlphabet[(v >> 12) & 63]);
        out += QLatin1Char(kAlphabet[(v >> 6) & 63]);
        out += QLatin1Char(kAlphabet[v & 63]);
    }
    // One leftover byte holds 8 bits, so it needs two digits. Byte 0xFF gives v = 0xFF0000, whose
    // digits 63 and 48 are "_" and "w".
    if (n - i == 1) {
        const quint32 v = quint32(p[i]) << 16;
        out += QLatin1Char(kAlphabet[(v >> 18) & 63]);
        out += QLatin1Char(kAlphabet[(v >> 12) & 63]);
    } else if (n - i == 2) {
        const quint32 v = (quint32(p[i]) << 16) | (quint32(p[i + 1]) << 8);
        out += QLatin1Char(kAlphabet[(v >> 18) & 63]);
        out += QLatin1Char(kAlphabet[(v >> 12) & 63]);
        out += QLatin1Char(kAlphabet[(v >> 6) & 63]);
    }
    return out;
}

QByteArray DecodeBase64Url(QStringView text) {
    const qsizetype n = text.size();
    // A 4k+1 length leaves one lone digit of 6 bits, too few for any byte.
    if (n % 4 == 1)
        throw DecodeError("invalid Base64URL payload: a length of " + std::to_string(n) +
                          " characters cannot be Base64");
    QByteArray out;
    out.reserve(n / 4 * 3 + 2);
    quint32 acc = 0;
    int bits = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const int v = digitValue(c);
        if (v < 0)
            throw DecodeError("invalid Base64URL payload: character U+" +
                              QString::number(c, 16).toUpper().rightJustified(4, u'0').toStdString() +
                              " at position " + std::to_string(i + 1) + " of the payload");
        // Old bits shifted out of the 32-bit acc have already been emitted; each byte is read as
        // (acc >> bits) & 0xFF with bits below 8. Example: "_w" gives 63, then 4080 with 12 bits,
        // so byte 255 is emitted and 4 bits remain unused.
        acc = (acc << 6) | quint32(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((acc >> bits) & 0xFF));
        }
    }
    return out;
}

} // namespace vorlan::talons
