/*
 * Turns the bytes of an XML report template into a ReportTemplate, or fills a ReportError with the
 * first problem found. parseTemplate builds a single Parser whose methods walk a QXmlStreamReader
 * one element at a time, each method handling one element and its children. Each element's
 * attributes go into an Attributes object, which removes an attribute as it is read so that
 * finish() can reject any left over. While parsing, Parser keeps the current band and object
 * names, and fail() copies them into the exception, which unwinds to parseTemplate. Once the whole
 * tree is read, nameEverything names every unnamed band, object and group, and checkUniqueNames
 * then rejects duplicate names.
 */
#include "reports/engine/TemplateParser.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace vorlan::reports {
namespace {

// A named paper preset. parsePage copies its width and height into the page when the size
// attribute matches the name, ignoring case.
struct PaperSize {
    const char* name;
    double width;
    double height;
};
// The names differ even when case is ignored, so at most one entry matches in parsePage's loop.
constexpr PaperSize kPaperSizes[] = {
    {"A3", 297, 420}, {"A4", 210, 297},         {"A5", 148, 210},
    {"A6", 105, 148}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
};

// Attributes stores a Parser reference and is declared first, so Parser must be forward-declared
// here.
class Parser;

// Attributes of one element: typed reads, and a check that nothing unknown is left.
class Attributes {
public:
    // Copies every attribute of the element into m_values, keyed by its name.
    Attributes(Parser& parser, const QXmlStreamAttributes& attributes);
    bool has(const QString& name) const { return m_values.contains(name); }
    // An attribute that is present with an empty value returns the empty string, not the fallback.
    QString text(const QString& name, const QString& fallback = {});
    QString requiredText(const QString& name);
    double number(const QString& name, double fallback);
    // Checks presence first so that a missing attribute gets its own message, separate from the
    // not-a-number message.
    double requiredNumber(const QString& name);
    int integer(const QString& name, int fallback);
    // Accepts true/1/yes and false/0/no in any case, so "Yes" gives true and "on" fails.
    bool boolean(const QString& name, bool fallback);
    // "none" in any case gives a default, invalid QColor, which stands for no colour. Any other
    // value must be valid for QColor::fromString, such as "#ff0000" or a colour name.
    QColor color(const QString& name, const QColor& fallback);
    // Matching is exact and case-sensitive, and the first matching option wins. On a mismatch, the
    // message lists every option name in the order given.
    template <typename Enum>
    Enum choice(const QString& name, Enum fallback,
                std::initializer_list<std::pair<const char*, Enum>> options);
    // Must be called after the last read for the element. Whatever is still in m_values was never
    // consumed, so it is reported as unknown.
    void finish();

private:
    // Removes the attribute, so a second read of the same name sees it as absent and returns the
    // fallback.
    QString take(const QString& name);
    Parser& m_parser;
    // Attributes not yet read; finish() relies on this shrinking to empty.
    QHash<QString, QString> m_values;
};

// Used once per template: construct it, call run(). All parse state lives in the members below.
class Parser {
public:
    // m_limits is a reference, so the limits must outlive the parser; parseTemplate keeps both
    // inside one call.
    Parser(const QByteArray& bytes, const ReportLimits& limits) : m_xml(bytes), m_limits(limits) {}

    ReportTemplate run();
    // Never returns. This lets callers such as Attributes::boolean end without a return after
    // calling it.
    [[noreturn]] void fail(const QString& message) const;
    QXmlStreamReader& xml() { return m_xml; }

private:
    void parseReport(ReportTemplate& report);
    void parsePage(PageSettings& page);
    void parseFont(FontSpec& font);
    void parseVariable(ReportTemplate& report);
    void parseQuery(ReportTemplate& report);
    QueryParam parseParam();
    Band parseBand(BandKind kind);
    bool parseObjectOrNothing(Band& band);
    ReportObject parseObject(ObjectKind kind);
    void parseCommonObject(Attributes& attrs, ReportObject& object);
    void parseTextStyle(Attributes& attrs, ReportObject& object);
    void parseFrame(Attributes& attrs, FrameSpec& frame);
    DataSection parseMasterData();
    void parseGroup(DataSection& section, int depth);
    QString readText();
    void setOnce(std::optional<Band>& slot, Band band);
    void nameEverything(ReportTemplate& report);
    void checkUniqueNames(ReportTemplate& report);

