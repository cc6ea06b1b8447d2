// The template store: choice of the version in force, the catalogue, bytes read
// on first use and again after clearing, GetReport and its message, the blob
// reads and writes with their CRC-32, and template files refused before storing.

#include "ReportTestSupport.h"
#include "StoreTestSupport.h"

#include "db/DefaultTemplates.h"
#include "reports/TemplateStore.h"
#include "reports/engine/Report.h"
#include "reports/ui/GetReport.h"
#include "widgets/MessageBox.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::reports;
using namespace vorlan::reports::test;

namespace {

// Shorthand that keeps each catalogue row and case row on one line.
QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

} // namespace

// Entries stand in catalogue order, so the first one whose BEGINFROM..ENDTO range covers the date
// wins, and -1 means none does. For example, E_AKT on 2023-01-01 is past entry 0's ENDTO of
// 2022-12-31, so entry 1, which runs from 2021 to 2030, is the first that covers it and the result
// is 1.
TEST(ChooseReportVersion, FirstVersionWhoseInclusiveRangeCoversTheDate) {
    // Catalogue order is ascending BEGINFROM, as the store reads it.
    const DocumentCachArray cache = {
        {10, d(2020, 1, 1), d(2022, 12, 31), "E_AKT", {}, {}},
        {11, d(2021, 1, 1), d(2030, 12, 31), "E_AKT", {}, {}},
        {12, d(2020, 1, 1), dayZero(), "E_REP1", {}, {}}, // empty ENDTO
        {13, d(2024, 3, 15), d(2024, 3, 15), "E_REP1", {}, {}},
    };
    // One lookup: the key and date passed in, and the cache index expected back.
    struct Case {
        const char* key;
        QDate date;
        int expected;
    };
    const Case cases[] = {
        {"E_AKT", d(2021, 6, 1), 0},    // both cover: the earlier BEGINFROM wins
        {"E_AKT", d(2020, 1, 1), 0},    // BEGINFROM itself
        {"E_AKT", d(2022, 12, 31), 0},  // ENDTO itself
        {"E_AKT", d(2023, 1, 1), 1},    // only the later version
        {"E_AKT", d(2019, 12, 31), -1}, // before every version
        {"E_AKT", d(2031, 1, 1), -1},   // after every version
        {"e_akt", d(2021, 6, 1), -1},   // the key is compared with its case
        {"E_AKT ", d(2021, 6, 1), -1},  {"E_REP1", d(2021, 1, 1), -1}, // empty ENDTO never covers a real date
        {"E_REP1", d(2024, 3, 15), 3},                                 // one-day version
        {"E_REP1", d(2024, 3, 16), -1}, {"", d(2021, 6, 1), -1},       {"E_AKT", QDate(), -1},
    };
    // The failure message names the key and the ISO date, so a failing row in the table can be
    // told apart from the others.
    for (const Case& c : cases)
        EXPECT_EQ(chooseReportVersion(cache, c.key, c.date), c.expected)
            << c.key << " " << c.date.toString(Qt::ISODate).toStdString();
}

// Each test gets a store over the fixture's database. m_noBoxes is declared first, so it is built
// before m_store and destroyed after it, and it covers every message the store might raise.
class TemplateStoreTest : public StoreDatabase {
protected:
    widgets::MessageInterceptor m_noBoxes; // a box shown by mistake must not wait for a click
    TemplateStore m_store{*m_fdb};
};

