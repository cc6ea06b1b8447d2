// Broken templates and bad data: a clear error naming where, or a graceful
// document, never a crash.

#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vorlan::reports;
using namespace vorlan::reports::test;

namespace {

// One refused template. It holds the line expected in the error (0 where there is no line, as for
// an empty template or a script), the band and object names (empty when the error lies outside
// them) and a fragment of the message.
struct LoadCase {
    const char* name;
    const char* xml;
    int line;
    const char* band;
    const char* object;
    const char* message; // part of the message
};

const LoadCase kLoadCases[] = {
    {"not well-formed", "<report>\n<masterData dataset=\"Report\" height=\"5\">\n</report>", 3, "", "",
     "ошибка XML"},
    {"wrong root", "<template/>", 1, "", "", "корневой элемент"},
    {"unknown element", "<report>\n  <band height=\"5\"/>\n</report>", 2, "", "",
     "неизвестный элемент <band>"},
    {"unknown attribute",
     "<report>\n<reportTitle name=\"Title\" height=\"10\">\n<text name=\"Caption\" left=\"0\" top=\"0\" "
     "width=\"10\" "
     "height=\"5\" colour=\"red\">x</text>\n</reportTitle>\n</report>",
     3, "Title", "Caption", "неизвестный атрибут «colour»"},
    {"missing size",
     "<report><reportTitle height=\"10\"><text name=\"T\" left=\"0\" top=\"0\" "
     "height=\"5\"/></reportTitle></report>",
     1, "reportTitle", "T", "нет обязательного атрибута «width»"},
    {"not a number", "<report><reportTitle height=\"ten\"/></report>", 1, "reportTitle", "",
     "«ten» не число"},
    {"unknown choice",
     "<report><reportTitle height=\"10\"><barcode name=\"B\" type=\"qr\" left=\"0\" top=\"0\" width=\"9\" "
     "height=\"9\" "
     "expression=\"1\"/></reportTitle></report>",
     1, "reportTitle", "B", "«qr» не из списка code128, ean13"},
    {"expression syntax",
     "<report>\n<masterData name=\"Rows\" dataset=\"Report\" height=\"5\">\n<text name=\"Bad\" left=\"0\" "
     "top=\"0\" "
     "width=\"10\" height=\"5\">[Report.N +]</text>\n</masterData>\n</report>",
     3, "Rows", "Bad", "выражение «Report.N +»: SyntaxError"},
    {"unclosed expression",
     "<report><reportTitle name=\"T\" height=\"5\"><text name=\"X\" left=\"0\" top=\"0\" width=\"10\" "
     "height=\"5\">Итого "
     "[SUM(Report.N)</text></reportTitle></report>",
     1, "T", "X", "нет закрывающей скобки"},
    {"aggregate over unknown band",
     "<report><masterData name=\"Rows\" dataset=\"Report\" height=\"5\"/><summary name=\"S\" "
     "height=\"5\"><text name=\"X\" "
     "left=\"0\" top=\"0\" width=\"10\" height=\"5\">[SUM(Report.N, 'Lines')]</text></summary></report>",
     1, "S", "X", "нет бэнда данных «Lines»"},
    {"aggregate without data band",
     "<report><summary name=\"S\" height=\"5\"><text name=\"X\" left=\"0\" top=\"0\" width=\"10\" "
     "height=\"5\">[COUNT()]</text></summary></report>",
     1, "S", "X", "нет бэнда данных для агрегатной функции"},
    {"aggregate in a group condition",
     "<report><masterData name=\"Rows\" dataset=\"Report\" height=\"5\"><group name=\"G\" "
     "condition=\"SUM(Report.N)\"/>"
     "</masterData></report>",
     1, "G", "", "агрегатные функции здесь не допускаются"},
    {"duplicate name",
     "<report><reportTitle height=\"10\">\n<text name=\"A\" left=\"0\" top=\"0\" width=\"1\" "
     "height=\"1\"/>\n<line "
     "name=\"A\" left=\"0\" top=\"0\" width=\"1\" height=\"0\"/></reportTitle></report>",
     3, "ReportTitle1", "A", "имя «A» уже занято (строка 2)"},
    {"two titles", "<report><reportTitle height=\"1\"/><reportTitle height=\"1\"/></report>", 1,
     "reportTitle", "", "бэнд <reportTitle> уже есть"},
    {"margins eat the page", "<report><page size=\"A6\" margins=\"60\"/></report>", 1, "", "",
     "не оставляют места"},
    {"empty", "", 0, "", "", "шаблон пуст"},
    {"script error", "<report><script>function (</script></report>", 0, "script", "", "SyntaxError"},
};

// Every case is loaded under the key BROKEN, so the key check is the same for all of them.
void expectError(const ReportError& error, const LoadCase& c) {
    EXPECT_EQ(error.templateKey, "BROKEN") << c.name;
    EXPECT_EQ(error.line, c.line) << c.name << ": " << error.toString().toStdString();
    EXPECT_EQ(error.band.toStdString(), c.band) << c.name;
    EXPECT_EQ(error.object.toStdString(), c.object) << c.name;
    EXPECT_TRUE(error.message.contains(QString::fromUtf8(c.message)))
        << c.name << ": " << error.toString().toStdString();
}

const QByteArray kRowsTemplate = R"(<report>
  <masterData name="Rows" dataset="Report" height="5">
    <text name="Cell" left="0" top="0" width="50" height="5">[EXPR]</text>
  </masterData>
</report>)";

