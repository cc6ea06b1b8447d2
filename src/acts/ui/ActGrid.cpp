/*
 * Sets up the act register grid. AddActGridColumns adds a fieldless marker column, then the
 * columns of kColumns, with paired key and caption lists for source, tariff and region.
 * SetActDisplayRules then attaches per-cell rules to columns it finds by field name: icons for GPS
 * and photo, painted squares for markers and sending state, and background colours from the act's
 * OPTIONS flags and average weight. A rule whose column is absent is skipped, so the columns must
 * be added first. The painting helpers draw outlined boxes at fixed pixel steps inside a cell.
 */
#include "acts/ui/ActGrid.h"

#include "acts/Tarif.h"
#include "widgets/DataGrid.h"
#include "widgets/SharedImages.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <memory>

namespace vorlan::acts {

namespace {

// One column's settings as literals: title and hint are read as UTF-8, field and format as
// Latin-1.
struct ColumnSpec {
    const char* field;
    const char* title;
    int width;
    bool visible;
    bool readOnly;
    const char* format;
    const char* hint;
};

// The register's columns in their order; the marker column comes first and has no field.
constexpr ColumnSpec kColumns[] = {
    {"GPS_STATUS", "", 22, true, true, "", ""},
    {"AVTO_EXISTS", "", 22, true, true, "", ""},
    {"SEND_TO_KESTRA", "", 22, true, true, "", ""},
    {"POLIGONName", "Полигон", 160, true, false, "", "Подсветка красным - Акт не засчитан для полигона"},
    {"FDATETIME", "Дата сканирования", 140, true, true, "", ""},
    {"FIO", "ФИО водителя", 150, true, true, "", ""},
    {"GOS_NOMER", "ГОС Номер", 90, true, true, "", ""},
    {"BRUTTO", "Брутто", 70, true, false, "", ""},
    {"TARA", "Тара", 70, true, false, "0.###", ""},
    {"VOLUME", "Объем", 60, false, false, "0.###", ""},
    {"COMPACTING", "Коэффициент уплотнения", 80, false, false, "0.###", ""},
    {"GARBAGE_SOURCE", "Источник отходов", 140, true, false, "", ""},
    {"TARIF", "Тариф", 110, false, false, "", ""},
    {"VES", "Итого, кг.", 75, true, false, "0", ""},
    {"AKT_NUM", "Номер Акта", 80, true, false, "", ""},
    {"TALON", "Номер талона", 80, false, false, "", ""},
    {"CARRIERName", "Перевозчик", 180, true, false, "",
     "Подсветка красным - Акт не засчитан для перевозчика"},
    {"INFO", "Комментарий оператора", 160, false, true, "", ""},
    {"POLIGON_COMMENT", "Полигон|Комментарий", 140, false, false, "", ""},
    {"VER", "Полигон|Версия", 60, true, false, "", ""},
    {"IS_SORT", "Сорт.", 40, true, false, "", ""},
    {"USERNAME", "Оператор", 120, false, false, "", ""},
    {"REGION", "Регион", 110, false, false, "", ""},
};

// Keys "0" to "7" in code order, paired by position with TarifNames so a stored code shows its
// caption.
QStringList tarifKeys() {
    QStringList keys;
    for (int code = 0; code < TarifCount; ++code)
        keys << QString::number(code);
    return keys;
}

// Icons are drawn once per grid, not per painted cell.
struct GridIcons {
    // The order matches forGps's cases: car not found, empty track, elsewhere, on the landfill.
    QIcon gps[4] = {
        widgets::SharedImage(widgets::IMG_CAR_NOT_FOUND), widgets::SharedImage(widgets::IMG_EMPTY_TRACK),
        widgets::SharedImage(widgets::IMG_ELSEWHERE), widgets::SharedImage(widgets::IMG_ON_POLIGON)};
    QIcon photo = widgets::SharedImage(widgets::IMG_PHOTO);

