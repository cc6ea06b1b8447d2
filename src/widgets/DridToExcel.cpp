/*
 * Exports a DataGrid's visible, field-bound columns to an .xlsx workbook through libxlsxwriter and
 * opens the result. DridToExcel reserves a temporary file name, disables the grid's window and
 * runs writeGridXlsx. That function writes the header and then every row through SheetWriter,
 * calling the progress callback every kRowsPerStep rows to repaint and to check that the grid
 * still exists. SheetWriter takes the column order and value kinds from exportedColumns and its
 * cell formats from Formats, which creates each distinct format only once. A failed or interrupted
 * export deletes the file; a finished one is opened with the system's handler, or its path is
 * shown.
 */
#include "widgets/DridToExcel.h"

#include "db/Numeric.h"
#include "widgets/BusyNotice.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/GridFormat.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace vorlan::widgets {

namespace {

// Zero-based sheet row, so data rows begin at index 3.
constexpr int kHeaderRow = 2; // row 3: rows 1 and 2 stay empty
// How many rows go between progress calls, and so between repaints.
constexpr int kRowsPerStep = 1000;
// Handed to cell handlers as the text; if it comes back unchanged, the cell is written from its
// value, otherwise the returned text is written.
constexpr char kNotSet[] = "|#|"; // the text a handler leaves alone

// How the values of a column go into cells: decimals as numbers, dates as dates, the rest as text.
enum class ValueKind { Text, Number, Date };

// Only floating-point types and db::Numeric count as numbers; integers, strings and the rest go
// out as text through fieldText.
ValueKind kindOf(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return ValueKind::Date;
    default:
        return value.metaType() == QMetaType::fromType<db::Numeric>() ? ValueKind::Number : ValueKind::Text;
    }
}

double exportedNumber(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<db::Numeric>()) return value.value<db::Numeric>().toDouble();
    return value.toDouble();
}

lxw_datetime dateTimeOf(const QVariant& value) {
    // A plain QDate becomes midnight of that day.
    const QDateTime moment = value.metaType().id() == QMetaType::QDate
                                 ? QDateTime(value.toDate(), QTime(0, 0))
                                 : value.toDateTime();
    const QDate d = moment.date();
    const QTime t = moment.time();
    // Milliseconds become fractional seconds: 12 s and 250 ms give 12.25.
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

lxw_color_t colorOf(const QColor& color) {
    // Alpha is dropped, leaving the 0xRRGGBB value that libxlsxwriter takes.
    return lxw_color_t(color.rgb() & 0xFFFFFF);
}

// The text a field shows in a cell without a format of the column's own.
QString fieldText(const QVariant& value) {
    // Null and invalid values give an empty text, which writeText turns into a blank cell.
    if (value.isNull() || !value.isValid()) return {};
    return formatCellValue(value);
}

struct ExportColumn {
    // The index in the grid, which is not always the sheet column: hidden columns are skipped and
    // the rest are sorted by visual order.
    int column = -1;
    QString title;
    ValueKind kind = ValueKind::Text;
    // Set when the grid column has cell handlers; such cells run through the handlers for their
    // text and colours.
    bool painted = false;
    int width = 0; // characters of the longest text
};

// The formats of the sheet, each made once: every cell has a thin border; the painted ones add a fill,
// a font colour and bold.
class Formats {
public:
    explicit Formats(lxw_workbook* book) : m_book(book) {}

    lxw_format* header() {
        if (!m_header) {
            m_header = make(ValueKind::Text);
            // Wrapped and centred, so titles split at '|' show on several lines.
            format_set_text_wrap(m_header);
            format_set_align(m_header, LXW_ALIGN_CENTER);
            format_set_align(m_header, LXW_ALIGN_VERTICAL_CENTER);
        }
        return m_header;
    }
    lxw_format* sheetText() {
        if (!m_sheetText) {
            m_sheetText = workbook_add_format(m_book);
            // Plain text with no border, for the unused columns right of the data.
            format_set_num_format(m_sheetText, "@");
        }
        return m_sheetText;
    }
    lxw_format* cell(ValueKind kind) {
        // Indexed by the ValueKind number 0 to 2, which matches the array's three slots.
        lxw_format*& format = m_plain[size_t(kind)];
        if (!format) format = make(kind);
        return format;
    }
    lxw_format* cell(ValueKind kind, const QColor& fill, const QColor& font, bool bold) {
        // With no paint at all, the plain format of the kind is shared.
        if (!fill.isValid() && !font.isValid() && !bold) return cell(kind);
        // Invalid colours go into the key as 0, so each distinct mix of kind, fill, font colour
        // and bold gets its own format.
        const Key key{int(kind), fill.isValid() ? fill.rgba() : 0u, font.isValid() ? font.rgba() : 0u, bold};
        lxw_format*& format = m_painted[key];
        if (format) return format;
        format = make(kind);
        if (fill.isValid()) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, colorOf(fill));
        }
        if (font.isValid()) format_set_font_color(format, colorOf(font));
        if (bold) format_set_bold(format);
        return format;
    }