    // Reads from its own copy of the input bytes.
    QXmlStreamReader m_xml;
    const ReportLimits& m_limits;
    // The report-level font, copied into each object as it is parsed. A <font> element therefore
    // affects only objects that come after it in the document.
    FontSpec m_defaultFont;
    // Label of the current band, query or group, placed in errors; callers overwrite it as they
    // descend.
    QString m_band;
    // Name of the object being parsed, for error context; cleared when the object is done.
    QString m_object;
};

Attributes::Attributes(Parser& parser, const QXmlStreamAttributes& attributes) : m_parser(parser) {
    for (const QXmlStreamAttribute& a : attributes)
        m_values.insert(a.name().toString(), a.value().toString());
}

// QHash::take returns an empty QString when the key is absent; every caller checks has() first.
QString Attributes::take(const QString& name) {
    return m_values.take(name);
}

QString Attributes::text(const QString& name, const QString& fallback) {
    return has(name) ? take(name) : fallback;
}

QString Attributes::requiredText(const QString& name) {
    if (!has(name)) m_parser.fail(QStringLiteral("нет обязательного атрибута «%1»").arg(name));
    return take(name);
}

double Attributes::number(const QString& name, double fallback) {
    if (!has(name)) return fallback;
    const QString raw = take(name).trimmed();
    bool ok = false;
    const double value = raw.toDouble(&ok);
    if (!ok) m_parser.fail(QStringLiteral("атрибут «%1»: «%2» не число").arg(name, raw));
    return value;
}

double Attributes::requiredNumber(const QString& name) {
    if (!has(name)) m_parser.fail(QStringLiteral("нет обязательного атрибута «%1»").arg(name));
    // The 0.0 fallback is never used, because presence was checked just above.
    return number(name, 0.0);
}

int Attributes::integer(const QString& name, int fallback) {
    if (!has(name)) return fallback;
    const QString raw = take(name).trimmed();
    bool ok = false;
    const int value = raw.toInt(&ok);
    if (!ok) m_parser.fail(QStringLiteral("атрибут «%1»: «%2» не целое число").arg(name, raw));
    return value;
}

bool Attributes::boolean(const QString& name, bool fallback) {
    if (!has(name)) return fallback;
    const QString raw = take(name).trimmed().toLower();
    if (raw == QLatin1String("true") || raw == QLatin1String("1") || raw == QLatin1String("yes")) return true;
    if (raw == QLatin1String("false") || raw == QLatin1String("0") || raw == QLatin1String("no"))
        return false;
    m_parser.fail(QStringLiteral("атрибут «%1»: ожидается true или false, а не «%2»").arg(name, raw));
}

QColor Attributes::color(const QString& name, const QColor& fallback) {
    if (!has(name)) return fallback;
    const QString raw = take(name).trimmed();
    if (raw.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return {};
    const QColor value = QColor::fromString(raw);
    if (!value.isValid()) m_parser.fail(QStringLiteral("атрибут «%1»: «%2» не цвет").arg(name, raw));
    return value;
}

template <typename Enum>
Enum Attributes::choice(const QString& name, Enum fallback,
                        std::initializer_list<std::pair<const char*, Enum>> options) {
    if (!has(name)) return fallback;
    const QString raw = take(name).trimmed();
    QStringList names;
    for (const auto& [optionName, value] : options) {
        if (raw == QLatin1String(optionName)) return value;
        names << QLatin1String(optionName);
    }
    m_parser.fail(QStringLiteral("атрибут «%1»: «%2» не из списка %3")
                      .arg(name, raw, names.join(QStringLiteral(", "))));
}

void Attributes::finish() {
    // Having no leftovers is the normal case.
    if (m_values.isEmpty()) return;
    // Sorting makes the reported name deterministic: otherwise QHash order would decide which
    // unknown attribute is named.
    QStringList names = m_values.keys();
    names.sort();
    m_parser.fail(QStringLiteral("неизвестный атрибут «%1»").arg(names.first()));
}

// The line and column are where the reader has got to, which for attribute errors is just past the
// element's start tag.
void Parser::fail(const QString& message) const {
    ReportError error;
    error.line = int(m_xml.lineNumber());
    error.column = int(m_xml.columnNumber());
    error.band = m_band;
    error.object = m_object;
    error.message = message;
    throw ReportException(error);
}

// Reads text content up to the matching end tag and leaves the reader on it.
// ErrorOnUnexpectedElement makes a child element an XML error, which is then reported through
// fail().
QString Parser::readText() {
    const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml.hasError()) fail(QStringLiteral("ошибка XML: %1").arg(m_xml.errorString()));
    return text;
}

ReportTemplate Parser::run() {
    ReportTemplate report;
    // A false result means no start element was found: either the XML is broken or the document
    // holds no element at all.
    if (!m_xml.readNextStartElement()) {
        if (m_xml.hasError()) fail(QStringLiteral("ошибка XML: %1").arg(m_xml.errorString()));
        fail(QStringLiteral("пустой шаблон"));
    }
    if (m_xml.name() != QLatin1String("report"))
        fail(QStringLiteral("корневой элемент должен быть <report>, а не <%1>").arg(m_xml.name()));
    parseReport(report);
    // Only non-element tokens, such as comments or whitespace, may follow </report>. A second root
    // element fails.
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isStartElement()) fail(QStringLiteral("после </report> ничего не должно быть"));
    }
    if (m_xml.hasError()) fail(QStringLiteral("ошибка XML: %1").arg(m_xml.errorString()));
    // Naming must come first. Generated names avoid every explicit name, so any duplicate found
    // afterwards comes from explicit names.
    nameEverything(report);
    checkUniqueNames(report);
    return report;
}

