#pragma once

// The in-memory form of a report template (.vrt). Geometry is in millimetres,
// relative to the band's top-left corner inside the page margins.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace vorlan::reports {

enum class BandKind {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    DataFooter,
    Summary,
    PageFooter,
};

enum class ObjectKind { Text, Picture, Barcode, QrCode, Line, Rect };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class StretchMode { None, Content, Band };
enum class PictureFit { Stretch, KeepAspect, Crop };
enum class BarcodeType { Code128, Ean13 };

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct FrameSpec {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2; // mm
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
};

struct SourcePos {
    int line = 0;
    int column = 0;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF geometry; // mm
    QString printIf; // expression; empty = always
    StretchMode stretch = StretchMode::Content;
    SourcePos pos;

    // Text
    QString text; // literal parts and [expression] parts
    FontSpec font;
    QColor color = Qt::black;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = true;
    bool html = false;
    double padding = 0.5; // mm, every side
    QString numberFormat;
    QString dateFormat;
    QString decimalSeparator = QStringLiteral(",");
    QString groupSeparator = QStringLiteral(" ");

    // Text, picture, rectangle
    FrameSpec frame;
    QColor fill; // invalid = transparent

    // Picture, barcode, QR code: expression giving the content
    QString expression;
    PictureFit fit = PictureFit::KeepAspect;

    // Barcode
    BarcodeType barcodeType = BarcodeType::Code128;
    bool showText = true;

    // QR code
    QChar errorLevel = QLatin1Char('M');
    int quietZone = 2; // modules

    // Line
    double lineWidth = 0.2; // mm
};

struct Band {
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 0.0; // mm
    bool stretch = false;
    bool startNewPage = false;
    bool printOnFirstPage = true; // page header and footer
    QString printIf;
    QString dataset; // master and detail data
    QString filter;  // detail data over a caller's data set
    int rows = -1;   // master data without a data set: number of rows
    std::vector<ReportObject> objects;
    SourcePos pos;
};

struct Group {
    QString name;
    QString condition;
    std::optional<Band> header;
    std::optional<Band> footer;
    SourcePos pos;
};

// One master data band with its column header, groups (outer to inner),
// detail bands and footer.
struct DataSection {
    Band master;
    std::optional<Band> columnHeader;
    std::vector<Group> groups;
    std::vector<Band> details;
    std::optional<Band> footer;
};

struct QueryParam {
    QString name;
    QString expression; // evaluated before the query opens
    QVariant value;     // kept when there is no expression
};

struct QueryDecl {
    QString name;
    QString sql;
    std::vector<QueryParam> params;
    SourcePos pos;
};

struct VariableDecl {
    QString name;
    QVariant value;
};

struct PageSettings {
    double width = 210.0; // portrait width, mm
    double height = 297.0;
    bool landscape = false;
    double left = 10.0;
    double top = 10.0;
    double right = 10.0;
    double bottom = 10.0;
    bool titleBeforeHeader = true;

    QSizeF size() const { return landscape ? QSizeF(height, width) : QSizeF(width, height); }
    double contentWidth() const { return size().width() - left - right; }
};

struct ReportTemplate {
    QString name;
    PageSettings page;
    FontSpec defaultFont;
    std::vector<VariableDecl> variables;
    std::vector<QueryDecl> queries;
    QString script;
    std::optional<Band> title;
    std::optional<Band> pageHeader;
    std::optional<Band> pageFooter;
    std::optional<Band> summary;
    std::vector<DataSection> sections;

    // Every band in document order.
    void forEachBand(const std::function<void(const Band&)>& visit) const;
    const ReportObject* findObject(const QString& name) const;
    const QueryDecl* findQuery(const QString& name) const;
};

QString bandKindName(BandKind kind);

} // namespace vorlan::reports
