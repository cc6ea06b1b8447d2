// Output: PDF text, fonts and metadata, every object kind on a rendered page,
// symbols that decode back, printing through QPrinter, compact pages.

#include "ReportTestSupport.h"

#include "reports/engine/PageRenderer.h"
#include "reports/engine/ReportOutput.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlan::reports;
using namespace vorlan::reports::test;

namespace {

// A 120 x 60 image (2:1), blue with a yellow 40 x 40 square 10 pixels in, so its corners stay
// blue. The picture checks rely on both the ratio and those blue corners.
QImage logo() {
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 160));
    QPainter painter(&image);
    painter.fillRect(QRect(10, 10, 40, 40), QColor(240, 180, 0));
    return image;
}

// Encodes image as PNG bytes, the form a picture takes in a data source column.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::unique_ptr<IReportDataSource> exampleActs() {
    auto acts = std::make_unique<MemoryDataSource>(
        QStringList{"AKT_NUM", "FDATETIME", "GOS_NOMER", "CARRIER", "BRUTTO", "TARA", "NETTO"});
    const QStringList plates = {"A123BC27", "K456MH27", "O789PP27", "T101TT27 прицеп с длинным описанием"};
    for (int i = 0; i < 45; ++i) {
        const int brutto = 12000 + i * 137;
        const int tara = 8000 + (i % 7) * 50;
        acts->addRow({QStringLiteral("%1").arg(1000 + i, 6, 10, QLatin1Char('0')),
                      QDateTime(QDate(2024, 3, 1 + i % 28), QTime(8 + i % 10, (i * 7) % 60)),
                      plates.at(i % 4), 1 + i / 15, brutto, tara, brutto - tara});
    }
    return acts;
}

// Counterparty lookup: ids 1 to 3 give names, and any other id gives an empty string.
QString carrierName(int id) {
    switch (id) {
    case 1:
        return QStringLiteral("ООО «Чистый город»");
    case 2:
        return QStringLiteral("АО «Спецавтохозяйство»");
    case 3:
        return QStringLiteral("ИП Петров А. В.");
    default:
        return {};
    }
}

// Keeps a copy of an output for a person to look at when VORLAN_REPORTS_OUTPUT names a folder.
void keep(const QString& name, const QByteArray& pdf) {
    // An unset or empty variable keeps nothing. A file that cannot be opened is skipped without
    // failing the test.
    const QString dir = qEnvironmentVariable("VORLAN_REPORTS_OUTPUT");
    if (dir.isEmpty()) return;
    QFile file(QDir(dir).filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(pdf);
}

// Counts pixels with a gray level under 100 in area, both edges inclusive.
int darkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}

// Changes between dark and light along one row: bars of a barcode make many.
int transitions(const QImage& image, int y, int from, int to) {
    int count = 0;
    // Threshold 128 splits dark from light. Each pixel from from + 1 to to is compared with the
    // one before it.
    bool dark = qGray(image.pixel(from, y)) < 128;
    for (int x = from + 1; x <= to; ++x) {
        const bool now = qGray(image.pixel(x, y)) < 128;
        count += now != dark ? 1 : 0;
        dark = now;
    }
    return count;
}

QRect pixels(const QRectF& mm, double dpi) {
    const double k = dpi / 25.4;
    return QRectF(mm.left() * k, mm.top() * k, mm.width() * k, mm.height() * k).toRect();
}

} // namespace

