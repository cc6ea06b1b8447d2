// The weighing act printed from a demo database with each of the five default templates: the PDF
// holds the act's values, its QR code reads back to the act; the three finishes; vorlan-cli print-act.
#include "support/TestDatabase.h"

#include "acts/PrintMeasureAkt.h"
#include "acts/Tarif.h"
#include "acts/ui/ShowMeasureAkt.h"
#include "db/Query.h"
#include "demo/DemoCodes.h"
#include "demo/DemoData.h"
#include "refdata/Spravochnik.h"
#include "reports/TemplateStore.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportOutput.h"
#include "reports/engine/ui/ReportPreview.h"
#include "session/Caches.h"
#include "session/TFDB.h"
#include "talons/DayCount.h"
#include "talons/KeyData.h"
#include "talons/TalonCodes.h"
#include "talons/TextHelpers.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zbar.h>

#include <functional>
#include <vector>

using namespace vorlan;
using acts::TMeasure;

namespace {

// The keys MeasureTemplateKey can return; the suite copies each one's .vrt file from the source
// tree into a scratch template directory.
const QStringList kActTemplates = {"E_AKT", "E_AKT_NEW", "E_AKT_2020", "E_AKT_PROM", "E_AKT_TEST"};

// ---- PDF and QR helpers ----

QString runTool(const QString& tool, const QStringList& args) {
    // Waits up to two minutes. A timeout, crash or non-zero exit records a test failure with the
    // tool's stderr and returns an empty string, so the caller's checks fail instead of the run
    // stopping.
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& pdf) {
    // -layout keeps the page's layout in the text, and "-" sends the text to standard output.
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The first page rendered by poppler, as a scanner would see the paper.
QImage renderFirstPage(const QString& pdf, int dpi) {
    // -f 1 with -singlefile makes pdftoppm write only page 1, to prefix.png, which is then loaded;
    // if the tool fails, the returned image is null.
    const QString prefix = pdf + QStringLiteral("-page");
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// Texts of the QR codes zbar finds, decoded as UTF-8 (the engine encodes the text so).
QStringList qrCodes(const QImage& image) {
    using namespace zbar;
    // zbar's Y800 format expects one byte per pixel with rows packed tightly; copying row by row
    // leaves out the padding that QImage scan lines may carry.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray raw;
    for (int y = 0; y < gray.height(); ++y)
        raw.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // Every symbology is switched off and then QR alone switched on, so no other kind of barcode
    // on the page is reported.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* zimage = zbar_image_create();
    zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage, unsigned(gray.width()), unsigned(gray.height()));
    // `raw` is not freed by zbar (the cleanup handler is null) and lives until the function
    // returns, after the image is destroyed.
    zbar_image_set_data(zimage, raw.constData(), unsigned(raw.size()), nullptr);
    zbar_scan_image(scanner, zimage);
    QStringList found;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(zimage); s; s = zbar_symbol_next(s))
        found << QString::fromUtf8(zbar_symbol_get_data(s), int(zbar_symbol_get_data_length(s)));
    zbar_image_destroy(zimage);
    zbar_image_scanner_destroy(scanner);
    return found;
}

// Drops seconds and milliseconds, because the code's date field stops at the minute.
QDateTime toMinute(const QDateTime& dt) {
    return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
}

// ---- fixture: a demo database with real card codes and the default act templates ----

class PrintActTest : public ::testing::Test {
protected:
    // Built once for the whole suite: the templates are copied to a temporary directory, and a
    // scratch database is filled with demo data (400 acts over two months, no photos) whose
    // creation reports how many templates it stored. The creating connection is closed before TFDB
    // opens its own. The carrier cache and the template catalogue are then loaded for
    // CarrierNameByID and the template store.
    static void SetUpTestSuite() {
        templates = new QTemporaryDir;
        for (const QString& key : kActTemplates)
            QFile::copy(QStringLiteral(VORLAN_SOURCE_DIR "/data/templates/") + key + QStringLiteral(".vrt"),
                        templates->path() + u'/' + key + QStringLiteral(".vrt"));
        demo = new vorlan::testing::ScratchDatabase(QStringLiteral("printact"));
        demo::DemoOptions o;
        o.acts = 400;
        o.months = 2;
        o.photoEvery = 0;
        o.templatesDir = templates->path();
        demo::installDemoCodes(o);
        installed = demo::createDemoData(*demo->db, o).templates;
        demo->db->close();
        fdb = new session::TFDB(demo->params);
        if (!fdb->ConnectDatabase()) ADD_FAILURE() << fdb->lastError().toStdString();
        session::LoadCarrierCach(*fdb);
        store = new reports::TemplateStore(*fdb);
        store->LoadDocumentCache();
    }
    // Objects are deleted in the reverse order of creation, and the connection is closed before
    // its object is deleted.
    static void TearDownTestSuite() {
        delete store;
        fdb->Disconnect();
        delete fdb;
        delete demo;
        delete templates;
    }

