// The tracking m_server's client against FakeWialonServer: the exact requests, and how each kind of
// answer turns into a result.
#include "acts/ActCodes.h"
#include "integrations/API_Wialon.h"
#include "integrations/FakeWialonServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace vorlan::integrations;
namespace acts = vorlan::acts;

namespace {

const QString kPlate = QStringLiteral("А123ВС27");
const QDateTime kActTime(QDate(2026, 3, 1), QTime(10, 0));

class WialonClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.listen());
        m_server.setToken(QStringLiteral("T0K"));
        m_server.addUnit(kPlate, 777);
        WialonSettings s;
        s.baseUrl = m_server.baseUrl();
        s.token = QStringLiteral("T0K");
        s.operateAs = QStringLiteral("VorlanTech");
        s.fotoUrl = QStringLiteral("http://foto.test");
        m_api = std::make_unique<TAPI_Wialon>(s);
        m_api->DoAddToLog = [this](const QString& line) { m_log << line; };
    }
    // Answers the messages request with `body` (the login and the search go to the built-in m_server).
    void answerMessages(const QByteArray& body) {
        m_server.setHandler([body](const RecordedRequest& r) -> std::optional<FakeAnswer> {
            if (r.svc == QLatin1String("messages/load_interval")) return FakeAnswer{200, body};
            return std::nullopt;
        });
    }
    int check() { return m_api->points(kPlate, kActTime.addSecs(-1800), kActTime.addSecs(1800)); }
    bool logHas(const QString& text) const {
        return std::any_of(m_log.begin(), m_log.end(), [&](const QString& l) { return l.contains(text); });
    }

    FakeWialonServer m_server;
    std::unique_ptr<TAPI_Wialon> m_api;
    QStringList m_log;
};

// A message at `lat`, `lon` at the act time.
QByteArray message(double lat, double lon) {
    return QStringLiteral(R"({"t":1772344800,"pos":{"x":%1,"y":%2}})")
        .arg(QString::number(lon, 'g', 17), QString::number(lat, 'g', 17)) // every bit of the value
        .toUtf8();
}

} // namespace

TEST_F(WialonClientTest, SendsTheFiveRequestsExactly) {
    ASSERT_TRUE(m_api->DoLogin());
    EXPECT_EQ(m_api->eid, QStringLiteral("fake0sid0001"));
    m_api->PolygonX = 48.48;
    m_api->PolygonY = 135.07;
    m_server.addUnit(kPlate, 777, {{1772344800 - 60, 48.4801, 135.0701}});
    EXPECT_EQ(check(), acts::GPS_ON_POLIGON);
    ASSERT_TRUE(m_api->AddCarData(kActTime, QStringLiteral("Полигон \"Северный\""),
                                  QStringLiteral("Иванов И.И."), QStringLiteral(" G-1 "),
                                  QStringLiteral("15"), kPlate, 12500, 42));
    m_api->DoLogout();

    const QList<RecordedRequest>& r = m_server.requests();
    ASSERT_EQ(r.size(), 5);
    const QByteArray path = "/wialon/ajax.html?";
    const QByteArray expected[] = {
        path + "svc=token/"
               "login&params=%7B%22token%22:%22T0K%22,%22operateAs%22:%22VorlanTech%22,%22f1%22:1%7D",
        path +
            "sid=fake0sid0001&svc=core/search_items&params=%7B%22spec%22:%7B%22itemsType%22:%22avl_unit%22,"
            "%22propName%22:%22sys_name%22,%22propValueMask%22:%22%D0%90123%D0%92%D0%A127%22,%20"
            "%22sortType%22:%22sys_name%22,%22propType%22:%22property%22,%22or_logic%22:%22%22%7D,"
            "%22force%22:1,%22flags%22:1,%22from%22:0,%22to%22:0%7D",
        path + "sid=fake0sid0001&svc=messages/load_interval&params={\"itemId\":777,\"timeFrom\":1772343000,"
               "\"timeTo\":1772346600,\"flags\":0,\"flagsMask\":65280,\"loadCount\":4294967295}",
        path + "sid=fake0sid0001&svc=exchange/import_messages&params={\"itemId\":777}",
        path + "sid=fake0sid0001&svc=core/logout&params={}",
    };
    const QByteArray methods[] = {"GET", "GET", "GET", "POST", "GET"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].method, methods[i]);
        EXPECT_EQ(r[i].target, expected[i]);
        EXPECT_EQ(r[i].header("Accept"),
                  QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    }
    EXPECT_EQ(r[0].header("Content-Type"), QStringLiteral("application/json"));

    const QString type = r[3].header("Content-Type");
    ASSERT_TRUE(type.startsWith(QStringLiteral("multipart/form-data; boundary=")));
    const QByteArray boundary = type.mid(type.indexOf(u'=') + 1).toUtf8();
    const QByteArray line =
        "REG;1772344800;135.07;48.48;0;0;msg_type4:12500;;msg_type1:\"Полигон \"Северный\"\","
        "msg_type2:\"Иванов И.И.\",msg_type3:\"http://foto.test/getfoto.php?id=G-1\","
        "msg_type5:\"15 от 01.03.2026\";;\r\n";
    EXPECT_EQ(r[3].body, "--" + boundary + "\r\n" +
                             "Content-Disposition: form-data; name=\"messages_filter_import_file\"; "
                             "filename=\"Vorlan_Import.wln\"\r\n"
                             "Content-Type: text/html\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
                             line + "\r\n--" + boundary + "--\r\n");
    EXPECT_TRUE(logHas(QStringLiteral("Отправляем данные в Wialon Перевозчик 42 ГОСНОМЕР ") + kPlate + u' ' +
                       QString::fromUtf8(line)));
    // The token goes only into the login request, never into the m_log.
    EXPECT_FALSE(logHas(QStringLiteral("T0K")));
}

