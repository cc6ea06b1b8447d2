#pragma once
// A demo database with a few acts of known display values in the current month, and a data module
// logged in as the administrator, for the act register's window tests.
#include "support/DemoSession.h"

#include "acts/ui/TScanAktForm.h"
#include "app/MenuWindows.h"
#include "db/Query.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "session/Caches.h"
#include "session/TFDB.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

namespace vorlan::testing {

using acts::TScanAktForm;

inline QDate monthStart() {
    const QDate t = QDate::currentDate();
    return QDate(t.year(), t.month(), 1);
}

// Acts with known display values, inserted into the current month of the demo database.
struct KnownAct {
    const char* gos;
    int infafrom;
    const char* keyPart2;
    int options;
    int avgVes;
    int kestra;
    QVariant gps;
};
inline const KnownAct kKnown[] = {
    {"ТЕСТ1", 0, "", 4, 0, 2 | 32, 33},       // blue; landfill flag; waiting on 1, sent on 2
    {"ТЕСТ2", 1, "3XYZ", 8, 4500, 128, 1},    // red and green; carrier flag; violet mass; failed on 1
    {"ТЕСТ3", 205, "", 16, 0, 0, QVariant()}, // a copy: red; new driver
};

class RegisterFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo = vorlan::testing::newDemoDatabase(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_suite()->name()), 600, 2);
        for (const KnownAct& k : kKnown) {
            db::Transaction tx(*demo->db, db::TransactionMode::ReadCommittedWriteNoWait);
            db::Query q(*demo->db, tx,
                        "insert into SCAN_DATA (FDATETIME, GOS_NOMER, FIO, BRUTTO, TARA, POLIGON, CARRIER, "
                        "REGION, TARIF, "
                        "INFAFROM, DATAKEY, KEY_PART2, OPTIONS, AVG_VES, SEND_TO_KESTRA, GPS_STATUS, DEL, "
                        "IS_SORT, TALON) values "
                        "(:DT, :GOS, 'Петров', 12000, 8000, 1, 1, 63, 0, :INF, :KEY, :K2, :OPT, :AVG, :KST, "
                        ":GPS, 0, 0, '000001')");
            q.bind("DT", QDateTime(monthStart(), QTime(10, 0)));
            q.bind("GOS", QString::fromUtf8(k.gos));
            q.bind("INF", k.infafrom);
            q.bind("KEY", QStringLiteral("XTEST-") + QString::fromUtf8(k.gos));
            q.bind("K2", *k.keyPart2 ? QVariant(QString::fromLatin1(k.keyPart2)) : QVariant());
            q.bind("OPT", k.options);
            q.bind("AVG", k.avgVes);
            q.bind("KST", k.kestra);
            q.bind("GPS", k.gps);
            q.execute();
            tx.commit();
        }
    }
    static void TearDownTestSuite() {
        delete demo;
        demo = nullptr;
    }
    void SetUp() override {
        m_fdb = connectSession(*demo);
        ASSERT_TRUE(m_fdb);
        m_selection = std::make_unique<refdata::FDBPoligonInterface>(*m_fdb);
        for (const char* name : {"wialon1", "Kestra1", "miToPoligon"}) {
            auto* item = new QAction(QString::fromLatin1(name), &m_menu);
            item->setObjectName(QString::fromLatin1(name));
            item->setVisible(false);
        }
    }
    void TearDown() override {
        qDeleteAll(m_menu.findChildren<QAction*>());
        m_selection.reset();
        m_fdb.reset();
    }

    // The window context of the run: the session, the templates (when a test loads them) and the
    // selection service.
    frame::WindowContext context() { return {*m_fdb, m_templates, m_selection.get()}; }
    // The main menu's items a register follows, as the main window binds them.
    app::RegisterMenuItems menuItems() { return {item("wialon1"), item("Kestra1"), item("miToPoligon")}; }
    // A register shown offscreen (its first refresh runs on showing).
    std::unique_ptr<TScanAktForm> open() {
        auto form = std::make_unique<TScanAktForm>(context());
        app::BindRegisterToMenu(*form, menuItems());
        form->resize(1400, 700);
        form->show();
        return form;
    }
    // A register opened from the main menu into the area.
    TScanAktForm* openChild(QMdiArea& area) {
        return qobject_cast<TScanAktForm*>(app::OpenMenuWindow("N2", context(), area, [this](QWidget& w) {
            app::BindRegisterToMenu(*qobject_cast<TScanAktForm*>(&w), menuItems());
        }));
    }
    int scalarInt(const QString& sql, const QList<QPair<QString, QVariant>>& params = {}) {
        db::Transaction tx(m_fdb->database(), db::TransactionMode::ReadCommittedRead);
        db::Query q(m_fdb->database(), tx, sql);
        for (const auto& [name, value] : params)
            q.bind(name, value);
        return q.scalar().toInt();
    }
    // Acts of the current month under an extra condition, counted directly.
    int countMonth(const QString& condition) {
        return scalarInt(
            QStringLiteral(
                "select count(*) from SCAN_DATA D where D.FDATETIME >= :A and D.FDATETIME < :B and ") +
                condition,
            {{"A", QDateTime(monthStart(), QTime(0, 0))},
             {"B", QDateTime(monthStart().addMonths(1), QTime(0, 0))}});
    }
    static int rowOf(const widgets::DataGrid& grid, const QString& gos) {
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.value(row, QStringLiteral("GOS_NOMER")).toString() == gos) return row;
        return -1;
    }
    QAction* item(const char* name) { return m_menu.findChild<QAction*>(QString::fromLatin1(name)); }

    inline static vorlan::testing::ScratchDatabase* demo = nullptr;
    std::unique_ptr<session::TFDB> m_fdb;
    std::unique_ptr<refdata::FDBPoligonInterface> m_selection;
    reports::TemplateStore* m_templates = nullptr;
    QObject m_menu; // stands for the main window's menu
};

} // namespace vorlan::testing