    // The first live act with a card key that matches `condition` (SQL on alias D).
    static qint64 actWhere(const QString& condition) {
        db::Query q(
            fdb->database(), fdb->SelectTransaction(),
            QStringLiteral("select first 1 D.IND from SCAN_DATA D where D.DEL=0 and D.DATAKEY starting with "
                           "'RFID' and ") +
                condition + QStringLiteral(" order by D.IND"));
        q.execute();
        const qint64 ind = q.next() ? q.value(0).toLongLong() : 0;
        q.close();
        fdb->SelectTransaction().commit();
        return ind;
    }

    // On a missing act the failure is recorded and a default TMeasure returned, so the calling
    // test reports the problem and goes on.
    static TMeasure act(const QString& condition, int form = acts::PrintFormAuto) {
        const qint64 ind = actWhere(condition);
        EXPECT_GT(ind, 0) << "no demo act with " << condition.toStdString();
        const std::optional<TMeasure> ms = acts::ReadMeasure(*fdb, ind, form);
        EXPECT_TRUE(ms.has_value());
        return ms.value_or(TMeasure{});
    }

    // The PDF goes into the test's own temporary directory, under `name`.
    QString writePdf(const reports::Report& report, const QString& name) {
        const QString path = m_out.path() + u'/' + name + QStringLiteral(".pdf");
        QString error;
        EXPECT_TRUE(reports::exportPdf(*report.preparedDocument(), path, {}, &error)) << error.toStdString();
        return path;
    }

