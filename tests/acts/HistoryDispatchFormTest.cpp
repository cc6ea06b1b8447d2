// The register's history and record information buttons and its two dispatch commands from the main
// menu, offscreen against a demo database.
#include "RegisterFixture.h"
#include "support/Controls.h"

#include "acts/ui/TDocHistoryform.h"
#include "acts/ui/TRecInfo.h"
#include "acts/ui/TScanAktForm.h"
#include "db/DataSet.h"
#include "widgets/BusyNotice.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/GridHeader.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlan;
using acts::TScanAktForm;
using vorlan::testing::control;
using vorlan::testing::monthStart;
using widgets::MessageInterceptor;

namespace {

class RegisterHistoryTest : public vorlan::testing::RegisterFixture {
protected:
    QVariant scalar(const QString& sql, const db::Params& params = {}) {
        return m_fdb->readValue({sql, params});
    }
    qint64 indOf(const char* gos) {
        return scalar("select IND from SCAN_DATA where GOS_NOMER=:G", {{"G", QString::fromUtf8(gos)}})
            .toLongLong();
    }
    // A register listing every tariff, with the act of that IND current.
    std::unique_ptr<TScanAktForm> openAt(qint64 ind) {
        // open() shows the register offscreen, so its first refresh has already filled the grid by
        // the time the TARIF box and the rows are touched below.
        auto form = open();
        // Entry 0 of the TARIF box is unchecked before the grid is searched, so the rows scanned
        // below are the ones listed after that change.
        control<widgets::TCheckedComboBox>(*form, "TARIF")->SetChecked(0, false);
        widgets::DataGrid& grid = *form->grid();
        // The loop never breaks, so if two rows share the IND the last one becomes current. If
        // none matches, the current row stays as it was, and the check below fails without
        // stopping the test.
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.value(row, "IND").toLongLong() == ind) grid.setCurrentRow(row);
        // An EXPECT rather than an ASSERT, because a fatal assertion cannot return from a function
        // that has a value; the form is handed back either way.
        EXPECT_EQ(grid.value(grid.currentRow(), "IND").toLongLong(), ind);
        return form;
    }
    // Delivers the pending deferred deletes at once. A window with WA_DeleteOnClose is then freed,
    // and the QPointer watching it becomes null, before the next check.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

class RegisterDispatchTest : public RegisterHistoryTest {
protected:
    // Counts every LOGS row. The queueing tests empty LOGS first, so these counts are absolute.
    int logs() { return scalar("select count(*) from LOGS").toInt(); }
    // Reads the act's SEND_TO_KESTRA. A null value or a missing row both read as 0 through toInt.
    int kestraOf(const char* gos) {
        return scalar("select SEND_TO_KESTRA from SCAN_DATA where GOS_NOMER=:G",
                      {{"G", QString::fromUtf8(gos)}})
            .toInt();
    }
    // Counts history rows of FTYPE 77. The tests below expect one more of these for each act
    // Kestra1 changes, for example before + 2 when ТЕСТ2 and ТЕСТ3 change.
    int markings() { return scalar("select count(*) from SCAN_DATA_HISTORY where FTYPE=77").toInt(); }
    // A register in the area listing only the known acts (the grid's filter row).
    TScanAktForm* openKnown(QMdiArea& area) {
        // The register comes from the main menu's "N2" window and is bound to the three hidden
        // menu items. It lives in the area, which owns it.
        TScanAktForm* form = openChild(area);
        control<widgets::TCheckedComboBox>(*form, "TARIF")->SetChecked(0, false);
        widgets::DataGrid& grid = *form->grid();
        // Filtering GOS_NOMER on the shared prefix leaves just the three kKnown acts, which the
        // count check confirms.
        grid.setColumnFilter(grid.columnIndex("GOS_NOMER"), QStringLiteral("ТЕСТ"));
        EXPECT_EQ(grid.rowCount(), 3);
        return form;
    }
};

} // namespace