TEST_F(WialonClientTest, PlateIsEscapedAsJsonString) {
    ASSERT_TRUE(m_api->DoLogin());
    const QString plate = QStringLiteral("A1\"},\"x\\");
    m_api->points(plate, kActTime, kActTime);
    ASSERT_EQ(m_server.requests().size(), 2);
    const QJsonObject spec = QJsonDocument::fromJson(m_server.requests()[1].params.toUtf8())
                                 .object()
                                 .value(QStringLiteral("spec"))
                                 .toObject();
    EXPECT_EQ(spec.value(QStringLiteral("propValueMask")).toString(), plate);
    EXPECT_EQ(spec.value(QStringLiteral("sortType")).toString(), QStringLiteral("sys_name"));
}

TEST_F(WialonClientTest, FailedLoginLeavesNoSessionAndEveryCheckFails) {
    const std::pair<const char*, FakeAnswer> cases[] = {
        {"no eid", {200, R"({"user":{"nm":"x"}})"}},
        {"not json", {200, "<html>"}},
        {"http error", {500, R"({"eid":"x"})"}},
        {"closed", {200, {}, false, true}},
    };
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        m_server.setHandler([a = answer](const RecordedRequest&) { return std::optional(a); });
        m_api->eid = QStringLiteral("old");
        EXPECT_FALSE(m_api->DoLogin());
        EXPECT_TRUE(m_api->eid.isEmpty());
        m_server.clearRequests();
        EXPECT_EQ(check(), acts::GPS_FAILED);
        EXPECT_EQ(m_api->Avto_ID, QStringLiteral("-1"));
        EXPECT_TRUE(m_server.requests().isEmpty()); // nothing is searched without a session
    }
}

