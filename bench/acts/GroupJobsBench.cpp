// The register's group jobs over a month of acts.
//  - Print: the weighing acts of 1,000 acts appended into one document and written to PDF, against the
//    same acts printed one document each in the same run (what the operator would do without the
//    group command). Prints the times, the ratio, the pages and the peak memory of each.
//  - Renumbering: 10,000 acts without numbers numbered with their talons, against a plain loop of the
//    same updates with the numbers known beforehand, each committed on its own. Prints acts per
//    second and the ratio.
// Usage: bench_group_jobs [--acts N] [--print N] [--rounds R] [--db PATH]
#include "../common/BenchSupport.h"

#include "acts/ActListStatement.h"
#include "acts/ActRecord.h"
#include "acts/GroupPrint.h"
#include "acts/PrintMeasureAkt.h"
#include "db/DefaultTemplates.h"
#include "db/Query.h"
#include "reports/ProgramReport.h"
#include "reports/TemplateStore.h"
#include "reports/engine/PreparedDocument.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportOutput.h"
#include "session/TFDB.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstdio>

using namespace vorlan;

namespace {

struct PrintRun {
    qint64 ns = 0;
    int pages = 0;
    long peakMb = 0;
    qint64 pdfBytes = 0;
};

// The first `count` acts of the register over the whole database, as the register lists them.
QList<acts::TMeasure> listedMeasures(session::TFDB& fdb, int count) {
    acts::ActFilter f;
    f.from = QDate(2000, 1, 1);
    f.to = QDate(2100, 1, 1);
    QList<acts::TMeasure> list;
    fdb.read(acts::RefreshAktListStatement(f, fdb.CurrentUser, false).select, [&](const db::Query& row) {
        if (list.size() < count) list << acts::MeasureOf(acts::ActRecordOf(row));
    });
    return list;
}

qint64 writePdf(const reports::PreparedDocument& document) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    if (!reports::exportPdf(document, buffer, {}, &error)) qFatal("%s", qPrintable(error));
    return buffer.size();
}

PrintRun printGroup(session::TFDB& fdb, reports::TemplateStore& store, const QList<acts::TMeasure>& list) {
    PrintRun r;
    bench::resetPeakMemory();
    r.ns = bench::timed([&] {
        reports::Report document;
        reports::installReportServices(fdb, document);
        QString error;
        for (const acts::TMeasure& ms : list)
            if (!acts::PrepareMeasureAkt(fdb, store, document, ms, true, &error, u','))
                qFatal("%s", qPrintable(error));
        r.pages = document.preparedDocument()->pageCount();
        r.pdfBytes = writePdf(*document.preparedDocument());
    });
    r.peakMb = bench::peakMemoryMb();
    return r;
}

PrintRun printEach(session::TFDB& fdb, reports::TemplateStore& store, const QList<acts::TMeasure>& list) {
    PrintRun r;
    bench::resetPeakMemory();
    r.ns = bench::timed([&] {
        for (const acts::TMeasure& ms : list) {
            reports::Report document;
            reports::installReportServices(fdb, document);
            QString error;
            if (!acts::PrepareMeasureAkt(fdb, store, document, ms, false, &error, u','))
                qFatal("%s", qPrintable(error));
            r.pages += document.preparedDocument()->pageCount();
            r.pdfBytes += writePdf(*document.preparedDocument());
        }
    });
    r.peakMb = bench::peakMemoryMb();
    return r;
}

