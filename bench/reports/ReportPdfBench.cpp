// Prepares and exports a document of one weighing act per page (texts, a frame,
// a QR code, "page N of M") through the report engine, and draws the same texts
// and QR codes straight onto QPdfWriter as the baseline. Each variant runs in a
// child process of its own so that its peak memory is its own; the best of
// several runs counts. A third variant prepares the act once per page and
// appends the preparations, as the group print of acts does.
//
//   bench_reports_pdf [--pages N] [--runs R] [--out DIR]   (--out keeps both PDFs)

#include "reports/engine/PageRenderer.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportOutput.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>

#include <qrencode.h>

#include <cstdio>
#include <memory>

using namespace vorlan::reports;

namespace {

// Positions and sizes are in millimetres, which runBaseline repeats by hand. runGroupPrint edits
// this text literally: it removes every "Report." prefix and swaps the exact masterData opening
// tag. If that tag or the prefix changes here, those replacements find nothing and the group
// variant keeps the data-set band.
const char* const kActTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="АКТ взвешивания">
  <page size="A4" margins="15 10 10 10"/>
  <masterData name="Act" dataset="Report" height="120" startNewPage="true">
    <text name="Caption" left="0" top="0" width="140" height="9" fontSize="14" bold="true">АКТ взвешивания № [Report.AKT_NUM]</text>
    <text name="Date" left="0" top="10" width="140" height="6" dateFormat="dd.MM.yyyy HH:mm">от [Report.DT]</text>
    <text name="Poligon" left="0" top="20" width="140" height="6">Полигон: [Report.POLIGON]</text>
    <text name="Carrier" left="0" top="27" width="140" height="6">Перевозчик: [Report.CARRIER]</text>
    <text name="Driver" left="0" top="34" width="140" height="6">Водитель: [Report.FIO]</text>
    <text name="Plate" left="0" top="41" width="140" height="6">Гос. номер: [Report.GOS_NOMER]</text>
    <text name="Brutto" left="0" top="48" width="140" height="6">Брутто: [Report.BRUTTO] кг</text>
    <text name="Tara" left="0" top="55" width="140" height="6">Тара: [Report.TARA] кг</text>
    <text name="Netto" left="0" top="62" width="140" height="6" bold="true">Нетто: [Report.BRUTTO - Report.TARA] кг</text>
    <rect name="Frame" left="0" top="18" width="140" height="52" frameWidth="0.3"/>
    <qrcode name="Qr" left="145" top="0" width="40" height="40" expression="Report.QR_CODE"/>
  </masterData>
  <pageFooter name="Footer" height="8">
    <text name="PageNo" left="105" top="2" width="80" height="5" align="right">Страница [Page] из [TotalPages]</text>
  </pageFooter>
</report>)";

// One page's values, built once per child process and given to whichever variant that child runs.
struct Act {
    QString number;
    QDateTime dt;
    QString poligon;
    QString carrier;
    QString fio;
    QString plate;
    int brutto;
    int tara;
    QString qr;
};

// Builds the same values on every call, so each variant draws identical pages. For i = 0 the
// number is "000001" and the time is 08:00 on day 1. Day, hour and minute cycle with i % 28, i %
// 10 and i % 60. Brutto ranges over 12000..16999 and tara over 8000..8299, so netto is never below
// 3701. In the QR string, the first arg fills both %1 markers with the number and %2 with the
// time. The next two calls fill %3 and %4 with brutto and tara padded to five digits.
std::vector<Act> makeActs(int count) {
    std::vector<Act> acts;
    acts.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString number = QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        const QDateTime dt(QDate(2024, 3, 1 + i % 28), QTime(8 + i % 10, i % 60));
        const int brutto = 12000 + i % 5000;
        const int tara = 8000 + i % 300;
        acts.push_back({number, dt, QStringLiteral("Полигон «Северный»"),
                        QStringLiteral("ООО «Чистый город»"), QStringLiteral("Иванов Иван Иванович"),
                        QStringLiteral("A123BC27"), brutto, tara,
                        QStringLiteral("3E%1#%1%2ivanov ivan         a123bc27 %3%4000000000000")
                            .arg(number, dt.toString(QStringLiteral("ddMMyyyyHHmm")))
                            .arg(brutto, 5, 10, QLatin1Char('0'))
                            .arg(tara, 5, 10, QLatin1Char('0'))});
    }
    return acts;
}

