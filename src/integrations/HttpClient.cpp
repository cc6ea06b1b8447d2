#include "integrations/HttpClient.h"

#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

namespace vorlan::integrations {

namespace {

// Why a connection failed, naming the server and its port.
QString socketErrorText(QAbstractSocket::SocketError error, const QByteArray& host, quint16 port,
                        const QString& systemText) {
    const QString where = QStringLiteral("%1:%2").arg(QString::fromUtf8(host)).arg(port);
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("Сервер %1 отказал в соединении").arg(where);
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("Сервер %1 не найден").arg(where);
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("Сервер %1 не ответил вовремя").arg(where);
    case QAbstractSocket::NetworkError:
        return QStringLiteral("Нет сети до сервера %1").arg(where);
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("Не удалось установить защищенное соединение с сервером %1").arg(where);
    default:
        return QStringLiteral("Ошибка соединения с сервером %1 (%2)").arg(where, systemText);
    }
}

struct Target {
    bool tls = false;
    QByteArray host;
    quint16 port = 80;
    QByteArray path; // from the first "/" on, or "/"
};

std::optional<Target> parseUrl(const QByteArray& url, QString& error) {
    Target t;
    qsizetype rest = 0;
    if (url.startsWith("http://")) {
        rest = 7;
    } else if (url.startsWith("https://")) {
        t.tls = true;
        t.port = 443;
        rest = 8;
    } else {
        error = QStringLiteral("Неподдерживаемый адрес: %1").arg(QString::fromUtf8(url.left(16)));
        return std::nullopt;
    }
    qsizetype slash = url.indexOf('/', rest);
    const qsizetype query = url.indexOf('?', rest);
    if (query >= 0 && (slash < 0 || query < slash)) slash = query;
    const QByteArray authority = url.mid(rest, slash < 0 ? -1 : slash - rest);
    t.path = slash < 0 ? QByteArray("/") : url.mid(slash);
    if (t.path.startsWith('?')) t.path.prepend('/');
    const qsizetype colon = authority.lastIndexOf(':');
    if (colon >= 0) {
        bool ok = false;
        const uint port = authority.mid(colon + 1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            error = QStringLiteral("Неверный порт в адресе");
            return std::nullopt;
        }
        t.port = static_cast<quint16>(port);
        t.host = authority.left(colon);
    } else {
        t.host = authority;
    }
    if (t.host.isEmpty()) {
        error = QStringLiteral("В адресе нет сервера");
        return std::nullopt;
    }
    return t;
}

// What has arrived so far, read as an answer: nothing until it is complete.
struct Parsed {
    bool complete = false;
    bool untilClose = false; // the body runs to the end of the connection
    int status = 0;
    QByteArray body;
    QString error;
};

std::optional<QByteArray> dechunk(const QByteArray& data) {
    QByteArray out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype eol = data.indexOf("\r\n", pos);
        if (eol < 0) return std::nullopt;
        QByteArray sizeText = data.mid(pos, eol - pos);
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
        bool ok = false;
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) return std::nullopt;
        pos = eol + 2;
        if (size == 0) // the trailer ends with an empty line
            return data.indexOf("\r\n", pos) >= 0 ? std::optional(out) : std::nullopt;
        if (data.size() < pos + size + 2) return std::nullopt;
        out += data.mid(pos, size);
        pos += size + 2;
    }
}

Parsed parseAnswer(const QByteArray& data, bool closed) {
    Parsed p;
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) {
        if (closed) p.error = QStringLiteral("Соединение закрыто до ответа сервера");
        p.complete = closed;
        return p;
    }
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.constFirst().trimmed().split(' ');
    p.status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
    qlonglong length = -1;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") length = value.toLongLong();
        if (name == "transfer-encoding" && value.toLower().contains("chunked")) chunked = true;
    }
    const QByteArray rest = data.mid(end + 4);
    if (chunked) {
        if (auto body = dechunk(rest)) {
            p.body = *body;
            p.complete = true;
        } else if (closed) {
            p.error = QStringLiteral("Ответ сервера оборван");
            p.complete = true;
        }
    } else if (length >= 0) {
        if (rest.size() >= length) {
            p.body = rest.left(length);
            p.complete = true;
        } else if (closed) {
            p.error = QStringLiteral("Ответ сервера оборван");
            p.complete = true;
        }
    } else {
        p.body = rest;
        p.complete = closed;
    }
    return p;
}

} // namespace