// The band has already been fully parsed by the time a duplicate is found, so the error position
// is at the end of the second band.
void Parser::setOnce(std::optional<Band>& slot, Band band) {
    if (slot) fail(QStringLiteral("бэнд <%1> уже есть в шаблоне").arg(bandKindName(band.kind)));
    slot = std::move(band);
}

// Children may appear in any order and any number of times, except the single bands stored through
// setOnce.
void Parser::parseReport(ReportTemplate& report) {
    Attributes attrs(*this, m_xml.attributes());
    report.name = attrs.text(QStringLiteral("name"));
    // The version is read and thrown away only so that finish() does not reject it.
    attrs.text(QStringLiteral("version"));
    attrs.finish();
    while (m_xml.readNextStartElement()) {
        const QStringView name = m_xml.name();
        if (name == QLatin1String("page"))
            parsePage(report.page);
        else if (name == QLatin1String("font")) {
            // parseFont starts from the current default, so a second <font> changes only the
            // attributes it gives.
            parseFont(m_defaultFont);
            report.defaultFont = m_defaultFont;
        } else if (name == QLatin1String("variable"))
            parseVariable(report);
        else if (name == QLatin1String("query"))
            parseQuery(report);
        else if (name == QLatin1String("script")) {
            // <script> takes no attributes. Each one's text is appended with a newline, so several
            // scripts join in document order.
            Attributes(*this, m_xml.attributes()).finish();
            report.script += readText() + QLatin1Char('\n');
        } else if (name == QLatin1String("reportTitle"))
            setOnce(report.title, parseBand(BandKind::ReportTitle));
        else if (name == QLatin1String("pageHeader"))
            setOnce(report.pageHeader, parseBand(BandKind::PageHeader));
        else if (name == QLatin1String("pageFooter"))
            setOnce(report.pageFooter, parseBand(BandKind::PageFooter));
        else if (name == QLatin1String("summary"))
            setOnce(report.summary, parseBand(BandKind::Summary));
        else if (name == QLatin1String("masterData"))
            report.sections.push_back(parseMasterData());
        else
            fail(QStringLiteral("неизвестный элемент <%1> в <report>").arg(name));
    }
    // readNextStartElement also returns false on an XML error, so the loop ending does not by
    // itself mean </report> was reached.
    if (m_xml.hasError()) fail(QStringLiteral("ошибка XML: %1").arg(m_xml.errorString()));
}

// Settings apply in layers: the size preset, then explicit width and height, then the margins
// shorthand, then the single sides. For example, size="A4" width="200" gives width 200 and height
// 297.
void Parser::parsePage(PageSettings& page) {
    Attributes attrs(*this, m_xml.attributes());
    const QString size = attrs.text(QStringLiteral("size"));
    if (!size.isEmpty()) {
        bool known = false;
        for (const PaperSize& paper : kPaperSizes) {
            if (size.compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0) {
                page.width = paper.width;
                page.height = paper.height;
                known = true;
            }
        }
        if (!known) fail(QStringLiteral("неизвестный размер страницы «%1»").arg(size));
    }
    page.width = attrs.number(QStringLiteral("width"), page.width);
    page.height = attrs.number(QStringLiteral("height"), page.height);
    page.landscape =
        attrs.choice(QStringLiteral("orientation"), false, {{"portrait", false}, {"landscape", true}});
    const QString margins = attrs.text(QStringLiteral("margins"));
    if (!margins.isEmpty()) {
        QList<double> values;
        // Split on spaces only. "10 20 30 40" gives left 10, top 20, right 30, bottom 40. "10,20"
        // is one part and fails as not a number.
        for (const QString& part : margins.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            values << part.toDouble(&ok);
            if (!ok) fail(QStringLiteral("атрибут «margins»: «%1» не число").arg(part));
        }
        // A single value sets all four sides; two or three values fail below.
        if (values.size() == 1) values = {values[0], values[0], values[0], values[0]};
        if (values.size() != 4)
            fail(
                QStringLiteral("атрибут «margins»: нужно одно или четыре числа (слева сверху справа снизу)"));
        page.left = values[0];
        page.top = values[1];
        page.right = values[2];
        page.bottom = values[3];
    }
    page.left = attrs.number(QStringLiteral("left"), page.left);
    page.top = attrs.number(QStringLiteral("top"), page.top);
    page.right = attrs.number(QStringLiteral("right"), page.right);
    page.bottom = attrs.number(QStringLiteral("bottom"), page.bottom);
    page.titleBeforeHeader = attrs.boolean(QStringLiteral("titleBeforeHeader"), page.titleBeforeHeader);
    attrs.finish();
    const QSizeF paper = page.size();
    // Checked after all attributes are merged. With a size() width of 210, left 100 and right 110
    // fail, because 210 >= 210 leaves no printable width.
    if (paper.width() <= 0 || paper.height() <= 0 || page.left < 0 || page.top < 0 || page.right < 0 ||
        page.bottom < 0 || page.left + page.right >= paper.width() ||
        page.top + page.bottom >= paper.height())
        fail(QStringLiteral("размер страницы и поля не оставляют места для печати"));
    // Any content inside <page> is skipped without being checked.
    m_xml.skipCurrentElement();
}