    const QIcon* forGps(const QVariant& status) const {
        // A null status shows no icon; so does any value outside the four states.
        if (status.isNull()) return nullptr;
        switch (status.toInt()) {
        case GPS_CAR_NOT_FOUND:
            return &gps[0];
        case GPS_EMPTY_TRACK:
            return &gps[1];
        case GPS_ELSEWHERE:
            return &gps[2];
        case GPS_ON_POLIGON:
            return &gps[3];
        default:
            return nullptr;
        }
    }
};

// Light red on cells of acts with the flag set.
widgets::CellParamsHandler flagBackground(int flag) {
    // The flag is read from the row's OPTIONS field, not the cell's own value, so one rule serves
    // any column.
    return [flag](const widgets::CellRef& cell, widgets::CellParams& p) {
        if (HasOption(cell.field(QStringLiteral("OPTIONS")).toInt(), flag)) p.background = LightRed();
    };
}

void outlinedBox(QPainter& painter, const QRect& box, const QColor& fill) {
    if (fill.isValid()) painter.fillRect(box, fill);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel beyond the width and height, so the rectangle
    // is shrunk to keep the outline inside the box. An invalid colour skips the fill and leaves an
    // empty outlined box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
}

void setRule(widgets::DataGrid& grid, const QString& field, const widgets::CellParamsHandler& rule) {
    // A missing field leaves the grid unchanged.
    if (widgets::GridColumn* column = grid.findColumn(field)) column->onCellParams = rule;
}

} // namespace

void AddActGridColumns(widgets::DataGrid& grid, const ActGridLists& lists) {
    widgets::GridColumn markers;
    markers.name = QString::fromLatin1(kMarkerColumn);
    markers.width = 30;
    markers.resizable = false;
    markers.readOnly = true;
    // The marker column has a fixed width and no field; SetActDisplayRules paints its cells, and
    // its title hint gives the marker meanings one per line.
    markers.titleHint = ActMarkersHintLines().join(u'\n');
    grid.addColumn(markers);
    for (const ColumnSpec& spec : kColumns) {
        widgets::GridColumn column;
        column.field = QString::fromLatin1(spec.field);
        column.title = QString::fromUtf8(spec.title);
        column.width = spec.width;
        column.visible = spec.visible;
        column.readOnly = spec.readOnly;
        column.displayFormat = QString::fromLatin1(spec.format);
        column.titleHint = QString::fromUtf8(spec.hint);
        // Only these columns get lists or a check box; every other column keeps plain cells.
        if (column.field == QLatin1String("GARBAGE_SOURCE")) {
            column.keyList = lists.garbageSourceIds;
            column.pickList = lists.garbageSourceNames;
        } else if (column.field == QLatin1String("TARIF")) {
            column.keyList = tarifKeys();
            column.pickList = TarifNames();
        } else if (column.field == QLatin1String("REGION")) {
            column.keyList = lists.regionIds;
            column.pickList = lists.regionNames;
        } else if (column.field == QLatin1String("IS_SORT")) {
            column.checkBox = true;
        }
        grid.addColumn(column);
    }
}

void SetActDisplayRules(widgets::DataGrid& grid) {
    // One icon set serves every rule; the lambdas hold it by shared_ptr, so it lives as long as
    // any rule does.
    auto icons = std::make_shared<const GridIcons>();
    if (widgets::GridColumn* markers = grid.findColumn(QString::fromLatin1(kMarkerColumn))) {
        markers->onCellParams = [](const widgets::CellRef&, widgets::CellParams& p) {
            p.background = QApplication::palette().color(QPalette::ToolTipBase);
            // The cell gets the tooltip background and no text; onPaint draws the squares over it.
            p.drawText = false;
        };
        markers->onPaint = [](QPainter& painter, const QRect& cell, const widgets::CellRef& ref) {
            // A null INFAFROM is passed as no source, which is distinct from a source of 0.
            const QVariant source = ref.field(QStringLiteral("INFAFROM"));
            PaintActMarkers(painter, cell,
                            ActMarkersFor(source.isNull() ? std::nullopt : std::optional<int>(source.toInt()),
                                          ref.field(QStringLiteral("KEY_PART2")).toString()));
        };
    }
    setRule(grid, QStringLiteral("GPS_STATUS"),
            [icons](const widgets::CellRef& cell, widgets::CellParams& p) {
                p.drawText = false;
                // forGps returns null for unknown states, leaving the cell blank.
                if (const QIcon* icon = icons->forGps(cell.value)) p.icon = *icon;
            });
    setRule(grid, QStringLiteral("AVTO_EXISTS"),
            [icons](const widgets::CellRef& cell, widgets::CellParams& p) {
                p.drawText = false;
                // Any non-null value shows the photo icon.
                if (!cell.value.isNull()) p.icon = icons->photo;
            });
    if (widgets::GridColumn* kestra = grid.findColumn(QStringLiteral("SEND_TO_KESTRA"))) {
        kestra->onCellParams = [](const widgets::CellRef&, widgets::CellParams& p) { p.drawText = false; };
        kestra->onPaint = [](QPainter& painter, const QRect& cell, const widgets::CellRef& ref) {
            // The one SEND_TO_KESTRA value carries both channels drawn here.
            PaintKestraSquares(painter, cell, ref.value.toInt());
        };
    }
    // The landfill, carrier and driver cells turn light red when their matching OPTIONS flag is
    // set.
    setRule(grid, QStringLiteral("POLIGONName"), flagBackground(OPT_NO_POLIGON));
    setRule(grid, QStringLiteral("CARRIERName"), flagBackground(OPT_NO_CARRIER));
    setRule(grid, QStringLiteral("FIO"), flagBackground(OPT_NEW_DRIVER));
    setRule(grid, QStringLiteral("VES"), [](const widgets::CellRef& cell, widgets::CellParams& p) {
        // The total weight turns violet when the act has a positive average weight.
        if (cell.field(QStringLiteral("AVG_VES")).toInt() > 0) p.background = LightViolet();
    });
    // Refreshing lets rows already shown pick up the new rules.
    grid.refreshView();
}

const QStringList& AlignableActFields() {
    // Built once on first call and returned by reference.
    static const QStringList fields{QStringLiteral("BRUTTO"),
                                    QStringLiteral("TARA"),
                                    QStringLiteral("VOLUME"),
                                    QStringLiteral("GOS_NOMER"),
                                    QStringLiteral("FIO"),
                                    QStringLiteral("COMPACTING"),
                                    QStringLiteral("AKT_NUM"),
                                    QStringLiteral("TALON"),
                                    QStringLiteral("INFO"),
                                    QStringLiteral("GARBAGE_SOURCE"),
                                    QStringLiteral("POLIGON_COMMENT"),
                                    QStringLiteral("CARRIERName"),
                                    QStringLiteral("USERNAME")};
    return fields;
}

QColor KestraChannelColor(KestraChannelState state) {
    switch (state) {
    case KestraChannelState::Pending:
        return MarkerYellow();
    case KestraChannelState::Sent:
        return MarkerGreen();
    case KestraChannelState::Failed:
        return MarkerRed();
    case KestraChannelState::None:
        break;
    }
    // None and any unlisted state give an invalid colour, which outlinedBox draws unfilled.
    return {};
}

void PaintActMarkers(QPainter& painter, const QRect& cell, const ActMarkers& markers) {
    // A 2-pixel margin at top and bottom.
    const int top = cell.top() + 2, height = cell.height() - 4;
    const struct {
        bool on;
        QColor colour;
    } boxes[] = {{markers.blue, MarkerBlue()}, {markers.red, MarkerRed()}, {markers.green, MarkerGreen()}};
    // The boxes are 7 pixels wide and 8 apart, in blue, red, green order: for a cell at x 100 they
    // start at 102, 110 and 118.
    int x = cell.left() + 2;
    for (const auto& box : boxes) {
        outlinedBox(painter, QRect(x, top, 7, height), box.on ? box.colour : QColor());
        x += 8;
    }
}

void PaintKestraSquares(QPainter& painter, const QRect& cell, int sendToKestra) {
    const int top = cell.top() + 2, height = cell.height() - 4;
    // Channel 1 starts at left + 2 and channel 2 at left + 11, each 6 pixels wide. For a cell at x
    // 100 they span 102 to 107 and 111 to 116.
    outlinedBox(painter, QRect(cell.left() + 2, top, 6, height),
                KestraChannelColor(KestraChannel(sendToKestra, 1)));
    outlinedBox(painter, QRect(cell.left() + 11, top, 6, height),
                KestraChannelColor(KestraChannel(sendToKestra, 2)));
}

} // namespace vorlan::acts
