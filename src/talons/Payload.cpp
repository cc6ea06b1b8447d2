/*
 * Writes and reads the short texts of the payload format, a single length byte followed by that
 * many Windows-1251 bytes.
 */
#include "talons/Payload.h"

#include "talons/Cp1251.h"

namespace vorlan::talons {

void PayloadWriter::putShortText(const QString& text) {
    const QByteArray ansi = ToCp1251(text).left(255);
    put<quint8>(quint8(ansi.size()));
    m_bytes.append(ansi);
}

bool PayloadReader::getShortText(QString& out) {
    quint8 length = 0;
    if (!get(length)) return false;
    // Taken before take advances the position, so the view covers exactly the text bytes.
    const qsizetype start = m_pos;
    if (!take(length)) return false;
    out = FromCp1251(QByteArrayView(m_bytes.constData() + start, length));
    return true;
}

} // namespace vorlan::talons