private:
    lxw_format* make(ValueKind kind) {
        lxw_format* format = workbook_add_format(m_book);
        format_set_border(format, LXW_BORDER_THIN);
        switch (kind) {
        case ValueKind::Date:
            format_set_num_format(format, "dd.mm.yyyy");
            break;
        case ValueKind::Text:
            format_set_num_format(format, "@");
            break;
        // Numbers keep the General format, so the spreadsheet decides how they are shown.
        case ValueKind::Number:
            break;
        }
        return format;
    }

    using Key = std::tuple<int, QRgb, QRgb, bool>; // value kind, fill, font colour, bold

    lxw_workbook* m_book;
    lxw_format* m_header = nullptr;
    lxw_format* m_sheetText = nullptr;
    std::array<lxw_format*, 3> m_plain{};
    // Every format lives in the workbook; these maps only cache the pointers for reuse.
    std::map<Key, lxw_format*> m_painted;
};

// The grid's visible, field-bound columns in the order they are shown, with the kind of their values
// (taken from the first value that is not null).
std::vector<ExportColumn> exportedColumns(const DataGrid& grid) {
    std::vector<ExportColumn> columns;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const GridColumn& column = grid.column(c);
        // Hidden columns and columns bound to no field are left out.
        if (!grid.isColumnVisible(c) || column.field.isEmpty()) continue;
        ExportColumn out;
        out.column = c;
        out.title = column.title;
        // A '|' in a title means a line break in the header cell.
        out.title.replace(u'|', u'\n');
        out.painted = grid.hasCellHandlers(c);
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QVariant value = grid.value(r, c);
            if (value.isNull() || !value.isValid()) continue;
            // A lookup column is always text because captions are written; otherwise the kind
            // comes from the first non-null value, and stays Text when every value is null.
            out.kind = column.hasLookup() ? ValueKind::Text : kindOf(value);
            break;
        }
        for (const QString& line : out.title.split(u'\n'))
            out.width = std::max(out.width, int(line.size()));
        columns.push_back(out);
    }
    // Sorted by visual index so the sheet follows the on-screen column order; stable_sort keeps
    // grid order for equal indexes.
    std::stable_sort(columns.begin(), columns.end(), [&](const ExportColumn& a, const ExportColumn& b) {
        return grid.visualIndex(a.column) < grid.visualIndex(b.column);
    });
    return columns;
}

class SheetWriter {
public:
    // m_window is the palette's base colour, used to tell a handler's real fill from the default
    // background.
    SheetWriter(const DataGrid& grid, lxw_workbook* book, lxw_worksheet* sheet)
        : m_grid(grid), m_sheet(sheet), m_formats(book), m_columns(exportedColumns(grid)),
          m_window(QApplication::palette().color(QPalette::Base)) {}

    void writeHeader() {
        for (size_t i = 0; i < m_columns.size(); ++i)
            worksheet_write_string(m_sheet, kHeaderRow, lxw_col_t(i), m_columns[i].title.toUtf8().constData(),
                                   m_formats.header());
    }

    void writeRow(int row) {
        // Grid row 0 goes to sheet row 3, right below the header.
        const lxw_row_t sheetRow = lxw_row_t(kHeaderRow + 1 + row);
        for (size_t i = 0; i < m_columns.size(); ++i) {
            ExportColumn& column = m_columns[i];
            const QString text = writeCell(sheetRow, lxw_col_t(i), column, row);
            // Widths only grow as rows are written, and finish uses the final value.
            column.width = std::max(column.width, int(text.size()));
        }
    }