// The first `count` acts of the month in register order, their numbers cleared.
QList<qint64> unnumberedActs(session::TFDB& fdb, int count) {
    QList<qint64> inds;
    fdb.read({QStringLiteral("select first %1 IND from SCAN_DATA order by FDATETIME, IND").arg(count), {}},
             [&](const db::Query& q) { inds << q.value(0).toLongLong(); });
    fdb.execEdit(QStringLiteral("update SCAN_DATA set AKT_NUM=null"));
    return inds;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the demo data draws the gate photos, the acts their QR codes
    bench::Options options = bench::readOptions(app.arguments(), 3);
    if (!app.arguments().contains(QStringLiteral("--acts"))) options.acts = 10000;
    if (!app.arguments().contains(QStringLiteral("--db")))
        options.path = QStringLiteral("/tmp/vorlan-bench-group-%1.fdb").arg(options.acts);
    const qsizetype printAt = app.arguments().indexOf(QStringLiteral("--print"));
    const int printCount = printAt > 0 ? app.arguments().value(printAt + 1).toInt() : 1000;
    bench::ensureActsMonth(options.path, options.acts, db::defaultTemplatesDir());

    db::ConnectionParams params;
    params.path = options.path;
    session::TFDB fdb(params);
    if (!fdb.ConnectDatabase()) {
        std::fprintf(stderr, "%s\n", qPrintable(fdb.lastError()));
        return 1;
    }
    fdb.CurrentUser.IND = 1;
    reports::TemplateStore store(fdb);
    store.LoadDocumentCache();

    // Print: the single prints first, so that the group's peak is not the lower for coming second.
    const QList<acts::TMeasure> measures = listedMeasures(fdb, printCount);
    std::vector<qint64> each, group;
    PrintRun lastEach, lastGroup;
    for (int round = 0; round < options.rounds; ++round) {
        lastEach = printEach(fdb, store, measures);
        lastGroup = printGroup(fdb, store, measures);
        each.push_back(lastEach.ns);
        group.push_back(lastGroup.ns);
    }
    const double eachS = double(bench::median(each)) / 1e9, groupS = double(bench::median(group)) / 1e9;
    std::printf("print %lld acts (medians of %d rounds)\n", static_cast<long long>(measures.size()),
                options.rounds);
    std::printf("group document: %.2f s, %d pages, PDF %lld KiB, peak %ld MB\n", groupS, lastGroup.pages,
                static_cast<long long>(lastGroup.pdfBytes / 1024), lastGroup.peakMb);
    std::printf("one each:       %.2f s, %d pages, PDF %lld KiB, peak %ld MB\n", eachS, lastEach.pages,
                static_cast<long long>(lastEach.pdfBytes / 1024), lastEach.peakMb);
    std::printf("ratio group/each: %.2fx\n", groupS / eachS);

    // Renumbering: every listed act is without a number, so each takes its month's maximum.
    std::vector<qint64> renumber, plain;
    qsizetype numbered = 0;
    for (int round = 0; round < options.rounds; ++round) {
        const QList<qint64> inds = unnumberedActs(fdb, options.acts);
        numbered = inds.size();
        renumber.push_back(bench::timed([&] { acts::renumberActs(fdb, inds); }));
        QList<QPair<qint64, QString>> numbers;
        fdb.read({QStringLiteral("select IND, AKT_NUM from SCAN_DATA where AKT_NUM is not null"), {}},
                 [&](const db::Query& q) {
                     numbers.append({q.value(0).toLongLong(), q.value(1).toString()});
                 });
        fdb.execEdit(QStringLiteral("update SCAN_DATA set AKT_NUM=null"));
        plain.push_back(bench::timed([&] {
            for (const auto& [ind, number] : numbers)
                fdb.execEdit({QStringLiteral("update SCAN_DATA set AKT_NUM=:NUM, TALON=:NUM, USERID=:USERID "
                                             "where IND=:IND"),
                              {{QStringLiteral("NUM"), number},
                               {QStringLiteral("USERID"), fdb.CurrentUser.IND},
                               {QStringLiteral("IND"), ind}}});
        }));
    }
    const double renumberS = double(bench::median(renumber)) / 1e9;
    const double plainS = double(bench::median(plain)) / 1e9;
    std::printf("renumber %lld acts (medians of %d rounds)\n", static_cast<long long>(numbered),
                options.rounds);
    std::printf("renumbering:  %.2f s  %8.1f acts/s\n", renumberS, double(numbered) / renumberS);
    std::printf("plain updates: %.2f s  %8.1f acts/s\n", plainS, double(numbered) / plainS);
    std::printf("ratio: %.2fx\n", renumberS / plainS);
    return 0;
}