// Times are milliseconds since the variant's timer started. prepareMs and documentBytes stay 0 in
// the baseline, which has no preparation step.
struct Result {
    qint64 prepareMs = 0;
    qint64 totalMs = 0;
    qint64 pdfBytes = 0;
    qint64 documentBytes = 0;
};

// The timer covers loading the template, filling the memory source, preparing and exporting. On
// any failure the child exits with code 1, which measure reads as a failed run; the message
// reaches the parent's stderr.
Result runEngine(const std::vector<Act>& acts, QByteArray& pdf) {
    QElapsedTimer timer;
    timer.start();
    Report report;
    if (!report.loadFromData(kActTemplate, QStringLiteral("E_AKT"))) {
        std::fprintf(stderr, "%s\n", qPrintable(report.errorString()));
        std::exit(1);
    }
    // These column names are the names the template's [Report.X] expressions look up.
    auto rows = std::make_shared<MemoryDataSource>(
        QStringList{"AKT_NUM", "DT", "POLIGON", "CARRIER", "FIO", "GOS_NOMER", "BRUTTO", "TARA", "QR_CODE"});
    for (const Act& a : acts)
        rows->addRow({a.number, a.dt, a.poligon, a.carrier, a.fio, a.plate, a.brutto, a.tara, a.qr});
    report.setDataSource(QStringLiteral("Report"), rows);
    if (!report.prepare()) {
        std::fprintf(stderr, "%s\n", qPrintable(report.errorString()));
        std::exit(1);
    }
    Result result;
    result.prepareMs = timer.elapsed();
    // The prepared document's size is read before export, so export buffers are not counted in it.
    result.documentBytes = report.preparedDocument()->memoryUsage();
    // The PDF goes into the caller's byte array, so no file writing falls inside the time. child
    // writes the file afterwards only when --out is given.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    exportPdf(*report.preparedDocument(), buffer);
    result.totalMs = timer.elapsed();
    result.pdfBytes = pdf.size();
    return result;
}

// Group print: the act template with variables instead of a data set,
// prepared once per act and appended to one document.
Result runGroupPrint(const std::vector<Act>& acts, QByteArray& pdf) {
    QElapsedTimer timer;
    timer.start();
    // After the edit, the expressions name report variables instead of data-set fields. The band
    // is printed once per preparation, as a report title.
    QByteArray bytes =
        QByteArray(kActTemplate)
            .replace("Report.", "")
            .replace(R"(<masterData name="Act" dataset="Report" height="120" startNewPage="true">)",
                     R"(<reportTitle name="Act" height="120">)")
            .replace("</masterData>", "</reportTitle>");
    Report report;
    // For each act the template is loaded again, its variables are set, and prepare(true) adds
    // that act's pages to the one prepared document that is exported below.
    for (const Act& a : acts) {
        if (!report.loadFromData(bytes, QStringLiteral("E_AKT"))) {
            std::fprintf(stderr, "%s\n", qPrintable(report.errorString()));
            std::exit(1);
        }
        report.setVariable(QStringLiteral("AKT_NUM"), a.number);
        report.setVariable(QStringLiteral("DT"), a.dt);
        report.setVariable(QStringLiteral("POLIGON"), a.poligon);
        report.setVariable(QStringLiteral("CARRIER"), a.carrier);
        report.setVariable(QStringLiteral("FIO"), a.fio);
        report.setVariable(QStringLiteral("GOS_NOMER"), a.plate);
        report.setVariable(QStringLiteral("BRUTTO"), a.brutto);
        report.setVariable(QStringLiteral("TARA"), a.tara);
        report.setVariable(QStringLiteral("QR_CODE"), a.qr);
        if (!report.prepare(true)) {
            std::fprintf(stderr, "%s\n", qPrintable(report.errorString()));
            std::exit(1);
        }
    }
    Result result;
    result.prepareMs = timer.elapsed();
    result.documentBytes = report.preparedDocument()->memoryUsage();
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    exportPdf(*report.preparedDocument(), buffer);
    result.totalMs = timer.elapsed();
    result.pdfBytes = pdf.size();
    return result;
}