// Full run of the shipped example template: one query with parameters, counterparty names, a fixed
// print time, a pasted SQL fragment and a picture. The test then checks the PDF text, fonts and
// metadata and the symbols on both pages.
TEST(ReportOutput, ExampleTemplateRunsItsQueryAndExportsAPdf) {
    auto report = loadReport(fixture("example.vrt"), "E_REESTR_EXAMPLE");
    auto runner = std::make_shared<FakeQueryRunner>();
    runner->answer = [](const FakeQueryRunner::Call&) { return exampleActs(); };
    report->setQueryRunner(runner);
    report->setCounterpartyLookup(carrierName);
    report->setPrintTime(QDateTime(QDate(2024, 4, 2), QTime(9, 15, 0)));
    report->setSqlFragment("TarifSQL", " and (D.TARIF in (0,1,2,3)) ");
    EXPECT_TRUE(report->setPicture("LOGO", logo()));
    // setPicture() returns false when the template has no picture object of that name.
    EXPECT_FALSE(report->setPicture("FOTO1", logo())) << "no such picture object in this template";
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();

    ASSERT_EQ(runner->calls.size(), 1u);
    const FakeQueryRunner::Call& call = runner->calls.front();
    // The fragment is pasted verbatim, leading and trailing spaces included, between the period
    // condition and order by.
    EXPECT_TRUE(call.sql.contains("between :DT1 and :DT2  and (D.TARIF in (0,1,2,3)) \norder by"))
        << call.sql.toStdString();
    EXPECT_EQ(call.params.value("DT1").toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(call.params.value("DT2").toDateTime(), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));

    const PreparedDocument& document = *report->preparedDocument();
    ASSERT_EQ(document.pageCount(), 2);
    const QByteArray pdf = pdfBytes(document);
    keep("example.pdf", pdf);
    const QString text = pdfText(pdf);
    for (const char* expected : {"Реестр актов взвешивания", "Полигон «Северный», с 01.03.2024 по 31.03.2024",
                                 "Актов: 45", "Перевозчик: ООО «Чистый город»", "Перевозчик: ИП Петров А. В.",
                                 "Итого по перевозчику, актов: 15", "A 123 BC 27", "Страница 1 из 2",
                                 "Страница 2 из 2", "Отпечатано 02.04.2024 в 09:15:00", "Стоимость вывоза:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    const QString fonts = popplerTool("pdffonts", pdf);
    EXPECT_TRUE(fonts.contains("DejaVuSans")) << fonts.toStdString();
    // pdffonts prints two header lines and then one line per font. The regex requires the emb and
    // uni columns to read yes whatever sub says, so each font must be embedded.
    for (const QString& line : fonts.split('\n').mid(2, -1)) {
        if (line.trimmed().isEmpty()) continue;
        EXPECT_TRUE(line.contains(QRegularExpression(" yes +(yes|no) +yes ")))
            << "font not embedded: " << line.toStdString();
    }

    const QString info = popplerTool("pdfinfo", pdf);
    EXPECT_TRUE(info.contains(QRegularExpression("Author: +Vorlan\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Subject: +Vorlan PDF export\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title: +Реестр актов взвешивания\\n")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages: +2\\n"))) << info.toStdString();

    // Rendered at 300 dpi, the first page must carry exactly one QR code and the last page exactly
    // one Code 128 barcode.
    const auto first = decodeSymbols(renderPage(document.page(0), 300));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].type, "QR-Code");
    EXPECT_EQ(first[0].data.toStdString(), "VRT|Полигон «Северный»|202403");
    const auto last = decodeSymbols(renderPage(document.page(1), 300));
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].type, "CODE-128");
    EXPECT_EQ(last[0].data, "R202403");
}

TEST(ReportOutput, TheDocumentedExampleIsTheTestedOne) {
    QFile docs(QStringLiteral(VORLAN_SOURCE_DIR "/docs/templates.md"));
    ASSERT_TRUE(docs.open(QIODevice::ReadOnly));
    const QByteArray text = docs.readAll();
    // Takes the last xml block that opens with an XML declaration. start + 7 skips the "```xml\n"
    // opener, and the text up to the closing fence must equal the fixture byte for byte.
    const qsizetype start = text.lastIndexOf("```xml\n<?xml");
    ASSERT_GE(start, 0);
    const qsizetype end = text.indexOf("```", start + 6);
    EXPECT_EQ(text.mid(start + 7, end - start - 7), fixture("example.vrt"));
}

