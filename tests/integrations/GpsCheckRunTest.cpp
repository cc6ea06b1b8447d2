// The GPS track check run from the act register window against FakeWialonServer: every listed act
// checked with its row reloaded, "Стоп" in the middle, a refused login and the menu item.
#include "acts/RegisterFixture.h"
#include "support/Controls.h"

#include "integrations/FakeWialonServer.h"
#include "integrations/ui/GpsCheckRun.h"
#include "widgets/BusyNotice.h"
#include "widgets/DateBox.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>

using namespace vorlan;
using namespace vorlan::integrations;
using vorlan::testing::RegisterFixture;

namespace {

class GpsCheckRunTest : public RegisterFixture {
protected:
    void SetUp() override {
        RegisterFixture::SetUp();
        ASSERT_TRUE(m_server.listen());
        m_server.setToken(QStringLiteral("secret"));
        m_server.seedFromDatabase(*m_fdb);
        m_settings.baseUrl = m_server.baseUrl();
        m_settings.token = QStringLiteral("secret");
        m_settings.operateAs = QStringLiteral("VorlanTech");
    }
    int gpsHistoryRows() {
        return scalarInt(QStringLiteral("select count(*) from SCAN_DATA_HISTORY where FTYPE=16"));
    }
    // A register shown with the acts of the current month.
    std::unique_ptr<acts::TScanAktForm> openRegister() {
        auto form = open();
        EXPECT_GT(form->grid()->rowCount(), 10);
        return form;
    }

    FakeWialonServer m_server;
    WialonSettings m_settings;
};

} // namespace

TEST_F(GpsCheckRunTest, ChecksEveryListedActAndReloadsItsRow) {
    auto form = openRegister();
    widgets::DataGrid& grid = *form->grid();
    const int listed = grid.rowCount();
    const int before = gpsHistoryRows();
    m_fdb->execEdit(QStringLiteral("update SCAN_DATA set GPS_STATUS=null"));
    widgets::MessageInterceptor summary;
    checkRegisterTracks(*form, m_settings);
    ASSERT_EQ(summary.requests().size(), 1);
    EXPECT_TRUE(
        summary.requests()[0].text.startsWith(QStringLiteral("Проверено актов: %1 из %1").arg(listed)));
    EXPECT_EQ(gpsHistoryRows(), before + listed);
    EXPECT_FALSE(grid.busyNotice().isShown());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QVariant stored =
            m_fdb->readValue({QStringLiteral("select GPS_STATUS from SCAN_DATA where IND=:IND"),
                              {{"IND", grid.value(row, "IND")}}});
        ASSERT_FALSE(stored.isNull()) << row;
        EXPECT_EQ(grid.value(row, "GPS_STATUS").toInt(), stored.toInt()) << "row " << row << " reloaded";
    }
    EXPECT_EQ(m_server.requests().constLast().svc, QStringLiteral("core/logout"));
}

// "Стоп" ends the request in progress too (a server that answers a byte at a time cannot hold the
// run): the acts before keep their results, the act being checked its earlier one.
TEST_F(GpsCheckRunTest, StopEndsTheRunAtTheRequestInProgress) {
    auto form = openRegister();
    const int before = gpsHistoryRows();
    int searches = 0;
    QString shownText;
    m_server.setHandler([&](const RecordedRequest& r) -> std::optional<FakeAnswer> {
        if (r.svc == QLatin1String("core/search_items") && ++searches == 5) {
            // The operator presses "Стоп" while the fifth act waits for the m_server.
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (box) {
                shownText = box->labelText();
                box->cancel();
            }
            return FakeAnswer{200, QByteArray(400, ' ') + "{}", false, false, 50}; // 20 s
        }
        return std::nullopt;
    });
    widgets::MessageInterceptor summary;
    QElapsedTimer clock;
    clock.start();
    checkRegisterTracks(*form, m_settings);
    EXPECT_LT(clock.elapsed(), 10000) << "the stop waited for the whole answer";
    EXPECT_TRUE(shownText.startsWith(QStringLiteral("Акт 4 из %1").arg(form->grid()->rowCount())))
        << shownText.toStdString();
    ASSERT_EQ(summary.requests().size(), 1);
    EXPECT_TRUE(summary.requests()[0].text.startsWith(
        QStringLiteral("Проверено актов: 4 из %1").arg(form->grid()->rowCount())));
    EXPECT_EQ(gpsHistoryRows(), before + 4);
    EXPECT_EQ(m_server.requests().constLast().svc, QStringLiteral("core/logout"));
}

