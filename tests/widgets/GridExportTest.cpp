// The grid export read back with openpyxl (Debian's python3-openpyxl), a reader nobody here wrote.
#include "db/Numeric.h"
#include "widgets/DataGrid.h"
#include "widgets/DridToExcel.h"
#include "widgets/MemTable.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorlan::widgets;

namespace {

// Every cell of rows 1..last as {"value", "type", "format", "fill", "font", "bold"}, keyed "A3".
QJsonObject readBack(const QString& path) {
    const QString script = QStringLiteral(R"(
import json, sys, datetime, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).active
cells = {}
for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row):
    for c in row:
        value = c.value
        if isinstance(value, datetime.datetime):
            value = value.isoformat()
        fill = c.fill.fgColor.rgb if c.fill.fill_type == 'solid' else None
        font = c.font.color.rgb if c.font.color is not None and c.font.color.type == 'rgb' else None
        cells[c.coordinate] = {'value': value, 'type': c.data_type, 'format': c.number_format,
                               'fill': fill, 'font': font, 'bold': bool(c.font.b),
                               'wrap': bool(c.alignment.wrap_text), 'border': c.border.left.style}
print(json.dumps({'cells': cells, 'max_row': sheet.max_row, 'max_column': sheet.max_column}))
)");
    QProcess python;
    const QString interpreter = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                                    ? QStringLiteral("/usr/bin/python3")
                                    : "python3";
    python.start(interpreter, {QStringLiteral("-c"), script, path});
    python.waitForFinished(60000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

class GridExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const QDateTime moment(QDate(2022, 3, 5), QTime(14, 7));
        m_table.appendRow({1, "Иванов", 12.5, moment, 1, "скрыто", 3.25});
        m_table.appendRow({2, "Петров", QVariant(), QVariant(), 3, "скрыто", QVariant()});
        m_table.appendRow(
            {3, QVariant(), QVariant::fromValue(vorlan::db::Numeric{12345, -2}), moment, 2, "", 7.0});
        m_grid.addColumn("ID", "Номер", 40);
        m_grid.addColumn("NAME", "Водитель|ФИО", 120);
        m_grid.addColumn("MASS", "Масса", 60);
        m_grid.addColumn("FDATE", "Дата", 80);
        GridColumn& kind = m_grid.addColumn("KIND", "Вид", 80);
        kind.keyList = QStringList{"1", "2"};
        kind.pickList = QStringList{"Первый", "Второй"};
        m_grid.addColumn("SECRET", "Скрытый", 80);
        m_grid.setColumnVisible(m_grid.columnIndex("SECRET"), false);
        GridColumn marker;
        marker.title = "Метка";
        m_grid.addColumn(marker); // no field: left out
        GridColumn& painted = m_grid.addColumn("PAINTED", "Окраска", 60);
        painted.onCellParams = [](const CellRef& cell, CellParams& p) {
            if (cell.row == 0) {
                p.background = QColor(255, 0, 0);
                p.fontColor = QColor(0, 0, 255);
                p.bold = true;
            }
            if (cell.row == 2) p.text = "замена";
        };
        m_grid.setSource(&m_table);
        m_path = m_dir.filePath("grid.xlsx");
    }

    QTemporaryDir m_dir;
    MemTable m_table{{"ID", "NAME", "MASS", "FDATE", "KIND", "SECRET", "PAINTED"}};
    DataGrid m_grid;
    QString m_path;
};