void Parser::parseFont(FontSpec& font) {
    Attributes attrs(*this, m_xml.attributes());
    font.family = attrs.text(QStringLiteral("family"), font.family);
    font.size = attrs.number(QStringLiteral("size"), font.size);
    font.bold = attrs.boolean(QStringLiteral("bold"), font.bold);
    font.italic = attrs.boolean(QStringLiteral("italic"), font.italic);
    font.underline = attrs.boolean(QStringLiteral("underline"), font.underline);
    attrs.finish();
    // Checked after merging, so a bad size fails whether it came from this element or from the
    // existing value.
    if (font.size <= 0) fail(QStringLiteral("размер шрифта должен быть больше нуля"));
    m_xml.skipCurrentElement();
}

// A value attribute takes precedence over the element text. The text is still read either way, to
// move past the element.
void Parser::parseVariable(ReportTemplate& report) {
    Attributes attrs(*this, m_xml.attributes());
    VariableDecl variable;
    variable.name = attrs.requiredText(QStringLiteral("name"));
    const QString type = attrs.text(QStringLiteral("type"), QStringLiteral("text"));
    const bool hasValue = attrs.has(QStringLiteral("value"));
    QString raw = attrs.text(QStringLiteral("value"));
    attrs.finish();
    const QString content = readText();
    if (!hasValue) raw = content;
    // Conversions report no errors. For "boolean", only "true" in any case counts as true, unlike
    // Attributes::boolean, which also accepts 1 and yes.
    if (type == QLatin1String("text"))
        variable.value = raw;
    else if (type == QLatin1String("integer"))
        variable.value = raw.trimmed().toLongLong();
    else if (type == QLatin1String("float"))
        variable.value = raw.trimmed().toDouble();
    else if (type == QLatin1String("boolean"))
        variable.value = raw.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    else if (type == QLatin1String("datetime"))
        variable.value = QDateTime::fromString(raw.trimmed(), Qt::ISODate);
    else
        fail(QStringLiteral("неизвестный тип переменной «%1»").arg(type));
    report.variables.push_back(variable);
}

void Parser::parseQuery(ReportTemplate& report) {
    QueryDecl query;
    // Recorded before the attributes are read, so it marks the start tag.
    query.pos = {int(m_xml.lineNumber()), int(m_xml.columnNumber())};
    Attributes attrs(*this, m_xml.attributes());
    query.name = attrs.requiredText(QStringLiteral("name"));
    query.sql = attrs.text(QStringLiteral("sql"));
    attrs.finish();
    // Labels errors inside the query with its name.
    m_band = query.name;
    while (m_xml.readNextStartElement()) {
        // An <sql> child replaces the sql attribute, and the last <sql> wins.
        if (m_xml.name() == QLatin1String("sql")) {
            Attributes(*this, m_xml.attributes()).finish();
            query.sql = readText();
        } else if (m_xml.name() == QLatin1String("param"))
            query.params.push_back(parseParam());
        else
            fail(QStringLiteral("неизвестный элемент <%1> в <query>").arg(m_xml.name()));
    }
    if (query.sql.trimmed().isEmpty()) fail(QStringLiteral("у запроса нет текста SQL"));
    // Looked up only after the body is parsed, so the duplicate is reported at the second query's
    // end.
    if (report.findQuery(query.name)) fail(QStringLiteral("запрос «%1» уже объявлен").arg(query.name));
    m_band.clear();
    report.queries.push_back(std::move(query));
}

QueryParam Parser::parseParam() {
    Attributes attrs(*this, m_xml.attributes());
    QueryParam param;
    param.name = attrs.requiredText(QStringLiteral("name"));
    param.expression = attrs.text(QStringLiteral("expression"));
    // Set only when the attribute exists, so value="" still counts as given.
    if (attrs.has(QStringLiteral("value"))) param.value = attrs.text(QStringLiteral("value"));
    attrs.finish();
    m_xml.skipCurrentElement();
    return param;
}