// E_REP2 has no BEGINFROM, so only three of the four rows reach the catalogue. They come back
// sorted by BEGINFROM (2018, 2020-05, 2024), not in the order they were added. The open-ended
// version reads its missing ENDTO as dayZero(), and no entry carries bytes right after
// LoadDocumentCache.
TEST_F(TemplateStoreTest, CatalogueHoldsDatedVersionsInBeginFromOrderWithoutBytes) {
    const int late = addVersion("E_AKT", d(2024, 1, 1), d(2030, 12, 31), labelTemplate("поздняя"));
    const int early = addVersion("E_AKT", d(2018, 1, 1), d(2023, 12, 31), labelTemplate("ранняя"));
    const int open = addVersion("E_REP1", d(2020, 5, 1), {}, labelTemplate("без конца"));
    addVersion("E_REP2", {}, d(2030, 12, 31), labelTemplate("без начала"));
    m_store.LoadDocumentCache();

    const DocumentCachArray& cache = m_store.DocumentCach();
    ASSERT_EQ(cache.size(), 3u) << "no row without BEGINFROM, not the rights editor's row -1";
    EXPECT_EQ(cache[0].IND, early);
    EXPECT_EQ(cache[1].IND, open);
    EXPECT_EQ(cache[2].IND, late);
    EXPECT_EQ(cache[1].Kodename, "E_REP1");
    EXPECT_EQ(cache[1].BeginFrom, d(2020, 5, 1));
    EXPECT_EQ(cache[1].ENDTO, dayZero());
    EXPECT_EQ(cache[1].EXTPARAM, "E_R");
    for (const TDocument& doc : cache)
        EXPECT_TRUE(doc.Temlate.isEmpty()) << doc.IND;

    // A version added later is found only when the catalogue is read again.
    const int added = addVersion("E_NEW", d(2018, 1, 1), d(2030, 12, 31), labelTemplate("новая"));
    // The catalogue is a snapshot: FindReport does not see rows added after the last
    // LoadDocumentCache.
    EXPECT_EQ(m_store.FindReport("E_NEW", d(2024, 3, 1)), -1);
    m_store.LoadDocumentCache();
    const int index = m_store.FindReport("E_NEW", d(2024, 3, 1));
    ASSERT_GE(index, 0);
    EXPECT_EQ(m_store.DocumentCach()[size_t(index)].IND, added);
}

// FindReport fills Temlate on first use. A later change in the database stays hidden until
// ClearDocumentCache drops the bytes, and after that the next FindReport reads the new ones.
TEST_F(TemplateStoreTest, BytesAreReadOnceUntilTheCacheIsCleared) {
    const int id = addVersion("E_AKT", d(2018, 1, 1), d(2030, 12, 31), labelTemplate("первая"));
    m_store.LoadDocumentCache();
    const int index = m_store.FindReport("E_AKT", d(2024, 3, 1));
    ASSERT_EQ(index, 0);
    EXPECT_EQ(m_store.DocumentCach()[0].Temlate.toStdString(), labelTemplate("первая").toStdString());

    setBytes(id, labelTemplate("вторая"));
    EXPECT_EQ(m_store.FindReport("E_AKT", d(2024, 3, 1)), 0);
    EXPECT_EQ(m_store.DocumentCach()[0].Temlate.toStdString(), labelTemplate("первая").toStdString())
        << "served from memory";

    m_store.ClearDocumentCache();
    EXPECT_TRUE(m_store.DocumentCach()[0].Temlate.isEmpty());
    EXPECT_EQ(m_store.DocumentCach().size(), 1u) << "the catalogue itself stays";
    EXPECT_EQ(m_store.FindReport("E_AKT", d(2024, 3, 1)), 0);
    EXPECT_EQ(m_store.DocumentCach()[0].Temlate.toStdString(), labelTemplate("вторая").toStdString());
}

// An empty Temlate is not taken as cached, so each request goes back to the database. The first
// LoadReport fails with an error naming the key and leaves the report unloaded; once bytes are
// set, the same call succeeds without the catalogue being read again.
TEST_F(TemplateStoreTest, VersionWithoutBytesIsReadAgainOnEveryRequest) {
    const int id = addVersion("E_AKT", d(2018, 1, 1), d(2030, 12, 31));
    m_store.LoadDocumentCache();
    EXPECT_EQ(m_store.FindReport("E_AKT", d(2024, 3, 1)), 0);
    EXPECT_TRUE(m_store.DocumentCach()[0].Temlate.isEmpty());

    Report report;
    QString error;
    EXPECT_FALSE(m_store.LoadReport("E_AKT", report, d(2024, 3, 1), &error));
    EXPECT_TRUE(error.contains("E_AKT")) << error.toStdString();
    EXPECT_FALSE(report.isLoaded());

    setBytes(id, labelTemplate("загружена"));
    ASSERT_TRUE(m_store.LoadReport("E_AKT", report, d(2024, 3, 1), &error)) << error.toStdString();
    EXPECT_EQ(m_store.DocumentCach()[0].Temlate.toStdString(), labelTemplate("загружена").toStdString());
}