TEST_F(GridExportTest, CellsTypesAndFormatsAsTheGridShowsThem) {
    ASSERT_EQ(writeGridXlsx(m_grid, m_path), "");
    const QJsonObject sheet = readBack(m_path);
    const QJsonObject cells = sheet["cells"].toObject();
    const auto cell = [&](const char* at) { return cells[QString::fromLatin1(at)].toObject(); };

    EXPECT_EQ(sheet["max_row"].toInt(), 6);    // header in row 3, three rows from row 4
    EXPECT_EQ(sheet["max_column"].toInt(), 6); // the hidden and the field-less columns take no column
    EXPECT_TRUE(cell("A1")["value"].isNull());
    EXPECT_TRUE(cell("A2")["value"].isNull());

    struct Expect {
        const char* at;
        QJsonValue value;
        const char* type; // openpyxl: s text, n number, d date
        const char* format;
    };
    const Expect expected[] = {
        {"A3", "Номер", "s", "@"},
        {"B3", "Водитель\nФИО", "s", "@"},
        {"F3", "Окраска", "s", "@"},
        {"A4", "1", "s", "@"}, // an integer as text
        {"B4", "Иванов", "s", "@"},
        {"C4", 12.5, "n", "General"},                     // a decimal as a number
        {"C6", 123.45, "n", "General"},                   // a fixed-point decimal too
        {"D4", "2022-03-05T14:07:00", "d", "dd.mm.yyyy"}, // a real date with the date format
        {"D5", QJsonValue(), "n", "dd.mm.yyyy"},          // a null date keeps its format
        {"E4", "Первый", "s", "@"},                       // a key shown as its pick-list text
        {"E5", "3", "s", "@"},                            // a key not in the list as itself
        {"F4", 3.25, "n", "General"},
        {"F5", 0, "n", "General"}, // a null decimal in a painted column as 0
        {"F6", "замена", "s", "General"},
    };
    for (const Expect& e : expected) {
        const QJsonObject c = cell(e.at);
        EXPECT_EQ(c["value"], e.value) << e.at;
        if (!e.value.isNull()) {
            EXPECT_EQ(c["type"].toString(), e.type) << e.at;
        }
        EXPECT_EQ(c["format"].toString(), e.format) << e.at;
        EXPECT_EQ(c["border"].toString(), "thin") << e.at;
    }
    EXPECT_TRUE(cell("A3")["wrap"].toBool());

    const QJsonObject paintedCell = cell("F4");
    EXPECT_EQ(paintedCell["fill"].toString().right(6), "FF0000");
    EXPECT_EQ(paintedCell["font"].toString().right(6), "0000FF");
    EXPECT_TRUE(paintedCell["bold"].toBool());
    const QJsonObject plain = cell("F5");
    EXPECT_TRUE(plain["fill"].isNull()); // the window's colour gives no fill
    EXPECT_FALSE(plain["bold"].toBool());
}

TEST_F(GridExportTest, RowsFollowTheGridsSortAndFilterAndAStoppedRunLeavesNoFile) {
    m_grid.setSort({{m_grid.columnIndex("ID"), false}});
    m_grid.setColumnFilter(m_grid.columnIndex("ID"), "<3");
    ASSERT_EQ(writeGridXlsx(m_grid, m_path), "");
    const QJsonObject cells = readBack(m_path)["cells"].toObject();
    EXPECT_EQ(cells["A4"].toObject()["value"], "2");
    EXPECT_EQ(cells["A5"].toObject()["value"], "1");
    EXPECT_FALSE(cells.contains("A6"));

    const QString stopped = m_dir.filePath("stopped.xlsx");
    EXPECT_NE(writeGridXlsx(m_grid, stopped, [](int, int) { return false; }), "");
    EXPECT_FALSE(QFileInfo::exists(stopped));
}

// A file that cannot be written (a name longer than the system takes, a folder that is not there) is
// reported in Russian with its path.
TEST_F(GridExportTest, AFileThatCannotBeWrittenIsNamedInRussian) {
    const QStringList paths = {m_dir.filePath(QString(260, u'д') + ".xlsx"),
                               m_dir.filePath("нет такой папки/grid.xlsx")};
    for (const QString& path : paths) {
        const QString error = writeGridXlsx(m_grid, path);
        const QString head = QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ");
        EXPECT_TRUE(error.startsWith(head)) << error.toStdString();
        EXPECT_FALSE(error.mid(head.size()).contains(QRegularExpression("[A-Za-z]{4,}")))
            << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

} // namespace