Band Parser::parseBand(BandKind kind) {
    Band band;
    band.kind = kind;
    band.pos = {int(m_xml.lineNumber()), int(m_xml.columnNumber())};
    Attributes attrs(*this, m_xml.attributes());
    band.name = attrs.text(QStringLiteral("name"));
    // Errors are labelled with the band's own name, or with its kind name when it has none.
    m_band = band.name.isEmpty() ? bandKindName(kind) : band.name;
    band.height = attrs.requiredNumber(QStringLiteral("height"));
    band.stretch = attrs.boolean(QStringLiteral("stretch"), false);
    band.printIf = attrs.text(QStringLiteral("printIf"));
    // Page headers and footers take printOnFirstPage (default true); other bands take
    // startNewPage. An attribute that does not belong to the kind stays unread, and finish()
    // rejects it.
    if (kind != BandKind::PageHeader && kind != BandKind::PageFooter)
        band.startNewPage = attrs.boolean(QStringLiteral("startNewPage"), false);
    else
        band.printOnFirstPage = attrs.boolean(QStringLiteral("printOnFirstPage"), true);
    // Only detail bands need a dataset, and only they take a filter.
    if (kind == BandKind::DetailData) {
        band.dataset = attrs.requiredText(QStringLiteral("dataset"));
        band.filter = attrs.text(QStringLiteral("filter"));
    }
    attrs.finish();
    if (band.height < 0) fail(QStringLiteral("высота бэнда не может быть отрицательной"));
    // A band's children must all be objects.
    while (m_xml.readNextStartElement()) {
        if (!parseObjectOrNothing(band))
            fail(QStringLiteral("неизвестный элемент <%1> в <%2>").arg(m_xml.name(), bandKindName(kind)));
    }
    return band;
}

// Returns false without consuming the element, so the caller can report its name.
bool Parser::parseObjectOrNothing(Band& band) {
    static const std::pair<const char*, ObjectKind> kinds[] = {
        {"text", ObjectKind::Text},     {"picture", ObjectKind::Picture}, {"barcode", ObjectKind::Barcode},
        {"qrcode", ObjectKind::QrCode}, {"line", ObjectKind::Line},       {"rect", ObjectKind::Rect},
    };
    for (const auto& [name, kind] : kinds) {
        if (m_xml.name() == QLatin1String(name)) {
            band.objects.push_back(parseObject(kind));
            return true;
        }
    }
    return false;
}

void Parser::parseCommonObject(Attributes& attrs, ReportObject& object) {
    object.name = attrs.text(QStringLiteral("name"));
    m_object = object.name;
    // All four coordinates are required; a missing one fails before any object-specific attribute
    // is read.
    const double left = attrs.requiredNumber(QStringLiteral("left"));
    const double top = attrs.requiredNumber(QStringLiteral("top"));
    const double width = attrs.requiredNumber(QStringLiteral("width"));
    const double height = attrs.requiredNumber(QStringLiteral("height"));
    object.geometry = QRectF(left, top, width, height);
    object.printIf = attrs.text(QStringLiteral("printIf"));
    // Text objects default to stretching with their content; every other kind defaults to no
    // stretch.
    const StretchMode defaultStretch =
        object.kind == ObjectKind::Text ? StretchMode::Content : StretchMode::None;
    object.stretch = attrs.choice(
        QStringLiteral("stretch"), defaultStretch,
        {{"none", StretchMode::None}, {"content", StretchMode::Content}, {"band", StretchMode::Band}});
    // Lines are exempt, so only they may have a negative width or height.
    if (object.kind != ObjectKind::Line && (width < 0 || height < 0))
        fail(QStringLiteral("ширина и высота объекта не могут быть отрицательными"));
}

void Parser::parseFrame(Attributes& attrs, FrameSpec& frame) {
    const QString sides = attrs.text(QStringLiteral("frame"), QStringLiteral("none"));
    // Sides are separated by spaces or commas, so "left, top" sets two flags. Flags are only ever
    // set, never cleared, and "none" is simply skipped, so "none left" still sets left.
    for (const QString& side : sides.split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts)) {
        if (side == QLatin1String("all"))
            frame.left = frame.top = frame.right = frame.bottom = true;
        else if (side == QLatin1String("left"))
            frame.left = true;
        else if (side == QLatin1String("top"))
            frame.top = true;
        else if (side == QLatin1String("right"))
            frame.right = true;
        else if (side == QLatin1String("bottom"))
            frame.bottom = true;
        else if (side != QLatin1String("none"))
            fail(QStringLiteral("атрибут «frame»: неизвестная сторона «%1»").arg(side));
    }
    frame.width = attrs.number(QStringLiteral("frameWidth"), frame.width);
    frame.color = attrs.color(QStringLiteral("frameColor"), frame.color);
}

