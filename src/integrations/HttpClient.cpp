/*
 * Sends one HTTP/1.1 request per call over a plain or TLS socket and reads the answer inside a
 * local event loop. send first refuses a URL or header with a control character, splits the URL
 * with parseUrl into host, port and path, and builds the whole request text with "Connection:
 * close". The request bytes are written only once the socket reports connected, or encrypted for
 * TLS. Every arriving piece goes to an AnswerReader, which finds the head and then collects the
 * body by its length, by chunks or until the connection closes. The loop quits on a complete or
 * bad answer, a socket error, a disconnect or a timer, and that reason picks the error text of the
 * HttpReply.
 */
#include "integrations/HttpClient.h"

#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace vorlan::integrations {

namespace {

// Why a connection failed, naming the server and its port.
QString socketErrorText(QAbstractSocket::SocketError error, const QByteArray& host, quint16 port,
                        const QString& systemText) {
    // The port is always printed, the default one too, as in "host:443".
    const QString where = QStringLiteral("%1:%2").arg(QString::fromUtf8(host)).arg(port);
    // Errors without a case of their own fall to the default text, which carries the socket's own
    // message.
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

// One URL split for the socket and the request line: the host without its port, and the port
// defaulted per scheme.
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
    // A query with no path before it still ends the authority.
    if (query >= 0 && (slash < 0 || query < slash)) slash = query;
    const QByteArray authority = url.mid(rest, slash < 0 ? -1 : slash - rest);
    t.path = slash < 0 ? QByteArray("/") : url.mid(slash);
    // The request line needs a path that starts with "/".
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

// Reads an answer as its pieces arrive, each byte looked at once: the head when its end comes, then
// the body by its length, its chunks, or up to the end of the connection.
class AnswerReader {
public:
    // maxSize limits the body; everything received may pass it by kHeadAllowance, which leaves
    // room for the head.
    explicit AnswerReader(qint64 maxSize) : m_maxSize(maxSize) {}

    // Takes the next piece; false when the answer is bad or too large (error() says why).
    bool add(const QByteArray& piece) {
        // The count covers every received byte, the head and chunk size lines included, and is
        // checked before the piece is buffered.
        m_received += piece.size();
        if (m_received > m_maxSize + kHeadAllowance) {
            m_error =
                QStringLiteral("Ответ сервера больше %1 МБ, он не прочитан").arg(m_maxSize / (1024 * 1024));
            return false;
        }
        m_buffer += piece;
        // While the head is incomplete, readHead returns false, and the result is then true (wait
        // for more) unless readHead set an error. Once the head is read, the rest of the same
        // piece goes straight on to readBody.
        if (!m_headRead && !readHead()) return m_error.isEmpty();
        return readBody();
    }
    // The connection closed: an answer running to the end is complete now, any other is cut off.
    void close() {
        // A finished or failed answer keeps its state; close runs right after add in the
        // disconnect handler.
        if (m_complete || !m_error.isEmpty()) return;
        // Without Content-Length or chunked transfer, the body ends only with the connection.
        if (m_headRead && m_kind == Kind::UntilClose) {
            m_complete = true;
            return;
        }
        m_error = m_headRead ? QStringLiteral("Ответ сервера оборван")
                             : QStringLiteral("Соединение закрыто до ответа сервера");
    }
    bool complete() const { return m_complete; }
    const QString& error() const { return m_error; }
    int status() const { return m_status; }
    // The body is left empty afterwards, so it can be taken once.
    QByteArray takeBody() { return std::exchange(m_body, {}); }

private:
    enum class Kind { Length, Chunked, UntilClose };
    // The head's lines may come on top of the body's limit.
    static constexpr qint64 kHeadAllowance = 64 * 1024;

    // The search for the blank line resumes 3 bytes before where the last one stopped, so a
    // "\r\n\r\n" split across two pieces is still found without scanning earlier bytes again:
    // after 100 unmatched bytes the next search starts at 97.
    bool readHead() {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n", std::max<qsizetype>(0, m_searched - 3));
        if (end < 0) {
            m_searched = m_buffer.size();
            // More than kHeadAllowance bytes without the end of the head is an error; returning
            // false with it set makes add fail.
            if (m_buffer.size() > kHeadAllowance) m_error = QStringLiteral("Ответ сервера не читается");
            return false;
        }
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        // The status is the second word of the first line, so "HTTP/1.1 404 Not Found" gives 404;
        // a line of one word, or a second word that is not a number, gives 0.
        const QList<QByteArray> statusLine = lines.constFirst().trimmed().split(' ');
        m_status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
        m_kind = Kind::UntilClose;
        // Lines are split at "\n" and trimmed, which drops the "\r"; a line without a colon is
        // skipped. Chunked wins over Content-Length in either order, and with neither the body
        // runs until close.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length" && m_kind != Kind::Chunked) {
                m_kind = Kind::Length;
                // A value that is not a number gives 0, and the body is then complete at once and
                // empty.
                m_length = value.toLongLong();
            }
            if (name == "transfer-encoding" && value.toLower().contains("chunked")) m_kind = Kind::Chunked;
        }
        // The head and its blank line leave the buffer; what remains is the start of the body.
        m_buffer.remove(0, end + 4);
        m_headRead = true;
        // A declared length past the limit is refused before any byte of the body is kept.
        if (m_kind == Kind::Length && m_length > m_maxSize) {
            m_error =
                QStringLiteral("Ответ сервера больше %1 МБ, он не прочитан").arg(m_maxSize / (1024 * 1024));
            return false;
        }
        return true;
    }