TEST_F(RegisterHistoryTest, HistoryButtonListsTheCurrentActsChanges) {
    const qint64 ind = indOf("ТЕСТ1");
    m_fdb->execEdit(QStringLiteral("update SCAN_DATA set AKT_NUM='000123', USERID=1 where IND=:I"),
                    {{"I", ind}});
    // The written rows are dated a day ahead, so they sort after the rows stamped at the current
    // time. That keeps the order expected in shown.
    const QDateTime later = QDateTime::currentDateTime().addDays(1);
    // Six copies make the comment long enough to wrap in its cell, which the row-height check
    // relies on.
    const QString longText = QStringLiteral("Исправлено по звонку диспетчера полигона, ").repeated(6);
    struct Written {
        int ftype;
        const char* oldValue;
        QString newValue;
    };
    // FTYPE 7, 3 and 14 appear as the tariff, act date and comment changes. For example, the
    // stored values 0 and 4 are displayed as the tariff names, and "2022-03-05 14:07:33.0000"
    // becomes "05.03.2022 14:07".
    const Written written[] = {
        {7, "0", QStringLiteral("4")},
        {3, "2022-03-05 14:07:33.0000", QStringLiteral("2022-03-06 08:30:00.0000")},
        {14, "", longText},
    };
    // Because of the pre-increment, the three rows land at later+60s, +120s and +180s in array
    // order, so no two share an EDITDATE.
    int minute = 0;
    for (const Written& w : written)
        m_fdb->execEdit(
            QStringLiteral("insert into SCAN_DATA_HISTORY (SCANIND, FTYPE, OLD_VALUE, NEW_VALUE, USERID, "
                           "EDITDATE) values (:S, :F, :O, :N, 1, :D)"),
            {{"S", ind},
             {"F", w.ftype},
             {"O", QString::fromUtf8(w.oldValue)},
             {"N", w.newValue},
             {"D", later.addSecs(60 * ++minute)}});

    // The act is made current first, because the history button works on the grid's current act.
    auto form = openAt(ind);
    control<QAbstractButton>(*form, "HistoryButton")->click();
    // Held in a QPointer, so the Esc check can see the window deleted instead of reading a
    // dangling pointer.
    QPointer<acts::TDocHistoryform> history = form->findChild<acts::TDocHistoryform*>();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->windowTitle(), QStringLiteral("История изменения Акта № 000123"));
    EXPECT_EQ(history->AKTind, ind);
    EXPECT_TRUE(history->isVisible());
    EXPECT_FALSE(history->isModal());
    EXPECT_TRUE(history->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(history->minimumSize(), QSize(680, 200));

    const widgets::DataGrid& grid = *history->grid();
    struct Column {
        const char* field;
        const char* title;
        int width;
        bool visible;
    };
    // PRICHINA is present but hidden. Its expected width still goes through the title-fit rule in
    // the loop.
    const Column columns[] = {
        {"FTYPE", "Операция", 222, true},           {"EDITDATE", "Дата", 100, true},
        {"Username", "Пользователь", 117, true},    {"OLD_VALUE", "Значение|старое", 155, true},
        {"NEW_VALUE", "Значение|новое", 139, true}, {"PRICHINA", "Комментарий", 82, false},
    };
    // Asserted, because the loop indexes columns[] up to 6 and must not run past a shorter grid.
    ASSERT_EQ(grid.columnCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(grid.column(i).field, QString::fromUtf8(columns[i].field)) << i;
        EXPECT_EQ(grid.columnTitle(i), QString::fromUtf8(columns[i].title)) << i;
        // As designed, or wider where the grid widens a column to show its title whole.
        EXPECT_EQ(grid.columnWidth(i), std::max(columns[i].width, grid.header()->titleFitWidth(
                                                                      QString::fromUtf8(columns[i].title))))
            << i;
        EXPECT_EQ(grid.isColumnVisible(i), columns[i].visible) << i;
    }
    // The history is a record, never changed here: no deletion.
    EXPECT_FALSE(!grid.isReadOnly() && grid.allowedOperations().testFlag(vorlan::widgets::Operation::Delete));

    // The insertion, the number and author (one change), then the rows written above in time order.
    struct Shown {
        const char* operation;
        const char* oldValue;
        const char* newValue;
    };
    // A null newValue makes the loop skip that cell. The comment row's new value is the QString
    // longText, which is checked on its own below.
    const Shown shown[] = {
        {"Добавление", "", ""},
        {"Изменение Номера акта", "", "000123"},
        {"Изменение Тарифа", "ТКО", "Пром.Кл.3"},
        {"Изменение Даты акта", "05.03.2022 14:07", "06.03.2022 08:30"},
        {"Изменен Комментарий", "", nullptr},
    };
    // Asserted, so the row loop never indexes shown beyond its five entries.
    ASSERT_EQ(grid.rowCount(), int(std::size(shown)));
    for (int row = 0; row < grid.rowCount(); ++row) {
        EXPECT_EQ(grid.cellParams(row, 0).text, QString::fromUtf8(shown[row].operation)) << row;
        EXPECT_EQ(grid.cellParams(row, 3).text, QString::fromUtf8(shown[row].oldValue)) << row;
        if (shown[row].newValue) {
            EXPECT_EQ(grid.cellParams(row, 4).text, QString::fromUtf8(shown[row].newValue)) << row;
        }
    }
    EXPECT_EQ(grid.cellParams(4, 4).text, longText);
    // Row 2 is the tariff row inserted with USERID 1, and the check expects that user to appear as
    // "admin".
    EXPECT_EQ(grid.cellParams(2, 2).text, QStringLiteral("admin"));
    // The long comment wraps: its row is as high as its lines.
    EXPECT_GT(grid.view()->rowHeight(4), 2 * grid.view()->rowHeight(0));

    // The key goes to the history window itself. Its WA_DeleteOnClose (checked above) is what lets
    // flushDeletes free it.
    QTest::keyClick(history, Qt::Key_Escape);
    flushDeletes();
    EXPECT_FALSE(history) << "Esc closes the window, and a closed window is freed";
}