// On 2024-03-01 only the second version covers the date, so GetReport loads it. It sets the
// report's tag to that row's id and its templateKey to the key, and the printed line shows the new
// label followed by the NAME variable.
TEST_F(TemplateStoreTest, GetReportLoadsTheVersionInForceAndTagsItWithItsId) {
    addVersion("E_AKT", d(2018, 1, 1), d(2023, 12, 31), labelTemplate("старая"));
    const int current = addVersion("E_AKT", d(2024, 1, 1), d(2030, 12, 31), labelTemplate("новая"));
    m_store.LoadDocumentCache();

    // An empty request list means GetReport showed no message when it succeeded.
    widgets::MessageInterceptor messages;
    Report report;
    ASSERT_TRUE(GetReport(m_store, "E_AKT", report, d(2024, 3, 1)));
    EXPECT_TRUE(messages.requests().isEmpty());
    EXPECT_EQ(report.tag(), current);
    EXPECT_EQ(report.templateKey(), "E_AKT");
    report.setVariable("NAME", "Иванов");
    ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();
    EXPECT_EQ(pageLines(*report.preparedDocument(), 0).join(" | ").toStdString(), "новая: Иванов");
}

// Each case first loads E_AKT into the same report, so there is an earlier template to keep or
// lose. A key that finds no version, including the lower-case one, shows exactly the not-found
// text and leaves E_AKT loaded. A version whose bytes fail to load shows the template's error and
// leaves nothing loaded.
TEST_F(TemplateStoreTest, GetReportFailureShowsTheMessageAndLeavesNothingLoaded) {
    addVersion("E_AKT", d(2018, 1, 1), d(2030, 12, 31), labelTemplate("акт"));
    addVersion("E_BAD", d(2018, 1, 1), d(2030, 12, 31), QByteArray("<report><nonsense/></report>"));
    m_store.LoadDocumentCache();
    struct Case {
        const char* key;
        const char* message; // a fragment of the text shown
    };
    const Case cases[] = {
        {"E_NONE", "Документ не найден"},
        {"e_akt", "Документ не найден"},
        {"E_BAD", "Шаблон «E_BAD»"}, // stored bytes that do not load: the template's error
    };
    for (const Case& c : cases) {
        Report report;
        ASSERT_TRUE(GetReport(m_store, "E_AKT", report, d(2024, 3, 1)));
        widgets::MessageInterceptor messages;
        EXPECT_FALSE(GetReport(m_store, c.key, report, d(2024, 3, 1))) << c.key;
        ASSERT_EQ(messages.requests().size(), 1) << c.key;
        EXPECT_TRUE(messages.requests()[0].text.contains(QString::fromUtf8(c.message)))
            << c.key << ": " << messages.requests()[0].text.toStdString();
        if (QByteArray(c.key) != "E_BAD") {
            EXPECT_EQ(messages.requests()[0].text, "Документ не найден");
        }
        EXPECT_TRUE(report.isLoaded() == (QByteArray(c.key) != "E_BAD"))
            << "a template that does not load leaves no earlier template to print";
    }
}

// Each case saves from a stream positioned at its end and reads back into a stream positioned
// after two existing bytes. This shows that saving takes the whole content and leaves the input at
// position 0, and that reading writes at the output's position. Row -1 is saved and read like any
// other id.
TEST_F(TemplateStoreTest, SavedBytesComeBackWithTheirCrc32) {
    const int id = addVersion("E_AKT", d(2018, 1, 1), d(2030, 12, 31));
    // The fill repeats every 256 positions and includes zero bytes, for instance at index 0 and
    // index 256.
    QByteArray big(100000, '\0'); // several blob segments, zero bytes included
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) % 256);
    struct Case {
        int id;
        QByteArray bytes;
    };
    // "123456789" is the CRC-32 check value 0xCBF43926: above 2^31, stored unsigned.
    const Case cases[] = {{id, "123456789"}, {id, big}, {-1, "rights tree"}};
    for (const Case& c : cases) {
        QByteArray source = c.bytes;
        QBuffer in(&source);
        in.open(QIODevice::ReadOnly);
        in.seek(in.size()); // the whole content is stored whatever the position
        m_store.SaveFileToReport_Template(c.id, in);
        EXPECT_EQ(in.pos(), 0);
        // toLongLong is compared with the unsigned CRC widened to qint64, so a column holding a
        // sign-wrapped negative number would fail here.
        EXPECT_EQ(column(c.id, "CRC32").toLongLong(), qint64(db::crc32Of(c.bytes)));

        QByteArray target = "XY";
        QBuffer out(&target);
        out.open(QIODevice::ReadWrite);
        out.seek(2);
        ASSERT_TRUE(m_store.GetFileFromReport_Template(c.id, out));
        EXPECT_TRUE(target == "XY" + c.bytes)
            << "written at the stream's position, " << c.bytes.size() << " bytes";
    }
    EXPECT_EQ(column(id, "CRC32").toLongLong(), qint64(db::crc32Of(big))) << "row -1 is a row of its own";
    EXPECT_EQ(db::crc32Of("123456789"), 0xCBF43926u);
}