void HttpClient::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& h : m_headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    m_headers.append({name, value});
}

HttpReply HttpClient::get(const QByteArray& url) {
    return send("GET", url, {}, {});
}

HttpReply HttpClient::post(const QByteArray& url, const QByteArray& contentType, const QByteArray& body) {
    return send("POST", url, contentType, body);
}

HttpReply HttpClient::send(const QByteArray& method, const QByteArray& url, const QByteArray& contentType,
                           const QByteArray& body) {
    HttpReply reply;
    const std::optional<Target> target = parseUrl(url, reply.error);
    if (!target) return reply;

    QByteArray request = method + ' ' + target->path + " HTTP/1.1\r\nHost: " + target->host;
    if (target->port != (target->tls ? 443 : 80)) request += ':' + QByteArray::number(target->port);
    request += "\r\n";
    for (const auto& [name, value] : m_headers) {
        if (!contentType.isEmpty() && name.compare("Content-Type", Qt::CaseInsensitive) == 0) continue;
        request += name + ": " + value + "\r\n";
    }
    if (!contentType.isEmpty()) request += "Content-Type: " + contentType + "\r\n";
    if (method == "POST") request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "Connection: close\r\nUser-Agent: Vorlan\r\n\r\n" + body;

    std::unique_ptr<QTcpSocket> socket;
    if (target->tls) {
        if (!QSslSocket::supportsSsl()) {
            reply.error = QStringLiteral("Нет поддержки TLS для адреса https");
            return reply;
        }
        auto* ssl = new QSslSocket;
        if (!m_caCertificates.isEmpty()) {
            QSslConfiguration configuration = ssl->sslConfiguration();
            configuration.addCaCertificates(m_caCertificates);
            ssl->setSslConfiguration(configuration);
        }
        socket.reset(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(m_readTimeout);
    QByteArray received;
    bool closed = false;
    bool timedOut = false;
    QString socketError;
    Parsed parsed;

    const auto check = [&] {
        parsed = parseAnswer(received, closed);
        if (parsed.complete || closed) loop.quit();
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    const auto sendRequest = [&] {
        socket->write(request);
        timer.start();
    };
    if (target->tls)
        QObject::connect(static_cast<QSslSocket*>(socket.get()), &QSslSocket::encrypted, &loop, sendRequest);
    else
        QObject::connect(socket.get(), &QTcpSocket::connected, &loop, sendRequest);
    QObject::connect(socket.get(), &QTcpSocket::readyRead, &loop, [&] {
        received += socket->readAll();
        timer.start();
        check();
    });
    QObject::connect(socket.get(), &QTcpSocket::disconnected, &loop, [&] {
        received += socket->readAll();
        closed = true;
        check();
    });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError) return; // disconnected follows
        socketError = socketErrorText(e, target->host, target->port, socket->errorString());
        loop.quit();
    });

    timer.start();
    if (target->tls)
        static_cast<QSslSocket*>(socket.get())
            ->connectToHostEncrypted(QString::fromUtf8(target->host), target->port);
    else
        socket->connectToHost(QString::fromUtf8(target->host), target->port);
    if (!parsed.complete && socketError.isEmpty()) loop.exec();
    timer.stop();
    QObject::disconnect(socket.get(), nullptr, &loop, nullptr);
    socket->abort();

    if (!parsed.complete) {
        if (timedOut)
            reply.error = QStringLiteral("Истекло время ожидания ответа сервера (%1 мс)").arg(m_readTimeout);
        else if (!socketError.isEmpty())
            reply.error = socketError;
        else
            reply.error = QStringLiteral("Ответ сервера не получен");
        return reply;
    }
    if (!parsed.error.isEmpty()) {
        reply.error = parsed.error;
        return reply;
    }
    reply.status = parsed.status;
    reply.body = parsed.body;
    reply.ok = parsed.status >= 200 && parsed.status < 300;
    if (!reply.ok) reply.error = QStringLiteral("HTTP %1").arg(parsed.status);
    return reply;
}

} // namespace vorlan::integrations