    bool readBody() {
        switch (m_kind) {
        case Kind::Length:
            m_body += m_buffer;
            m_buffer.clear();
            // A length of 0 is complete in the same call that read the head, with no body byte
            // needed.
            if (m_body.size() >= m_length) {
                // Bytes past the declared length are dropped.
                m_body.truncate(m_length);
                m_complete = true;
            }
            return true;
        // Only close marks this kind complete.
        case Kind::UntilClose:
            m_body += m_buffer;
            m_buffer.clear();
            return true;
        case Kind::Chunked:
            return readChunks();
        }
        return true;
    }

    // Takes every whole chunk in the buffer; what is left waits for the next piece.
    bool readChunks() {
        // pos walks the buffer; everything before it is consumed and removed at the end, also when
        // the loop leaves by break.
        qsizetype pos = 0;
        for (;;) {
            // The current chunk's data is copied as far as it has arrived; a chunk cut between
            // pieces resumes here with m_chunkLeft still set.
            if (m_chunkLeft > 0) {
                const qsizetype take = std::min<qsizetype>(m_chunkLeft, m_buffer.size() - pos);
                m_body.append(m_buffer.constData() + pos, take);
                pos += take;
                m_chunkLeft -= take;
                if (m_chunkLeft > 0) break;
                // The line break after the data comes next and must be skipped, not read as a size
                // line.
                m_afterChunk = true;
            }
            const qsizetype eol = m_buffer.indexOf("\r\n", pos);
            // A line without its end stays in the buffer for the next piece.
            if (eol < 0) break;
            const QByteArray line = m_buffer.mid(pos, eol - pos);
            pos = eol + 2;
            if (m_afterChunk) { // the line break after a chunk's data
                m_afterChunk = false;
                continue;
            }
            // After the chunk of size 0, trailer lines are skipped up to the empty line, which
            // ends the answer.
            if (m_inTrailer) {
                if (line.isEmpty()) {
                    m_complete = true;
                    break;
                }
                continue;
            }
            QByteArray sizeText = line;
            // Extensions after ";" are ignored and the size is hexadecimal, so "1a;x=y" gives 26.
            if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
            bool ok = false;
            const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
            // A size line that is not hexadecimal, an empty one included, makes the answer
            // unreadable.
            if (!ok || size < 0) {
                m_error = QStringLiteral("Ответ сервера не читается");
                return false;
            }
            if (size == 0)
                m_inTrailer = true;
            else
                m_chunkLeft = size;
        }
        m_buffer.remove(0, pos);
        return true;
    }