TEST_F(WialonClientTest, SearchAnswers) {
    struct Case {
        const char* name;
        FakeAnswer answer;
        QString avtoId;
        int code;
    };
    const Case cases[] = {
        {"error key inside", {200, R"({"items":[{"id":5,"nm":{"error":1}}]})"}, QStringLiteral("-1"), 0},
        {"empty items", {200, R"({"items":[]})"}, QString(), 1},
        {"missing path", {200, R"({"totalItemsCount":0})"}, QString(), 1},
        {"item without id", {200, R"({"items":[{"nm":"x"}]})"}, QString(), 1},
        {"not json", {200, "oops"}, QStringLiteral("-1"), 0},
        {"http error", {503, "{}"}, QStringLiteral("-1"), 0},
        {"id as string", {200, R"({"items":[{"id":"31"}]})"}, QStringLiteral("31"), 2},
    };
    ASSERT_TRUE(m_api->DoLogin());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.setHandler([&c](const RecordedRequest& r) -> std::optional<FakeAnswer> {
            if (r.svc == QLatin1String("core/search_items")) return c.answer;
            if (r.svc == QLatin1String("messages/load_interval")) return FakeAnswer{200, R"({"count":0})"};
            return std::nullopt;
        });
        EXPECT_EQ(check(), c.code);
        EXPECT_EQ(m_api->Avto_ID, c.avtoId);
    }
    m_api->eid = QStringLiteral("fake0sid0001");
    EXPECT_EQ(m_api->GetAvtoID(QString()), QStringLiteral("-1")); // no plate: nothing is asked
}

TEST_F(WialonClientTest, MessagesAnswers) {
    struct Case {
        const char* name;
        QByteArray body;
        int code;
    };
    // A point 0.0009 degrees north of the landfill is about 100 m away, 0.01 about 1.1 km.
    const Case cases[] = {
        {"count 0 with messages", R"({"count":0,"messages":[)" + message(48.48, 135.07) + "]}", 2},
        {"not an object", "[1,2]", 99},
        {"not json", "<html>", 99},
        {"no count", R"({"messages":[]})", 99},
        {"error key",
         R"({"count":1,"messages":[],"x":"error"})"
         R"(,"error":7})",
         0},
        {"far only",
         R"({"count":2,"messages":[)" + message(48.49, 135.07) + "," + message(48.5, 135.07) + "]}", 3},
        {"one close",
         R"({"count":2,"messages":[)" + message(48.49, 135.07) + "," + message(48.4809, 135.07) + "]}", 33},
        {"without pos skipped", R"({"count":2,"messages":[{"t":1},)" + message(48.4809, 135.07) + "]}", 33},
    };
    ASSERT_TRUE(m_api->DoLogin());
    m_api->PolygonX = 48.48;
    m_api->PolygonY = 135.07;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerMessages(c.body);
        EXPECT_EQ(check(), c.code);
    }
    EXPECT_TRUE(logHas(QStringLiteral("Обработка данных трека ")));
}

TEST_F(WialonClientTest, WalkStopsAtTheFirstCloseMessageAndLogsTheSmallestDistance) {
    ASSERT_TRUE(m_api->DoLogin());
    m_api->PolygonX = 48.48;
    m_api->PolygonY = 135.07;
    // Far (about 1.1 km), close (about 300 m), closer still (never examined).
    answerMessages(R"({"count":3,"messages":[)" + message(48.49, 135.07) + "," + message(48.4827, 135.07) +
                   "," + message(48.48, 135.07) + "]}");
    EXPECT_EQ(check(), 33);
    const double d = GetDistance(48.48, 135.07, 48.4827, 135.07);
    EXPECT_DOUBLE_EQ(m_api->lastDistance(), d);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    EXPECT_EQ(m_log.constLast(), QStringLiteral("Самое близкое расстояние ") + kPlate +
                                     QStringLiteral(" в км. = ") + locale.toString(d / 1000, 'g', 15) +
                                     QStringLiteral(" 33"));
}

TEST_F(WialonClientTest, ExactlyFiveHundredMetresDoesNotCount) {
    // A latitude north of 0,0 whose distance computes to exactly 500.0 m.
    double lat = 500.0 / kEarthRadius * 180.0 / M_PI;
    for (int i = 0; i < 200 && GetDistance(0, 0, lat, 0) != 500.0; ++i)
        lat = std::nextafter(lat, GetDistance(0, 0, lat, 0) < 500.0 ? 1.0 : 0.0);
    ASSERT_EQ(GetDistance(0, 0, lat, 0), 500.0);
    ASSERT_TRUE(m_api->DoLogin());
    answerMessages(R"({"count":1,"messages":[)" + message(lat, 0) + "]}");
    EXPECT_EQ(check(), 3);
    answerMessages(R"({"count":1,"messages":[)" + message(std::nextafter(lat, 0.0), 0) + "]}");
    EXPECT_EQ(check(), 33);
}

