// Exporting the act register's grid of a month of 100,000 acts (every column with its paint rules) to
// .xlsx against plain libxlsxwriter code writing the same cell values and formats, in the same run;
// with the peak memory the export adds. Goal: at most 1.5x the plain writer.
//   bench_register_export [--acts N] [--rounds R] [--db PATH]
#include "../common/BenchSupport.h"
#include "acts/ui/TScanAktForm.h"
#include "db/Numeric.h"
#include "session/Caches.h"
#include "session/TFDB.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/DataGrid.h"
#include "widgets/DridToExcel.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPalette>

#include <xlsxwriter.h>

#include <cstdio>
#include <map>
#include <tuple>

using namespace vorlan;

namespace {

// Peak resident memory in kB from the VmHWM line of /proc/self/status: "VmHWM:   123456 kB" gives
// 123456. Returns 0 when the file or line is missing.
long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs resets the peak to the current resident size. If the file cannot be
    // opened the peak stays as it was.
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// One cell as the plain writer gets it: prepared beforehand, only the writing is timed.
struct PlainCell {
    // Which field holds the value: text as UTF-8 bytes, number or date. A Blank cell uses neither
    // but still has a format.
    enum Kind { Blank, Text, Number, Date } kind = Blank;
    QByteArray text;
    double number = 0;
    lxw_datetime date{};
    int format = 0; // index into the formats
};

// Header titles, one row of cells per grid row, and the distinct formats in order of first use;
// fill and font 0 mean none.
struct PlainSheet {
    std::vector<QByteArray> header;
    std::vector<std::vector<PlainCell>> rows;
    std::vector<std::tuple<int, QRgb, QRgb, bool>> formats; // number format kind, fill, font, bold
};

// The cells the export writes, read from the grid once (values, handlers' colours), untimed.
PlainSheet prepare(const widgets::DataGrid& grid) {
    PlainSheet sheet;
    std::map<std::tuple<int, QRgb, QRgb, bool>, int> formatIndex;
    // One index per distinct tuple: the first (0,0,0,false) gets 0, a later (1,0,0,false) gets 1,
    // and a repeat of the first gets 0 again.
    const auto formatOf = [&](int kind, QRgb fill, QRgb font, bool bold) {
        const auto key = std::make_tuple(kind, fill, font, bold);
        const auto it = formatIndex.find(key);
        if (it != formatIndex.end()) return it->second;
        sheet.formats.push_back(key);
        return formatIndex[key] = int(sheet.formats.size() - 1);
    };
    std::vector<int> columns;
    // Only visible columns bound to a field are exported, and the header keeps the same order as
    // the cells.
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.isColumnVisible(c) && !grid.column(c).field.isEmpty()) {
            columns.push_back(c);
            sheet.header.push_back(grid.column(c).title.toUtf8());
        }
    const QColor window = QApplication::palette().color(QPalette::Base);
    for (int r = 0; r < grid.rowCount(); ++r) {
        std::vector<PlainCell> row;
        for (const int c : columns) {
            PlainCell cell;
            const QVariant v = grid.value(r, c);
            QRgb fill = 0, font = 0;
            bool bold = false;
            // Handlers start from the palette's base colour and black text; a result equal to
            // these is stored as 0. An opaque colour's rgb() carries alpha 0xFF, so a real colour
            // is never 0.
            if (grid.hasCellHandlers(c)) {
                widgets::CellParams p;
                p.background = window;
                p.fontColor = Qt::black;
                p = grid.applyHandlers({&grid, r, c, v}, p);
                fill = p.background != window ? p.background.rgb() : 0;
                font = p.fontColor != Qt::black ? p.fontColor.rgb() : 0;
                bold = p.bold;
            }
            // The number format written later: 0 text, 1 number, 2 date.
            int kind = 0;
            if (v.isNull()) {
                cell.kind = PlainCell::Blank;
            } else if (grid.column(c).hasLookup()) {
                cell.kind = PlainCell::Text;
                cell.text = grid.column(c).lookupCaption(v).toUtf8();
            } else if (v.metaType().id() == QMetaType::Double ||
                       v.metaType() == QMetaType::fromType<db::Numeric>()) {
                cell.kind = PlainCell::Number;
                cell.number =
                    v.metaType().id() == QMetaType::Double ? v.toDouble() : v.value<db::Numeric>().toDouble();
                kind = 1;
            } else if (v.metaType().id() == QMetaType::QDateTime) {
                const QDateTime t = v.toDateTime();
                cell.kind = PlainCell::Date;
                cell.date = {t.date().year(), t.date().month(),  t.date().day(),
                             t.time().hour(), t.time().minute(), double(t.time().second())};
                kind = 2;
            } else {
                cell.kind = PlainCell::Text;
                cell.text = v.toString().toUtf8();
            }
            cell.format = formatOf(kind, fill, font, bold);
            row.push_back(cell);
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

void writePlain(const PlainSheet& sheet, const QString& path) {
    lxw_workbook_options options{};
    // In constant_memory mode libxlsxwriter flushes each row as it goes, so rows must be written
    // in ascending order, as the header and then the data rows are.
    options.constant_memory = LXW_TRUE;
    const QByteArray tmp = QDir::tempPath().toUtf8();
    // The options keep a pointer into tmp, which lives until after workbook_close.
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    std::vector<lxw_format*> formats;
    // Formats are created in sheet.formats order, so a cell's format index picks the matching
    // lxw_format; each has a thin border.
    for (const auto& [kind, fill, font, bold] : sheet.formats) {
        lxw_format* f = workbook_add_format(book);
        format_set_border(f, LXW_BORDER_THIN);
        format_set_num_format(f, kind == 2 ? "dd.mm.yyyy" : (kind == 1 ? "General" : "@"));
        if (fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            // Masking drops the alpha byte: fill 0xFFFFFF00 becomes 0xFFFF00.
            format_set_bg_color(f, fill & 0xFFFFFF);
        }
        if (font) format_set_font_color(f, font & 0xFFFFFF);
        if (bold) format_set_bold(f);
        formats.push_back(f);
    }
    lxw_format* header = workbook_add_format(book);
    format_set_text_wrap(header);
    // Header titles go on row 2 counted from zero and data from row 3, with the header cells
    // wrapped.
    for (size_t c = 0; c < sheet.header.size(); ++c)
        worksheet_write_string(ws, 2, lxw_col_t(c), sheet.header[c].constData(), header);
    for (size_t r = 0; r < sheet.rows.size(); ++r)
        for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
            const PlainCell& cell = sheet.rows[r][c];
            lxw_format* f = formats[size_t(cell.format)];
            const auto row = lxw_row_t(r + 3);
            switch (cell.kind) {
            case PlainCell::Blank:
                worksheet_write_blank(ws, row, lxw_col_t(c), f);
                break;
            case PlainCell::Text:
                worksheet_write_string(ws, row, lxw_col_t(c), cell.text.constData(), f);
                break;
            case PlainCell::Number:
                worksheet_write_number(ws, row, lxw_col_t(c), cell.number, f);
                break;
            case PlainCell::Date: {
                lxw_datetime d = cell.date;
                worksheet_write_datetime(ws, row, lxw_col_t(c), &d, f);
                break;
            }
            }
        }
    // Closing writes the file and frees the workbook, inside the timed work.
    workbook_close(book);
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless a platform is set, so the form can be shown without a display; QApplication
    // is needed for the widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Options options = bench::readOptions(app.arguments(), 3);
    const int rounds = options.rounds;
    bench::ensureActsMonth(options.path, options.acts);
    db::ConnectionParams p;
    p.path = options.path;
    session::TFDB fdb(p);
    if (!fdb.ConnectDatabase()) {
        std::fprintf(stderr, "%s\n", qPrintable(fdb.lastError()));
        return 1;
    }
    fdb.CurrentUser.IND = 1;
    session::LoadLookupCaches(fdb);
    acts::TScanAktForm form(frame::WindowContext{fdb});
    // Unchecking the first TARIF entry, then showing the form and processing events, fills the
    // grid before anything is read from it.
    form.findChild<widgets::TCheckedComboBox*>(QStringLiteral("TARIF"))->SetChecked(0, false);
    form.resize(1400, 800);
    form.show();
    QCoreApplication::processEvents();
    const widgets::DataGrid& grid = *form.grid();

    // The plain writer's cells are read once, untimed; each round times only writing.
    const PlainSheet plain = prepare(grid);
    const QString exportPath = QDir::temp().filePath(QStringLiteral("vorlan-bench-export.xlsx"));
    const QString plainPath = QDir::temp().filePath(QStringLiteral("vorlan-bench-plain.xlsx"));
    std::vector<qint64> exported, written;
    long exportPeak = 0, plainPeak = 0;
    // In each round the grid export runs first, then the plain writer. Each peak is the rise of
    // VmHWM from just after a reset, and the largest rise over all rounds is kept.
    for (int r = 0; r < rounds; ++r) {
        resetPeak();
        long before = peakKb();
        exported.push_back(bench::timed([&] { widgets::writeGridXlsx(grid, exportPath); }));
        exportPeak = std::max(exportPeak, peakKb() - before);
        resetPeak();
        before = peakKb();
        written.push_back(bench::timed([&] { writePlain(plain, plainPath); }));
        plainPeak = std::max(plainPeak, peakKb() - before);
    }
    // Nanoseconds to milliseconds; the ratio is export over plain, so 150 ms against 100 ms prints
    // 1.50.
    const double exportMs = bench::median(exported) / 1e6, plainMs = bench::median(written) / 1e6;
    std::printf("rows: %d, columns: %zu\n", grid.rowCount(), plain.header.size());
    std::printf("plain libxlsxwriter (values ready):  %8.1f ms, peak memory +%ld KiB\n", plainMs, plainPeak);
    std::printf(
        "grid export (writeGridXlsx):         %8.1f ms, peak memory +%ld KiB   ratio %.2f (goal <= 1.50)\n",
        exportMs, exportPeak, exportMs / plainMs);
    QFile::remove(exportPath);
    QFile::remove(plainPath);
    return 0;
}