// Returns a changed copy; replace changes every EXPR in it, and the template holds just one.
QByteArray withExpression(const QString& expression) {
    QByteArray xml = kRowsTemplate;
    return xml.replace("EXPR", expression.toUtf8());
}

// Every run throws, so the test can check that the exception's text reaches the report error after
// «ошибка запроса:».
class ThrowingRunner : public IQueryRunner {
public:
    std::unique_ptr<IReportDataSource> run(const QString&, const QVariantMap&, const QueryContext&) override {
        throw std::runtime_error("Dynamic SQL Error: Column unknown D.NOPE");
    }
};

} // namespace

// A failed load leaves the report unloaded, and prepare then fails as well.
TEST(ReportErrors, BrokenTemplatesAreRefusedWithThePlaceNamed) {
    for (const LoadCase& c : kLoadCases) {
        Report report;
        EXPECT_FALSE(report.loadFromData(QByteArray(c.xml), "BROKEN")) << c.name;
        EXPECT_FALSE(report.isLoaded()) << c.name;
        expectError(report.lastError(), c);
        EXPECT_FALSE(report.prepare()) << c.name << ": nothing to prepare";
    }
}

// Reuses entry 3 under another key. The text joins key, line, column, band and object before the
// message.
TEST(ReportErrors, ErrorTextReadsAsOneSentence) {
    Report report;
    ASSERT_FALSE(report.loadFromData(QByteArray(kLoadCases[3].xml), "E_AKT"));
    EXPECT_EQ(
        report.errorString().toStdString(),
        "Шаблон «E_AKT», строка 3, столбец 73, бэнд «Title», объект «Caption»: неизвестный атрибут «colour»");
}

// Errors that appear only while evaluating against data still carry the object's template line,
// its band and its name. The cases cover a missing field, an unknown name, each report function's
// range check, a script type error and a value thrown from script.
TEST(ReportErrors, BadExpressionsAtPreparationNameBandAndObject) {
    struct Case {
        const char* expression;
        const char* message;
    };
    const Case cases[] = {
        {"Report.NOPE", "поле Report.NOPE не найдено"},
        {"UNKNOWN_VARIABLE + 1", "UNKNOWN_VARIABLE is not defined"},
        {"RubToStr(-5)", "RubToStr: сумма -5 вне диапазона"},
        {"CountToStr(-1)", "CountToStr: число -1 вне диапазона"},
        {"TalonDateToStr('вчера')", "TalonDateToStr: «вчера» не дата"},
        {"Report.N.foo.bar", "TypeError"},
        {"(function () { throw 'своя ошибка'; })()", "своя ошибка"},
    };
    for (const Case& c : cases) {
        auto report = loadReport(withExpression(QString::fromUtf8(c.expression)), "E_REP1");
        // One row is enough to make the Cell expression run.
        report->setDataSource("Report", rows({"N"}, {{1}}));
        EXPECT_FALSE(report->prepare()) << c.expression;
        const ReportError& error = report->lastError();
        EXPECT_EQ(error.templateKey, "E_REP1");
        EXPECT_EQ(error.band, "Rows") << c.expression;
        EXPECT_EQ(error.object, "Cell") << c.expression;
        EXPECT_EQ(error.line, 3) << "the line of the object in the template";
        EXPECT_TRUE(error.message.contains(QString::fromUtf8(c.message)))
            << c.expression << ": " << error.toString().toStdString();
    }
    auto report = loadReport(withExpression("Report.NOPE"), "E_REP1");
    report->setDataSource("Report", rows({"N"}, {{1}}));
    ASSERT_FALSE(report->prepare());
    // A missing field is reported with ReferenceError: in front of the message.
    EXPECT_EQ(report->errorString().toStdString(),
              "Шаблон «E_REP1», строка 3, столбец 61, бэнд «Rows», объект «Cell»: ReferenceError: поле "
              "Report.NOPE не найдено");
}

TEST(ReportErrors, FieldNamesAreFoundInAnyCase) {
    auto report = loadReport(withExpression("Report.fio"));
    // The template asks for fio while the data has FIO, and the row still prints.
    report->setDataSource("Report", rows({"FIO"}, {{"Иванов"}}));
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    EXPECT_EQ(pageLines(*report->preparedDocument(), 0), QStringList{"Иванов"});
}

