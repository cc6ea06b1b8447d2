#pragma once
// A small synchronous HTTP/1.1 client for the tracking server: the request line carries the URL bytes
// exactly as given (the caller decides what is percent-encoded), "https" runs over TLS. Each request
// waits in a local event loop, so a window stays responsive while it runs; a request ends with an
// error when no byte arrives for the read timeout.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>

namespace vorlan::integrations {

struct HttpReply {
    bool ok = false; // a whole answer with a 2xx status
    int status = 0;  // the status code, 0 when no answer was read
    QByteArray body; // the answer's body (chunked transfer decoded)
    QString error;   // why the request failed
};

class HttpClient {
public:
    static constexpr int kDefaultReadTimeout = 30000;

    // A header sent with every request (replaces one of the same name).
    void setHeader(const QByteArray& name, const QByteArray& value);
    void setReadTimeout(int ms) { m_readTimeout = ms; }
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
    QList<QSslCertificate> m_caCertificates;
};

} // namespace vorlan::integrations