void Parser::parseTextStyle(Attributes& attrs, ReportObject& object) {
    // Starts from the report default; fontFamily and fontSize here correspond to family and size
    // on <font>.
    object.font = m_defaultFont;
    object.font.family = attrs.text(QStringLiteral("fontFamily"), object.font.family);
    object.font.size = attrs.number(QStringLiteral("fontSize"), object.font.size);
    object.font.bold = attrs.boolean(QStringLiteral("bold"), object.font.bold);
    object.font.italic = attrs.boolean(QStringLiteral("italic"), object.font.italic);
    object.font.underline = attrs.boolean(QStringLiteral("underline"), object.font.underline);
    // Checked after merging, which catches a bad report default as well as a bad fontSize.
    if (object.font.size <= 0) fail(QStringLiteral("размер шрифта должен быть больше нуля"));
    object.color = attrs.color(QStringLiteral("color"), object.color);
    object.align =
        attrs.choice(QStringLiteral("align"), HAlign::Left,
                     {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}});
    object.valign =
        attrs.choice(QStringLiteral("valign"), VAlign::Top,
                     {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}});
    object.wrap = attrs.boolean(QStringLiteral("wrap"), true);
    object.html = attrs.boolean(QStringLiteral("html"), false);
    object.padding = attrs.number(QStringLiteral("padding"), object.padding);
    object.numberFormat = attrs.text(QStringLiteral("numberFormat"));
    object.dateFormat = attrs.text(QStringLiteral("dateFormat"));
    object.decimalSeparator = attrs.text(QStringLiteral("decimalSeparator"), object.decimalSeparator);
    object.groupSeparator = attrs.text(QStringLiteral("groupSeparator"), object.groupSeparator);
}

// Reads the common attributes, then those for the kind. finish() runs after both, so an attribute
// that belongs to another kind, such as fit on a text object, is rejected.
ReportObject Parser::parseObject(ObjectKind kind) {
    ReportObject object;
    object.kind = kind;
    object.pos = {int(m_xml.lineNumber()), int(m_xml.columnNumber())};
    object.font = m_defaultFont;
    Attributes attrs(*this, m_xml.attributes());
    parseCommonObject(attrs, object);
    switch (kind) {
    case ObjectKind::Text:
        parseTextStyle(attrs, object);
        parseFrame(attrs, object.frame);
        object.fill = attrs.color(QStringLiteral("fill"), QColor());
        break;
    case ObjectKind::Picture:
        object.expression = attrs.text(QStringLiteral("expression"));
        object.fit = attrs.choice(QStringLiteral("fit"), PictureFit::KeepAspect,
                                  {{"stretch", PictureFit::Stretch},
                                   {"keepAspect", PictureFit::KeepAspect},
                                   {"crop", PictureFit::Crop}});
        parseFrame(attrs, object.frame);
        break;
    case ObjectKind::Barcode:
        object.expression = attrs.requiredText(QStringLiteral("expression"));
        object.barcodeType = attrs.choice(QStringLiteral("type"), BarcodeType::Code128,
                                          {{"code128", BarcodeType::Code128}, {"ean13", BarcodeType::Ean13}});
        object.showText = attrs.boolean(QStringLiteral("showText"), true);
        object.color = attrs.color(QStringLiteral("color"), object.color);
        // Barcodes reset to the default font, and only the family can be overridden.
        object.font = m_defaultFont;
        object.font.family = attrs.text(QStringLiteral("fontFamily"), object.font.family);
        break;
    case ObjectKind::QrCode: {
        object.expression = attrs.requiredText(QStringLiteral("expression"));
        const QString level = attrs.text(QStringLiteral("level"), QStringLiteral("M"));
        // Must be exactly one upper-case letter from L, M, Q, H: "m" or "MH" fails.
        if (level.size() != 1 || !QStringLiteral("LMQH").contains(level))
            fail(QStringLiteral("атрибут «level»: ожидается L, M, Q или H"));
        object.errorLevel = level.at(0);
        object.quietZone = attrs.integer(QStringLiteral("quietZone"), object.quietZone);
        // The range is inclusive, so 0 and 10 pass and 11 fails.
        if (object.quietZone < 0 || object.quietZone > 10)
            fail(QStringLiteral("атрибут «quietZone»: от 0 до 10 модулей"));
        object.color = attrs.color(QStringLiteral("color"), object.color);
        break;
    }
    case ObjectKind::Line:
        object.lineWidth = attrs.number(QStringLiteral("lineWidth"), object.lineWidth);
        object.color = attrs.color(QStringLiteral("color"), object.color);
        break;
    case ObjectKind::Rect:
        // A rect always has a frame on all four sides; only its width and colour can be set.
        object.frame.left = object.frame.top = object.frame.right = object.frame.bottom = true;
        object.frame.width = attrs.number(QStringLiteral("frameWidth"), object.frame.width);
        object.frame.color = attrs.color(QStringLiteral("frameColor"), object.frame.color);
        object.fill = attrs.color(QStringLiteral("fill"), QColor());
        break;
    }
    attrs.finish();
    // Only text objects have content. The content of other kinds is skipped unchecked.
    if (kind == ObjectKind::Text)
        object.text = readText();
    else
        m_xml.skipCurrentElement();
    m_object.clear();
    return object;
}

