#pragma once
// One column of a DataGrid and the parameters of one cell as the grid draws it.

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QPainter;
class QRect;

namespace vorlan::widgets {

class DataGrid;

// What one cell shows. The grid fills it from the value and the column; then the grid's handler and
// the column's handler may change any of it.
struct CellParams {
    QString text;
    QColor background; // invalid: the grid's own colour
    QColor fontColor;  // invalid: the grid's own colour
    bool bold = false;
    bool drawText = true;
    QIcon icon; // drawn centred (left of the text when there is text)
};

// The cell a handler is asked about: the grid row (as shown), the grid column and the field value.
struct CellRef {
    const DataGrid* grid = nullptr;
    int row = -1;
    int column = -1;
    QVariant value;

    // Another field of the same row, by name.
    QVariant field(const QString& name) const;
};

using CellParamsHandler = std::function<void(const CellRef&, CellParams&)>;
// Draws over the cell after its background and before its text.
using CellPaintHandler = std::function<void(QPainter&, const QRect&, const CellRef&)>;

enum class FooterKind { None, Count, Sum, Text };

struct GridColumn {
    QString field; // bound field; empty for a column of its own (markers, pictures)
    QString title; // "Group|Title" gives a two-level title
    int width = 80;
    bool visible = true;
    bool readOnly = false;
    bool resizable = true;
    QString displayFormat; // "0.###", "0", "dd.mm.yyyy hh:nn:ss"
    // A stored key shown as its caption: keyList[i] is shown as pickList[i]. A pick list without a
    // key list offers texts to choose from.
    QStringList keyList;
    QStringList pickList;
    bool checkBox = false;
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
    Qt::Alignment alignment; // none: numbers to the right, the rest to the left
    // The text wraps onto further lines instead of being cut; a row as high as its text needs the
    // view's rows sized to their contents.
    bool wordWrap = false;
    QString titleHint;
    FooterKind footer = FooterKind::None;
    QString footerFormat; // number pattern of a sum
    QString footerText;   // FooterKind::Text
    QColor footerColor;   // background of the column's footer cell; invalid: the footer's own
    CellParamsHandler onCellParams;
    CellPaintHandler onPaint;
    // Identity in saved layouts; the field name when empty.
    QString name;

    QString layoutName() const { return name.isEmpty() ? field : name; }
    bool hasLookup() const { return !keyList.isEmpty(); }
    // The caption of a stored key; empty when the key list does not hold it.
    QString lookupCaption(const QVariant& key) const;
    // The key stored for a caption chosen from the pick list (null when it is not there).
    QVariant keyOfCaption(const QString& caption) const;
};

} // namespace vorlan::widgets
