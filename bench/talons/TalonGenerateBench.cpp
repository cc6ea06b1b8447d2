// Generation of municipal talons: 10,000 talons (codes with their read-back check, blocks cut at
// multiples of 50, each committed on its own) against a raw loop that sends the same rows, prepared
// beforehand, in the same execute blocks through the Firebird API and commits each block.
// Usage: bench_talon_generate [--rounds R] [--db PATH]
#include "../common/BenchSupport.h"

#include "db/DefaultTemplates.h"
#include "db/FbClient.h"
#include "db/Transaction.h"
#include "reports/TemplateStore.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportOutput.h"
#include "session/TFDB.h"
#include "talons/issue/PrintTalons.h"
#include "talons/issue/TalonIssue.h"

#include <QFile>
#include <QGuiApplication>

#include <ibase.h>

using namespace vorlan;

namespace {

constexpr int kTalons = 10000;

// A fixed issue, so the generator and the raw loop write the same keys and the same values in
// every round.
talons::TalonIssue benchIssue() {
    talons::TalonIssue issue;
    issue.dtBeg = QDate(2030, 5, 1);
    issue.dtEnd = QDate(2030, 5, 31);
    issue.carrier = 12;
    issue.poligon = 3;
    issue.tarif = 0;
    issue.region = 63;
    issue.userId = 1;
    return issue;
}

// The block's statement with its values written as literals (the raw loop binds nothing).
QString literalBlock(const talons::TalonIssue& issue, const QList<talons::TalonRow>& rows) {
    // Each row becomes one UPDATE OR INSERT matched on (FDATE, CARRIER, POLIGON, NOMER, REGION).
    // In the arg chain, the two-value calls fill %1/%2 and %5/%6, and each single call fills the
    // lowest marker still open, up to %10 for tarif. For nomer 7, TALON is '000007' and NOMER is
    // 7.
    QString body;
    for (const talons::TalonRow& r : rows)
        body +=
            QStringLiteral(
                "UPDATE OR INSERT INTO TALONS (DATAKEY,FDATE,CARRIER,POLIGON,FDATE_END,TALON,NOMER,"
                "USERID,REGION,TARIF,PRINTDATE) VALUES ('%1','%2',%3,%4,'%5','%6',%7,%8,%9,%10,"
                "CURRENT_TIMESTAMP) matching (FDATE,CARRIER,POLIGON,NOMER,REGION);")
                .arg(r.code, issue.dtBeg.toString(Qt::ISODate))
                .arg(issue.carrier)
                .arg(issue.poligon)
                .arg(issue.dtEnd.toString(Qt::ISODate), QStringLiteral("%1").arg(r.nomer, 6, 10, QChar(u'0')))
                .arg(r.nomer)
                .arg(issue.userId)
                .arg(issue.region)
                .arg(issue.tarif);
    // The whole block's rows go to the server as one execute block statement.
    return QStringLiteral("execute block as begin ") + body + QStringLiteral(" end");
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    bench::Options o = bench::readOptions(app.arguments(), 5);
    // The shared default path is replaced so this run never deletes the acts benchmark's database.
    // A path given with --db is kept.
    if (o.path == QStringLiteral("/tmp/vorlan-bench-acts.fdb"))
        o.path = QStringLiteral("/tmp/vorlan-bench-talons.fdb");
    // The database is always built from scratch: any old file is removed first.
    QFile::remove(o.path);
    db::ConnectionParams p;
    p.path = o.path;
    p.forcedWrites = false;
    {
        db::Database database(p);
        database.create();
        db::installSchema(database);
        db::installDefaultTemplates(database, db::defaultTemplatesDir());
    }
    session::TFDB fdb(p);
    if (!fdb.ConnectDatabase()) {
        std::fprintf(stderr, "%s\n", qPrintable(fdb.lastError()));
        return 1;
    }
    fdb.CurrentUser.IND = 1;
    const talons::TalonIssue issue = benchIssue();

    // The raw loop's rows: codes made beforehand, cut into the same blocks.
    QStringList blocks;
    // Codes and block texts are all made here, outside the timed part, so the raw loop times only
    // sending and committing.
    talons::TNewTalonData key = talons::issueKey(issue);
    // talonBlocks(1, kTalons) yields inclusive from..to ranges, and each range becomes one literal
    // block.
    for (const talons::TalonBlock& b : talons::talonBlocks(1, kTalons)) {
        QList<talons::TalonRow> rows;
        for (int n = b.from; n <= b.to; ++n)
            rows.append({n, talons::issuedTalonCode(key, n)});
        blocks << literalBlock(issue, rows);
    }

    std::vector<qint64> ours, raw;
    for (int round = 0; round < o.rounds; ++round) {
        // The table is emptied before each variant, so both variants insert rows rather than
        // update existing ones.
        fdb.execEdit(QStringLiteral("delete from TALONS"));
        ours.push_back(bench::timed([&] { talons::generateTalonsTko(fdb, issue, 1, kTalons); }));
        fdb.execEdit(QStringLiteral("delete from TALONS"));
        raw.push_back(bench::timed([&] {
            db::FbStatus st;
            for (const QString& sql : blocks) {
                // Each block gets its own transaction and commit, the same per-block commits the
                // generator makes.
                db::Transaction tx(fdb.database(), db::TransactionMode::ReadCommittedWriteNoWait);
                const QByteArray text = sql.toUtf8();
                fdb.database().attachment()->execute(&st, tx.handle(), 0, text.constData(), 3, nullptr,
                                                     nullptr, nullptr, nullptr);
                tx.commit();
            }
        }));
    }
    const double oursMs = bench::median(ours) / 1e6;
    const double rawMs = bench::median(raw) / 1e6;
    std::printf("talons: %d, rounds: %d\n", kTalons, o.rounds);
    std::printf("generateTalonsTko (codes, read-back check, blocks of 50): %.1f ms (%.0f talons/s)\n", oursMs,
                kTalons / oursMs * 1000);
    std::printf("raw execute blocks of prepared rows:                      %.1f ms (%.0f talons/s)\n", rawMs,
                kTalons / rawMs * 1000);
    // rawMs / oursMs is our throughput divided by the raw throughput. For example, raw 400 ms
    // against ours 500 ms gives 0.80.
    std::printf("throughput ratio (ours / raw): %.2f (goal: at least 0.80)\n", rawMs / oursMs);
    // Printing 1,000 of the generated talons to PDF (five to a page: 200 pages), template read included.
    std::vector<qint64> printing;
    for (int round = 0; round < o.rounds; ++round) {
        // A failed template load or prepare returns early, and that round's shorter time is still
        // recorded.
        printing.push_back(bench::timed([&] {
            reports::TemplateStore store(fdb);
            store.LoadDocumentCache();
            reports::Report report;
            if (!store.LoadReport(QString::fromLatin1(talons::kTalonTemplateTKO), report,
                                  QDate::currentDate()))
                return;
            talons::setTalonsReport(
                fdb, report, issue, 1, 1000, false,
                {QStringLiteral("ТКО"), QStringLiteral("Полигон"), QStringLiteral("ООО Перевозчик")});
            if (!report.prepare()) return;
            reports::exportPdf(*report.preparedDocument(), o.path + QStringLiteral(".pdf"));
        }));
    }
    std::printf("1,000 talons printed to PDF (200 pages):                 %.1f ms\n",
                bench::median(printing) / 1e6);
    QFile::remove(o.path + QStringLiteral(".pdf"));
    // The connection is closed before the database file is removed.
    fdb.Disconnect();
    QFile::remove(o.path);
    return 0;
}
