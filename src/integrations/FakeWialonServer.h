#pragma once
// A stand-in for the tracking server on the local machine, for tests, benchmarks and a demonstration
// without the internet: it records every request as received and answers the five requests of the
// client from units and tracks it is given, unless a handler answers first.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

namespace vorlan::session {
class TFDB;
}

namespace vorlan::integrations {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // the request line's URL bytes, as sent
    QByteArray headers; // the header lines, as sent
    QByteArray body;
    QString svc;    // the decoded query's "svc"
    QString params; // the decoded query's "params"
    QString header(const QByteArray& name) const;
};

struct FakeAnswer {
    int status = 200;
    QByteArray body;
    bool silent = false;      // never answer (the client's read timeout ends it)
    bool closeAtOnce = false; // close the connection without an answer
    int dripInterval = 0;     // the head at once, then one byte of the body every this many ms
    qint64 padding = 0;       // this many blanks before the body, written as the connection drains
};

struct TrackMessage {
    qint64 t = 0;
    double lat = 0; // pos.y
    double lon = 0; // pos.x
};

class FakeWialonServer : public QObject {
    Q_OBJECT
public:
    explicit FakeWialonServer(QObject* parent = nullptr);
    ~FakeWialonServer() override;

    // Listens on 127.0.0.1 (port 0: any free one). False when the port cannot be taken.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // The same over TLS with the configuration's certificate and key.
    bool listenTls(const QSslConfiguration& configuration, quint16 port = 0);
    QString baseUrl() const; // "http://127.0.0.1:PORT" ("https" over TLS)

    // Every answer waits this long (a slow server), 0 by default.
    void setDelay(int ms) { m_delay = ms; }
    // The token the login accepts (any when empty).
    void setToken(const QString& token) { m_token = token; }
    void addUnit(const QString& gosNomer, qint64 id, const QList<TrackMessage>& track = {});
    // Answers a request before the built-in behaviour when it returns a value.
    void setHandler(std::function<std::optional<FakeAnswer>(const RecordedRequest&)> handler) {
        m_handler = std::move(handler);
    }

    const QList<RecordedRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // Units for the plates of the database's live acts from `from` on, with tracks around each act:
    // most acts near their landfill, some far from it, some plates without a unit or without messages.
    // Returns the number of units.
    int seedFromDatabase(session::TFDB& fdb);

private:
    void onConnection();
    void onData(QTcpSocket* socket);
    void write(QTcpSocket* socket, const FakeAnswer& answer);
    FakeAnswer answer(const RecordedRequest& request);

    QTcpServer* m_server;
    bool m_tls = false;
    QString m_token;
    int m_delay = 0;
    QHash<QString, qint64> m_units;
    QHash<qint64, QList<TrackMessage>> m_tracks;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<RecordedRequest> m_requests;
    std::function<std::optional<FakeAnswer>(const RecordedRequest&)> m_handler;
};

} // namespace vorlan::integrations