QFont pointFont(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// What a hand-written printout would do: the same strings at the same places.
Result runBaseline(const std::vector<Act>& acts, QByteArray& pdf) {
    // Everything from creating the writer to painter.end() is timed, including QR encoding on each
    // page. This matches the engine variant, which also times the template's QR codes.
    QElapsedTimer timer;
    timer.start();
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // At 1200 dpi one millimetre is 1200 / 25.4 ≈ 47.24 device units, so a template position of 62
    // mm becomes about 2929 units.
    const double mm = 1200 / 25.4;
    const QFont caption = pointFont(14, true);
    const QFont normal = pointFont(10, false);
    const QFont bold = pointFont(10, true);
    const int total = int(acts.size());
    for (int i = 0; i < total; ++i) {
        const Act& a = acts[size_t(i)];
        if (i > 0) writer.newPage();
        // The template's left and top page margins, 15 and 10 mm. The y values passed to text are
        // the template's top values.
        const double left = 15 * mm;
        const double top = 10 * mm;
        // The 0.5 mm is added to both x and y as an inset. The ascent is added because drawText
        // places the baseline, not the top of the glyphs.
        auto text = [&](const QFont& font, double y, const QString& s) {
            painter.setFont(font);
            painter.drawText(
                QPointF(left + 0.5 * mm, top + y * mm + 0.5 * mm + painter.fontMetrics().ascent()), s);
        };
        text(caption, 0, QStringLiteral("АКТ взвешивания № ") + a.number);
        text(normal, 10, QStringLiteral("от ") + a.dt.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        text(normal, 20, QStringLiteral("Полигон: ") + a.poligon);
        text(normal, 27, QStringLiteral("Перевозчик: ") + a.carrier);
        text(normal, 34, QStringLiteral("Водитель: ") + a.fio);
        text(normal, 41, QStringLiteral("Гос. номер: ") + a.plate);
        text(normal, 48, QStringLiteral("Брутто: %1 кг").arg(a.brutto));
        text(normal, 55, QStringLiteral("Тара: %1 кг").arg(a.tara));
        text(bold, 62, QStringLiteral("Нетто: %1 кг").arg(a.brutto - a.tara));
        // The 0.3 mm pen and the 18/140/52 mm rectangle repeat the template's Frame element.
        painter.setPen(QPen(Qt::black, 0.3 * mm));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(left, top + 18 * mm, 140 * mm, 52 * mm));
        const QByteArray data = a.qr.toUtf8();
        // Version 0 lets libqrencode pick the smallest version that holds the data, at
        // error-correction level M. The lowest bit of each byte in code->data marks a dark module.
        QRcode* code = QRcode_encodeData(
            int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, QR_ECLEVEL_M);
        QrMatrix matrix;
        matrix.size = code->width;
        matrix.modules.resize(qsizetype(code->width) * code->width);
        for (int m = 0; m < code->width * code->width; ++m)
            matrix.modules[m] = char(code->data[m] & 1);
        QRcode_free(code);
        // The 40 mm square holds the code plus four more modules. A 33-module code, for example,
        // gets 40 / 37 ≈ 1.08 mm per module.
        const double module = 40 * mm / (matrix.size + 4);
        painter.fillPath(qrPath(matrix, 2, module).translated(left + 145 * mm, top), Qt::black);
        painter.setFont(normal);
        const QString pageText = QStringLiteral("Страница %1 из %2").arg(i + 1).arg(total);
        // This is the footer text right-aligned in its box. The right edge is 15 + 185 − 0.5 mm
        // (box left 105 + width 80, plus the margin). The top is 297 − 10 − 8 + 2 + 0.5 = 281.5
        // mm: page height, bottom margin, footer height, the text's top and the inset.
        painter.drawText(
            QPointF(left + 185 * mm - 0.5 * mm - painter.fontMetrics().horizontalAdvance(pageText),
                    (297 - 10 - 8 + 2.5) * mm + painter.fontMetrics().ascent()),
            pageText);
    }
    // Ending the painter completes the PDF in the buffer, so pdf.size() below reads the whole
    // file.
    painter.end();
    Result result;
    result.totalMs = timer.elapsed();
    result.pdfBytes = pdf.size();
    return result;
}

// VmHWM in the Linux /proc status is the process's peak resident memory in kB. For a line such as
// "VmHWM:   12345 kB", mid(6) trimmed and split gives "12345". The result is -1 when the file or
// the line is missing.
qint64 peakKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Runs one variant in this process. A mode other than "engine" or "group" runs the baseline. The
// output is one line of five numbers, and measure parses them in this order.
int child(const QString& mode, int pages, const QString& out) {
    const std::vector<Act> acts = makeActs(pages);
    QByteArray pdf;
    const Result r = mode == QLatin1String("engine")  ? runEngine(acts, pdf)
                     : mode == QLatin1String("group") ? runGroupPrint(acts, pdf)
                                                      : runBaseline(acts, pdf);
    if (!out.isEmpty()) {
        // Each mode writes to its own file name, and every run overwrites the previous run's file.
        QFile file(out + QLatin1Char('/') + mode + QStringLiteral(".pdf"));
        if (file.open(QIODevice::WriteOnly)) file.write(pdf);
    }
    std::printf("%lld %lld %lld %lld %lld\n", r.totalMs, r.prepareMs, r.pdfBytes, r.documentBytes,
                peakKilobytes());
    return 0;
}

// bestMs is -1 until the first run reports, and measure uses that to take any first time.
struct Measured {
    qint64 bestMs = -1;
    qint64 prepareMs = 0;
    qint64 pdfBytes = 0;
    qint64 documentBytes = 0;
    qint64 peakKb = 0;
};

// Starts this same program with --child and waits without a timeout. The run counts only on exit
// code 0 and exactly five printed numbers. prepareMs comes from the fastest run, so it pairs with
// bestMs. The sizes come from the latest run, and the peak memory is the highest seen over all
// runs.
bool measure(const QString& mode, int pages, const QString& out, Measured& m) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args = {QStringLiteral("--child"), mode, QStringLiteral("--pages"), QString::number(pages)};
    if (!out.isEmpty()) args << QStringLiteral("--out") << out;
    process.start(QCoreApplication::applicationFilePath(), args);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return false;
    const QList<QByteArray> values = process.readAllStandardOutput().trimmed().split(' ');
    if (values.size() != 5) return false;
    const qint64 ms = values[0].toLongLong();
    if (m.bestMs < 0 || ms < m.bestMs) {
        m.bestMs = ms;
        m.prepareMs = values[1].toLongLong();
    }
    m.pdfBytes = values[2].toLongLong();
    m.documentBytes = values[3].toLongLong();
    m.peakKb = std::max(m.peakKb, values[4].toLongLong());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Each flag is taken only at an index above 0 (index 0 is the program) and only with a value
    // after it. --pages defaults to 1000.
    const qsizetype pagesAt = args.indexOf(QStringLiteral("--pages"));
    const int pages = pagesAt > 0 && pagesAt + 1 < args.size() ? args.at(pagesAt + 1).toInt() : 1000;
    const qsizetype outAt = args.indexOf(QStringLiteral("--out"));
    const QString out = outAt > 0 && outAt + 1 < args.size() ? args.at(outAt + 1) : QString();
    const qsizetype childAt = args.indexOf(QStringLiteral("--child"));
    // --child is handled before --runs is read, so a child process does exactly one run and prints
    // its line.
    if (childAt > 0 && childAt + 1 < args.size()) return child(args.at(childAt + 1), pages, out);
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    const int runs = runsAt > 0 && runsAt + 1 < args.size() ? args.at(runsAt + 1).toInt() : 3;

    Measured engine;
    Measured baseline;
    Measured group;
    for (int run = 0; run < runs; ++run) {
        // Each run measures baseline, engine and group in that order. The first failure stops the
        // whole benchmark with code 1.
        if (!measure(QStringLiteral("baseline"), pages, out, baseline) ||
            !measure(QStringLiteral("engine"), pages, out, engine) ||
            !measure(QStringLiteral("group"), pages, out, group)) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
    }
    std::printf("pages: %d, runs: %d (best time of each)\n", pages, runs);
    std::printf("baseline QPdfWriter: %6lld ms, peak RSS %6lld KiB, PDF %lld KiB\n", baseline.bestMs,
                baseline.peakKb, baseline.pdfBytes / 1024);
    std::printf(
        "report engine:       %6lld ms (prepare %lld ms, two passes), peak RSS %6lld KiB, PDF %lld KiB\n",
        engine.bestMs, engine.prepareMs, engine.peakKb, engine.pdfBytes / 1024);
    std::printf("prepared document:   %lld KiB (%lld bytes per page)\n", engine.documentBytes / 1024,
                engine.documentBytes / std::max(1, pages));
    // A baseline time of 0 ms is raised to 1, so the ratio never divides by zero.
    const double ratio = double(engine.bestMs) / double(std::max<qint64>(1, baseline.bestMs));
    std::printf("ratio engine/baseline: %.2f (goal <= 2.00) %s\n", ratio, ratio <= 2.0 ? "OK" : "OVER");
    std::printf(
        "group print (%d preparations appended): %lld ms (prepare %lld ms), peak RSS %lld KiB, ratio %.2f\n",
        pages, group.bestMs, group.prepareMs, group.peakKb,
        double(group.bestMs) / double(std::max<qint64>(1, baseline.bestMs)));
    return 0;
}
