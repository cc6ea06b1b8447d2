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
        bytes_.append(reinterpret_cast<const char*>(raw), qsizetype(sizeof(T)));
    }
    // Writes the length byte and the Windows-1251 bytes. A text longer than 255 bytes is cut
    // to its first 255 bytes, so the length byte always matches what follows.
    void putShortText(const QString& text);

    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Reads values in order. A value is read only when all its bytes are present; from the first
// value that is not, every later read fails too (the payload has ended) and leaves its target
// untouched. Never reads outside the payload.
class PayloadReader {
public:
    explicit PayloadReader(QByteArray bytes) : bytes_(std::move(bytes)) {}

    template <typename T> bool get(T& out) {
        static_assert(std::is_arithmetic_v<T>);
        if (!take(qsizetype(sizeof(T)))) return false;
        const auto* raw = reinterpret_cast<const unsigned char*>(bytes_.constData() + pos_ - sizeof(T));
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

    bool ended() const { return ended_; }
    qsizetype position() const { return pos_; }

private:
    bool take(qsizetype count) {
        if (ended_ || count < 0 || count > bytes_.size() - pos_) {
            ended_ = true;
            return false;
        }
        pos_ += count;
        return true;
    }

    QByteArray bytes_;
    qsizetype pos_ = 0;
    bool ended_ = false;
};

} // namespace vorlan::talons
