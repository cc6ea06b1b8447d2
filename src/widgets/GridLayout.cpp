/*
 * Writes a grid's column list to bytes with QDataStream and reads it back. The bytes hold a header
 * of magic, version and column count, then each column's name, title, width and visible flag in
 * display order. Decoding gives nothing unless the header matches, every value stays within the
 * limits and the bytes end right after the last column.
 */
#include "widgets/GridLayout.h"

#include <QDataStream>
#include <QIODevice>

namespace vorlan::widgets {

namespace {
constexpr quint32 kMagic = 0x56474C59; // "VGLY"
constexpr qint32 kVersion = 1;
constexpr quint32 kMaxColumns = 4096;
constexpr qint32 kMaxWidth = 100000;
} // namespace

QByteArray encodeColumnLayout(const QList<ColumnLayoutEntry>& entries) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Both sides pin the same stream version so that encoder and decoder agree on how each value
    // is laid out.
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kVersion << quint32(entries.size());
    for (const ColumnLayoutEntry& e : entries)
        out << e.name << e.title << qint32(e.width) << e.visible;
    return bytes;
}

std::optional<QList<ColumnLayoutEntry>> decodeColumnLayout(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, count = 0;
    qint32 version = 0;
    in >> magic >> version >> count;
    // A truncated header leaves the status not Ok. The column cap stops a damaged count from
    // driving a huge loop.
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || count > kMaxColumns)
        return std::nullopt;
    QList<ColumnLayoutEntry> entries;
    for (quint32 i = 0; i < count; ++i) {
        ColumnLayoutEntry e;
        qint32 width = 0;
        in >> e.name >> e.title >> width >> e.visible;
        if (in.status() != QDataStream::Ok || width < 0 || width > kMaxWidth) return std::nullopt;
        e.width = width;
        entries.append(e);
    }
    // Bytes left after the last column mean the input is not a layout on its own, so it is
    // rejected as well.
    if (!in.atEnd()) return std::nullopt;
    return entries;
}

} // namespace vorlan::widgets
