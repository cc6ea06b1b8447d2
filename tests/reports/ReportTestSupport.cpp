/*
 * Supplies the helpers that the report engine tests share. A global gtest environment creates one
 * QApplication before any test runs, forcing the offscreen platform unless one is already chosen,
 * and destroys it after all tests. The other helpers read fixtures, load templates, export PDFs
 * into memory and read them back through poppler command-line tools, decode barcodes with zbar,
 * order a prepared page's text into lines, and record queries through a fake runner. On trouble
 * the helpers call ADD_FAILURE and return empty or partial values instead of aborting, so the
 * calling test keeps running and fails on its own checks.
 */
#include "ReportTestSupport.h"

#include "reports/engine/ReportOutput.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <zbar.h>

#include <map>

using namespace zbar;

namespace vorlan::reports::test {
namespace {

// The engine needs a GUI application (fonts, painting); the preview needs widgets.
class QtEnvironment : public ::testing::Environment {
public:
    // Runs once before the first test; QT_QPA_PLATFORM must be set before QApplication is
    // constructed, and a value already in the environment is kept.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps referring to argc and argv for its whole lifetime.
        static int argc = 1;
        static char name[] = "reports_engine_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    // Destroying the application here, after the last test, shuts Qt down while the widgets the
    // tests made are already gone.
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// Registered during static initialisation so it applies to every test; gtest takes ownership of
// the environment object.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

// The directory comes from the VORLAN_SOURCE_DIR macro at compile time; a missing file records a
// failure and yields empty bytes.
QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(VORLAN_SOURCE_DIR "/tests/fixtures/reports/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << name.toStdString();
        return {};
    }
    return file.readAll();
}

// The report is returned even when loading fails, so callers keep a usable object and see the
// failure in the test output.
std::unique_ptr<Report> loadReport(const QByteArray& xml, const QString& key) {
    auto report = std::make_unique<Report>();
    if (!report->loadFromData(xml, key))
        ADD_FAILURE() << "template does not load: " << report->errorString().toStdString();
    return report;
}

std::shared_ptr<MemoryDataSource> rows(const QStringList& fields, const QList<QVariantList>& values) {
    return std::make_shared<MemoryDataSource>(fields, values);
}

// The PDF is written into a QBuffer over the array; on export failure the bytes written so far are
// still returned.
QByteArray pdfBytes(const PreparedDocument& document) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    if (!exportPdf(document, buffer, {}, &error))
        ADD_FAILURE() << "PDF export failed: " << error.toStdString();
    return pdf;
}

// The temporary file stays open, and so existing, while the tool runs, and is flushed first so the
// tool reads every byte. If it cannot be created an empty string comes back without a recorded
// failure.
QString popplerTool(const QString& tool, const QByteArray& pdf) {
    QTemporaryFile file;
    if (!file.open()) return {};
    file.write(pdf);
    file.flush();
    QProcess process;
    QStringList args;
    // pdftotext gets -layout and "-" so the text goes to standard output; other tools such as
    // pdfinfo take only the file name.
    if (tool == QLatin1String("pdftotext"))
        args << QStringLiteral("-layout") << file.fileName() << QStringLiteral("-");
    else
        args << file.fileName();
    process.start(tool, args);
    // A run longer than 60 seconds or a nonzero exit code counts as a failure and yields an empty
    // string.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QByteArray& pdf) {
    return popplerTool(QStringLiteral("pdftotext"), pdf);
}

// zbar's Y800 format expects tightly packed 8-bit rows, while QImage pads scanlines to four bytes,
// so each row is copied at its true width; with width 101, only 101 of the 104 bytes per line are
// copied.
std::vector<DecodedSymbol> decodeSymbols(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray raw;
    raw.reserve(qsizetype(gray.width()) * gray.height());
    for (int y = 0; y < gray.height(); ++y)
        raw.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // ZBAR_NONE with ZBAR_CFG_ENABLE turns on every symbology, so QR codes and linear barcodes are
    // both found.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* zimage = zbar_image_create();
    zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage, unsigned(gray.width()), unsigned(gray.height()));
    // The null cleanup handler leaves raw owned by the QByteArray, which must outlive the scan.
    zbar_image_set_data(zimage, raw.constData(), unsigned(raw.size()), nullptr);
    zbar_scan_image(scanner, zimage);
    std::vector<DecodedSymbol> symbols;
    // The symbols belong to the zbar image, so their names and data are copied into QStrings
    // before it is destroyed.
    for (const zbar_symbol_t* s = zbar_image_first_symbol(zimage); s; s = zbar_symbol_next(s))
        symbols.push_back({QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s))),
                           QString::fromUtf8(zbar_symbol_get_data(s))});
    zbar_image_destroy(zimage);
    zbar_image_scanner_destroy(scanner);
    return symbols;
}

QStringList pageLines(const PreparedDocument& document, int page) {
    // Keys are (y, x) in tenths, rounded: a baseline at y 12.34 becomes 123. The multimap keeps
    // items that share a position, and iteration gives top-to-bottom, then left-to-right order.
    std::multimap<std::pair<long, long>, QString> ordered;
    for (const PageItem& item : document.page(page).items) {
        if (const auto* text = std::get_if<TextItem>(&item))
            ordered.emplace(
                std::make_pair(std::lround(text->baseline.y() * 10), std::lround(text->baseline.x() * 10)),
                text->text);
        else if (const auto* html = std::get_if<HtmlItem>(&item))
            ordered.emplace(
                std::make_pair(std::lround(html->rect.top() * 10), std::lround(html->rect.left() * 10)),
                html->plainText);
    }
    QStringList lines;
    for (const auto& [position, text] : ordered)
        lines << text;
    return lines;
}

std::unique_ptr<IReportDataSource> FakeQueryRunner::run(const QString& sql, const QVariantMap& params,
                                                        const QueryContext& context) {
    // The call is recorded before answering, so the answer callback receives the stored Call;
    // without a callback the result is an empty MemoryDataSource.
    calls.push_back({sql, params, context.maxRows});
    return answer ? answer(calls.back()) : std::make_unique<MemoryDataSource>();
}

} // namespace vorlan::reports::test