    qint64 m_maxSize;
    qint64 m_received = 0;
    QByteArray m_buffer; // bytes not read yet
    // Where the last search for the end of the head stopped in m_buffer.
    qsizetype m_searched = 0;
    bool m_headRead = false;
    Kind m_kind = Kind::UntilClose;
    qlonglong m_length = 0;
    // Bytes of the current chunk's data not read yet.
    qlonglong m_chunkLeft = 0;
    // Set when a chunk's data has ended and the line break after it is still to come.
    bool m_afterChunk = false;
    bool m_inTrailer = false;
    bool m_complete = false;
    int m_status = 0;
    QByteArray m_body;
    QString m_error;
};

} // namespace

// Names match without regard to case, so "accept" replaces the value of "Accept" and the first
// spelling stays.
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

// Bytes 0x80 and above pass, so UTF-8 text is allowed.
bool hasControlCharacter(const QByteArray& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

HttpReply HttpClient::send(const QByteArray& method, const QByteArray& url, const QByteArray& contentType,
                           const QByteArray& body) {
    HttpReply reply;
    // Name and value are checked as one text: a control byte in either is found.
    const bool badHeader = std::any_of(m_headers.begin(), m_headers.end(),
                                       [](const auto& h) { return hasControlCharacter(h.first + h.second); });
    // A blank in the URL is refused too, since it would split the request line; the body is not
    // checked.
    if (hasControlCharacter(url) || url.contains(' ') || badHeader || hasControlCharacter(contentType)) {
        reply.error = QStringLiteral("Запрос не отправлен: в адресе или заголовке недопустимый символ");
        return reply;
    }
    const std::optional<Target> target = parseUrl(url, reply.error);
    if (!target) return reply;
    // A stop asked before connecting returns without opening a socket.
    if (stopRequested()) {
        reply.stopped = true;
        reply.error = QStringLiteral("Запрос прерван");
        return reply;
    }

    QByteArray request = method + ' ' + target->path + " HTTP/1.1\r\nHost: " + target->host;
    // Host carries the port only when it differs from the scheme's default: "Host: h:8080", but
    // plain "Host: h" for 443 over https.
    if (target->port != (target->tls ? 443 : 80)) request += ':' + QByteArray::number(target->port);
    request += "\r\n";
    for (const auto& [name, value] : m_headers) {
        // A Content-Type set with setHeader is left out when the call brings its own, so only one
        // is sent.
        if (!contentType.isEmpty() && name.compare("Content-Type", Qt::CaseInsensitive) == 0) continue;
        request += name + ": " + value + "\r\n";
    }
    if (!contentType.isEmpty()) request += "Content-Type: " + contentType + "\r\n";
    // Only POST gets Content-Length, 0 for an empty body; GET sends none.
    if (method == "POST") request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // With "Connection: close" the server ends the connection after the answer, which is how an
    // answer of kind UntilClose ends.
    request += "Connection: close\r\nUser-Agent: Vorlan\r\n\r\n" + body;

    std::unique_ptr<QTcpSocket> socket;
    if (target->tls) {
        if (!QSslSocket::supportsSsl()) {
            reply.error = QStringLiteral("Нет поддержки TLS для адреса https");
            return reply;
        }
        // Owned by socket below; extra authorities are added to the socket's own configuration.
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

    // Why the loop ended; None means a socket handler quit it.
    enum class End { None, Idle, Deadline, Stopped };
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    // idle is restarted when sending and on every readyRead, so it measures silence; deadline runs
    // once over the whole exchange.
    idle.setInterval(m_readTimeout);
    QTimer deadline;
    deadline.setSingleShot(true);
    QTimer stopPoll;
    stopPoll.setInterval(kStopPollInterval);
    AnswerReader reader(m_maxAnswerSize);
    End end = End::None;
    bool failed = false;
    QString socketError;

    const auto finish = [&](End why) {
        end = why;
        loop.quit();
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] { finish(End::Idle); });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { finish(End::Deadline); });
    QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&] {
        if (stopRequested()) finish(End::Stopped);
    });
    // Writing only after connected or encrypted keeps the request off a socket that is still
    // connecting.
    const auto sendRequest = [&] {
        socket->write(request);
        idle.start();
    };
    if (target->tls)
        QObject::connect(static_cast<QSslSocket*>(socket.get()), &QSslSocket::encrypted, &loop, sendRequest);
    else
        QObject::connect(socket.get(), &QTcpSocket::connected, &loop, sendRequest);
    QObject::connect(socket.get(), &QTcpSocket::readyRead, &loop, [&] {
        idle.start();
        // A failed add or a complete answer both end the wait.
        if (!reader.add(socket->readAll())) failed = true;
        if (failed || reader.complete()) loop.quit();
    });
    QObject::connect(socket.get(), &QTcpSocket::disconnected, &loop, [&] {
        // The last bytes may arrive with the disconnect; close then decides whether an answer read
        // until close is whole.
        if (!reader.add(socket->readAll())) failed = true;
        reader.close();
        loop.quit();
    });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError) return; // disconnected follows
        // Any other error ends the wait with a message naming the host and port.
        socketError = socketErrorText(e, target->host, target->port, socket->errorString());
        loop.quit();
    });

    idle.start();
    deadline.start(m_deadline);
    if (m_stopCheck) stopPoll.start();
    if (target->tls)
        static_cast<QSslSocket*>(socket.get())
            ->connectToHostEncrypted(QString::fromUtf8(target->host), target->port);
    else
        socket->connectToHost(QString::fromUtf8(target->host), target->port);
    // An error signalled during the connect call has already set socketError; the loop is then not
    // run.
    if (socketError.isEmpty()) loop.exec();
    idle.stop();
    deadline.stop();
    stopPoll.stop();
    // The handlers are cut before abort, so signals from abort cannot reach lambdas whose captures
    // end with this function.
    QObject::disconnect(socket.get(), nullptr, &loop, nullptr);
    socket->abort();

    // A stop wins over every other cause, then the reader's own error, then the deadline, the idle
    // timer and the socket error. The deadline is shown in whole seconds, at least 1: 120000 ms
    // gives 120 s, 500 ms gives 1 s.
    if (!reader.complete() || !reader.error().isEmpty()) {
        if (end == End::Stopped) {
            reply.stopped = true;
            reply.error = QStringLiteral("Запрос прерван");
        } else if (!reader.error().isEmpty()) {
            reply.error = reader.error();
        } else if (end == End::Deadline) {
            reply.error =
                QStringLiteral("Сервер не передал ответ целиком за %1 с").arg(qMax(1, m_deadline / 1000));
        } else if (end == End::Idle) {
            reply.error = QStringLiteral("Истекло время ожидания ответа сервера (%1 мс)").arg(m_readTimeout);
        } else if (!socketError.isEmpty()) {
            reply.error = socketError;
        } else {
            reply.error = QStringLiteral("Ответ сервера не получен");
        }
        return reply;
    }
    reply.status = reader.status();
    reply.body = reader.takeBody();
    // A whole answer with another status keeps its status and body, but ok stays false and error
    // reads like "HTTP 404".
    reply.ok = reply.status >= 200 && reply.status < 300;
    if (!reply.ok) reply.error = QStringLiteral("HTTP %1").arg(reply.status);
    return reply;
}

} // namespace vorlan::integrations
