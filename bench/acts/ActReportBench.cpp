// The act report "E_REP1" over a month of acts to PDF, detailed and grouped by carrier, against a
// baseline that fetches the same rows through the raw Firebird API and draws them straight onto
// QPdfWriter. Prints the times, the ratio, the pages and the peak memory of each run.
// Usage: bench_act_report [--acts N] [--rounds R] [--db PATH]
#include "../common/BenchSupport.h"

#include "acts/ActReports.h"
#include "db/FbClient.h"
#include "db/Transaction.h"
#include "reports/ProgramReport.h"
#include "reports/engine/PreparedDocument.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportOutput.h"
#include "session/TFDB.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cstring>
#include <ibase.h>
#include <string>

using namespace vorlan;

namespace {

// Result of one run: elapsed nanoseconds of the timed work, pages, peak resident MB read after it,
// and fetched acts, which only baselineRun counts.
struct Run {
    qint64 ns = 0;
    int pages = 0;
    long peakMb = 0;
    long rows = 0;
};

Run engineRun(session::TFDB& fdb, const QByteArray& bytes, bool grouped, const QString& pdf) {
    Run r;
    // The peak is reset before the timer and read after it, so it covers only this run.
    bench::resetPeakMemory();
    r.ns = bench::timed([&] {
        // Template parsing is timed too: a fresh Report loads the same bytes every round.
        reports::Report report;
        reports::installReportServices(fdb, report);
        if (!report.loadFromData(bytes, QStringLiteral("E_REP1")))
            qFatal("%s", qPrintable(report.errorString()));
        acts::ActReportSettings s;
        const QDate today = QDate::currentDate();
        s.from = QDate(today.year(), today.month(), 1);
        // One month on from the 1st, less one day, is the month's last day whatever its length.
        s.to = s.from.addMonths(1).addDays(-1);
        s.noCarrier = s.noPoligon = 0;
        // Grouped and detailed runs differ only in this index; the baseline matches it with its
        // carrier-first order.
        s.groupIndex = grouped ? 6 : 0;
        acts::ReportUser user;
        user.user = fdb.CurrentUser;
        acts::applyReportVariables(
            report, acts::actReportVariables(s, acts::ActReportKind::Acts, acts::kReportForm1, user));
        if (!report.prepare()) qFatal("%s", qPrintable(report.errorString()));
        QString error;
        if (!reports::exportPdf(*report.preparedDocument(), pdf, {}, &error)) qFatal("%s", qPrintable(error));
        r.pages = report.preparedDocument()->pageCount();
    });
    r.peakMb = bench::peakMemoryMb();
    return r;
}

// The same rows as text columns, read through the raw API and drawn as a plain table.
Run baselineRun(db::Database& database, bool grouped, const QString& pdf) {
    using namespace Firebird;
    const QDate today = QDate::currentDate();
    const QDate from(today.year(), today.month(), 1);
    // Every column is cast to varchar so the fetch loop decodes one layout, and netto is brutto
    // minus tara with nulls as zero. The period is half-open, from this month's 1st up to the next
    // month's 1st. Grouped runs sort on carrier name first so each carrier's rows arrive together
    // for the group break, with D.IND breaking ties.
    const QString sql =
        QStringLiteral(
            "select cast(D.FDATETIME as varchar(24)), cast(D.AKT_NUM as varchar(250)), cast(D.TALON as "
            "varchar(250)), "
            "cast(D.GOS_NOMER as varchar(250)), cast(D.FIO as varchar(250)), cast(C.FNAME as varchar(250)), "
            "cast(P.FNAME as varchar(250)), cast(D.BRUTTO as varchar(12)), cast(D.TARA as varchar(12)), "
            "cast(coalesce(D.BRUTTO, 0) - coalesce(D.TARA, 0) as varchar(12)) "
            "from SCAN_DATA D left join CARRIERS C on C.IND = D.CARRIER left join POLIGONS P on P.IND = "
            "D.POLIGON "
            "where D.DEL = 0 and D.FDATETIME >= '%1' and D.FDATETIME < '%2' order by %3")
            .arg(from.toString("dd.MM.yyyy"), from.addMonths(1).toString("dd.MM.yyyy"),
                 grouped ? QStringLiteral("C.FNAME, D.FDATETIME, D.IND")
                         : QStringLiteral("D.FDATETIME, D.IND"));
    Run r;
    bench::resetPeakMemory();
    r.ns = bench::timed([&] {
        db::FbStatus st;
        db::Transaction tx(database, db::TransactionMode::ReadCommittedRead);
        // Prepared in dialect 3. The output metadata gives each column's data and null-indicator
        // offsets in one message buffer, read once and reused for every fetched row.
        IStatement* stmt = database.attachment()->prepare(&st, tx.handle(), 0, sql.toUtf8().constData(), 3,
                                                          IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = stmt->getOutputMetadata(&st);
        const unsigned columns = meta->getCount(&st);
        std::vector<unsigned> offsets(columns), nulls(columns);
        for (unsigned c = 0; c < columns; ++c) {
            offsets[c] = meta->getOffset(&st, c);
            nulls[c] = meta->getNullOffset(&st, c);
        }
        std::vector<unsigned char> buf(meta->getMessageLength(&st));
        IResultSet* rs = stmt->openCursor(&st, tx.handle(), nullptr, nullptr, meta, 0);

        QPdfWriter writer(pdf);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        writer.setResolution(300);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
        // Pixels per millimetre at 300 dpi, about 11.81. A4 landscape less 10 mm margins leaves
        // 277 by 190 mm, so pageBottom is the full printable height and the widths, 267 mm
        // together, fit across.
        const double mm = 300 / 25.4;
        const double widths[] = {28, 16, 15, 22, 34, 50, 42, 20, 20, 20};
        const double rowHeight = 5 * mm, pageBottom = 190 * mm;
        double y = 0;
        int pages = 1;
        QString group;
        qint64 groupNetto = 0, groupCount = 0, totalNetto = 0;
        auto line = [&](const QStringList& cells) {
            // Rows start at 0, 5, ... 185 mm, about 38 to a page; the next would end at 195 mm and
            // so opens a new page. The count starts at one for the painter's first page.
            if (y + rowHeight > pageBottom) {
                writer.newPage();
                ++pages;
                y = 0;
            }
            double x = 0;
            for (int c = 0; c < cells.size(); ++c) {
                const QRectF cell(x, y, widths[c] * mm, rowHeight);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(0.5 * mm, 0, -0.5 * mm, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                 cells[c]);
                x += widths[c] * mm;
            }
            y += rowHeight;
        };
        auto closeGroup = [&] {
            // Drawn only in grouped mode and only for a group with rows, so the first carrier
            // change draws nothing; the counters reset either way.
            if (grouped && groupCount > 0)
                line({QStringLiteral("Итого по группе: актов %1").arg(groupCount),
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      QString::number(groupNetto)});
            groupCount = groupNetto = 0;
        };
        QStringList cells;
        while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
            cells.clear();
            for (unsigned c = 0; c < columns; ++c) {
                short isNull = 0;
                // A non-zero short null indicator gives an empty cell.
                std::memcpy(&isNull, buf.data() + nulls[c], sizeof isNull);
                if (isNull) {
                    cells << QString();
                    continue;
                }
                unsigned short length = 0;
                // A varchar column is a two-byte length followed by that many bytes, decoded here
                // as UTF-8.
                std::memcpy(&length, buf.data() + offsets[c], sizeof length);
                cells << QString::fromUtf8(reinterpret_cast<const char*>(buf.data() + offsets[c] + 2),
                                           length);
            }
            // Column 5 is the carrier name: on a change the previous group's total is drawn before
            // the new heading. Column 9 below is netto.
            if (grouped && cells[5] != group) {
                closeGroup();
                group = cells[5];
                line({QStringLiteral("Перевозчик: ") + group});
            }
            const qint64 netto = cells[9].toLongLong();
            groupNetto += netto;
            totalNetto += netto;
            ++groupCount;
            ++r.rows;
            line(cells);
        }
        // The last group sees no carrier change, so it is closed here, before the grand total.
        closeGroup();
        line({QStringLiteral("ИТОГО: актов %1").arg(r.rows),
              {},
              {},
              {},
              {},
              {},
              {},
              {},
              {},
              QString::number(totalNetto)});
        // The PDF is finished inside the timed work; cursor, metadata and statement are released
        // before the read transaction commits.
        painter.end();
        r.pages = pages;
        rs->close(&st);
        meta->release();
        stmt->free(&st);
        tx.commit();
    });
    r.peakMb = bench::peakMemoryMb();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bench::Options o = bench::readOptions(app.arguments(), 3);
    bench::ensureActsMonth(o.path, o.acts);
    db::ConnectionParams params;
    params.path = o.path;
    session::TFDB fdb(params);
    if (!fdb.ConnectDatabase()) qFatal("%s", qPrintable(fdb.lastError()));
    fdb.CurrentUser.IND = 1;
    // The template is read once from resources; the engine rounds parse these bytes.
    QFile file(QStringLiteral(":/templates/E_REP1.vrt"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("no template E_REP1");
    const QByteArray bytes = file.readAll();

    for (bool grouped : {false, true}) {
        std::vector<qint64> engine, baseline;
        Run e, b;
        // Each round runs the baseline, then the engine, each writing its own file under /tmp.
        for (int i = 0; i < o.rounds; ++i) {
            b = baselineRun(fdb.database(), grouped, QStringLiteral("/tmp/vorlan-bench-rep1-base.pdf"));
            baseline.push_back(b.ns);
            e = engineRun(fdb, bytes, grouped, QStringLiteral("/tmp/vorlan-bench-rep1.pdf"));
            engine.push_back(e.ns);
        }
        // The ratio is engine median over baseline median, so 3 s against 1.5 s prints 2.00.
        // Pages, peaks and the act count are the last round's, the count being the baseline's
        // rows.
        const qint64 em = bench::median(engine), bm = bench::median(baseline);
        std::printf("E_REP1 %s, %ld acts: report %.2f s (%d pages, peak %ld MB), baseline %.2f s (%d pages, "
                    "peak %ld MB), "
                    "ratio %.2f (goal <= 2)\n",
                    grouped ? "grouped by carrier" : "detailed", b.rows, em / 1e9, e.pages, e.peakMb,
                    bm / 1e9, b.pages, b.peakMb, double(em) / double(bm));
    }
    return 0;
}