DataSection Parser::parseMasterData() {
    DataSection section;
    Band& master = section.master;
    master.kind = BandKind::MasterData;
    master.pos = {int(m_xml.lineNumber()), int(m_xml.columnNumber())};
    Attributes attrs(*this, m_xml.attributes());
    master.name = attrs.text(QStringLiteral("name"));
    m_band = master.name.isEmpty() ? bandKindName(master.kind) : master.name;
    master.height = attrs.requiredNumber(QStringLiteral("height"));
    master.stretch = attrs.boolean(QStringLiteral("stretch"), false);
    master.startNewPage = attrs.boolean(QStringLiteral("startNewPage"), false);
    master.printIf = attrs.text(QStringLiteral("printIf"));
    master.dataset = attrs.text(QStringLiteral("dataset"));
    // Without a dataset, rows defaults to 1. With a dataset it defaults to -1, which marks it as
    // unset for the check below.
    master.rows = attrs.integer(QStringLiteral("rows"), master.dataset.isEmpty() ? 1 : -1);
    attrs.finish();
    if (master.height < 0) fail(QStringLiteral("высота бэнда не может быть отрицательной"));
    // For example, dataset="orders" rows="5" fails: a master band takes either a dataset or a row
    // count, not both.
    if (!master.dataset.isEmpty() && master.rows >= 0)
        fail(QStringLiteral("у бэнда данных задан и набор данных, и число строк"));
    if (master.rows > m_limits.datasetRows)
        fail(QStringLiteral("атрибут «rows»: больше %1 строк").arg(m_limits.datasetRows));
    // Saved because nested parseBand calls overwrite m_band. It is restored before each child, so
    // errors in later children carry the master's label.
    const QString masterBand = m_band;
    while (m_xml.readNextStartElement()) {
        m_band = masterBand;
        const QStringView name = m_xml.name();
        if (name == QLatin1String("columnHeader"))
            setOnce(section.columnHeader, parseBand(BandKind::ColumnHeader));
        else if (name == QLatin1String("footer"))
            setOnce(section.footer, parseBand(BandKind::DataFooter));
        else if (name == QLatin1String("group")) {
            // A group is allowed only once. Nesting happens inside parseGroup, so a second sibling
            // <group> fails here.
            if (!section.groups.empty())
                fail(QStringLiteral("вложенные группы пишутся внутри <group>, а не рядом"));
            parseGroup(section, 1);
        } else if (name == QLatin1String("detailData"))
            section.details.push_back(parseBand(BandKind::DetailData));
        else if (!parseObjectOrNothing(master))
            fail(QStringLiteral("неизвестный элемент <%1> в <masterData>").arg(name));
    }
    m_band.clear();
    return section;
}

// A group holds its header, footer and at most one inner group; the groups of a
// section are stored flat, outer to inner. `depth` counts from 1 for the outer one.
void Parser::parseGroup(DataSection& section, int depth) {
    // Checked before anything is added. With groupDepth 3, depths 1 to 3 pass and a fourth nested
    // level fails.
    if (depth > m_limits.groupDepth)
        fail(QStringLiteral("группы вложены глубже %1 уровней").arg(m_limits.groupDepth));
    // The group is addressed by index, because the recursive call appends to section.groups and
    // would invalidate a reference. That is why the reference lives only in the block below.
    const size_t index = section.groups.size();
    section.groups.push_back(Group{});
    {
        Group& group = section.groups[index];
        group.pos = {int(m_xml.lineNumber()), int(m_xml.columnNumber())};
        Attributes attrs(*this, m_xml.attributes());
        group.name = attrs.text(QStringLiteral("name"));
        group.condition = attrs.requiredText(QStringLiteral("condition"));
        attrs.finish();
        if (group.condition.trimmed().isEmpty()) fail(QStringLiteral("у группы пустое условие"));
    }
    const QString groupBand = section.groups[index].name;
    bool hasInner = false;
    while (m_xml.readNextStartElement()) {
        // Restored before each child, since parseBand overwrites it; the label is empty when the
        // group has no name.
        m_band = groupBand;
        const QStringView name = m_xml.name();
        if (name == QLatin1String("groupHeader")) {
            Band band = parseBand(BandKind::GroupHeader);
            // Re-indexed after parseBand rather than held across the parse, for the same reason as
            // above.
            setOnce(section.groups[index].header, std::move(band));
        } else if (name == QLatin1String("groupFooter")) {
            Band band = parseBand(BandKind::GroupFooter);
            setOnce(section.groups[index].footer, std::move(band));
        } else if (name == QLatin1String("group")) {
            if (hasInner) fail(QStringLiteral("в группе может быть только одна вложенная группа"));
            hasInner = true;
            // The inner group is appended after this one, which gives the flat outer-to-inner
            // order.
            parseGroup(section, depth + 1);
        } else
            fail(QStringLiteral("неизвестный элемент <%1> в <group>").arg(name));
    }
}