TEST_F(WialonClientTest, TransportFailuresAndTimeoutGiveZero) {
    ASSERT_TRUE(m_api->DoLogin());
    m_api->IdHTTP1->setReadTimeout(300);
    const FakeAnswer answers[] = {{200, {}, false, true}, {200, {}, true, false}, {404, "{}"}};
    for (const FakeAnswer& a : answers) {
        m_server.setHandler([a](const RecordedRequest& r) -> std::optional<FakeAnswer> {
            if (r.svc == QLatin1String("messages/load_interval")) return a;
            return std::nullopt;
        });
        EXPECT_EQ(check(), 0);
    }
    EXPECT_EQ(HttpClient().readTimeout(), 30000);
    // A m_server that is not there.
    WialonSettings s = m_api->settings();
    s.baseUrl = QStringLiteral("http://127.0.0.1:1");
    TAPI_Wialon gone(s);
    EXPECT_FALSE(gone.DoLogin());
}

TEST_F(WialonClientTest, ImportSucceedsOnlyOnEmptyObject) {
    ASSERT_TRUE(m_api->DoLogin());
    m_api->Avto_ID = QStringLiteral("777");
    const std::pair<FakeAnswer, bool> cases[] = {
        {{200, "{}"}, true},   {{200, " {}\r\n"}, true},
        {{200, "{ }"}, false}, {{200, R"({"error":1})"}, false},
        {{500, "{}"}, false},  {{200, {}, false, true}, false},
    };
    for (const auto& [answer, ok] : cases) {
        SCOPED_TRACE(answer.body.toStdString());
        m_server.setHandler([a = answer](const RecordedRequest&) { return std::optional(a); });
        m_log.clear();
        EXPECT_EQ(m_api->AddCarData(kActTime, {}, {}, {}, {}, kPlate, 1, 1), ok);
        EXPECT_EQ(logHas(QStringLiteral("Ошибка ")), !ok);
    }
    EXPECT_TRUE(logHas(QStringLiteral("Ошибка ")));
}

// Values with reserved characters arrive whole, each in its own query parameter: a token or a plate
// cannot split the query.
TEST_F(WialonClientTest, ReservedCharactersOfValuesCannotSplitTheQuery) {
    const QString token = QStringLiteral("T0K&svc=core/logout&x=1#?+/:%");
    m_server.setToken(token);
    WialonSettings s = m_api->settings();
    s.token = token;
    TAPI_Wialon api(s);
    ASSERT_TRUE(api.DoLogin()) << api.loginFailure().toStdString();
    const QString plate = QStringLiteral("А1&sid=x=2#");
    api.points(plate, kActTime, kActTime);
    const QList<RecordedRequest>& r = m_server.requests();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].svc, QStringLiteral("token/login"));
    EXPECT_EQ(r[0].target.count('&'), 1) << r[0].target.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r[0].params.toUtf8()).object().value("token").toString(), token);
    EXPECT_EQ(r[1].svc, QStringLiteral("core/search_items"));
    EXPECT_EQ(r[1].target.count('&'), 2) << r[1].target.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r[1].params.toUtf8())
                  .object()
                  .value("spec")
                  .toObject()
                  .value("propValueMask")
                  .toString(),
              plate);
}

