#pragma once
// Little-endian payload bytes of the codes: fixed-width integers, IEEE 754 doubles and short
// texts (one length byte, then that many Windows-1251 bytes).
#include <QByteArray>
#include <QString>

#include <QtEndian>
#include <cstring>
#include <type_traits>
#include <utility>

namespace vorlan::talons {

class PayloadWriter {
public:
    template <typename T> void put(T value) {
        static_assert(std::is_arithmetic_v<T>);
        unsigned char raw[sizeof(T)];
        if constexpr (std::is_floating_point_v<T>) {
            static_assert(sizeof(T) == 8);
            quint64 bits;
            std::memcpy(&bits, &value, 8);
            qToLittleEndian(bits, raw);
        } else {
            qToLittleEndian(value, raw);
        }
        m_bytes.append(reinterpret_cast<const char*>(raw), qsizetype(sizeof(T)));
    }
    // Writes the length byte and the Windows-1251 bytes. A text longer than 255 bytes is cut
    // to its first 255 bytes, so the length byte always matches what follows.
    void putShortText(const QString& text);

    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads values in order. A value is read only when all its bytes are present; from the first
// value that is not, every later read fails too (the payload has ended) and leaves its target
// untouched. Never reads outside the payload.
class PayloadReader {
public:
    explicit PayloadReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    template <typename T> bool get(T& out) {
        static_assert(std::is_arithmetic_v<T>);
        if (!take(qsizetype(sizeof(T)))) return false;
        const auto* raw = reinterpret_cast<const unsigned char*>(m_bytes.constData() + m_pos - sizeof(T));
        if constexpr (std::is_floating_point_v<T>) {
            static_assert(sizeof(T) == 8);
            const quint64 bits = qFromLittleEndian<quint64>(raw);
            std::memcpy(&out, &bits, 8);
        } else {
            out = qFromLittleEndian<T>(raw);
        }
        return true;
    }
    bool skip(qsizetype count) { return take(count); }
    // The length byte and the text; both must be complete.
    bool getShortText(QString& out);

    bool ended() const { return m_ended; }
    qsizetype position() const { return m_pos; }

private:
    bool take(qsizetype count) {
        if (m_ended || count < 0 || count > m_bytes.size() - m_pos) {
            m_ended = true;
            return false;
        }
        m_pos += count;
        return true;
    }

    QByteArray m_bytes;
    qsizetype m_pos = 0;
    bool m_ended = false;
};

} // namespace vorlan::talons
