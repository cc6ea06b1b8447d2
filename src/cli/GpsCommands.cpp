// gps-check: the GPS track check of the register's acts of a period, for a scheduled night run.
// fake-gps-server: a stand-in tracking server on this machine, for demonstrations without the internet.
#include "cli/GpsCommands.h"
#include "cli/SignalStop.h"

#include "access/LoginConfig.h"
#include "acts/ActCodes.h"
#include "acts/ActListStatement.h"
#include "db/Query.h"
#include "integrations/API_Wialon.h"
#include "integrations/FakeWialonServer.h"
#include "integrations/GpsCheck.h"
#include "integrations/WialonSettings.h"
#include "session/TFDB.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QMap>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <limits>

namespace vorlan::cli {
namespace {

// The period runs from `from` to `to`, both inclusive. An empty `poligons` list adds no landfill
// numbers to the filter. `user` -1 is the default that the option describes as nobody logged in.
struct GpsCheckOptions {
    DatabaseArgument database;
    QDate from, to;
    QList<int> poligons;
    QString config;
    int user = -1;
};

// Only ISO dates are accepted. A text such as "31.01" gives an invalid QDate and so a UsageError
// naming the option.
QDate dateOption(const QCommandLineParser& parser, const QString& name) {
    const QString text = parser.value(name);
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid()) throw UsageError(QStringLiteral("--%1: not a date YYYY-MM-DD: '%2'").arg(name, text));
    return d;
}

// Runs while the command line is read, so every wrong value is a UsageError before any database is
// opened. A one-day period (to equal to from) is allowed.
GpsCheckOptions readGpsCheckOptions(const QCommandLineParser& parser) {
    GpsCheckOptions o;
    o.database = databaseArgument(parser.value(QStringLiteral("db")));
    o.from = dateOption(parser, QStringLiteral("from"));
    o.to = dateOption(parser, QStringLiteral("to"));
    if (o.to < o.from) throw UsageError(QStringLiteral("--to is before --from"));
    for (const QString& p : parser.values(QStringLiteral("poligon"))) {
        bool ok = false;
        const int id = p.toInt(&ok);
        // Each --poligon must be a positive integer: "0", "-3" and "x" are refused. Repeated
        // numbers are kept as given.
        if (!ok || id <= 0) throw UsageError(QStringLiteral("--poligon: not a landfill number: '%1'").arg(p));
        o.poligons << id;
    }
    o.config = parser.value(QStringLiteral("config"));
    // -1 is both the lowest value allowed and the fallback, so leaving out --user gives -1.
    o.user = int(integerOption(parser, QStringLiteral("user"), -1, std::numeric_limits<int>::max(), -1));
    return o;
}

int gpsCheck(session::TFDB& fdb, const GpsCheckOptions& o) {
    // An empty --config falls back to the config.ini found from the program's directory. The
    // [Wialon] settings are loaded from whichever file is chosen.
    const QString config =
        o.config.isEmpty() ? access::ConfigFilePath(QCoreApplication::applicationDirPath()) : o.config;
    integrations::TAPI_Wialon api(integrations::loadWialonSettings(config));

    acts::ActFilter filter;
    filter.from = o.from;
    filter.to = o.to;
    QStringList ids;
    // Landfill numbers are joined with commas: --poligon 3 --poligon 7 gives "3,7". No --poligon
    // gives an empty string.
    for (const int p : o.poligons)
        ids << QString::number(p);
    filter.poligonList = ids.join(u',');
    session::TCurrentUser user; // all regions and landfills
    // Only IND is taken from the command line; every other field keeps the defaults of a
    // default-constructed user.
    user.IND = o.user;
    QList<integrations::GpsAct> acts;
    // All matching acts are read into memory before any request is made, so acts.size() is the
    // known total for the progress lines and the summary.
    fdb.read(acts::RefreshAktListStatement(filter, user, true).select,
             [&acts](const db::Query& row) { acts << integrations::gpsActOf(row); });

    // A signal ends the request in progress; a second one too, and what is done is still committed.
    SignalStop stopOnSignal(SignalStop::SecondSignal::StopsAgain);
    // The flag is shared by the signal callback, the HTTP client's stop check and the progress
    // callback; it is atomic because it is written in one place and read in others.
    std::atomic<bool> stop = false;
    stopOnSignal.onSignal([&stop] { stop = true; });
    // The HTTP client polls this check, so a signal can end a request already under way rather
    // than only between acts.
    api.IdHTTP1->setStopCheck([&stop] { return stop.load(); });
    integrations::GpsCheckOutcome outcome;
    try {
        outcome = integrations::checkGpsTracks(
            fdb, api, acts, o.user,
            [&](const integrations::GpsCheckOutcome& so) {
                // A progress line is printed only every 100 acts, for example "200 / 950".
                // Returning false once the flag is set asks checkGpsTracks to stop after the
                // current act.
                if (so.done % 100 == 0) std::fprintf(stderr, "%d / %d\n", so.done, int(acts.size()));
                return !stop;
            },
            integrations::kHeadlessCommitEvery);
    } catch (const integrations::GpsCheckRefused& e) {
        printErr(e.message());
        return 1;
    }
    // The summary is printed even after a stop, so the counts of the acts checked so far still
    // appear. Each status code gets one line: code, count and caption, separated by tabs.
    QTextStream out(stdout);
    out << QStringLiteral("Проверено актов: %1 из %2").arg(outcome.done).arg(acts.size()) << '\n';
    for (auto it = outcome.counts.cbegin(); it != outcome.counts.cend(); ++it)
        out << it.key() << '\t' << it.value() << '\t' << acts::GpsStatusCaption(it.key()) << '\n';
    out.flush();
    // An interrupted run ends with SignalStop's exit status rather than 0, so a scheduler can tell
    // it from a complete check.
    if (outcome.stopped) {
        printErr(QStringLiteral("Проверка треков прервана сигналом %1").arg(stopOnSignal.signal()));
        return stopOnSignal.exitStatus();
    }
    return 0;
}

std::function<int()> readGpsCheck(const QCommandLineParser& parser) {
    // The options are read and checked now, while the database is opened only when the work runs.
    // The inner lambda refers to the copy held by the outer one, which lives for the whole
    // runOnDatabase call.
    return [options = readGpsCheckOptions(parser)] {
        return runOnDatabase(options.database, options.config,
                             [&](session::TFDB& fdb) { return gpsCheck(fdb, options); });
    };
}

// How the stand-in server misbehaves, to try the client against it.
enum class Misbehaviour { None, Drip, Huge, CrLfSession };

// `port` stays 0 only until readFakeServer sets it, because --port is required. `hugeMegabytes`
// defaults to the same 200 as --huge-mb.
struct FakeServerOptions {
    quint16 port = 0;
    QString db;
    QString token;
    int delay = 0;
    Misbehaviour misbehave = Misbehaviour::None;
    int hugeMegabytes = 200;
};

// The answer of a misbehaving server to a request, if it misbehaves on that one.
std::optional<integrations::FakeAnswer> misbehavingAnswer(const FakeServerOptions& o,
                                                          const integrations::RecordedRequest& r) {
    // Drip and Huge change only track requests (messages/load_interval); CrLfSession changes only
    // the login answer.
    const bool messages = r.svc == QLatin1String("messages/load_interval");
    switch (o.misbehave) {
    case Misbehaviour::Drip: // the head, then a byte every 10 s
        if (messages) return integrations::FakeAnswer{200, R"({"count":0})", false, false, 10000};
        break;
    case Misbehaviour::Huge: // a valid answer after megabytes of blanks
        if (messages)
            return integrations::FakeAnswer{
                200, R"({"count":0})", false, false, 0, qint64(o.hugeMegabytes) * 1024 * 1024};
        break;
    case Misbehaviour::CrLfSession:
        if (r.svc == QLatin1String("token/login"))
            return integrations::FakeAnswer{200, R"({"eid":"fake\r\nX-Injected: 1"})"};
        break;
    case Misbehaviour::None:
        break;
    }
    // No value here means the handler returns no answer of its own for this request.
    return std::nullopt;
}

// Token and delay are set before listening. If the port cannot be bound the command ends with
// status 1 before any handler is set or the event loop runs.
int serve(const FakeServerOptions& o, integrations::FakeWialonServer& server, int units) {
    server.setToken(o.token);
    server.setDelay(o.delay);
    if (!server.listen(o.port)) {
        printErr(QStringLiteral("port %1 cannot be used").arg(o.port));
        return 1;
    }
    server.setHandler(
        [&o](const integrations::RecordedRequest& r) -> std::optional<integrations::FakeAnswer> {
            // A sent message is told apart by a digest of what it carries.
            const QByteArray digest =
                r.body.isEmpty()
                    ? QByteArray()
                    : " " + QCryptographicHash::hash(r.body, QCryptographicHash::Md5).toHex().left(12);
            // One stdout line per request: method, service, parameters and the optional digest.
            // The flush makes each line appear at once when the output is piped.
            std::printf("%s %s %s%s\n", r.method.constData(), qPrintable(r.svc), qPrintable(r.params),
                        digest.constData());
            std::fflush(stdout);
            return misbehavingAnswer(o, r);
        });
    std::printf("Tracking server stand-in on %s (BaseUrl), %d units; stop with Ctrl+C\n",
                qPrintable(server.baseUrl()), units);
    std::fflush(stdout);
    // This SignalStop is built with its default second-signal behaviour, unlike gps-check, which
    // asks for StopsAgain.
    SignalStop stopOnSignal;
    stopOnSignal.onSignal(
        [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
    // Returns when the queued quit is delivered; the command then always ends with status 0.
    QCoreApplication::exec();
    return 0;
}

std::function<int()> readFakeServer(const QCommandLineParser& parser) {
    FakeServerOptions o;
    // --port is required, so the fallback 0 is never used; values outside 1 to 65535 are a
    // UsageError.
    o.port = quint16(integerOption(parser, QStringLiteral("port"), 1, 65535, 0));
    o.db = parser.value(QStringLiteral("db"));
    o.token = parser.value(QStringLiteral("token"));
    o.delay = int(integerOption(parser, QStringLiteral("delay"), 0, 60000, 0));
    const QString misbehave = parser.value(QStringLiteral("misbehave"));
    // A --misbehave that is not given reads as an empty string and maps to None. Lookup is exact,
    // so "Drip" or " drip" is refused.
    const QMap<QString, Misbehaviour> modes = {{QString(), Misbehaviour::None},
                                               {QStringLiteral("drip"), Misbehaviour::Drip},
                                               {QStringLiteral("huge"), Misbehaviour::Huge},
                                               {QStringLiteral("crlf-sid"), Misbehaviour::CrLfSession}};
    if (!modes.contains(misbehave))
        throw UsageError(QStringLiteral("--misbehave: not drip, huge or crlf-sid: '%1'").arg(misbehave));
    o.misbehave = modes.value(misbehave);
    // --huge-mb is checked even when the mode is not huge.
    o.hugeMegabytes = int(integerOption(parser, QStringLiteral("huge-mb"), 1, 4096, 200));
    return [o] {
        // The tracks are read first and the database closed: serving needs it no more, and a signal
        // then ends the loop cleanly.
        integrations::FakeWialonServer server;
        // Without --db the server starts with zero units.
        int units = 0;
        if (!o.db.isEmpty()) {
            const int status = runOnExistingDatabase(o.db, [&](session::TFDB& fdb) {
                units = server.seedFromDatabase(fdb);
                return 0;
            });
            // A missing database file or a failed connection ends the command with that status
            // before any port is opened.
            if (status != 0) return status;
        }
        return serve(o, server, units);
    };
}

} // namespace

// gps-check takes no positional arguments; --db, --from and --to are required and --poligon may be
// repeated.
CommandSpec gpsCheckCommand() {
    return {QStringLiteral("gps-check"),
            QStringLiteral(
                "Check the GPS tracks of the register's acts of a period and print the count per code."),
            {{QStringLiteral("db"), QStringLiteral("PATH"),
              QStringLiteral("The database file, or host[/port]:path of a database on a server (opened with "
                             "the [Connection] user of --config)."),
              OptionSpec::Required},
             {QStringLiteral("from"), QStringLiteral("DATE"), QStringLiteral("The first day (YYYY-MM-DD)."),
              OptionSpec::Required},
             {QStringLiteral("to"), QStringLiteral("DATE"), QStringLiteral("The last day (YYYY-MM-DD)."),
              OptionSpec::Required},
             {QStringLiteral("poligon"), QStringLiteral("N"), QStringLiteral("Only this landfill (IND)."),
              OptionSpec::Repeatable},
             {QStringLiteral("config"), QStringLiteral("INI"),
              QStringLiteral("The configuration file with section [Wialon] and, for a database on a server, "
                             "[Connection] (default: the program's config.ini).")},
             {QStringLiteral("user"), QStringLiteral("N"),
              QStringLiteral("The user (IND) the history rows name (default -1: nobody logged in).")}},
            {},
            false,
            readGpsCheck};
}

CommandSpec fakeGpsServerCommand() {
    return {QStringLiteral("fake-gps-server"),
            QStringLiteral("Serve a stand-in tracking server on 127.0.0.1 until stopped."),
            {{QStringLiteral("port"), QStringLiteral("N"), QStringLiteral("The port to listen on."),
              OptionSpec::Required},
             {QStringLiteral("db"), QStringLiteral("PATH"),
              QStringLiteral("A database whose acts give the units and their tracks (near or far from the "
                             "landfill).")},
             {QStringLiteral("token"), QStringLiteral("TOKEN"),
              QStringLiteral("The only token the login accepts (default: any).")},
             {QStringLiteral("delay"), QStringLiteral("MS"),
              QStringLiteral("Answer every request after this many milliseconds (a slow server).")},
             {QStringLiteral("misbehave"), QStringLiteral("MODE"),
              QStringLiteral("drip: answer track requests one byte every 10 s; huge: answer them with "
                             "--huge-mb megabytes; crlf-sid: give a session id holding CR LF.")},
             {QStringLiteral("huge-mb"), QStringLiteral("N"),
              QStringLiteral("The size of a huge answer in megabytes (default 200).")}},
            {},
            false,
            readFakeServer};
}

} // namespace vorlan::cli
