/*
 * Talks to the Wialon AJAX endpoint through one HttpClient: DoLogin stores the session id eid,
 * GetAvtoID finds the unit by registration number, points loads the unit's messages for a time
 * window and measures each against the landfill, and AddCarData posts one import line as a
 * multipart file. The calls depend on that order, since every later request carries eid and
 * AddCarData uses the Avto_ID that points left. Values from the user go through RequestParams so
 * that they cannot split the query; values returned by the server are checked before they go back
 * unencoded.
 */
#include "integrations/API_Wialon.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace vorlan::integrations {

namespace {

const QByteArray kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const QByteArray kErrorKey = "\"error\"";
const QByteArray kBoundary = "VorlanWialonBoundary7d1f3a";
// What a query may carry besides letters, digits and "-._~".
const QByteArray kUrlCarries = "!$&'()*+,;=:@/?";

// A number read from JSON as text (an id of 12345 reads "12345").
QString jsonText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Integral values below 9e15 in magnitude print as whole numbers, without exponent or
        // ".0"; others, such as 1.5, keep up to 17 significant digits.
        if (std::floor(d) == d && std::fabs(d) < 9.0e15) return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    // Anything else is wrapped in an array, serialized compactly and stripped of its brackets, so
    // true reads "true" and an object reads as its JSON text.
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// items[0].id of the search answer; nothing when the path does not exist.
std::optional<QJsonValue> firstItemId(const QJsonDocument& doc) {
    if (!doc.isObject()) return std::nullopt;
    const QJsonValue items = doc.object().value(QStringLiteral("items"));
    if (!items.isArray() || items.toArray().isEmpty()) return std::nullopt;
    const QJsonValue first = items.toArray().at(0);
    if (!first.isObject() || !first.toObject().contains(QStringLiteral("id"))) return std::nullopt;
    return first.toObject().value(QStringLiteral("id"));
}

double deg(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

qint64 unixTimeOfLocal(const QDateTime& local) {
    // Example: a local clock of 12:00 is read as 12:00 UTC and 14400 s are taken off, giving the
    // instant of 08:00 UTC; the QDateTime's own time zone is ignored.
    const QDateTime asUtc(local.date(), local.time(), QTimeZone::utc());
    return asUtc.toSecsSinceEpoch() - kLocalOffset;
}

double GetDistance(double lat1, double lon1, double lat2, double lon2) {
    // Haversine: a = sin²(Δφ/2) + cos φ1·cos φ2·sin²(Δλ/2), distance = R·2·atan2(√a, √(1−a)).
    // Example: two points 0.01° of latitude apart on one meridian give about 6376500 × 0.000174533
    // ≈ 1113 m.
    const double sLat = std::sin((deg(lat1) - deg(lat2)) / 2);
    const double sLon = std::sin((deg(lon1) - deg(lon2)) / 2);
    const double a = sLat * sLat + std::cos(deg(lat1)) * std::cos(deg(lat2)) * sLon * sLon;
    return kEarthRadius * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

QString jsonString(const QString& text) {
    // The text goes into a one-element array so that QJsonDocument escapes it; the first and last
    // bytes, "[" and "]", are then cut off. Example: a"b becomes "a\"b" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString pointDecimal(double value) {
    return QString::number(value, 'g', 15);
}

RequestParams& RequestParams::text(const QString& part) {
    json += part;
    // What a URL may carry stays as it is: letters, digits, "-._~", the separators and the
    // delimiters "!$'()*+,;@"; braces, quotes, blanks and non-ASCII letters become %XX.
    url += QUrl::toPercentEncoding(part, kUrlCarries);
    return *this;
}

RequestParams& RequestParams::value(const QString& v) {
    // Example: A&B adds "A&B" (quotes included) to json and %22A%26B%22 to url.
    const QString quoted = jsonString(v);
    json += quoted;
    // Every reserved character of a value is encoded: an "&" or "=" in it cannot split the query.
    url += QUrl::toPercentEncoding(quoted);
    return *this;
}

RequestParams loginParams(const QString& token, const QString& operateAs) {
    return RequestParams()
        .text(QStringLiteral("{\"token\":"))
        .value(token)
        .text(QStringLiteral(",\"operateAs\":"))
        .value(operateAs)
        .text(QStringLiteral(",\"f1\":1}"));
}

RequestParams searchParams(const QString& gosNomer) {
    return RequestParams()
        .text(QStringLiteral("{\"spec\":{\"itemsType\":\"avl_unit\",\"propName\":\"sys_name\","
                             "\"propValueMask\":"))
        .value(gosNomer)
        .text(QStringLiteral(", \"sortType\":\"sys_name\",\"propType\":\"property\",\"or_logic\":\"\"},"
                             "\"force\":1,\"flags\":1,\"from\":0,\"to\":0}"));
}

QString messagesParams(const QString& avtoId, qint64 timeFrom, qint64 timeTo) {
    // The unit id is inserted as it stands, unquoted and unescaped; points reaches here only with
    // an id GetAvtoID checked with fitsRequestLine, never with "-1" or an empty one.
    return QStringLiteral("{\"itemId\":%1,\"timeFrom\":%2,\"timeTo\":%3,\"flags\":0,\"flagsMask\":65280,"
                          "\"loadCount\":4294967295}")
        .arg(avtoId)
        .arg(timeFrom)
        .arg(timeTo);
}

QString importLine(qint64 unixTime, double latitude, double longitude, int ves, const QString& poligonName,
                   const QString& voditel, const QString& fotoUrl, const QString& fotoId,
                   const QString& aktNomer, const QDate& actDate) {
    // Each named parameter is written as name:"value", with the value not escaped.
    const auto param = [](const char* name, const QString& value) {
        return QLatin1String(name) + QStringLiteral(":\"") + value + u'"';
    };
    const QString foto = fotoUrl + QStringLiteral("/getfoto.php?id=") + fotoId.trimmed();
    const QStringList params = {param("msg_type1", poligonName), param("msg_type2", voditel),
                                param("msg_type3", foto),
                                param("msg_type5", aktNomer + QStringLiteral(" от ") +
                                                       actDate.toString(QStringLiteral("dd.MM.yyyy")))};
    // Eleven ";"-separated fields: the tag, the Unix time, longitude before latitude, two zeros,
    // the weight as msg_type4, an empty field, the comma-joined named params, and two empty
    // fields.
    const QStringList fields = {QStringLiteral("REG"),
                                QString::number(unixTime),
                                pointDecimal(longitude),
                                pointDecimal(latitude),
                                QStringLiteral("0"),
                                QStringLiteral("0"),
                                QStringLiteral("msg_type4:") + QString::number(ves),
                                QString(),
                                params.join(u','),
                                QString(),
                                QString()};
    return fields.join(u';') + QStringLiteral("\r\n");
}

TAPI_Wialon::TAPI_Wialon(WialonSettings settings)
    : IdHTTP1(std::make_unique<HttpClient>()), m_settings(std::move(settings)),
      m_settingsProblem(wialonSettingsProblem(m_settings)) {
    IdHTTP1->setHeader("Content-Type", "application/json");
    IdHTTP1->setHeader("Accept", kAccept);
    IdHTTP1->setReadTimeout(HttpClient::kDefaultReadTimeout);
}

TAPI_Wialon::~TAPI_Wialon() = default;

QByteArray TAPI_Wialon::encodedUrl(const QString& start, const RequestParams& params) const {
    // Only the fixed start is encoded, with kUrlCarries kept, so its "?", "=", "&" and "/"
    // survive; params.url is already encoded and is appended as it is.
    return QUrl::toPercentEncoding(m_settings.baseUrl + QStringLiteral("/wialon/ajax.html?") + start,
                                   kUrlCarries) +
           params.url;
}

QByteArray TAPI_Wialon::plainUrl(const QString& query) const {
    // Nothing is encoded here: the query must already be fit for a URL, which is why eid and unit
    // ids pass fitsRequestLine before they are used.
    return (m_settings.baseUrl + QStringLiteral("/wialon/ajax.html?") + query).toUtf8();
}

bool TAPI_Wialon::fitsRequestLine(const QString& value) {
    // Rejects the space, every control character below it, and DEL; for example "ab cd", or a
    // value holding a line break, fails.
    return std::none_of(value.begin(), value.end(),
                        [](QChar c) { return c.unicode() <= 0x20 || c == u'\x7F'; });
}

void TAPI_Wialon::AddtoLog(const QString& line) {
    if (DoAddToLog) DoAddToLog(line);
}

bool TAPI_Wialon::DoLogin() {
    // eid is cleared first, so a failed login leaves the client logged out rather than holding an
    // old session.
    eid.clear();
    m_loginFailure = m_settingsProblem;
    if (!m_loginFailure.isEmpty()) return false; // nothing is sent with such settings
    const HttpReply reply = IdHTTP1->get(encodedUrl(QStringLiteral("svc=token/login&params="),
                                                    loginParams(m_settings.token, m_settings.operateAs)));
    if (!reply.ok) {
        m_loginFailure = reply.error;
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    const QJsonValue value = doc.isObject() ? doc.object().value(QStringLiteral("eid")) : QJsonValue();
    // A null or missing eid leaves eid empty; a numeric one is turned into text by jsonText.
    if (!value.isUndefined() && !value.isNull()) eid = jsonText(value);
    if (!eid.isEmpty() && !fitsRequestLine(eid)) {
        eid.clear();
        m_loginFailure = QStringLiteral("Сервер Wialon выдал недопустимый идентификатор сессии (управляющие "
                                        "символы или пробелы)");
        return false;
    }
    if (!eid.isEmpty()) return true;
    // With no eid, the answer's error member picks the message: when it is absent the text says no
    // session id came, and when present its code is shown as text.
    const QJsonValue code = doc.isObject() ? doc.object().value(QStringLiteral("error")) : QJsonValue();
    m_loginFailure =
        code.isUndefined()
            ? QStringLiteral("Сервер Wialon ответил на вход без идентификатора сессии")
            : QStringLiteral("Сервер Wialon отказал во входе (код ошибки %1)").arg(jsonText(code));
    return false;
}

QString TAPI_Wialon::GetAvtoID(const QString& avtoNomer) {
    // Returns "-1" when not logged in, when no number is given, when the request fails, when the
    // answer holds an error key or is not JSON, or when the id is unfit; returns empty when the
    // search found no unit; otherwise returns the unit id.
    QString result = QStringLiteral("-1");
    if (eid.isEmpty() || avtoNomer.isEmpty()) return result;
    const RequestParams params = searchParams(avtoNomer);
    AddtoLog(QStringLiteral("Ищем машину core/search_items&params=") + params.json);
    const HttpReply reply = IdHTTP1->get(
        encodedUrl(QStringLiteral("sid=") + eid + QStringLiteral("&svc=core/search_items&params="), params));
    if (!reply.ok) {
        AddtoLog(reply.error);
        return result;
    }
    if (DoAddToLog) AddtoLog(QString::fromUtf8(reply.body));
    // Any occurrence of the quoted key "error" anywhere in the body counts as a server error,
    // before the JSON is parsed.
    if (reply.body.contains(kErrorKey)) return result;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        AddtoLog(parseError.errorString());
        return result;
    }
    const std::optional<QJsonValue> id = firstItemId(doc);
    if (!id) {
        AddtoLog(QStringLiteral("Value 'items[0].id' not found")); // no unit has this number
        return QString();
    }
    const QString unit = jsonText(*id);
    if (!fitsRequestLine(unit)) {
        AddtoLog(QStringLiteral("Недопустимый номер объекта в ответе сервера"));
        return result;
    }
    return unit;
}

int TAPI_Wialon::points(const QString& avtoNomer, const QDateTime& fromDate, const QDateTime& toDate) {
    // Reset so that after any early return lastDistance() reads this value rather than the
    // distance of a previous vehicle.
    m_lastDistance = 99999999.0;
    Avto_ID = GetAvtoID(avtoNomer);
    // Avto_ID keeps whatever GetAvtoID gave, so a failed search leaves "-1" and a missing unit
    // leaves it empty for a later AddCarData.
    if (Avto_ID == QLatin1String("-1")) return 0;
    if (Avto_ID.isEmpty()) return 1;
    const qint64 timeFrom = unixTimeOfLocal(fromDate);
    const qint64 timeTo = unixTimeOfLocal(toDate);
    const QString query =
        QStringLiteral("messages/load_interval&params=") + messagesParams(Avto_ID, timeFrom, timeTo);
    AddtoLog(QStringLiteral("Ищем трек ") + query);
    const HttpReply reply =
        IdHTTP1->get(plainUrl(QStringLiteral("sid=") + eid + QStringLiteral("&svc=") + query));
    if (!reply.ok) {
        AddtoLog(reply.error);
        return 0;
    }
    if (DoAddToLog) AddtoLog(QString::fromUtf8(reply.body)); // a large answer is not copied for nobody
    if (reply.body.contains(kErrorKey)) return 0;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    // Codes so far: 0 for a failed search, a failed request or an error answer, 1 for no unit, 2
    // for no messages, 99 for an answer that cannot be read; 3 or 33 come after the scan below.
    if (!doc.isObject()) return 99;
    const QJsonObject answer = doc.object();
    const QJsonValue count = answer.value(QStringLiteral("count"));
    if (!count.isDouble()) return 99; // an answer without a count cannot be read
    if (count.toInteger() == 0) return 2;

    double smallest = 99999999.0;
    bool close = false;
    const QJsonArray messages = answer.value(QStringLiteral("messages")).toArray();
    // The scan stops at the first message within kPresenceDistance, so smallest is the least
    // distance up to that message, not always over the whole track.
    for (qsizetype i = 0; i < messages.size() && !close; ++i) {
        const QJsonObject message = messages.at(i).toObject();
        const QJsonValue t = message.value(QStringLiteral("t"));
        const QJsonObject pos = message.value(QStringLiteral("pos")).toObject();
        const QJsonValue y = pos.value(QStringLiteral("y"));
        const QJsonValue x = pos.value(QStringLiteral("x"));
        // A message lacking its time or either coordinate is logged with its index and skipped,
        // and does not count toward smallest.
        if (!t.isDouble() || !y.isDouble() || !x.isDouble()) {
            AddtoLog(QStringLiteral("Обработка данных трека ") +
                     QStringLiteral("сообщение %1 без времени или положения").arg(i));
            continue;
        }
        // PolygonX, the landfill latitude, is compared with pos.y, and PolygonY, the longitude,
        // with pos.x.
        const double d = GetDistance(PolygonX, PolygonY, y.toDouble(), x.toDouble());
        if (d < smallest) smallest = d;
        if (d < kPresenceDistance) close = true;
    }
    m_lastDistance = smallest;
    // 33 when some message came within 500 m, 3 otherwise; for example, messages at 620 m and then
    // 480 m give 33.
    const int code = close ? 33 : 3;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The distance is logged in kilometres without group separators, with the decimal sign of the
    // default locale; for example 1234.5 m logs as 1.2345 or 1,2345.
    AddtoLog(QStringLiteral("Самое близкое расстояние ") + avtoNomer + QStringLiteral(" в км. = ") +
             locale.toString(smallest / 1000, 'g', 15) + u' ' + QString::number(code));
    return code;
}

bool TAPI_Wialon::AddCarData(const QDateTime& actDate, const QString& poligonName, const QString& voditel,
                             const QString& fotoId, const QString& aktNomer, const QString& gosNomer, int ves,
                             int carrier) {
    // Needs a login and an earlier points call: the request uses eid and the Avto_ID that call
    // left, and PolygonX and PolygonY go in as latitude and longitude.
    const QString line = importLine(unixTimeOfLocal(actDate), PolygonX, PolygonY, ves, poligonName, voditel,
                                    m_settings.fotoUrl, fotoId, aktNomer, actDate.date());
    // A multipart body with one file part holding the import line; the same boundary is named in
    // the content type passed to post.
    QByteArray body = "--" + kBoundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"messages_filter_import_file\"; "
            "filename=\"Vorlan_Import.wln\"\r\n";
    body += "Content-Type: text/html\r\n";
    body += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    body += line.toUtf8();
    body += "\r\n--" + kBoundary + "--\r\n";
    AddtoLog(QStringLiteral("Отправляем данные в Wialon Перевозчик ") + QString::number(carrier) +
             QStringLiteral(" ГОСНОМЕР ") + gosNomer + u' ' + line);
    const HttpReply reply = IdHTTP1->post(
        plainUrl(QStringLiteral("sid=") + eid +
                 QStringLiteral("&svc=exchange/import_messages&params={\"itemId\":") + Avto_ID + u'}'),
        "multipart/form-data; boundary=" + kBoundary, body);
    if (!reply.ok) {
        AddtoLog(QStringLiteral("Ошибка ") + reply.error);
        return false;
    }
    // Only an empty JSON object, with surrounding whitespace ignored, counts as success; any other
    // body is logged as an error.
    if (reply.body.trimmed() == "{}") return true;
    AddtoLog(QStringLiteral("Ошибка ") + QString::fromUtf8(reply.body));
    return false;
}

void TAPI_Wialon::DoLogout() {
    if (eid.isEmpty()) return;
    // Sent after a stop too (the server's session is closed), for a few seconds at most.
    HttpClient logout = *IdHTTP1;
    // The stop check and deadline are changed on this separate copy only, so IdHTTP1 keeps its
    // own, and a pending stop does not cancel the logout.
    logout.setStopCheck({});
    logout.setDeadline(kLogoutDeadline);
    logout.get(plainUrl(QStringLiteral("sid=") + eid + QStringLiteral("&svc=core/logout&params={}")));
}

} // namespace vorlan::integrations