void Parser::nameEverything(ReportTemplate& report) {
    // Collects every explicit name first, including the empty names of unnamed items, so a
    // generated name never clashes with one written in the template.
    QSet<QString> used;
    auto collect = [&used](const Band& band) {
        used.insert(band.name);
        for (const ReportObject& object : band.objects)
            used.insert(object.name);
    };
    report.forEachBand(collect);
    for (const DataSection& section : report.sections)
        for (const Group& group : section.groups)
            used.insert(group.name);
    QHash<QString, int> counters;
    // Counters are kept per base and skip taken names. If "Text1" is explicit, two unnamed text
    // objects get Text2 and Text3.
    auto fresh = [&](const QString& base) {
        QString name;
        do
            name = base + QString::number(++counters[base]);
        while (used.contains(name));
        used.insert(name);
        return name;
    };
    // Indexed by int(object.kind), so the order must follow ObjectKind's underlying values.
    static const char* objectBases[] = {"Text", "Picture", "Barcode", "QrCode", "Line", "Rect"};
    auto nameBand = [&](Band& band) {
        if (band.name.isEmpty()) {
            // The kind name with its first letter upper-cased, followed by a number.
            QString base = bandKindName(band.kind);
            base[0] = base.at(0).toUpper();
            band.name = fresh(base);
        }
        for (ReportObject& object : band.objects)
            if (object.name.isEmpty()) object.name = fresh(QLatin1String(objectBases[int(object.kind)]));
    };
    auto nameOptional = [&](std::optional<Band>& band) {
        if (band) nameBand(*band);
    };
    // The order of these calls decides the numbering: title, page header, then each section's
    // column header, groups, master, details and footer, then summary and page footer.
    nameOptional(report.title);
    nameOptional(report.pageHeader);
    for (DataSection& section : report.sections) {
        nameOptional(section.columnHeader);
        for (Group& group : section.groups) {
            if (group.name.isEmpty()) group.name = fresh(QStringLiteral("Group"));
            nameOptional(group.header);
            nameOptional(group.footer);
        }
        nameBand(section.master);
        for (Band& detail : section.details)
            nameBand(detail);
        nameOptional(section.footer);
    }
    nameOptional(report.summary);
    nameOptional(report.pageFooter);
}

// Groups, bands and objects share one namespace. The error gives the position of the later item
// and the line of the first.
void Parser::checkUniqueNames(ReportTemplate& report) {
    QHash<QString, SourcePos> seen;
    auto check = [&](const QString& name, SourcePos pos, const QString& band, const QString& object) {
        if (!seen.contains(name)) {
            seen.insert(name, pos);
            return;
        }
        ReportError error;
        error.line = pos.line;
        error.column = pos.column;
        error.band = band;
        error.object = object;
        error.message =
            QStringLiteral("имя «%1» уже занято (строка %2)").arg(name).arg(seen.value(name).line);
        throw ReportException(error);
    };
    // Groups are registered first, so a band or object named like a group is the one reported.
    for (const DataSection& section : report.sections)
        for (const Group& group : section.groups)
            check(group.name, group.pos, group.name, {});
    // Covers each band that forEachBand visits, together with its objects.
    report.forEachBand([&](const Band& band) {
        check(band.name, band.pos, band.name, {});
        for (const ReportObject& object : band.objects)
            check(object.name, object.pos, band.name, object.name);
    });
}

} // namespace

// Any ReportException becomes a filled error and nullopt. Other exceptions are not caught here.
std::optional<ReportTemplate> parseTemplate(const QByteArray& bytes, ReportError& error,
                                            const ReportLimits& limits) {
    try {
        Parser parser(bytes, limits);
        return parser.run();
    } catch (const ReportException& e) {
        error = e.error();
        return std::nullopt;
    }
}

} // namespace vorlan::reports
