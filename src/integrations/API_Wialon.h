#pragma once
// The client of the Wialon tracking server's HTTP API ("/wialon/ajax.html"): log in with the access
// token, find a vehicle's unit by its registration number, decide from the vehicle's messages of a
// time window whether it came within 500 m of a landfill, and import a message describing a weighing
// act into the unit's track. Failures never reach the caller as errors: they become result codes,
// false or a log line.

#include "integrations/HttpClient.h"
#include "integrations/WialonSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace vorlan::integrations {

// The Earth radius of the distances, in metres.
inline constexpr double kEarthRadius = 6376500.0;
// A message closer than this to the landfill (in metres) places the vehicle at the landfill.
inline constexpr double kPresenceDistance = 500.0;
// The logout is sent even after a stop, and waits this long at most (ms).
inline constexpr int kLogoutDeadline = 5000;
// Act times are local times of a zone this many seconds ahead of UTC.
inline constexpr qint64 kLocalOffset = 14400;

// The Unix time of a local act time: its date and clock read as UTC, less kLocalOffset.
qint64 unixTimeOfLocal(const QDateTime& local);
// Haversine distance in metres between the landfill (lat1, lon1) and a message (lat2, lon2), degrees.
double GetDistance(double lat1, double lon1, double lat2, double lon2);
// The text as a JSON string with its quotes ("a\"b").
QString jsonString(const QString& text);
// A decimal number with a point, whatever the program's number format.
QString pointDecimal(double value);

// The params of a request: the JSON text (as logged) and its bytes in a percent-encoded URL.
struct RequestParams {
    QString json;
    QByteArray url;
    // JSON structure: what a URL may not carry (braces, quotes, blanks, non-ASCII letters) is encoded,
    // the separators and delimiters ("?", "&", "=", "/", ":", "," ...) stay as they are.
    RequestParams& text(const QString& part);
    // A value as a JSON string; in the URL every reserved character of it is encoded too.
    RequestParams& value(const QString& v);
};

// The params of the requests, as sent.
RequestParams loginParams(const QString& token, const QString& operateAs);
RequestParams searchParams(const QString& gosNomer);
QString messagesParams(const QString& avtoId, qint64 timeFrom, qint64 timeTo);
// The line of an imported message, CR LF at its end.
QString importLine(qint64 unixTime, double latitude, double longitude, int ves, const QString& poligonName,
                   const QString& voditel, const QString& fotoUrl, const QString& fotoId,
                   const QString& aktNomer, const QDate& actDate);

class TAPI_Wialon {
public:
    explicit TAPI_Wialon(WialonSettings settings); // Create
    ~TAPI_Wialon();                                // Destroy: does not log out
    TAPI_Wialon(const TAPI_Wialon&) = delete;
    TAPI_Wialon& operator=(const TAPI_Wialon&) = delete;

    std::unique_ptr<HttpClient> IdHTTP1;
    QString Avto_ID;     // unit of the vehicle under test; "-1" after a failed search, empty when none
    QString eid;         // login identifier; empty when not logged in
    double PolygonX = 0; // landfill latitude (against the messages' pos.y)
    double PolygonY = 0; // landfill longitude (against pos.x)
    std::function<void(const QString&)> DoAddToLog;

    bool DoLogin();
    // Why the last login failed (the server unreachable, the login refused with its code), in Russian.
    const QString& loginFailure() const { return m_loginFailure; }
    QString GetAvtoID(const QString& avtoNomer);
    // 0, 1, 2, 3, 33 or 99 (acts::GPS_*); sets Avto_ID.
    int points(const QString& avtoNomer, const QDateTime& fromDate, const QDateTime& toDate);
    bool AddCarData(const QDateTime& actDate, const QString& poligonName, const QString& voditel,
                    const QString& fotoId, const QString& aktNomer, const QString& gosNomer, int ves,
                    int carrier);
    void DoLogout();
    void AddtoLog(const QString& line);

    const WialonSettings& settings() const { return m_settings; }
    // The smallest distance of the last `points` (metres).
    double lastDistance() const { return m_lastDistance; }

private:
    // Base + "/wialon/ajax.html?" + the query's start percent-encoded, then the encoded params.
    QByteArray encodedUrl(const QString& start, const RequestParams& params) const;
    // Base + "/wialon/ajax.html?" + the query as it is.
    QByteArray plainUrl(const QString& query) const;
    // A value the server gave that goes unencoded into a request line (the session, a unit id): it
    // must hold no control character and no blank.
    static bool fitsRequestLine(const QString& value);

    WialonSettings m_settings;
    QString m_settingsProblem;
    QString m_loginFailure;
    double m_lastDistance = 0;
};

} // namespace vorlan::integrations
