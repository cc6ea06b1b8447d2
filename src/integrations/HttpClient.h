#pragma once
// A small synchronous HTTP/1.1 client for the tracking server: the request line carries the URL bytes
// exactly as given (the caller decides what is percent-encoded), "https" runs over TLS. Each request
// waits in a local event loop, so a window stays responsive while it runs. A request ends with an
// error when no byte arrives for the read timeout, when the whole exchange (connecting, sending and
// the whole answer) takes longer than the deadline, when the answer grows past the size limit, or
// when the stop check asks for it (looked at every kStopPollInterval ms). A URL or header holding a
// control character or a blank is refused before anything is sent: it could end the request line.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>

#include <functional>

namespace vorlan::integrations {

struct HttpReply {
    bool ok = false;      // a whole answer with a 2xx status
    bool stopped = false; // the stop check ended the request
    int status = 0;       // the status code, 0 when no answer was read
    QByteArray body;      // the answer's body (chunked transfer decoded)
    QString error;        // why the request failed
};

// True when the text has a control character (below 0x20, or 0x7F): such a value must not reach a
// request line or a header.
bool hasControlCharacter(const QByteArray& text);

class HttpClient {
public:
    static constexpr int kDefaultReadTimeout = 30000;
    // Connecting, sending and reading the whole answer: two minutes at most.
    static constexpr int kDefaultDeadline = 120000;
    // A larger answer is not read to its end: 64 MiB.
    static constexpr qint64 kDefaultMaxAnswerSize = 64LL * 1024 * 1024;
    static constexpr int kStopPollInterval = 100;

    // A header sent with every request (replaces one of the same name).
    void setHeader(const QByteArray& name, const QByteArray& value);
    void setReadTimeout(int ms) { m_readTimeout = ms; }
    void setDeadline(int ms) { m_deadline = ms; }
    void setMaxAnswerSize(qint64 bytes) { m_maxAnswerSize = bytes; }
    // Asked while a request runs; true ends it at once (a window's "Стоп", a signal of the command line).
    void setStopCheck(std::function<bool()> check) { m_stopCheck = std::move(check); }
    bool stopRequested() const { return m_stopCheck && m_stopCheck(); }
    // Certificate authorities trusted for "https" besides the system's (a server with a private CA).
    void setCaCertificates(const QList<QSslCertificate>& certificates) { m_caCertificates = certificates; }
    int readTimeout() const { return m_readTimeout; }

    HttpReply get(const QByteArray& url);
    HttpReply post(const QByteArray& url, const QByteArray& contentType, const QByteArray& body);

private:
    HttpReply send(const QByteArray& method, const QByteArray& url, const QByteArray& contentType,
                   const QByteArray& body);

    QList<QPair<QByteArray, QByteArray>> m_headers;
    int m_readTimeout = kDefaultReadTimeout;
    int m_deadline = kDefaultDeadline;
    qint64 m_maxAnswerSize = kDefaultMaxAnswerSize;
    std::function<bool()> m_stopCheck;
    QList<QSslCertificate> m_caCertificates;
};

} // namespace vorlan::integrations
