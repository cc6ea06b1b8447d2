#pragma once
// The act register's grid: its columns in order and the display rules of its cells.

#include "acts/ActCodes.h"

#include <QColor>
#include <QRect>
#include <QStringList>

class QPainter;

namespace vorlan::widgets {
class DataGrid;
}

namespace vorlan::acts {

// The key and pick lists of the lookup columns (identifiers as text, names in the same order).
struct ActGridLists {
    QStringList garbageSourceIds, garbageSourceNames;
    QStringList regionIds, regionNames;
};

// Layout names of the register's own columns that have no field.
inline constexpr char kMarkerColumn[] = "MARKERS";
// The first columns (markers, GPS, photo, dispatch) stay in front of every other column.
inline constexpr int kPinnedColumns = 4;

// Adds the register's 24 columns in their order with titles, widths, formats, hints and lists.
void AddActGridColumns(widgets::DataGrid& grid, const ActGridLists& lists);

// Gives the columns bound to GPS_STATUS, AVTO_EXISTS, SEND_TO_KESTRA, POLIGONName, CARRIERName, VES and FIO
// (and the marker column) their display rules.
void SetActDisplayRules(widgets::DataGrid& grid);

// The columns whose titles offer the column alignment command.
const QStringList& AlignableActFields();

// Colours of the display rules.
inline QColor LightViolet() {
    return QColor(251, 222, 255); // VES of an act with an average mass
}
inline QColor MarkerBlue() {
    return QColor(0, 0, 255);
}
inline QColor MarkerRed() {
    return QColor(255, 0, 0);
}
inline QColor MarkerGreen() {
    return QColor(0, 128, 0);
}
inline QColor MarkerYellow() {
    return QColor(255, 255, 0);
}
// Fill of a dispatch channel square; invalid for a channel without state (outline only).
QColor KestraChannelColor(KestraChannelState state);

// The three source boxes of the marker column: 7 pixels wide, 2 pixels in from the cell's left edge,
// 1 pixel apart, 2 pixels from top and bottom, outlined in black and filled when their marker is set.
void PaintActMarkers(QPainter& painter, const QRect& cell, const ActMarkers& markers);
// The two dispatch squares: 6 pixels wide, channel 1 from 2 pixels and channel 2 from 11 pixels in.
void PaintKestraSquares(QPainter& painter, const QRect& cell, int sendToKestra);

} // namespace vorlan::acts
