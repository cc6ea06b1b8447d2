// The GPS track check of 2,000 acts against the stand-in tracking server on loopback, against a plain
// loop that sends the very requests the check sent, with the same HTTP client, in the same run. The
// difference is the check's own work per act (reading the answers, the database statement). Goal: at
// most 1.3x the plain loop.
//   bench_gps_check [--acts N] [--rounds R] [--db PATH]
#include "../common/BenchSupport.h"
#include "acts/ActListStatement.h"
#include "db/Query.h"
#include "integrations/API_Wialon.h"
#include "integrations/FakeWialonServer.h"
#include "integrations/GpsCheck.h"
#include "session/TFDB.h"

#include <QGuiApplication>

#include <cstdio>

using namespace vorlan;
using namespace vorlan::integrations;

namespace {

QList<GpsAct> listedActs(session::TFDB& fdb, int limit) {
    acts::ActFilter f;
    f.from = QDate(2000, 1, 1);
    f.to = QDate(2100, 1, 1);
    QList<GpsAct> list;
    fdb.read(acts::RefreshAktListStatement(f, fdb.CurrentUser, false).select, [&](const db::Query& row) {
        if (list.size() < limit) list << gpsActOf(row);
    });
    return list;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the demo data draws the gate photos
    bench::Options options = bench::readOptions(app.arguments(), 5);
    if (!app.arguments().contains(QStringLiteral("--acts"))) options.acts = 2000;
    if (!app.arguments().contains(QStringLiteral("--db")))
        options.path = QStringLiteral("/tmp/vorlan-bench-gps-%1.fdb").arg(options.acts);
    bench::ensureActsMonth(options.path, options.acts);

    db::ConnectionParams params;
    params.path = options.path;
    session::TFDB fdb(params);
    if (!fdb.ConnectDatabase()) {
        std::fprintf(stderr, "%s\n", qPrintable(fdb.lastError()));
        return 1;
    }
    fdb.CurrentUser.IND = 1;

    FakeWialonServer server;
    if (!server.listen()) return 1;
    server.seedFromDatabase(fdb);
    WialonSettings settings;
    settings.baseUrl = server.baseUrl();
    settings.token = QStringLiteral("bench");
    settings.operateAs = QStringLiteral("VorlanTech");
    settings.fotoUrl = QStringLiteral("http://foto.test");

    // One untimed run records the requests the check sends; the rounds then time the check and the
    // plain loop over those requests, taking turns at going first so that neither gains from the
    // other's warm-up (sockets, caches).
    const auto checkRun = [&] {
        // Acts sent before keep bit 512 and are not sent again: every run starts from none sent.
        fdb.execEdit(QStringLiteral("update SCAN_DATA set OPTIONS=BIN_AND(OPTIONS,%1)").arg(~512));
        const QList<GpsAct> list = listedActs(fdb, options.acts);
        server.clearRequests();
        const qint64 ns = bench::timed([&] {
            TAPI_Wialon api(settings);
            checkGpsTracks(fdb, api, list, 1, {}, kHeadlessCommitEvery);
        });
        return std::pair(ns, int(list.size()));
    };
    const int acts = checkRun().second;
    const QList<RecordedRequest> sent = server.requests();
    const qsizetype requests = sent.size();
    const QByteArray base = server.baseUrl().toUtf8();
    const auto plainRun = [&] {
        HttpClient client;
        client.setHeader("Content-Type", "application/json");
        return bench::timed([&] {
            for (const RecordedRequest& r : sent) {
                if (r.method == "POST")
                    client.post(base + r.target, r.header("Content-Type").toUtf8(), r.body);
                else
                    client.get(base + r.target);
            }
        });
    };
    std::vector<qint64> check, plain;
    for (int round = 0; round < options.rounds; ++round) {
        if (round % 2 == 0) {
            check.push_back(checkRun().first);
            plain.push_back(plainRun());
        } else {
            plain.push_back(plainRun());
            check.push_back(checkRun().first);
        }
    }
    const double checkMs = double(bench::median(check)) / 1e6;
    const double plainMs = double(bench::median(plain)) / 1e6;
    std::printf("acts %d, requests %lld, rounds %d (medians)\n", acts, static_cast<long long>(requests),
                options.rounds);
    std::printf("GPS check:  %9.1f ms  %8.1f acts/s\n", checkMs, acts / (checkMs / 1000));
    std::printf("plain loop: %9.1f ms  %8.1f acts/s\n", plainMs, acts / (plainMs / 1000));
    std::printf("ratio: %.2fx (goal: at most 1.3x)\n", checkMs / plainMs);
    return 0;
}