    // Widths fitted to the longest text of each column; every other cell of the sheet is text ("@").
    void finish() {
        // Width is the longest text plus 2, held between 6 and 80: a ten-character date gives 12.
        for (size_t i = 0; i < m_columns.size(); ++i)
            worksheet_set_column(m_sheet, lxw_col_t(i), lxw_col_t(i),
                                 std::clamp(m_columns[i].width + 2, 6, 80), nullptr);
        // All columns right of the data get the default width and the text format.
        worksheet_set_column(m_sheet, lxw_col_t(m_columns.size()), LXW_COL_MAX - 1, LXW_DEF_COL_WIDTH,
                             m_formats.sheetText());
    }

private:
    // Writes one cell and returns the text it shows (for the column width).
    QString writeCell(lxw_row_t row, lxw_col_t col, const ExportColumn& column, int gridRow) {
        const GridColumn& gridColumn = m_grid.column(column.column);
        const QVariant value = m_grid.value(gridRow, column.column);
        const bool isNull = value.isNull() || !value.isValid();
        // A lookup column writes its caption, falling back to the formatted value, always as text
        // and without the handlers' paint.
        if (gridColumn.hasLookup()) {
            QString text;
            if (!isNull) {
                text = gridColumn.lookupCaption(value);
                if (text.isEmpty()) text = fieldText(value);
            }
            return writeText(row, col, text, m_formats.cell(ValueKind::Text));
        }
        if (!column.painted) {
            lxw_format* format = m_formats.cell(column.kind);
            if (isNull) {
                // A blank still gets the column's format, so the border shows on empty cells.
                worksheet_write_blank(m_sheet, row, col, format);
                return {};
            }
            return writeValue(row, col, value, format);
        }
        CellParams params;
        params.text = QString::fromLatin1(kNotSet);
        // Defaults the handlers see; a colour that comes back unchanged means no paint.
        params.background = m_window;
        params.fontColor = Qt::black;
        CellRef ref{&m_grid, gridRow, column.column, value};
        params = m_grid.applyHandlers(ref, params);
        // Only colours that differ from the defaults count, so a handler that sets nothing
        // produces the plain format.
        const QColor fill =
            params.background.isValid() && params.background != m_window ? params.background : QColor();
        const QColor font =
            params.fontColor.isValid() && params.fontColor != Qt::black ? params.fontColor : QColor();
        lxw_format* format = m_formats.cell(column.kind, fill, font, params.bold);
        if (params.text != QLatin1String(kNotSet)) return writeText(row, col, params.text, format);
        // Without the null test: a null decimal shows as 0, a null text as an empty one.
        if (isNull && column.kind == ValueKind::Number) {
            worksheet_write_number(m_sheet, row, col, 0, format);
            return QStringLiteral("0");
        }
        if (isNull) return writeText(row, col, QString(), format);
        return writeValue(row, col, value, format);
    }

    QString writeValue(lxw_row_t row, lxw_col_t col, const QVariant& value, lxw_format* format) {
        // Chosen by the value's own type, not by the column's kind taken from its first value.
        switch (kindOf(value)) {
        case ValueKind::Number:
            worksheet_write_number(m_sheet, row, col, exportedNumber(value), format);
            return fieldText(value);
        case ValueKind::Date: {
            lxw_datetime moment = dateTimeOf(value);
            worksheet_write_datetime(m_sheet, row, col, &moment, format);
            // The reported text has the ten characters of dd.mm.yyyy, so date columns get the
            // width the date display needs.
            return QStringLiteral("00.00.0000");
        }
        case ValueKind::Text:
            break;
        }
        return writeText(row, col, fieldText(value), format);
    }

    QString writeText(lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format) {
        // An empty text becomes a blank cell that still carries the format.
        if (text.isEmpty())
            worksheet_write_blank(m_sheet, row, col, format);
        else
            worksheet_write_string(m_sheet, row, col, text.toUtf8().constData(), format);
        return text;
    }

    const DataGrid& m_grid;
    lxw_worksheet* m_sheet;
    Formats m_formats;
    std::vector<ExportColumn> m_columns;
    QColor m_window;
};

