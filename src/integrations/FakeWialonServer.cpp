/*
 * Runs a local HTTP server, or an HTTPS one after listenTls, that gathers each socket's bytes
 * until a whole request has arrived, parses and records it, and answers through the handler or
 * else through answer() by the query's svc. Units map plates to ids, and each id's track is kept
 * sorted by time. write() shapes the reply: written at once, dripped one byte at a time, or led by
 * blanks that go out as the socket drains. seedFromDatabase builds units and tracks from the
 * database's acts.
 */
#include "integrations/FakeWialonServer.h"

#include "db/Query.h"
#include "integrations/API_Wialon.h"
#include "session/TFDB.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace vorlan::integrations {

// Header lines end in "\r\n", so after splitting on '\n' the trim drops the '\r'; the name matches
// case-insensitively, the first match wins, and a missing header gives an empty string.
QString RecordedRequest::header(const QByteArray& name) const {
    for (const QByteArray& line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return {};
}

FakeWialonServer::FakeWialonServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &FakeWialonServer::onConnection);
}

FakeWialonServer::~FakeWialonServer() = default;

bool FakeWialonServer::listen(quint16 port) {
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 FakeWialonServer::port() const {
    return m_server->serverPort();
}

// Replaces the plain server, deleting it, so a port taken earlier by listen() is closed;
// afterwards baseUrl() gives "https".
bool FakeWialonServer::listenTls(const QSslConfiguration& configuration, quint16 port) {
    auto* tls = new QSslServer(this);
    tls->setSslConfiguration(configuration);
    // Connections are taken once their handshake is done.
    connect(tls, &QSslServer::pendingConnectionAvailable, this, &FakeWialonServer::onConnection);
    delete m_server;
    m_server = tls;
    m_tls = true;
    return m_server->listen(QHostAddress::LocalHost, port);
}

QString FakeWialonServer::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

// A plate added again is pointed at the new id, and the points for an id are merged with the ones
// already there and resorted by time, so repeated calls build one track.
void FakeWialonServer::addUnit(const QString& gosNomer, qint64 id, const QList<TrackMessage>& track) {
    m_units.insert(gosNomer, id);
    QList<TrackMessage>& t = m_tracks[id];
    t += track;
    std::sort(t.begin(), t.end(), [](const TrackMessage& a, const TrackMessage& b) { return a.t < b.t; });
}

void FakeWialonServer::onConnection() {
    // One signal may stand for several connections, so the loop takes all of them.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeWialonServer::onData(QTcpSocket* socket) {
    // Bytes are kept per socket across readyRead calls until the head's blank line and
    // Content-Length body bytes have arrived; with no Content-Length the length is 0. Example: a
    // head ending at index 100 with length 20 needs at least 124 bytes.
    QByteArray& data = m_pending[socket];
    data += socket->readAll();
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) return;
    RecordedRequest r;
    const QByteArray head = data.left(end);
    const qsizetype firstEol = head.indexOf("\r\n");
    const QList<QByteArray> requestLine = head.left(firstEol < 0 ? head.size() : firstEol).split(' ');
    r.method = requestLine.value(0);
    r.target = requestLine.value(1);
    r.headers = firstEol < 0 ? QByteArray() : head.mid(firstEol + 2);
    const qlonglong length = r.header("Content-Length").toLongLong();
    if (data.size() < end + 4 + length) return;
    r.body = data.mid(end + 4, length);
    data.clear();

    const qsizetype q = r.target.indexOf('?');
    if (q >= 0) {
        // The client leaves the separators as they are, so splitting comes before decoding.
        for (const QByteArray& pair : r.target.mid(q + 1).split('&')) {
            const qsizetype eq = pair.indexOf('=');
            const QByteArray key = pair.left(eq);
            const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1)));
            if (key == "svc") r.svc = value;
            if (key == "params") r.params = value;
        }
    }
    m_requests.append(r);
    // The request is recorded before it is answered, so silent and closed answers still show up in
    // requests().
    std::optional<FakeAnswer> handled = m_handler ? m_handler(r) : std::nullopt;
    const FakeAnswer a = handled ? *handled : answer(r);
    // A silent answer leaves the socket open with nothing written, and its bytes are already
    // cleared.
    if (a.silent) return;
    if (a.closeAtOnce) {
        socket->disconnectFromHost();
        return;
    }
    // The socket is the timer's context, so a delayed answer is dropped if the socket is deleted
    // first.
    if (m_delay > 0)
        QTimer::singleShot(m_delay, socket, [this, socket, a] { write(socket, a); });
    else
        write(socket, a);
}