// One A5 page with every object kind. The 10 mm margin is why each pixel check below adds 10 to
// the template coordinates.
TEST(ReportOutput, EveryObjectKindRenders) {
    auto report = loadReport(R"(<report name="Объекты">
      <page size="A5" margins="10"/>
      <reportTitle height="150">
        <text name="Caption" left="0" top="0" width="128" height="8" fontSize="12" bold="true" frame="all" fill="#ffff00">Все объекты: [CAPTION]</text>
        <text name="Rich" left="0" top="10" width="128" height="10" html="true">&lt;b&gt;Жирный&lt;/b&gt; и [FILTER]</text>
        <picture name="PHOTO" left="0" top="22" width="40" height="20" fit="stretch"/>
        <picture name="KEEP" left="45" top="22" width="40" height="40" fit="keepAspect" expression="'PHOTO'"/>
        <picture name="BYTES" left="90" top="22" width="30" height="30" fit="crop" expression="Report.IMAGE"/>
        <barcode name="Code" type="code128" left="0" top="65" width="70" height="20" expression="Report.CODE"/>
        <barcode name="Ean" type="ean13" left="75" top="65" width="50" height="25" expression="'460123456789'"/>
        <qrcode name="Qr" left="0" top="95" width="40" height="40" expression="QR_CODE"/>
        <line name="Rule" left="45" top="100" width="80" height="0" lineWidth="1"/>
        <rect name="Box" left="45" top="105" width="40" height="20" fill="#00c000" frameWidth="0.5"/>
      </reportTitle>
    </report>)");
    const QString actCode =
        QStringLiteral("3#0000451503202410307ivanov ivan         a123bc27 123450800000000000000d");
    report->setVariable("CAPTION", "проверка");
    report->setVariable("FILTER", "<i>курсив</i>");
    report->setVariable("QR_CODE", actCode);
    report->setPicture("PHOTO", logo());
    // The IMAGE column carries PNG bytes, which the BYTES picture reads through its expression.
    report->setDataSource("Report", rows({"CODE", "IMAGE"}, {{"TALON-000123", png(logo())}}));
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    const PreparedDocument& document = *report->preparedDocument();
    const double dpi = 200;
    const QImage page = renderPage(document.page(0), dpi);

    // Symbols read back.
    std::map<QString, QString> symbols;
    // Keyed by symbol type; if two symbols share a type, the later one wins.
    for (const DecodedSymbol& symbol : decodeSymbols(page))
        symbols[symbol.type] = symbol.data;
    EXPECT_EQ(symbols["CODE-128"], "TALON-000123");
    EXPECT_EQ(symbols["EAN-13"], "4601234567893") << "zint adds the check digit";
    EXPECT_EQ(symbols["QR-Code"], actCode);

    // Pixels: bars, fills, pictures, line.
    const QRect code = pixels(QRectF(10 + 0, 10 + 65, 70, 20), dpi);
    // A row through the middle of the Code barcode must switch between dark and light more than 40
    // times.
    EXPECT_GT(transitions(page, code.center().y(), code.left(), code.right()), 40)
        << "bars across the barcode";
    // Page point (110, 12) mm lies inside the Caption box, band (0..128, 0..8) mm plus margin,
    // which is filled yellow.
    EXPECT_EQ(page.pixelColor(pixels(QRectF(10 + 100, 10 + 2, 1, 1), dpi).topLeft()), QColor(255, 255, 0))
        << "text fill";
    EXPECT_EQ(page.pixelColor(pixels(QRectF(10 + 60, 10 + 115, 1, 1), dpi).topLeft()), QColor(0, 192, 0))
        << "rect fill";
    // A 0.4 mm strip around the line at band y 100, from 50 to 110 mm across. More than 100 dark
    // pixels there means the line was drawn.
    EXPECT_GT(darkPixels(page, pixels(QRectF(10 + 50, 10 + 99.8, 60, 0.4), dpi)), 100) << "line";
    const QRect stretched = pixels(QRectF(10 + 0, 10 + 22, 40, 20), dpi);
    // 2 pixels inside the corner, clear of edge rounding. The stretched picture's corner must be
    // blue.
    EXPECT_EQ(page.pixelColor(stretched.topLeft() + QPoint(2, 2)), QColor(20, 90, 160))
        << "stretched picture fills its box";
    // The 2:1 picture in a 40 x 40 box must leave the top-left corner white, while the box centre
    // must show the blue part of the picture.
    const QRect kept = pixels(QRectF(10 + 45, 10 + 22, 40, 40), dpi);
    EXPECT_EQ(page.pixelColor(kept.topLeft() + QPoint(2, 2)), QColor(Qt::white))
        << "kept aspect: 2:1 leaves space above";
    EXPECT_EQ(page.pixelColor(kept.center()), QColor(20, 90, 160));
    // A cropped picture covers its whole 30 x 30 box, so even the corner shows blue.
    const QRect cropped = pixels(QRectF(10 + 90, 10 + 22, 30, 30), dpi);
    EXPECT_EQ(page.pixelColor(cropped.topLeft() + QPoint(2, 2)), QColor(20, 90, 160))
        << "cropped: the box is covered";

    const QByteArray pdf = pdfBytes(document);
    keep("objects.pdf", pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Все объекты: проверка")) << text.toStdString();
    // Markup from the template and from the FILTER variable must render as formatting, so only the
    // words reach the PDF text.
    EXPECT_TRUE(text.contains("Жирный и курсив")) << text.toStdString();
}

TEST(ReportOutput, QrCodesOfActsAndCyrillicTextDecode) {
    const QStringList contents = {
        QStringLiteral("3E0000001#0000451503202410307ivanov ivan         a123bc27 123450800000000000000d"),
        QStringLiteral("u1 17 101 petrov|"),
        QStringLiteral("Талон № 000123, Полигон «Северный»"),
    };
    // Contents with separators, padding spaces and Cyrillic must each decode back to the same
    // string, in a fresh report rendered at 150 dpi.
    for (const QString& content : contents) {
        auto report = loadReport(R"(<report><page size="A6" margins="5"/>
          <reportTitle height="60"><qrcode name="Qr" left="10" top="5" width="50" height="50" expression="QR_CODE"/></reportTitle>
        </report>)");
        report->setVariable("QR_CODE", content);
        ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
        const auto symbols = decodeSymbols(renderPage(report->preparedDocument()->page(0), 150));
        ASSERT_EQ(symbols.size(), 1u) << content.toStdString();
        EXPECT_EQ(symbols[0].data, content);
    }
}

TEST(ReportOutput, PrintsThroughAPrinterWithTheDocumentName) {
    auto report = loadReport(R"(<report name="Акт"><page size="A5" orientation="landscape" margins="10"/>
      <reportTitle height="20"><text name="T" left="0" top="0" width="150" height="8">АКТ взвешивания № [AKT_NUM]</text></reportTitle>
    </report>)");
    report->setVariable("AKT_NUM", "000045");
    ASSERT_TRUE(report->prepare());
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    // With PDF output, the name given by setDocName() becomes the PDF Title that pdfinfo shows.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(QStringLiteral("АКТ взвешивания № 000045 от 15.03.2022 г."));
    QString error;
    ASSERT_TRUE(printDocument(*report->preparedDocument(), printer, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdfText(pdf).contains("АКТ взвешивания № 000045"));
    const QString info = popplerTool("pdfinfo", pdf);
    EXPECT_TRUE(info.contains(QRegularExpression("Title: +АКТ взвешивания № 000045 от 15.03.2022 г.\\n")))
        << info.toStdString();
    // An A5 landscape page is 595 x 419 or 420 points, depending on rounding.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size: +595\\S* x 4(19|20)\\S* pts")))
        << "A5 landscape\n"
        << info.toStdString();

    // Checked only where no default printer exists: printToDefaultPrinter() must then fail and
    // fill error.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        EXPECT_FALSE(printToDefaultPrinter(*report->preparedDocument(), "x", &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ReportOutput, PreparedPagesStayCompact) {
    auto report = loadReport(R"(<report><page size="A4" margins="10"/>
      <masterData name="Act" dataset="Report" height="100" startNewPage="true">
        <text name="T" left="0" top="0" width="150" height="8" fontSize="14">АКТ взвешивания № [Report.AKT_NUM]</text>
        <text name="D" left="0" top="10" width="190" height="30">Водитель [Report.FIO], гос. номер [Report.GOS], брутто [Report.BRUTTO] кг, тара [Report.TARA] кг</text>
        <qrcode name="Q" left="150" top="50" width="40" height="40" expression="Report.QR"/>
        <picture name="STAMP" left="0" top="50" width="40" height="40"/>
        <rect name="R" left="0" top="95" width="190" height="5" frameWidth="0.3"/>
      </masterData>
    </report>)");
    auto acts =
        std::make_shared<MemoryDataSource>(QStringList{"AKT_NUM", "FIO", "GOS", "BRUTTO", "TARA", "QR"});
    for (int i = 0; i < 1000; ++i)
        acts->addRow(
            {i, "Иванов Иван Иванович", "A123BC27", 12000 + i, 8000,
             QStringLiteral("3#%1ivanov ivan         a123bc27 1200008000").arg(i, 6, 10, QLatin1Char('0'))});
    report->setDataSource("Report", acts);
    QImage stamp(600, 600, QImage::Format_RGB32);
    stamp.fill(Qt::blue);
    report->setPicture("STAMP", stamp);
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    const PreparedDocument& document = *report->preparedDocument();
    // 1000 rows with startNewPage give one page each, and every page has text, a QR code, the
    // picture and a rect.
    ASSERT_EQ(document.pageCount(), 1000);
    // The 600 x 600 RGB32 stamp takes 1,440,000 bytes. Subtracting it once and dividing by 1000
    // pages must stay under 8 KiB, so memoryUsage() must count the shared picture only once.
    const qint64 perPage = (document.memoryUsage() - stamp.sizeInBytes()) / document.pageCount();
    EXPECT_LT(perPage, 8 * 1024) << "pages are display lists, the shared picture is stored once";
}
