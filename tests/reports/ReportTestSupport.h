#pragma once

// Helpers shared by the report engine tests: loading templates, reading PDF
// text, decoding symbols in rendered pages, a fake query runner.

#include "reports/engine/DataSource.h"
#include "reports/engine/PreparedDocument.h"
#include "reports/engine/Report.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vorlan::reports::test {

QByteArray fixture(const QString& name);

// A report loaded from `xml`; fails the test (ADD_FAILURE) with the error when it does not load.
std::unique_ptr<Report> loadReport(const QByteArray& xml, const QString& key = QStringLiteral("TEST"));

std::shared_ptr<MemoryDataSource> rows(const QStringList& fields, const QList<QVariantList>& values);

QByteArray pdfBytes(const PreparedDocument& document);
// Text of a PDF through pdftotext (layout kept).
QString pdfText(const QByteArray& pdf);
// Output of a poppler tool run on the PDF (pdfinfo, pdffonts).
QString popplerTool(const QString& tool, const QByteArray& pdf);

struct DecodedSymbol {
    QString type; // "QR-Code", "CODE-128", "EAN-13"
    QString data;
};
// Symbols zbar finds in an image.
std::vector<DecodedSymbol> decodeSymbols(const QImage& image);

// Lines of a prepared page's text items, top to bottom.
QStringList pageLines(const PreparedDocument& document, int page);

// Records every statement and its parameters; answers with prepared rows.
class FakeQueryRunner : public IQueryRunner {
public:
    struct Call {
        QString sql;
        QVariantMap params;
        qint64 maxRows = 0;
    };
    std::function<std::unique_ptr<IReportDataSource>(const Call&)> answer;
    std::vector<Call> calls;

    std::unique_ptr<IReportDataSource> run(const QString& sql, const QVariantMap& params,
                                           const QueryContext& context) override;
};

} // namespace vorlan::reports::test