    // Suite-wide objects created in SetUpTestSuite and deleted in TearDownTestSuite.
    static inline QTemporaryDir* templates = nullptr;
    static inline vorlan::testing::ScratchDatabase* demo = nullptr;
    static inline session::TFDB* fdb = nullptr;
    static inline reports::TemplateStore* store = nullptr;
    static inline int installed = 0;
    // Per-test output directory for PDFs and rendered pages.
    QTemporaryDir m_out;
};

TEST_F(PrintActTest, EveryDefaultTemplateIsStored) {
    // The demo data must have stored every default template.
    EXPECT_EQ(installed, kActTemplates.size());
    for (const QString& key : kActTemplates) {
        SCOPED_TRACE(key.toStdString());
        reports::Report report;
        QString error;
        // Each key has to load as a template for today's date.
        EXPECT_TRUE(store->LoadReport(key, report, QDate::currentDate(), &error)) << error.toStdString();
    }
}

// Each template prints the act's values, and its QR code reads back to the act.
TEST_F(PrintActTest, EachTemplatePrintsTheActAndItsCode) {
    struct Case {
        const char* key;
        QString condition;
        int form;
        std::function<void(TMeasure&)> change; // on top of the act row
        QStringList marks;                     // texts that only this form prints
    };
    // Each condition picks a demo act whose tariff, landfill and form lead to the case's template;
    // `change` sets tariff 5 or the test landfill, the values that select E_AKT_PROM and
    // E_AKT_TEST.
    const Case cases[] = {
        {"E_AKT",
         "D.POLIGON<>101 and D.TARIF in (0,1,2,3)",
         acts::PrintForm2018,
         {},
         {"Форма от 01.01.2018"}},
        {"E_AKT_NEW",
         "D.POLIGON<>101 and D.TARIF=7",
         acts::PrintForm2019,
         {},
         {"Форма от 01.11.2019", "Объём"}},
        {"E_AKT_2020",
         "D.POLIGON<>101 and D.TARIF in (0,1,2,3) and D.VOLUME>0",
         acts::PrintFormAuto,
         {},
         {"Форма от 01.01.2020", "Представитель перевозчика"}},
        {"E_AKT_PROM",
         "D.POLIGON<>101 and D.TARIF in (0,1,2,3)",
         acts::PrintFormAuto,
         [](TMeasure& m) { m.Tarif = 5; },
         {"промышленных отходов", "Пром.Кл.4"}},
        {"E_AKT_TEST",
         "D.POLIGON<>101",
         acts::PrintForm2018,
         [](TMeasure& m) { m.POLIGON = acts::TestPoligonID; },
         {"ТЕСТОВЫЙ ПОЛИГОН"}},
    };
    // The same separator is used to prepare the report and to rebuild the expected code, so the
    // scanned code can match exactly.
    const QChar separator = talons::WorkstationDecimalSeparator();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TMeasure ms = act(c.condition, c.form);
        if (c.change) c.change(ms);
        // Confirms that the act really selects the intended template before anything is printed.
        ASSERT_EQ(acts::MeasureTemplateKey(ms.Tarif, acts::MeasureForm(ms.PrintForm, ms.DT), ms.POLIGON),
                  c.key);

        reports::Report report;
        QString error;
        ASSERT_TRUE(acts::PrepareMeasureAkt(*fdb, *store, report, ms, false, &error, separator))
            << error.toStdString();
        EXPECT_EQ(report.templateKey(), c.key);
        // One act fills exactly one page.
        EXPECT_EQ(report.preparedDocument()->pageCount(), 1);
        EXPECT_EQ(report.preparedDocument()->name(), acts::MeasureDocumentName(ms));
        const QString pdf = writePdf(report, QString::fromLatin1(c.key));

        const acts::TScales scales = acts::ReadScales(*fdb, ms.VESY_ID);
        ASSERT_FALSE(scales.NAME.isEmpty());
        const QString text = pdfText(pdf);
        // Values every template must print: net weight is gross minus tare, the talon is padded to
        // six digits, and the plate is in its printed format.
        QStringList expected = {
            "АКТ взвешивания № " + ms.AKT_NUM,
            "от " + ms.DT.toString("dd.MM.yyyy") + " г.",
            ms.DT.toString("dd.MM.yyyy HH:mm"),
            ms.PoligonName,
            refdata::CarrierNameByID(fdb->CarrierCach, ms.KontragentID, false),
            ms.FIO,
            talons::FormatGosNomer(ms.GOS_NOMER),
            talons::PadZeroLeft(ms.TALON, 6),
            acts::TarifName(ms.Tarif),
            QString::number(ms.Brutto),
            QString::number(ms.TARA),
            QString::number(ms.Brutto - ms.TARA),
            scales.NAME,
            scales.POVER,
            ms.OperatorFIO,
        };
        expected << c.marks;
        for (const QString& value : expected)
            EXPECT_TRUE(text.contains(value)) << "missing «" << value.toStdString() << "» in\n"
                                              << text.toStdString();

        // The first page, rendered at 150 dpi, must hold exactly one QR code.
        const QStringList codes = qrCodes(renderFirstPage(pdf, 150));
        ASSERT_EQ(codes.size(), 1) << codes.join(" | ").toStdString();
        // The scanned text must equal the code rebuilt from the act, character for character.
        const QString code = acts::MeasureActCode(ms, ms.DataKey, separator);
        EXPECT_EQ(codes[0], code);

        talons::TKeyData read;
        ASSERT_TRUE(read.ParseKey(codes[0], 0));
        EXPECT_FALSE(read.SmallError);
        EXPECT_EQ(read.DataKey, ms.DataKey);
        EXPECT_EQ(read.AKT_NUM, talons::PadZeroLeft(ms.AKT_NUM, 6));
        // The code keeps only minutes, so the act's time is cut to the minute before comparing.
        EXPECT_EQ(talons::DayCountToDateTime(read.DTScan), toMinute(ms.DT));
        // The plate comes back in lower case, so both sides are upper-cased.
        EXPECT_EQ(read.GosNomer.toUpper(), ms.GOS_NOMER.toUpper());
        EXPECT_EQ(read.Brutto, ms.Brutto);
        EXPECT_EQ(read.Tara, ms.TARA);
        EXPECT_DOUBLE_EQ(read.VOLUME, ms.VOLUME);
        EXPECT_EQ(read.Poligon, ms.POLIGON);
    }
}

