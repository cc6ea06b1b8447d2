// Fetching a month of 100,000 acts with the act register's list statement: DataSet (rows held as
// values, ready for a grid) against a plain fetch loop over the raw Firebird API, in the same run.
//   bench_act_list_fetch [--acts N] [--rounds R] [--db PATH]
#include "../common/RawFetch.h"
#include "db/DataSet.h"
#include "db/Database.h"
#include "db/FbClient.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "demo/DemoData.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

using namespace vorlan::db;
using namespace vorlan::demo;

namespace {

// Returns the act register's select with the period as the parameters :DT1 and :DT2; the DataSet
// variant binds them, and the raw variant has withPeriodLiterals write them into the text, so both
// run the same statement over the same rows.
QString listStatement() {
    return QStringLiteral(
        "select D.IND,D.FDATETIME,D.FIO,D.GOS_NOMER,D.BRUTTO,D.TARA,D.VOLUME,D.COMPACTING,D.AKT_NUM,D.TALON,"
        "D.CARRIER,D.REGION,D.OPTIONS,D.INFO,D.POLIGON_COMMENT,D.POLIGON,D.INFAFROM,D.IN_DATETIME,D.KEY_"
        "PART2,"
        "P.FNAME as POLIGONName,C.FNAME as CARRIERName,D.DATAKEY,D.BRUTTO-D.TARA as VES,D.AVG_VES,P1.COORD_X,"
        "P1.COORD_Y,D.GPS_STATUS,D.TARIF,(select first 1 IND from AVTO_LOG where "
        "(AKT_ID=D.IND)and(coalesce(FOTO1,"
        "FOTO2,FOTO3,FOTO4,FOTO5,FOTO6) is not null)) as AVTO_EXISTS,D.VER,D.USERID,D.KEY_GUID,D.VESY_ID,"
        "D.GARBAGE_SOURCE,D.P_USERID,PU.USERNAME,D.IS_SORT,D.SEND_TO_KESTRA from SCAN_DATA D left join "
        "POLIGONS_REG P on P.ind=D.UR_NAME_ID left join CARRIERS C on C.ind=D.CARRIER left join POLIGONS P1 "
        "on "
        "P1.ind=D.POLIGON left join USERS PU on PU.IND=D.P_USERID \n"
        "Where (D.FDATETIME between :DT1 and :DT2)and(D.DEL=0)");
}

// Wraps the shared raw fetch for this statement. It returns nanoseconds, or -1 when at least one
// row came back and the first column summed to zero.
qint64 rawFetch(Database& db, const QDate& from, const QDate& to, long* rows) {
    return vorlan::bench::rawFetch(db, vorlan::bench::withPeriodLiterals(listStatement(), from, to), rows);
}

// Both transactions start before the timer, as in the raw variant, so starting them is never
// timed. The timed part covers building the DataSet, binding the two dates and open(), and the
// rows are counted after open() returns. The transactions end when they leave scope, after the
// time has been taken.
qint64 dataSetFetch(Database& db, const QDate& from, const QDate& to, long* rows) {
    Transaction read(db, TransactionMode::ReadCommittedRead);
    Transaction write(db, TransactionMode::ReadCommittedWriteNoWait);
    QElapsedTimer t;
    t.start();
    DataSet ds(db, read, write);
    ds.setSelect({listStatement(), {}});
    ds.setParam("DT1", QDateTime(from, QTime(0, 0)));
    // The upper bound 23:59:59.999 matches the literal that withPeriodLiterals writes, so both
    // variants select the same last moment of the period.
    ds.setParam("DT2", QDateTime(to, QTime(23, 59, 59, 999)));
    ds.open();
    *rows = ds.recordCount();
    return t.nsecsElapsed();
}

// Takes the vector by value, so the caller's order is kept. With an even count it takes the upper
// middle value, e.g. four values give index 2. It needs at least one value.
qint64 median(std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Sets the offscreen platform only when the caller chose none, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the demo photos are painted
    int acts = 100000, rounds = 5;
    QString path = QStringLiteral("/tmp/vorlan-bench-acts.fdb");
    const QStringList args = app.arguments();
    // A flag is read only when a value follows it, so a trailing flag and unknown arguments are
    // ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--acts")
            acts = args[++i].toInt();
        else if (args[i] == "--rounds")
            rounds = args[++i].toInt();
        else if (args[i] == "--db")
            path = args[++i];
    }
    const QDate today = QDate::currentDate();
    // The period runs from the first to the last day of the current month. For a 30-day month,
    // from is day 1 and from.addMonths(1).addDays(-1) is day 30.
    const QDate from(today.year(), today.month(), 1), to = from.addMonths(1).addDays(-1);
    ConnectionParams p;
    p.path = path;
    p.forcedWrites = false;
    Database db(p);
    // --acts matters only when the file is created. An existing file is opened as it is, whatever
    // its act count.
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "creating %d acts in %s ...\n", acts, qPrintable(path));
        db.create();
        installSchema(db);
        DemoOptions o;
        o.acts = acts;
        o.months = 1; // every act in the current month
        createDemoData(db, o);
    } else {
        db.open();
    }
    long rawRows = 0, dsRows = 0;
    // This result is thrown away. The run only loads the pages, so the first timed round does not
    // pay for cold reads.
    rawFetch(db, from, to, &rawRows); // warm the page cache
    std::vector<qint64> raw, ds;
    for (int r = 0; r < rounds; ++r) {
        // Both counts are overwritten each round, so the check at the end compares the last
        // round's row counts.
        raw.push_back(rawFetch(db, from, to, &rawRows));
        ds.push_back(dataSetFetch(db, from, to, &dsRows));
    }
    const double rawMs = median(raw) / 1e6, dsMs = median(ds) / 1e6;
    std::printf("rows: raw %ld, DataSet %ld\n", rawRows, dsRows);
    std::printf("raw Firebird fetch loop: %.1f ms (median of %d)\n", rawMs, rounds);
    std::printf("DataSet open (fetch all): %.1f ms (median of %d)\n", dsMs, rounds);
    std::printf("ratio DataSet/raw: %.2f (goal <= 1.30)\n", dsMs / rawMs);
    // The exit code is 1 when the two variants read different numbers of rows, even if the timings
    // look good.
    return rawRows == dsRows ? 0 : 1;
}