TEST_F(GpsCheckRunTest, RefusedLoginIsShownAndWritesNothing) {
    auto form = openRegister();
    const int before = gpsHistoryRows();
    m_settings.token = QStringLiteral("wrong");
    widgets::MessageInterceptor boxes;
    checkRegisterTracks(*form, m_settings);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].text.contains(QStringLiteral("отказал во входе")));
    EXPECT_EQ(gpsHistoryRows(), before);
}

// The item works on the register opened last, whichever is active; when that one closes, on the one
// opened before it; with none open it is disabled. A register that lists nothing says so.
TEST_F(GpsCheckRunTest, MenuItemActsOnTheRegisterOpenedLastAndNeverOnAClosedOne) {
    QMdiArea area;
    area.resize(1200, 700);
    area.show();
    item("wialon1")->setVisible(true); // as the rights show it
    item("wialon1")->setEnabled(false);
    acts::TScanAktForm* empty = openChild(area);
    ASSERT_TRUE(empty);
    for (const char* name : {"DT1", "DT2"}) // a period without acts: it lists none
        vorlan::testing::control<widgets::DateBox>(*empty, name)->setDate(QDate(2000, 1, 1));
    empty->RefreshAktList();
    acts::TScanAktForm* listing = openChild(area);
    ASSERT_TRUE(listing);
    EXPECT_TRUE(item("wialon1")->isEnabled());
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(empty->parentWidget()));
    const int before = gpsHistoryRows();
    const auto triggered = [&] {
        widgets::MessageInterceptor boxes;
        item("wialon1")->trigger();
        return boxes.requests().isEmpty() ? QString() : boxes.requests().constLast().text;
    };
    // The test program's config.ini names no token: the check of a listing register refuses first.
    EXPECT_TRUE(triggered().contains(QStringLiteral("ключ доступа")));
    listing->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(item("wialon1")->isEnabled());
    EXPECT_EQ(triggered(), QStringLiteral("Проверено актов: 0 из 0"));
    empty->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(item("wialon1")->isEnabled());
    EXPECT_EQ(triggered(), QString());
    EXPECT_EQ(gpsHistoryRows(), before);
}

// A run that ends or is stopped says what it did.
TEST_F(GpsCheckRunTest, RunEndsWithWhatItDid) {
    auto form = openRegister();
    const int listed = form->grid()->rowCount();
    int searches = 0;
    m_server.setHandler([&](const RecordedRequest& r) -> std::optional<FakeAnswer> {
        if (r.svc == QLatin1String("core/search_items") && ++searches == 3)
            if (auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
                EXPECT_EQ(box->windowTitle(), QStringLiteral("Проверка треков Wialon"));
                box->cancel();
            }
        return std::nullopt;
    });
    widgets::MessageInterceptor boxes;
    checkRegisterTracks(*form, m_settings);
    ASSERT_EQ(boxes.requests().size(), 1);
    const QString text = boxes.requests()[0].text;
    // Stopped while the third act waited for the server: two acts were checked.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Проверено актов: 2 из %1\n").arg(listed)))
        << text.toStdString();
    EXPECT_EQ(boxes.requests()[0].caption, QStringLiteral("Проверка треков Wialon"));
}

TEST(GpsProgress, TextNamesTheActAndTheCodesSoFar) {
    EXPECT_EQ(gpsProgressText(3, 10, {{33, 2}, {1, 1}}),
              QStringLiteral("Акт 3 из 10\nМашина не найдена: 1\nМашина на полигоне: 2"));
}
