#pragma once
// The column layout of a grid as bytes: which columns are shown, in which order, how wide and under
// which title. Stored per user (USER_REPORT) and read back when the window opens again.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vorlan::widgets {

struct ColumnLayoutEntry {
    QString name; // the column's field, or its own name
    QString title;
    int width = 0;
    bool visible = true;
    bool operator==(const ColumnLayoutEntry&) const = default;
};

// Entries in display order.
QByteArray encodeColumnLayout(const QList<ColumnLayoutEntry>& entries);
// Nothing when the bytes are not a layout written by encodeColumnLayout.
std::optional<QList<ColumnLayoutEntry>> decodeColumnLayout(const QByteArray& bytes);

} // namespace vorlan::widgets
