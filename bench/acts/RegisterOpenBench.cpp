// Opening the act register on a month of 100,000 acts: the window's refresh (statement, fetch, grid model
// ready) against the raw Firebird fetch of the same statement, in the same run; then the matching-talons
// filter over that month next to the plain list.
//   bench_register_open [--acts N] [--rounds R] [--db PATH]
#include "../common/BenchSupport.h"
#include "../common/RawFetch.h"
#include "acts/ActListStatement.h"
#include "acts/ui/TScanAktForm.h"
#include "db/DataSet.h"
#include "session/Caches.h"
#include "session/CurrentUser.h"
#include "session/TFDB.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <cstdio>

using namespace vorlan;
using bench::median;
using bench::timed;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Five rounds unless --rounds says otherwise.
    const bench::Options options = bench::readOptions(app.arguments(), 5);
    const int rounds = options.rounds;
    bench::ensureActsMonth(options.path, options.acts);
    db::ConnectionParams p;
    p.path = options.path;
    session::TFDB fdb(p);
    if (!fdb.ConnectDatabase()) {
        std::fprintf(stderr, "%s\n", qPrintable(fdb.lastError()));
        return 1;
    }
    fdb.CurrentUser.IND = 1;
    session::LoadLookupCaches(fdb);

    acts::TScanAktForm form(frame::WindowContext{fdb});
    form.findChild<widgets::TCheckedComboBox*>(QStringLiteral("TARIF"))
        ->SetChecked(0, false); // every tariff: the whole month
    form.resize(1400, 800);
    form.show(); // the first refresh
    QCoreApplication::processEvents();
    // The filter of the first refresh is read back so the raw fetch runs the statement the form
    // runs, with its period written into the text.
    const acts::ActFilter filter = form.currentFilter();
    const QString sql = bench::withPeriodLiterals(
        acts::RefreshAktListStatement(filter, fdb.CurrentUser, fdb.SubContractorVisible).select.sql,
        filter.from, filter.to);

    long rawRows = 0;
    // This fetch is untimed; it only warms the page cache, and the rounds overwrite its row count.
    bench::rawFetch(fdb.database(), sql, &rawRows); // warm the page cache
    std::vector<qint64> raw, open, matching;
    int matchingRows = 0;
    // Raw fetch and form refresh alternate within each round.
    for (int r = 0; r < rounds; ++r) {
        raw.push_back(bench::rawFetch(fdb.database(), sql, &rawRows));
        open.push_back(timed([&] { form.RefreshAktList(); }));
    }
    // The plain list's rows are counted before the matching filter is switched on.
    const int listRows = form.grid()->rowCount();
    {
        auto* matching = form.findChild<QCheckBox*>(QStringLiteral("chk_Dublicate"));
        // Signals are blocked so checking the box starts no refresh of its own; the timed
        // RefreshAktList calls below run with it checked.
        const QSignalBlocker quiet(matching);
        matching->setChecked(true);
    }
    // The raw side builds the same matching-talons statement from a copy of the filter with the
    // flag set, over the same period.
    acts::ActFilter matchingFilter = filter;
    matchingFilter.matchingTalons = true;
    const QString matchingSql = bench::withPeriodLiterals(
        acts::RefreshAktListStatement(matchingFilter, fdb.CurrentUser, fdb.SubContractorVisible).select.sql,
        filter.from, filter.to);
    std::vector<qint64> rawMatching;
    long rawMatchingRows = 0;
    for (int r = 0; r < rounds; ++r) {
        rawMatching.push_back(bench::rawFetch(fdb.database(), matchingSql, &rawMatchingRows));
        matching.push_back(timed([&] { form.RefreshAktList(); }));
    }
    matchingRows = form.grid()->rowCount();

    // Medians in ms. The refresh's ratio is to the raw fetch and the matching refresh's to the
    // plain refresh, so 300 ms over 200 ms prints 1.50.
    const double rawMs = median(raw) / 1e6, openMs = median(open) / 1e6, matchingMs = median(matching) / 1e6;
    std::printf("rows: raw %ld, register %d, matching talons %d\n", rawRows, listRows, matchingRows);
    std::printf("raw Firebird fetch of the list statement: %8.1f ms (median of %d)\n", rawMs, rounds);
    std::printf("register refresh (statement, fetch, grid):  %8.1f ms   ratio %.2f (goal <= 1.50)\n", openMs,
                openMs / rawMs);
    std::printf("register refresh, matching talons:          %8.1f ms   ratio to the plain list %.2f\n",
                matchingMs, matchingMs / openMs);
    const double rawMatchingMs = median(rawMatching) / 1e6;
    std::printf("raw Firebird fetch of the matching list:  %8.1f ms   ratio to the raw plain list %.2f\n",
                rawMatchingMs, rawMatchingMs / rawMs);
    // The exit code is 0 only when the raw fetch and the plain list's grid hold the same number of
    // rows, so a refresh that drops or adds rows fails the run.
    return rawRows == listRows ? 0 : 1;
}
