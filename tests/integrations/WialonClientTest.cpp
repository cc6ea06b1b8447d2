// The tracking m_server's client against FakeWialonServer: the exact requests, and how each kind of
// answer turns into a result.
#include "acts/ActCodes.h"
#include "integrations/API_Wialon.h"
#include "integrations/FakeWialonServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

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
               "login&params=%7B%22token%22:%22T0K%22%2C%22operateAs%22:%22VorlanTech%22%2C%22f1%22:1%7D",
        path +
            "sid=fake0sid0001&svc=core/search_items&params=%7B%22spec%22:%7B%22itemsType%22:%22avl_unit%22%2C"
            "%22propName%22:%22sys_name%22%2C%22propValueMask%22:%22%D0%90123%D0%92%D0%A127%22%2C%20"
            "%22sortType%22:%22sys_name%22%2C%22propType%22:%22property%22%2C%22or_logic%22:%22%22%7D%2C"
            "%22force%22:1%2C%22flags%22:1%2C%22from%22:0%2C%22to%22:0%7D",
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