TEST_F(RegisterHistoryTest, InfoButtonTellsWhoStoredTheAct) {
    const qint64 stored = indOf("ТЕСТ2");
    // With USERID set, the info window has a user to show. The second half of the test clears it
    // for ТЕСТ1 to reach the not-found path.
    m_fdb->execEdit(QStringLiteral("update SCAN_DATA set USERID=1 where IND=:I"), {{"I", stored}});
    // Read before opening and formatted with seconds, the same way the date label is expected to
    // show it.
    const QString editDate = scalar("select EDITDATE from SCAN_DATA where IND=:I", {{"I", stored}})
                                 .toDateTime()
                                 .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    auto form = openAt(stored);
    {
        // Scoped to the click alone, so any message box the button raises is caught and counted as
        // none.
        MessageInterceptor messages;
        control<QAbstractButton>(*form, "InfoButton")->click();
        EXPECT_TRUE(messages.requests().isEmpty());
    }
    QPointer<acts::TRecInfo> info = form->findChild<acts::TRecInfo*>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Информация о записи"));
    EXPECT_TRUE(info->isVisible());
    EXPECT_FALSE(info->isModal());
    EXPECT_EQ(control<QLabel>(*info, "DateLabel")->text(), editDate);
    EXPECT_EQ(control<QLabel>(*info, "UserLabel")->text(), QStringLiteral("admin"));
    EXPECT_TRUE(control<QLabel>(*info, "DateLabel")->font().bold());
    EXPECT_TRUE(control<QLabel>(*info, "UserLabel")->font().bold());
    QLineEdit* id = control<QLineEdit>(*info, "Edit1");
    EXPECT_EQ(id->text(), QString::number(stored));
    EXPECT_TRUE(id->isVisible());
    EXPECT_TRUE(id->isReadOnly());
    // The identifier has focus, so the Return below goes to the line edit, which is what is
    // expected to close the window.
    EXPECT_EQ(info->focusWidget(), id);
    QTest::keyClick(id, Qt::Key_Return);
    flushDeletes();
    EXPECT_FALSE(info) << "Enter in the identifier closes the window";

    // ТЕСТ1 was stored by no user of the program.
    m_fdb->execEdit(QStringLiteral("update SCAN_DATA set USERID=null where IND=:I"), {{"I", indOf("ТЕСТ1")}});
    // Reassigning the unique_ptr deletes the previous register before the new one is used.
    form = openAt(indOf("ТЕСТ1"));
    // Lives to the end of the test and catches the not-found message instead of showing it.
    MessageInterceptor messages;
    control<QAbstractButton>(*form, "InfoButton")->click();
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.requests().first().text, QStringLiteral("Информация по записи не найдена"));
    // No info window is created when the record has no user.
    EXPECT_EQ(form->findChild<acts::TRecInfo*>(), nullptr);
}

