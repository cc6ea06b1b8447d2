#pragma once

// Output of prepared documents without a window: PDF files and printers.

#include "reports/engine/PreparedDocument.h"

#include <QIODevice>
#include <QString>

class QPrinter;

namespace vorlan::reports {

struct PdfOptions {
    QString title; // empty: the document's name
    QString author = QStringLiteral("Vorlan");
    QString subject = QStringLiteral("Vorlan PDF export");
    QString creator = QStringLiteral("Vorlan");
};

// Writes every page; the fonts used are embedded (DejaVu covers Cyrillic).
bool exportPdf(const PreparedDocument& document, QIODevice& device, const PdfOptions& options = {},
               QString* error = nullptr);
bool exportPdf(const PreparedDocument& document, const QString& fileName, const PdfOptions& options = {},
               QString* error = nullptr);

// Prints on a printer that is set up already (the print dialog's choice):
// its page range and copies apply. Pages keep their own paper size.
bool printDocument(const PreparedDocument& document, QPrinter& printer, QString* error = nullptr);

// Prints one copy on the system's default printer without a dialog.
bool printToDefaultPrinter(const PreparedDocument& document, const QString& documentName,
                           QString* error = nullptr);

// Adds an information dictionary (title, author, subject, creator) to a
// finished PDF as an incremental update.
QByteArray withPdfInfo(const QByteArray& pdf, const PdfOptions& options, const QString& title);

} // namespace vorlan::reports
