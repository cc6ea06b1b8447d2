/*
 * Writes prepared pages to PDF and to printers. Each page is painted by paintPage through a
 * QPainter, and the paper layout is switched before each newPage, so pages of different sizes or
 * orientations keep their own paper. A PDF is first built in memory, then withPdfInfo appends an
 * incremental update carrying the information dictionary, and only then are the bytes written to
 * the device. The file variant writes through QSaveFile, so the file is replaced only when commit
 * succeeds.
 */
#include "reports/engine/ReportOutput.h"

#include "reports/engine/PageRenderer.h"
#include "reports/engine/TextLayout.h"

#include <QBuffer>
#include <QDateTime>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace vorlan::reports {
namespace {

// The page's paper upright and turned as the page is, no margins.
QPageLayout layoutOf(const PreparedPage& page) {
    // The paper is described upright, short side first, and the orientation turns it: a 297 by 210
    // page gives 210 by 297 paper in Landscape.
    const QSizeF upright(std::min(page.size.width(), page.size.height()),
                         std::max(page.size.width(), page.size.height()));
    const auto orientation =
        page.size.width() > page.size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter), orientation, QMarginsF(0, 0, 0, 0));
}

// A PDF text string: literal for plain ASCII, UTF-16BE in hex otherwise.
QByteArray pdfString(const QString& text) {
    // Printable ASCII without parentheses or backslash is written as a literal string. Anything
    // else, Cyrillic included, is written as UTF-16BE hex behind a byte order mark, which needs no
    // escaping: "Акт" gives <FEFF0410043A0442>.
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('(') &&
                c != QLatin1Char(')') && c != QLatin1Char('\\');
    if (plain) return '(' + text.toLatin1() + ')';
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

void setError(QString* error, const QString& message) {
    if (error) *error = message;
}

} // namespace

QByteArray withPdfInfo(const QByteArray& pdf, const PdfOptions& options, const QString& title) {
    // The update needs a last trailer that comes before the last startxref; without both, or in
    // the other order, the PDF is returned unchanged.
    const qsizetype startXref = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    if (startXref < 0 || trailer < 0 || trailer > startXref) return pdf;
    const QString tail = QString::fromLatin1(pdf.mid(trailer));
    // Only the text from the last trailer on is searched, so /Size, /Root and the previous
    // startxref come from the newest trailer.
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(tail);
    const auto root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(tail);
    const auto previous = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(tail);
    if (!size.hasMatch() || !root.hasMatch() || !previous.hasMatch()) return pdf;
    // The info object takes number /Size, the first unused one, and the new trailer grows /Size by
    // one: /Size 12 gives object 12 and /Size 13.
    const int object = size.captured(1).toInt();
    QByteArray update = "\n";
    // Offsets count from the start of the whole file; the object starts after the old bytes and
    // the leading newline.
    const qsizetype objectOffset = pdf.size() + update.size();
    update += QByteArray::number(object) + " 0 obj\n<<\n";
    update += "/Title " + pdfString(title) + "\n";
    update += "/Author " + pdfString(options.author) + "\n";
    update += "/Subject " + pdfString(options.subject) + "\n";
    update += "/Creator " + pdfString(options.creator) + "\n";
    update += "/Producer " + pdfString(options.creator) + "\n";
    update += "/CreationDate (D:" +
              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
              "Z)\n>>\nendobj\n";
    const qsizetype xrefOffset = pdf.size() + update.size();
    // A cross-reference subsection of one entry for the new object, with its offset padded to ten
    // digits. /Prev links it to the previous table so earlier objects stay reachable.
    update += "xref\n" + QByteArray::number(object) + " 1\n";
    update += QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " +
              root.captured(1).toLatin1() + "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " +
              previous.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xrefOffset) +
              "\n%%EOF\n";
    return pdf + update;
}

bool exportPdf(const PreparedDocument& document, QIODevice& device, const PdfOptions& options,
               QString* error) {
    if (document.isEmpty()) {
        setError(error, QStringLiteral("в документе нет страниц"));
        return false;
    }
    const QString title = options.title.isEmpty() ? document.name() : options.title;
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // The same resolution is passed to paintPage for both axes, so layout units map onto the
        // writer's dots.
        writer.setResolution(int(kLayoutDpi));
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setCreator(options.creator);
        writer.setTitle(title);
        // The first page's layout must be set before begin(); later pages set theirs before
        // newPage so the new page takes it.
        writer.setPageLayout(layoutOf(document.page(0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            setError(error, QStringLiteral("не удалось начать запись PDF"));
            return false;
        }
        for (int i = 0; i < document.pageCount(); ++i) {
            const PreparedPage& page = document.page(i);
            if (i > 0) {
                writer.setPageLayout(layoutOf(page));
                writer.newPage();
            }
            paintPage(painter, page, writer.resolution(), writer.resolution());
        }
        painter.end();
    }
    const QByteArray complete = withPdfInfo(pdf, options, title);
    // A short write counts as a failure, and the message carries the device's error text.
    if (device.write(complete) != complete.size()) {
        setError(error, QStringLiteral("PDF не записан: %1").arg(device.errorString()));
        return false;
    }
    return true;
}

bool exportPdf(const PreparedDocument& document, const QString& fileName, const PdfOptions& options,
               QString* error) {
    QSaveFile file(fileName);
    // On any early return the uncommitted QSaveFile is discarded, so an existing file is left as
    // it was.
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("файл «%1» не открыт: %2").arg(fileName, file.errorString()));
        return false;
    }
    if (!exportPdf(document, file, options, error)) return false;
    if (!file.commit()) {
        setError(error, QStringLiteral("файл «%1» не записан: %2").arg(fileName, file.errorString()));
        return false;
    }
    return true;
}

bool printDocument(const PreparedDocument& document, QPrinter& printer, QString* error) {
    if (document.isEmpty()) {
        setError(error, QStringLiteral("в документе нет страниц"));
        return false;
    }
    int from = 1;
    int to = document.pageCount();
    // Only an explicit range with a positive start narrows the pages, and the end is kept between
    // the start and the page count: on a 5-page document, 3..0 prints page 3 and 2..9 prints 2..5.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, std::max(from, printer.toPage()));
    }
    // A name already set by the caller or the print dialog is kept.
    if (printer.docName().isEmpty()) printer.setDocName(document.name());
    // Full-page mode together with the zero margins from layoutOf puts the page origin at the
    // paper's corner, where paintPage expects it.
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(document.page(from - 1)));
    QPainter painter;
    if (!painter.begin(&printer)) {
        setError(error,
                 QStringLiteral("не удалось начать печать на принтере «%1»").arg(printer.printerName()));
        return false;
    }
    for (int number = from; number <= to; ++number) {
        const PreparedPage& page = document.page(number - 1);
        if (number > from) {
            printer.setPageLayout(layoutOf(page));
            printer.newPage();
        }
        // The logical resolution of each axis lets paintPage scale layout units for this printer.
        paintPage(painter, page, printer.logicalDpiX(), printer.logicalDpiY());
    }
    painter.end();
    return true;
}

bool printToDefaultPrinter(const PreparedDocument& document, const QString& documentName, QString* error) {
    // A null printer info means the system reports no default printer.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        setError(error, QStringLiteral("принтер по умолчанию не найден"));
        return false;
    }
    // High resolution mode gives paintPage the printer's full dot density.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documentName.isEmpty() ? document.name() : documentName);
    printer.setCopyCount(1);
    return printDocument(document, printer, error);
}

} // namespace vorlan::reports