TEST(ReportErrors, MissingDataAndServicesAreNamed) {
    // The template needs the Report data set, and none is given.
    auto report = loadReport(withExpression("1"));
    EXPECT_FALSE(report->prepare());
    EXPECT_TRUE(report->errorString().contains("набор данных «Report» не передан"))
        << report->errorString().toStdString();

    const QByteArray withQuery = R"(<report>
      <query name="Acts"><sql>select * from SCAN_DATA D where 1=1 {TarifSQL}</sql></query>
      <masterData name="Rows" dataset="Acts" height="5"/>
    </report>)";
    // The same report is prepared four times with its setup changed in between. The Acts query
    // feeds the master band, and no query runner is set yet.
    auto queried = loadReport(withQuery, "E_REP2");
    EXPECT_FALSE(queried->prepare());
    EXPECT_TRUE(queried->errorString().contains("запросы шаблона не подключены"))
        << queried->errorString().toStdString();

    // With a runner set, the next failure is the unset TarifSQL, and the error names the query
    // Acts in place of a band.
    queried->setQueryRunner(std::make_shared<FakeQueryRunner>());
    EXPECT_FALSE(queried->prepare());
    EXPECT_EQ(queried->lastError().band, "Acts");
    EXPECT_TRUE(queried->errorString().contains("переменная «TarifSQL»"))
        << queried->errorString().toStdString();

    // An empty fragment is accepted, so the runner is reached and its exception becomes the error.
    queried->setSqlFragment("TarifSQL", "");
    queried->setQueryRunner(std::make_shared<ThrowingRunner>());
    EXPECT_FALSE(queried->prepare());
    EXPECT_TRUE(queried->errorString().contains("ошибка запроса: Dynamic SQL Error: Column unknown D.NOPE"))
        << queried->errorString().toStdString();
}

// FOTO1 has neither an expression nor a picture set, FOTO2 gets bytes that are no image, the
// EAN-13 text holds letters and the QR text is empty. None of them may stop the report.
TEST(ReportErrors, MissingPicturesAndUnreadableSymbolsPrintEmpty) {
    auto report = loadReport(R"(<report>
      <reportTitle name="T" height="60">
        <picture name="FOTO1" left="0" top="0" width="40" height="30" frame="all"/>
        <picture name="FOTO2" left="50" top="0" width="40" height="30" expression="NO_PHOTO"/>
        <barcode name="Ean" type="ean13" left="0" top="35" width="40" height="20" expression="'12AB'"/>
        <qrcode name="Qr" left="50" top="35" width="20" height="20" expression="''"/>
        <text name="After" left="0" top="56" width="90" height="4">дальше</text>
      </reportTitle>
    </report>)");
    // setPicture reports false for a name the template lacks.
    EXPECT_FALSE(report->setPicture("FOTO3", QImage(4, 4, QImage::Format_RGB32)))
        << "the template has no FOTO3";
    report->setVariable("NO_PHOTO", QVariant(QByteArray("not an image")));
    ASSERT_TRUE(report->prepare()) << report->errorString().toStdString();
    const PreparedDocument& document = *report->preparedDocument();
    EXPECT_EQ(pageLines(document, 0), QStringList{"дальше"});
    // Counts the drawn items on page 0 by kind.
    int images = 0, symbols = 0, frames = 0;
    for (const PageItem& item : document.page(0).items) {
        images += std::holds_alternative<ImageItem>(item) ? 1 : 0;
        symbols += std::holds_alternative<BarcodeItem>(item) || std::holds_alternative<QrItem>(item) ? 1 : 0;
        frames += std::holds_alternative<RectItem>(item) ? 1 : 0;
    }
    EXPECT_EQ(images, 0);
    EXPECT_EQ(symbols, 0);
    EXPECT_EQ(frames, 1) << "the empty picture keeps its frame";
    // Only FOTO2 and Ean warn; FOTO1 had nothing to draw, and the empty QR text raises no warning.
    // The warnings come in the order of their objects.
    ASSERT_EQ(report->warnings().size(), 2) << report->warnings().join('\n').toStdString();
    EXPECT_TRUE(report->warnings().at(0).contains("объект «FOTO2»: картинка не распознана"));
    EXPECT_TRUE(report->warnings().at(1).contains("объект «Ean»: штрихкод «12AB» не построен"));
}

// The first prepare(true) makes page 1. After clearVariables AKT_NUM is unknown, so the second
// prepare(true) fails and the document keeps just the page already made.
TEST(ReportErrors, AFailedAppendKeepsTheEarlierPages) {
    auto report = loadReport(R"(<report><reportTitle name="T" height="10">
      <text name="X" left="0" top="0" width="50" height="5">Акт [AKT_NUM]</text></reportTitle></report>)");
    report->setVariable("AKT_NUM", "1");
    ASSERT_TRUE(report->prepare(true));
    report->clearVariables();
    EXPECT_FALSE(report->prepare(true));
    ASSERT_EQ(report->preparedDocument()->pageCount(), 1);
    EXPECT_EQ(pageLines(*report->preparedDocument(), 0), QStringList{"Акт 1"});
}