// An act without key and with talon "123": the printed code carries the talon code of 000123.
TEST_F(PrintActTest, ActWithoutKeyPrintsTheTalonCodeInItsQrCode) {
    TMeasure ms = act(QStringLiteral("D.POLIGON<>101"));
    ms.DataKey.clear();
    ms.TALON = QStringLiteral("123");
    reports::Report report;
    QString error;
    ASSERT_TRUE(acts::PrepareMeasureAkt(*fdb, *store, report, ms, false, &error, u','))
        << error.toStdString();
    // With no DataKey on the act, the DATAKEY variable holds the derived talon key.
    const QString key = report.variable(QStringLiteral("DATAKEY")).toString();
    ASSERT_TRUE(key.startsWith("TALON1"));
    // QR_CODE begins with "3", that key and "#", just like the code built by MeasureActCode.
    EXPECT_EQ(report.variable(QStringLiteral("QR_CODE")).toString().left(key.size() + 2), "3" + key + "#");

    const QStringList codes = qrCodes(renderFirstPage(writePdf(report, QStringLiteral("talon")), 150));
    ASSERT_EQ(codes.size(), 1);
    talons::TKeyData read;
    ASSERT_TRUE(read.ParseKey(codes[0], 0));
    talons::TNewTalonData talon;
    ASSERT_TRUE(talon.ParseKey(read.DataKey));
    EXPECT_EQ(talon.Talon, "000123");
    EXPECT_EQ(talon.Region, 63);
    // The talon date is the first day of the act's month.
    EXPECT_EQ(talon.TalonDT, talons::DateToDayCount(QDate(ms.DT.date().year(), ms.DT.date().month(), 1)));
    EXPECT_EQ(talon.PoligonID, ms.POLIGON);
    EXPECT_EQ(talon.KontragentID, ms.KontragentID);
}

TEST_F(PrintActTest, ScalesWithoutRowPrintEmptyNameAndBlankVerification) {
    // An id with no scales row gives an empty name and the underscore line for the verification.
    const acts::TScales missing = acts::ReadScales(*fdb, 987654);
    EXPECT_EQ(missing.NAME, "");
    EXPECT_EQ(missing.POVER, "__________");

    TMeasure ms = act(QStringLiteral("D.POLIGON<>101"));
    const acts::TScales real = acts::ReadScales(*fdb, ms.VESY_ID);
    EXPECT_TRUE(real.NAME.startsWith("Весы автомобильные"));
    // The demo scales carry a verification date that prints as dd.MM.yyyy.
    EXPECT_TRUE(QDate::fromString(real.POVER, "dd.MM.yyyy").isValid()) << real.POVER.toStdString();

    ms.VESY_ID = 987654;
    reports::Report report;
    QString error;
    ASSERT_TRUE(acts::PrepareMeasureAkt(*fdb, *store, report, ms, false, &error, u','))
        << error.toStdString();
    EXPECT_EQ(report.variable(QStringLiteral("VES")).toString(), "");
    EXPECT_EQ(report.variable(QStringLiteral("POVER")).toString(), "__________");
    const QString text = pdfText(writePdf(report, QStringLiteral("noscales")));
    EXPECT_TRUE(text.contains("__________"));
    EXPECT_FALSE(text.contains("Весы автомобильные"));
}