// "Kestra1" marks the acts the active register lists; another active child, or a closed register,
// leaves them alone.
TEST_F(RegisterDispatchTest, MarkingActsOnTheActiveRegisterOnly) {
    // The area is shown, so setActiveSubWindow really changes which child is active.
    QMdiArea area;
    area.resize(1200, 700);
    area.show();
    TScanAktForm* form = openKnown(area);
    // A plain label window made active stands for "another active child". Kestra1 must then change
    // nothing.
    QMdiSubWindow* other = area.addSubWindow(new QLabel(QStringLiteral("другое окно")));
    other->show();
    area.setActiveSubWindow(other);
    const int before = markings();
    item("Kestra1")->trigger();
    EXPECT_EQ(markings(), before);
    // Still the 128 it was inserted with in kKnown.
    EXPECT_EQ(kestraOf("ТЕСТ2"), 128);

    // The register's parent widget is the QMdiSubWindow the area wrapped it in.
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
    item("Kestra1")->trigger();
    EXPECT_EQ(kestraOf("ТЕСТ1"), 2 | 32); // waiting and sent: left alone
    // Traced: ТЕСТ2 goes from 128 to 2 and ТЕСТ3 from 0 to 6, while ТЕСТ1's 34 stays. That makes
    // two changes and so two history rows.
    EXPECT_EQ(kestraOf("ТЕСТ2"), 2);
    EXPECT_EQ(kestraOf("ТЕСТ3"), 6);
    EXPECT_EQ(markings(), before + 2);
    EXPECT_FALSE(form->grid()->busyNotice().isShown());
    const int row = rowOf(*form->grid(), QStringLiteral("ТЕСТ2"));
    ASSERT_GE(row, 0);
    // The grid shows the new value, so the list was read again after the marking.
    EXPECT_EQ(form->grid()->value(row, "SEND_TO_KESTRA").toInt(), 2) << "the list is reopened";

    // ТЕСТ2 is put back to 128, so any marking after the close would show up as a change.
    m_fdb->execEdit(QStringLiteral("update SCAN_DATA set SEND_TO_KESTRA=128 where GOS_NOMER='ТЕСТ2'"));
    form->parentWidget()->close();
    // The first trigger runs while the closed register awaits deletion, and the second after it is
    // freed; both must leave ТЕСТ2 alone.
    item("Kestra1")->trigger(); // before and after the closed register is freed
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    item("Kestra1")->trigger();
    EXPECT_EQ(kestraOf("ТЕСТ2"), 128);
    EXPECT_EQ(markings(), before + 2);
}

// "miToPoligon" queues the listed acts after the question, once however many registers are open; an
// empty list and more than 250 acts are refused with their messages.
TEST_F(RegisterDispatchTest, QueueingTheListedActsForTheLandfills) {
    // LOGS starts empty, so logs() counts only this test's rows.
    m_fdb->execEdit(QStringLiteral("delete from LOGS"));
    QMdiArea area;
    area.resize(1200, 700);
    area.show();
    // Two registers list the same three acts. Only one question and three log rows are expected,
    // not six.
    openKnown(area);
    TScanAktForm* form = openKnown(area); // the active one
    {
        // Answering No must write nothing, which logs() == 0 confirms.
        MessageInterceptor messages({QMessageBox::No});
        item("miToPoligon")->trigger();
        ASSERT_EQ(messages.requests().size(), 1);
        const widgets::MessageRequest& question = messages.requests().first();
        EXPECT_EQ(question.caption, QStringLiteral("Внимание"));
        // The count in the question, 3, comes from the filtered list of the active register.
        EXPECT_EQ(question.text, QStringLiteral("Отправить 3 акт(ов) "));
        EXPECT_EQ(question.icon, QMessageBox::Warning);
        EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(question.defaultButton, QMessageBox::No);
        EXPECT_EQ(logs(), 0);
    }
    {
        MessageInterceptor messages({QMessageBox::Yes});
        item("miToPoligon")->trigger();
        EXPECT_EQ(messages.requests().size(), 1);
    }
    EXPECT_EQ(logs(), 3);
    // Each log row must point at a known act by IND and carry that act's POLIGON as its FILTERID.
    EXPECT_EQ(
        scalar("select count(*) from LOGS L join SCAN_DATA D on D.IND=L.FINDEX and D.POLIGON=L.FILTERID "
               "where D.GOS_NOMER starting with 'ТЕСТ'")
            .toInt(),
        3);
    EXPECT_FALSE(form->grid()->busyNotice().isShown());
    // After the queueing the list is reloaded, with the first row current.
    EXPECT_EQ(form->grid()->currentRow(), 0);

    struct Case {
        const char* name;
        QDate from, to;
        const char* message;
    };
    // A month in 2001 holds no acts. The four months from three months back to the end of this
    // month are expected to hold more than 250 acts of the demo data.
    const Case cases[] = {
        {"no acts", QDate(2001, 1, 1), QDate(2001, 1, 31), "Пожалуйста, выберите хотя бы один акт"},
        {"more than 250", monthStart().addMonths(-3), monthStart().addMonths(1).addDays(-1),
         "Пожалуйста, выберите менее 250 актов"},
    };
    // Filters are cleared, so the date range alone decides the list; the GOS_NOMER filter would
    // otherwise keep it at 3.
    form->grid()->clearFilters();
    for (const Case& c : cases) {
        control<widgets::DateBox>(*form, "DT1")->setDate(c.from);
        control<widgets::DateBox>(*form, "DT2")->setDate(c.to);
        MessageInterceptor messages({QMessageBox::Yes});
        item("miToPoligon")->trigger();
        ASSERT_EQ(messages.requests().size(), 1) << c.name;
        EXPECT_EQ(messages.requests().first().text, QString::fromUtf8(c.message)) << c.name;
        // A refused run queues nothing, so the three rows from before stay the only ones.
        EXPECT_EQ(logs(), 3) << c.name;
    }
}