// A value the server gives that would go unencoded into a request line (the session, a unit id) is
// refused when it holds a control character or a blank: nothing more is sent with it.
TEST_F(WialonClientTest, ServerValuesThatWouldBreakTheRequestLineAreRefused) {
    const struct {
        const char* name;
        const char* svc;
        QByteArray answer;
        int requestsAfterLogin; // the search only when the session was taken
    } cases[] = {
        {"session with CR LF", "token/login", R"({"eid":"sid\r\nX-Injected: 1"})", 0},
        {"session with a blank", "token/login", R"({"eid":"sid x"})", 0},
        {"unit with CR LF", "core/search_items", R"({"items":[{"id":"7\r\nX-Injected: 1"}]})", 1},
        {"unit with a blank", "core/search_items", R"({"items":[{"id":"7 HTTP/1.1"}]})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.setHandler([&c](const RecordedRequest& r) -> std::optional<FakeAnswer> {
            if (r.svc == QLatin1String(c.svc)) return FakeAnswer{200, c.answer};
            return std::nullopt;
        });
        m_server.clearRequests();
        const bool loggedIn = m_api->DoLogin();
        EXPECT_EQ(loggedIn, c.requestsAfterLogin > 0);
        if (!loggedIn)
            EXPECT_TRUE(m_api->loginFailure().contains(QStringLiteral("идентификатор сессии")))
                << m_api->loginFailure().toStdString();
        EXPECT_EQ(check(), acts::GPS_FAILED);
        EXPECT_EQ(m_server.requests().size(), 1 + c.requestsAfterLogin);
        for (const RecordedRequest& r : m_server.requests())
            EXPECT_TRUE(r.header("X-Injected").isEmpty());
    }
}

// Settings the program cannot work with are named before anything is sent: an address that is not
// http(s)://host[:port] (a password in it never shown), a control character in any setting (a token
// never shown).
TEST_F(WialonClientTest, UnusableSettingsAreNamedAndNothingIsSent) {
    const struct {
        const char* name;
        QString WialonSettings::*field;
        QString value;
        QString expected; // the start of the message; empty: the settings are usable
        QString hidden;   // never in the message
    } cases[] = {
        {"file",
         &WialonSettings::baseUrl,
         "file:///etc/passwd",
         "Адрес сервера Wialon (BaseUrl) не поддерживается",
         {}},
        {"ftp",
         &WialonSettings::baseUrl,
         "ftp://gps.example.org",
         "Адрес сервера Wialon (BaseUrl) не поддерживается",
         {}},
        {"user and password", &WialonSettings::baseUrl, "http://user:s3cret@gps.example.org",
         "Адрес сервера Wialon (BaseUrl) не поддерживается", "s3cret"},
        {"no host",
         &WialonSettings::baseUrl,
         "http://",
         "Адрес сервера Wialon (BaseUrl) не поддерживается",
         {}},
        {"no scheme",
         &WialonSettings::baseUrl,
         "gps.example.org",
         "Адрес сервера Wialon (BaseUrl) не поддерживается",
         {}},
        {"line break in the address",
         &WialonSettings::baseUrl,
         "http://127.0.0.1:1\r\nX-Injected: 1",
         "В настройке BaseUrl раздела [Wialon] недопустимый символ",
         {}},
        {"line break in the token", &WialonSettings::token, "ab12\r\nX-Injected: 1",
         "В настройке Token раздела [Wialon] недопустимый символ", "ab12"},
        {"tab in the account",
         &WialonSettings::operateAs,
         "Vorlan\tTech",
         "В настройке OperateAs раздела [Wialon] недопустимый символ",
         {}},
        {"line break in the photo address",
         &WialonSettings::fotoUrl,
         "http://foto.test\n",
         "В настройке FotoUrl раздела [Wialon] недопустимый символ",
         {}},
        {"https with a port", &WialonSettings::baseUrl, "https://gps.example.org:8443", {}, {}},
        {"http", &WialonSettings::baseUrl, "http://gps.example.org", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WialonSettings s = m_api->settings();
        s.*c.field = c.value;
        const QString problem = wialonSettingsProblem(s);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            continue;
        }
        EXPECT_TRUE(problem.startsWith(c.expected)) << problem.toStdString();
        if (!c.hidden.isEmpty()) EXPECT_FALSE(problem.contains(c.hidden)) << problem.toStdString();
        m_server.clearRequests();
        TAPI_Wialon api(s);
        EXPECT_FALSE(api.DoLogin());
        EXPECT_EQ(api.loginFailure(), problem);
        EXPECT_TRUE(m_server.requests().isEmpty());
    }
}