// The window the grid belongs to (inside the main window's workspace when it is one of its windows).
QWidget* formOf(QWidget* grid) {
    QWidget* w = grid;
    // Walks up to a top-level window, or to the widget sitting directly in an MDI subwindow.
    while (w->parentWidget() && !w->isWindow() && !qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        w = w->parentWidget();
    return w;
}

// Tells where the file is when no program opens it, with a button that copies the path.
void showFileLocation(const QString& path, QWidget* parent) {
    QMessageBox box(QMessageBox::Information, ProgramCaption(),
                    QStringLiteral("Не найдена программа для открытия файла.\r\nФайл сохранен: %1")
                        .arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Ok, parent);
    QPushButton* copy = box.addButton(QStringLiteral("Копировать путь"), QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("CopyPathButton"));
    QObject::connect(copy, &QAbstractButton::clicked, &box,
                     [path] { QApplication::clipboard()->setText(QDir::toNativeSeparators(path)); });
    // Goes through ExecDialog, so tests can answer the box without an event loop.
    ExecDialog(box);
}

// What went wrong when the workbook was written, in the operator's words.
QString writeErrorText(lxw_error error) {
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("файл не создается: папка закрыта для записи или имя файла слишком длинное");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("не удалось записать временный файл в папку %1")
            .arg(QDir::toNativeSeparators(QDir::tempPath()));
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("не хватило памяти");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("запись файла прервалась (возможно, на диске нет места)");
    default:
        // Other errors show their numeric code and the library's own message.
        return QStringLiteral("ошибка записи %1 (%2)")
            .arg(int(error))
            .arg(QString::fromUtf8(lxw_strerror(error)));
    }
}

} // namespace

QString writeGridXlsx(const DataGrid& grid, const QString& path,
                      const std::function<bool(int done, int total)>& progress) {
    // Zero-initialised, so every option not set here keeps the library's default.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to the file as they are written
    // The bytes must outlive the workbook, which reads tmpdir up to workbook_close; the array
    // stays in scope until the function returns.
    const QByteArray tmpdir = QDir::tempPath().toUtf8();
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    // encodeName gives the file name in the encoding the local file system expects.
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book) return QStringLiteral("Не удалось создать файл %1").arg(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    SheetWriter writer(grid, book, sheet);
    writer.writeHeader();
    const int total = grid.rowCount();
    for (int row = 0; row < total; ++row) {
        // Progress is called at rows 0, 1000, 2000 and so on; a false answer closes the workbook
        // and deletes the partial file.
        if (progress && row % kRowsPerStep == 0 && !progress(row, total)) {
            workbook_close(book);
            QFile::remove(path);
            return QStringLiteral("Выгрузка прервана");
        }
        writer.writeRow(row);
    }
    writer.finish();
    // With constant memory, most write errors surface only here, when the file is finished.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        return QStringLiteral("Не удалось записать файл %1: %2")
            .arg(QDir::toNativeSeparators(path), writeErrorText(error));
    // A last call reports the full count once the file is complete.
    if (progress) progress(total, total);
    return {};
}

void DridToExcel(DataGrid* dbGrid, bool isMemTable) {
    Q_UNUSED(isMemTable);
    if (!dbGrid) return;
    // Reserves a unique name in the temp folder; auto-remove is off so the file outlives this
    // object for the viewer.
    QTemporaryFile reserve(QDir::tempPath() + QStringLiteral("/xlsxXXXXXX.xlsx"));
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        ShowError(ProgramCaption(), QStringLiteral("Не удалось создать временный файл"), dbGrid);
        return;
    }
    const QString path = reserve.fileName();
    // Closed at once so that libxlsxwriter can create the file under this name.
    reserve.close();

    // The window is disabled and the grid shows the notice with the count; the run lets the program
    // paint between blocks of rows. Closing the window ends the run and leaves no file.
    const QPointer<DataGrid> grid(dbGrid);
    const QPointer<QWidget> form(formOf(dbGrid));
    form->setEnabled(false);
    const QString busy = QStringLiteral("Идет выгрузка, ожидайте...");
    grid->busyNotice().showText(busy);
    const QString error = writeGridXlsx(*dbGrid, path, [&](int done, int total) {
        if (!grid) return false;
        // The running count is shown only when the export takes more than one step.
        if (total > kRowsPerStep)
            grid->busyNotice().showText(busy + QStringLiteral("\n%1 из %2").arg(done).arg(total));
        QCoreApplication::processEvents();
        // Checked again after processEvents, which may have closed the window with the grid.
        return !grid.isNull();
    });
    if (grid) grid->busyNotice().hideNotice();
    if (form) form->setEnabled(true);
    // A grid destroyed during the run leaves no file and no message.
    if (!grid) {
        QFile::remove(path);
        return;
    }
    if (!error.isEmpty()) {
        QFile::remove(path);
        ShowError(ProgramCaption(), error, grid);
        return;
    }
    // With no program to open the file, the path is shown along with a button that copies it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) showFileLocation(path, grid);
}

} // namespace vorlan::widgets