// A row whose REPORT is empty and an id with no row at all both give false, and both leave the
// output bytes as they were.
TEST_F(TemplateStoreTest, ReadingARowWithoutBytesGivesFalseAndLeavesTheStream) {
    const int empty = addVersion("E_AKT", d(2018, 1, 1), d(2030, 12, 31));
    for (const int id : {empty, 987654}) {
        QByteArray target = "XY";
        QBuffer out(&target);
        out.open(QIODevice::ReadWrite);
        EXPECT_FALSE(m_store.GetFileFromReport_Template(id, out)) << id;
        EXPECT_EQ(target.toStdString(), "XY");
    }
}

TEST_F(TemplateStoreTest, TemplateFileIsCheckedBeforeItIsStored) {
    QTemporaryDir dir;
    const QByteArray oldBytes = labelTemplate("прежняя");
    const QByteArray newBytes = labelTemplate("новая");
    struct Case {
        const char* file;
        QByteArray content;
        const char* storedName; // FILENAME before loading; empty = none
        bool accepted;
        bool replacesBytes;
        const char* nameAfter;
    };
    const Case cases[] = {
        {"act.vrt", newBytes, "", true, true, "act.vrt"},
        {"act2.vrt", newBytes, "first.vrt", true, true, "first.vrt"}, // the first file's name stays
        {"broken.vrt", "<report><band", "", false, false, ""},        // not XML
        {"unknown.vrt", "<report><nonsense/></report>", "", false, false, ""},
        {"expr.vrt",
         R"(<report><reportTitle height="5"><text left="0" top="0" width="9" height="5">[1 +* 2]</text></reportTitle></report>)",
         "", false, false, ""}, // an expression that does not parse
        {"empty.vrt", "", "first.vrt", false, false, "first.vrt"},
        {"page.PHP", "<?php echo 1;", "", true, false, "page.PHP"}, // bytes stay, only the name
        {"part.inc", "x", "first.vrt", true, false, "first.vrt"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.file);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        const QString storedName = QString::fromUtf8(c.storedName);
        const int id = addVersion("E_AKT", d(2018, 1, 1), d(2030, 12, 31), oldBytes,
                                  storedName.isEmpty() ? QVariant() : QVariant(storedName));
        QByteArray old = oldBytes;
        QBuffer oldStream(&old);
        oldStream.open(QIODevice::ReadOnly);
        // Saving the old bytes through the store gives REPORT and CRC32 a known starting point, so
        // a refused file can be shown to leave both unchanged.
        m_store.SaveFileToReport_Template(id, oldStream);

        QString error;
        EXPECT_EQ(m_store.LoadFileToReport_Template(id, path, &error), c.accepted) << c.file;
        if (!c.accepted) {
            EXPECT_TRUE(error.contains(c.file)) << c.file << ": " << error.toStdString();
        }
        // Only an accepted file that replaces bytes changes REPORT; every other case must still
        // hold oldBytes with a matching CRC32.
        const QByteArray expected = c.replacesBytes ? c.content : oldBytes;
        EXPECT_EQ(column(id, "REPORT").toByteArray().toStdString(), expected.toStdString()) << c.file;
        EXPECT_EQ(column(id, "CRC32").toLongLong(), qint64(db::crc32Of(expected))) << c.file;
        EXPECT_EQ(column(id, "FILENAME").toString(), QString::fromUtf8(c.nameAfter)) << c.file;
    }
}