// onlyPrepare appends the act's pages (the group print); the other finishes start a new document.
TEST_F(PrintActTest, OnlyPrepareAppendsPagesAndPreviewStartsAnew) {
    const TMeasure first =
        act(QStringLiteral("D.POLIGON<>101 and D.TARIF in (0,1,2,3)"), acts::PrintForm2018);
    // The second act is the next matching one after the first, and tariff 4 moves it to the
    // industrial template, so the two pages come from different templates.
    TMeasure second =
        act(QStringLiteral("D.POLIGON<>101 and D.TARIF in (0,1,2,3) and D.IND>") +
            QString::number(actWhere(QStringLiteral("D.POLIGON<>101 and D.TARIF in (0,1,2,3)"))));
    second.Tarif = 4;
    reports::Report report;
    // Message boxes are captured instead of shown; an empty request list means no message was
    // raised.
    widgets::MessageInterceptor messages;
    // With the last argument true, each call adds its act's page to the same prepared document.
    EXPECT_EQ(acts::PrintMeasureAkt(*fdb, *store, report, first, false, true), 0);
    EXPECT_EQ(acts::PrintMeasureAkt(*fdb, *store, report, second, false, true), 0);
    EXPECT_TRUE(messages.requests().isEmpty());
    ASSERT_TRUE(report.preparedDocument());
    EXPECT_EQ(report.preparedDocument()->pageCount(), 2);
    const QString text = pdfText(writePdf(report, QStringLiteral("group")));
    EXPECT_TRUE(text.contains("Форма от 01.01.2018"));
    EXPECT_TRUE(text.contains("промышленных отходов"));
    EXPECT_TRUE(text.contains("№ " + first.AKT_NUM));
    EXPECT_TRUE(text.contains("№ " + second.AKT_NUM));

    // The preview shows the one act, under the act's name.
    int shown = 0;
    // The interceptor gets the dialog instead of it being shown; it must be a ReportPreview
    // holding only the first act.
    widgets::DialogInterceptor preview([&](QDialog& dialog) {
        auto* window = qobject_cast<reports::ReportPreview*>(&dialog);
        ASSERT_NE(window, nullptr);
        ++shown;
        EXPECT_EQ(window->document().pageCount(), 1);
        EXPECT_EQ(window->document().name(), acts::MeasureDocumentName(first));
    });
    // Although the report already holds two pages, the preview finish starts a new document with
    // this act alone.
    EXPECT_EQ(acts::PrintMeasureAkt(*fdb, *store, report, first, false, false), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(messages.requests().isEmpty());
}

TEST_F(PrintActTest, DirectPrintWithoutPrinterSaysSo) {
    // Skipped when a default printer exists, so the test never prints on paper.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a default printer exists; nothing is printed";
    TMeasure ms = act(QStringLiteral("D.POLIGON<>101"));
    // Act number 45 makes the expected document name known: it is padded to 000045, while the
    // AKT_NUM variable keeps "45".
    ms.AKT_NUM = QStringLiteral("45");
    reports::Report report;
    widgets::MessageInterceptor messages;
    // Direct print without a printer still returns 0 and leaves the prepared one-page document,
    // with a single message.
    EXPECT_EQ(acts::PrintMeasureAkt(*fdb, *store, report, ms, true, false), 0);
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.requests()[0].text, "принтер по умолчанию не найден");
    ASSERT_TRUE(report.preparedDocument());
    EXPECT_EQ(report.preparedDocument()->pageCount(), 1);
    EXPECT_EQ(report.preparedDocument()->name(),
              "АКТ взвешивания № 000045 от " + ms.DT.toString("dd.MM.yyyy") + " г.");
    EXPECT_EQ(report.variable(QStringLiteral("AKT_NUM")).toString(), "45");
}