void FakeWialonServer::write(QTcpSocket* socket, const FakeAnswer& a) {
    // Content-Length counts the padding too, so the blanks arrive as leading whitespace of the
    // JSON body.
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) +
                            (a.status == 200 ? " OK" : " Error") +
                            "\r\nContent-Type: application/json\r\nContent-Length: " +
                            QByteArray::number(a.padding + a.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head);
    if (a.dripInterval > 0) {
        // The timer is a child of the socket and goes with it. An empty body reaches sent == size
        // on the first tick and disconnects at once.
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket,
                [socket, timer, body = a.body, sent = qsizetype(0)]() mutable {
                    if (sent < body.size()) socket->write(body.mid(sent++, 1));
                    if (sent == body.size()) {
                        timer->stop();
                        socket->disconnectFromHost();
                    }
                });
        timer->start(a.dripInterval);
        return;
    }
    if (a.padding > 0) {
        // Blanks a mebibyte at a time while little is waiting to go, then the body.
        struct Left {
            qint64 blanks;
            QByteArray body;
            bool done = false;
        };
        // The state is shared so that it lasts across bytesWritten calls; done keeps the body from
        // being written twice, since bytesWritten goes on firing after the blanks end.
        const auto left = std::make_shared<Left>(Left{a.padding, a.body});
        const auto more = [socket, left] {
            constexpr qint64 kPiece = 1024 * 1024;
            // Keeps under one mebibyte queued: a padding of 3 MiB goes out in three pieces, each
            // written once the buffer drains below a piece.
            while (left->blanks > 0 && socket->bytesToWrite() < kPiece) {
                const qint64 n = std::min(left->blanks, kPiece);
                socket->write(QByteArray(n, ' '));
                left->blanks -= n;
            }
            if (left->blanks == 0 && !left->done) {
                left->done = true;
                socket->write(left->body);
                socket->disconnectFromHost();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
        return;
    }
    socket->write(a.body);
    socket->disconnectFromHost();
}

FakeAnswer FakeWialonServer::answer(const RecordedRequest& r) {
    // Params that are not a JSON object give an empty object, so every lookup below falls back to
    // its default.
    const QJsonObject params = QJsonDocument::fromJson(r.params.toUtf8()).object();
    const auto json = [](const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    if (r.svc == QLatin1String("token/login")) {
        // A wrong token is answered with status 200 and error 1, not an HTTP error.
        if (!m_token.isEmpty() && params.value(QStringLiteral("token")).toString() != m_token)
            return {200, R"({"error":1})"};
        return {200, json({{"eid", "fake0sid0001"}, {"user", QJsonObject{{"nm", "fake"}}}})};
    }
    if (r.svc == QLatin1String("core/search_items")) {
        const QString plate =
            params.value(QStringLiteral("spec")).toObject().value(QStringLiteral("propValueMask")).toString();
        QJsonArray items;
        // Only an exact plate match is found, so there is at most one item.
        if (m_units.contains(plate)) items.append(QJsonObject{{"id", m_units.value(plate)}, {"nm", plate}});
        return {200, json({{"searchSpec", params.value(QStringLiteral("spec"))},
                           {"dataFlags", 1},
                           {"totalItemsCount", items.size()},
                           {"indexFrom", 0},
                           {"indexTo", 0},
                           {"items", items}})};
    }
    if (r.svc == QLatin1String("messages/load_interval")) {
        const qint64 id = params.value(QStringLiteral("itemId")).toInteger();
        const qint64 from = params.value(QStringLiteral("timeFrom")).toInteger();
        const qint64 to = params.value(QStringLiteral("timeTo")).toInteger();
        // An unknown id gives error 4. Times are matched inclusively at both ends and come out in
        // track order: with from 1000 and to 2000, a point at 1000 is included.
        if (!m_tracks.contains(id)) return {200, R"({"error":4})"};
        QJsonArray messages;
        for (const TrackMessage& m : m_tracks.value(id))
            if (m.t >= from && m.t <= to)
                messages.append(QJsonObject{
                    {"t", m.t}, {"tp", "ud"}, {"pos", QJsonObject{{"x", m.lon}, {"y", m.lat}, {"s", 0}}}});
        return {200, json({{"count", messages.size()}, {"messages", messages}})};
    }
    if (r.svc == QLatin1String("exchange/import_messages")) {
        return {200, "{}"};
    }
    if (r.svc == QLatin1String("core/logout")) return {200, R"({"error":0})"};
    // Any other svc gets error 2.
    return {200, R"({"error":2})"};
}

namespace {

// A stable number of a text (qHash may differ between runs).
uint stableHash(const QString& text) {
    // 32-bit FNV-1a over the UTF-16 code units, so the result depends only on the text.
    uint h = 2166136261u;
    for (const QChar c : text)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

} // namespace

int FakeWialonServer::seedFromDatabase(session::TFDB& fdb) {
    const db::Statement acts{
        QStringLiteral("select D.IND, D.GOS_NOMER, D.FDATETIME, P.COORD_X, P.COORD_Y from SCAN_DATA D "
                       "left join POLIGONS P on P.IND=D.POLIGON where D.DEL=0 and D.GOS_NOMER<>''"),
        {}};
    // One degree of latitude is about 111 km: 0.001 is about 110 m, 0.04 about 4.4 km.
    fdb.read(acts, [this](const db::Query& row) {
        const QString plate = row.value(1).toString();
        // The kind depends only on the plate, so every act of a plate gets the same one: 0 gives
        // no unit, 1 a unit without messages, 2 to 9 a unit with a track.
        const uint kind = stableHash(plate) % 10;
        if (kind == 0) return; // no unit with this plate
        qint64 id = m_units.value(plate, 0);
        // The id is taken from the unit count before the insert: with no units yet, the first
        // plate gets 10000.
        if (id == 0) addUnit(plate, id = 10000 + m_units.size());
        if (kind == 1) return; // a unit without messages
        const qint64 t = unixTimeOfLocal(row.value(2).toDateTime());
        const double lat = row.value(3).toDouble();
        const double lon = row.value(4).toDouble();
        // Acts whose IND is not divisible by 4 get a second point 0.001 degrees from the landfill,
        // the rest 0.04 degrees; latitude comes from COORD_X.
        const bool near = row.value(0).toLongLong() % 4 != 0;
        // The points at t-900, t-120 and t+600 all lie inside a ±1800-second window. A plate with
        // several acts builds up one merged track under its id.
        addUnit(plate, id,
                {{t - 900, lat + 0.05, lon + 0.05},
                 {t - 120, lat + (near ? 0.001 : 0.04), lon},
                 {t + 600, lat - 0.04, lon - 0.03}});
    });
    // The count includes units added before this call and units without messages.
    return static_cast<int>(m_units.size());
}

} // namespace vorlan::integrations