namespace {

// A server that answers the first connection with `pieces`, a few milliseconds apart.
void answerInPieces(QTcpServer& server, const QList<QByteArray>& pieces) {
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, pieces] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, pieces] {
            socket->readAll();
            for (int i = 0; i < pieces.size(); ++i)
                QTimer::singleShot(10 * (i + 1), socket,
                                   [socket, piece = pieces[i], last = i + 1 == pieces.size()] {
                                       socket->write(piece);
                                       socket->flush();
                                       if (last) socket->disconnectFromHost();
                                   });
        });
    });
}

} // namespace

// An answer is read as its pieces come, whatever the piece boundaries: chunks split anywhere, a length
// with more bytes after it.
TEST(WialonHttp, AnswersArriveInAnyPieces) {
    const struct {
        const char* name;
        QList<QByteArray> pieces;
        QByteArray body;
    } cases[] = {
        {"chunks split anywhere",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r", "\n\r\n4\r\nWi", "ki\r\n", "5", "\r\npedia\r\n0",
          "\r\n", "\r\n"},
         "Wikipedia"},
        {"length, then bytes past it", {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", "cdeXYZ"}, "abcde"},
        {"until the end", {"HTTP/1.1 200 OK\r\n\r\nab", "cd"}, "abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        answerInPieces(server, c.pieces);
        const HttpReply reply =
            HttpClient().get("http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/x");
        EXPECT_TRUE(reply.ok) << reply.error.toStdString();
        EXPECT_EQ(reply.body, c.body);
    }
}

// A request ends whatever the server does: the whole answer has a deadline (a byte now and then does
// not keep it going), a stop check ends it within its poll interval, and an answer over the size
// limit is not read (the act gets the failure code and the next one is checked).
TEST_F(WialonClientTest, DrippingOrHugeAnswersEndTheRequest) {
    const QByteArray url = m_server.baseUrl().toUtf8() + "/wialon/ajax.html?svc=x";
    const FakeAnswer drip{200, QByteArray(400, 'x'), false, false, 50}; // 20 s in all
    QElapsedTimer clock;
    {
        m_server.setHandler([&](const RecordedRequest&) { return std::optional(drip); });
        HttpClient client;
        client.setDeadline(700);
        clock.start();
        const HttpReply reply = client.get(url);
        EXPECT_FALSE(reply.ok);
        EXPECT_FALSE(reply.stopped);
        EXPECT_EQ(reply.error, QStringLiteral("Сервер не передал ответ целиком за 1 с"));
        EXPECT_LT(clock.elapsed(), 10000) << "the drip kept the request going";
    }
    {
        HttpClient client;
        clock.start();
        client.setStopCheck([&] { return clock.elapsed() > 300; });
        const HttpReply reply = client.get(url);
        EXPECT_TRUE(reply.stopped);
        EXPECT_EQ(reply.error, QStringLiteral("Запрос прерван"));
        EXPECT_LT(clock.elapsed(), 10000) << "the stop did not end the request";
    }
    {
        const qint64 mebibyte = 1024 * 1024;
        const QByteArray body = R"({"count":0})";
        const struct {
            qint64 padding;
            bool read;
        } sizes[] = {{3 * mebibyte, false}, {mebibyte / 2, true}};
        for (const auto& size : sizes) {
            SCOPED_TRACE(size.padding);
            m_server.setHandler([&](const RecordedRequest&) {
                return std::optional(FakeAnswer{200, body, false, false, 0, size.padding});
            });
            HttpClient client;
            client.setMaxAnswerSize(mebibyte);
            const HttpReply reply = client.get(url);
            EXPECT_EQ(reply.ok, size.read) << reply.error.toStdString();
            if (size.read)
                EXPECT_EQ(reply.body, QByteArray(size.padding, ' ') + body);
            else
                EXPECT_EQ(reply.error, QStringLiteral("Ответ сервера больше 1 МБ, он не прочитан"));
        }
    }
    // Through the client of the tracking server: the act with a huge track fails, the next is read.
    m_server.setHandler({});
    ASSERT_TRUE(m_api->DoLogin());
    m_api->IdHTTP1->setMaxAnswerSize(1024 * 1024);
    m_server.setHandler([](const RecordedRequest& r) -> std::optional<FakeAnswer> {
        if (r.svc == QLatin1String("messages/load_interval"))
            return FakeAnswer{200, R"({"count":0})", false, false, 0, 2 * 1024 * 1024};
        return std::nullopt;
    });
    EXPECT_EQ(check(), acts::GPS_FAILED);
    EXPECT_TRUE(logHas(QStringLiteral("Ответ сервера больше 1 МБ"))) << m_log.join('\n').toStdString();
    answerMessages(R"({"count":0})");
    EXPECT_EQ(check(), acts::GPS_EMPTY_TRACK);
    EXPECT_EQ(HttpClient::kDefaultMaxAnswerSize, 64 * 1024 * 1024);
}

TEST(WialonFormulas, DistanceTimeAndNumbers) {
    EXPECT_DOUBLE_EQ(GetDistance(0, 0, 0, 1), kEarthRadius * M_PI / 180.0);
    EXPECT_DOUBLE_EQ(GetDistance(48.48, 135.07, 53.13, 48.42), GetDistance(53.13, 48.42, 48.48, 135.07));
    EXPECT_EQ(GetDistance(10, 20, 10, 20), 0.0);
    EXPECT_EQ(unixTimeOfLocal(kActTime), 1772344800);
    // The point stays a point whatever the program's locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian));
    EXPECT_EQ(pointDecimal(48.4212), QStringLiteral("48.4212"));
    EXPECT_TRUE(importLine(1, 1.5, 2.25, 3, {}, {}, {}, {}, {}, QDate(2026, 1, 2))
                    .startsWith(QStringLiteral("REG;1;2.25;1.5;")));
    QLocale::setDefault(before);
    EXPECT_EQ(jsonString(QStringLiteral("a\"b\\c")), QStringLiteral("\"a\\\"b\\\\c\""));
}

TEST(WialonSettingsFile, ReadsSectionKeepsDefaultsAndClosesAFileWithAToken) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const WialonSettings defaults = loadWialonSettings(path); // no file
    EXPECT_EQ(defaults.baseUrl, defaultWialonSettings().baseUrl);
    EXPECT_TRUE(defaults.token.isEmpty());
    EXPECT_EQ(defaults.operateAs.size(), 10);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Database]\nDefUser=admin\n[Wialon]\nBaseUrl=https://gps.example.org:8443/\nToken= 0a1b \n");
    file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const WialonSettings s = loadWialonSettings(path);
    EXPECT_EQ(s.baseUrl, QStringLiteral("https://gps.example.org:8443"));
    EXPECT_EQ(s.token, QStringLiteral("0a1b"));
    EXPECT_EQ(s.fotoUrl, defaults.fotoUrl);
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // An escaped line break in the file reaches the value, and the settings are refused.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Wialon]\nBaseUrl=\"http://127.0.0.1:1\\r\\nX-Injected: 1\"\nToken=0a1b\n");
    file.close();
    const WialonSettings escaped = loadWialonSettings(path);
    EXPECT_TRUE(escaped.baseUrl.contains(QStringLiteral("\r\n"))) << escaped.baseUrl.toStdString();
    EXPECT_TRUE(wialonSettingsProblem(escaped).startsWith(QStringLiteral("В настройке BaseUrl")));
}

TEST(WialonHttps, RequestsRunOverTlsWithATrustedCertificateOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   dir.filePath(QStringLiteral("cert.pem")), QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl cannot make a certificate";
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem")));
    QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
    ASSERT_EQ(certificates.size(), 1);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificates.constFirst());
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);

    FakeWialonServer server;
    ASSERT_TRUE(server.listenTls(configuration));
    server.addUnit(kPlate, 777);
    WialonSettings s;
    s.baseUrl = server.baseUrl();
    s.token = QStringLiteral("any");
    ASSERT_TRUE(s.baseUrl.startsWith(QStringLiteral("https://")));

    TAPI_Wialon trusted(s);
    trusted.IdHTTP1->setCaCertificates(certificates);
    EXPECT_TRUE(trusted.DoLogin());
    EXPECT_EQ(trusted.GetAvtoID(kPlate), QStringLiteral("777"));

    TAPI_Wialon untrusted(s); // a certificate no authority vouches for is refused
    EXPECT_FALSE(untrusted.DoLogin());
}