// A failing run shows the server's error, writes nothing more, and takes its busy notice away; the
// marking still reopens the list.
TEST_F(RegisterDispatchTest, FailuresAreShownAndTheBusyNoticeGoes) {
    m_fdb->execEdit(QStringLiteral("delete from LOGS"));
    // Only ТЕСТ3 is to be marked: its change and its history row go together or not at all.
    m_fdb->execEdit(QStringLiteral("update SCAN_DATA set SEND_TO_KESTRA=iif(GOS_NOMER='ТЕСТ3',0,16) "
                                   "where GOS_NOMER in ('ТЕСТ2','ТЕСТ3')"));
    // The exception and the two triggers below make every insert into LOGS and SCAN_DATA_HISTORY
    // fail with the test's message.
    m_fdb->execEdit(QStringLiteral("create exception E_REFUSED 'refused by the test'"));
    const char* const tables[] = {"LOGS", "SCAN_DATA_HISTORY"};
    for (const char* table : tables)
        m_fdb->execEdit(
            QStringLiteral("create trigger T_REFUSE_%1 for %1 before insert as begin exception E_REFUSED; "
                           "end")
                .arg(QLatin1String(table)));
    const int before = markings();
    {
        // The area sits in its own block, so the register is destroyed before the database checks
        // and the dropping of the triggers.
        QMdiArea area;
        area.resize(1200, 700);
        area.show();
        TScanAktForm* form = openKnown(area);
        struct Case {
            const char* item;
            QList<QMessageBox::StandardButton> answers;
        };
        // Kestra1 asks nothing, so it gets no answers. Only miToPoligon needs the Yes to reach its
        // insert.
        const Case cases[] = {{"miToPoligon", {QMessageBox::Yes}}, {"Kestra1", {}}};
        for (const Case& c : cases) {
            MessageInterceptor messages(c.answers);
            item(c.item)->trigger();
            ASSERT_FALSE(messages.requests().isEmpty()) << c.item;
            // The server's message is the last request, after the question when there is one.
            EXPECT_TRUE(messages.requests().last().text.contains(QStringLiteral("refused by the test")))
                << c.item;
            EXPECT_FALSE(form->grid()->busyNotice().isShown()) << c.item;
            // The list is still read after the failure and holds the three filtered acts.
            EXPECT_EQ(form->grid()->rowCount(), 3) << c.item;
        }
    }
    EXPECT_EQ(logs(), 0);
    // ТЕСТ3 stays 0: its failed history insert took the SEND_TO_KESTRA change with it.
    EXPECT_EQ(kestraOf("ТЕСТ3"), 0);
    EXPECT_EQ(markings(), before);
    // The triggers and exception are dropped, so later tests in this suite, which share the
    // database, can write again.
    for (const char* table : tables)
        m_fdb->execEdit(QStringLiteral("drop trigger T_REFUSE_%1").arg(QLatin1String(table)));
    m_fdb->execEdit(QStringLiteral("drop exception E_REFUSED"));
}