TEST_F(PrintActTest, MissingTemplateSaysDocumentNotFoundAndKeepsEarlierPages) {
    const TMeasure ms = act(QStringLiteral("D.POLIGON<>101"));
    reports::Report report;
    // The first page is prepared with the real store, so the later failures can be seen not to
    // drop it.
    ASSERT_EQ(acts::PrintMeasureAkt(*fdb, *store, report, ms, false, true), 0);
    reports::TemplateStore empty(*fdb); // no catalogue loaded: no version of any key
    widgets::MessageInterceptor messages;
    widgets::DialogInterceptor noPreview([](QDialog&) { ADD_FAILURE() << "no preview expected"; });
    // With the empty store, the call reports "Документ не найден" and the earlier page stays.
    EXPECT_EQ(acts::PrintMeasureAkt(*fdb, empty, report, ms, false, true), 0);
    EXPECT_EQ(report.preparedDocument()->pageCount(), 1);
    // The preview finish reports the same message and opens no preview.
    EXPECT_EQ(acts::PrintMeasureAkt(*fdb, empty, report, ms, false, false), 0);
    ASSERT_EQ(messages.requests().size(), 2);
    EXPECT_EQ(messages.requests()[0].text, "Документ не найден");
    EXPECT_EQ(messages.requests()[1].text, "Документ не найден");
}

#ifdef VORLAN_CLI
// Standard output and error are merged into one text; the status is the exit code after a normal
// exit and -1 when the process crashed.
QString runCli(const QStringList& args, int* status) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(VORLAN_CLI), args);
    p.waitForFinished(120000);
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

TEST_F(PrintActTest, CliPrintsAnActToPdf) {
    // Skipped against a database server, since the command opens a local database file.
    if (vorlan::testing::usingServer()) GTEST_SKIP() << "the command opens a local file";
    const qint64 ind = actWhere(QStringLiteral("D.POLIGON<>101 and D.TARIF in (0,1,2,3)"));
    const TMeasure ms = acts::ReadMeasure(*fdb, ind).value();
    const QString pdf = m_out.path() + QStringLiteral("/cli.pdf");
    int status = -1;
    QString output = runCli(
        {"print-act", "--db", demo->params.path, "--ind", QString::number(ind), "--out", pdf, "--form", "2"},
        &status);
    ASSERT_EQ(status, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("E_AKT_NEW")) << output.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("АКТ взвешивания № " + ms.AKT_NUM));
    EXPECT_TRUE(text.contains("Форма от 01.11.2019"));
    const QStringList codes = qrCodes(renderFirstPage(pdf, 150));
    ASSERT_EQ(codes.size(), 1);
    talons::TKeyData read;
    ASSERT_TRUE(read.ParseKey(codes[0], 0));
    EXPECT_EQ(read.Brutto, ms.Brutto);

    // An IND with no act exits with status 1 and names the act in the message.
    output = runCli({"print-act", "--db", demo->params.path, "--ind", "99999999", "--out", pdf}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(output.contains("Акт 99999999 не найден")) << output.toStdString();
    // A missing --ind, a non-numeric --ind and form 4 are argument errors, each with exit status
    // 2.
    for (const QStringList& bad :
         {QStringList{"print-act", "--db", demo->params.path, "--out", pdf},
          QStringList{"print-act", "--db", demo->params.path, "--ind", "x", "--out", pdf},
          QStringList{"print-act", "--db", demo->params.path, "--ind", "1", "--out", pdf, "--form", "4"}}) {
        output = runCli(bad, &status);
        EXPECT_EQ(status, 2) << output.toStdString();
    }
}
#endif

} // namespace
