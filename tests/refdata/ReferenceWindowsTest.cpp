// The scales, weight-limit and closed-period windows on the list-window kit, offscreen against a
// scratch database, driven through their buttons, dialogs and keys: each window's own wiring, and the
// kit's editing in the grid (the commands following the list's state, Enter through the columns).
#include "support/Controls.h"
#include "support/DemoSession.h"

#include "db/DataSet.h"
#include "refdata/ui/ClosedPeriods.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "refdata/ui/LimitList.h"
#include "refdata/ui/ScalesList.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlan;
using vorlan::testing::control;

namespace {

// Seeds two landfills, one counterparty, and one scale, limit and closed period. The limit is
// March 2025 for counterparty 10 on landfill 2 with norm 70, and the period is for landfill 2. The
// lookup caches load after the inserts so the select boxes and the grids' name columns can see
// these rows.
class ReferenceWindows : public ::testing::Test {
protected:
    void SetUp() override {
        m_database = std::make_unique<vorlan::testing::ScratchDatabase>(QStringLiteral("refwindows"));
        m_fdb = vorlan::testing::connectSession(*m_database);
        ASSERT_TRUE(m_fdb);
        for (const char* sql :
             {"insert into POLIGONS (IND, FNAME) values (1, 'Северный')",
              "insert into POLIGONS (IND, FNAME) values (2, 'Южный')",
              "insert into CARRIERS (IND, FNAME, SUB_IND) values (10, 'Перевозчик', 0)",
              "insert into VESY (IND, POLIGON, NAME, POVER, DEL) values (1, 1, 'Весы 1', '2026-01-10', 0)",
              "insert into VES_LIMIT (IND, CARRIER, POLIGON, FMONTH, FYEAR, VES_NORM) values (1, 10, 2, 3, "
              "2025, 70)",
              "insert into closedperiod (ind, poligon, begindt, enddt) values (1, 2, '2026-01-01', "
              "'2026-01-31')"})
            m_fdb->execEdit(QString::fromUtf8(sql));
        session::LoadLookupCaches(*m_fdb);
    }
    // Windows belong to each test and are gone before this runs; the session goes before its
    // database.
    void TearDown() override {
        m_fdb.reset();
        m_database.reset();
    }
    // The window is shown so focus, visibility and closing behave as they would on screen; the
    // caller owns it.
    template <class Window> std::unique_ptr<Window> open() {
        auto window = std::make_unique<Window>(frame::WindowContext{*m_fdb});
        window->show();
        return window;
    }
    // If the button is missing, the ASSERT only leaves this helper, and the calling test goes on.
    static void click(QWidget& window, const char* button) {
        QAbstractButton* b = control<QAbstractButton>(window, button);
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Returns the first value as text, so tests concatenate several columns into one string and
    // compare once.
    QString stored(const QString& sql) { return m_fdb->readValue({sql, {}}).toString(); }
    // Texts in the order the messages were shown.
    static QStringList texts(const widgets::MessageInterceptor& messages) {
        QStringList out;
        for (const widgets::MessageRequest& r : messages.requests())
            out << r.text;
        return out;
    }

    std::unique_ptr<vorlan::testing::ScratchDatabase> m_database;
    std::unique_ptr<session::TFDB> m_fdb;
};

} // namespace

// A new scale: the dialog asks for the name, then the landfill, with the verification a year ahead;
// the list then shows it, current. The grid inserts new rows but edits no stored one (there is no
// update); "Удалить весы ?" deletes softly.
TEST_F(ReferenceWindows, ScalesAddThroughTheDialogAndDeleteSoftly) {
    auto window = open<refdata::TSprVesyForm>();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Справочник весов"));
    // Insert and Delete only: stored rows cannot be edited in the grid.
    EXPECT_EQ(window->grid()->allowedOperations(),
              widgets::Operations(widgets::Operation::Insert) | widgets::Operation::Delete);
    widgets::MessageInterceptor messages;
    QDate verified;
    // Clicking Add three times: first with no name, which gives the name message, then with a name
    // but no landfill, which gives the landfill message, then with both, which stores the scale.
    // The preset verification date is read before anything is touched.
    widgets::DialogInterceptor dialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Данные по весам"));
        verified = control<widgets::DateBox>(d, "PoverDate")->date();
        click(d, "AddButton");
        QTest::keyClicks(control<QLineEdit>(d, "NameEdit"), "VA-60 N2");
        click(d, "AddButton");
        control<refdata::TPoligonSelectBox>(d, "PoligonBox")->Select(2, QStringLiteral("Южный"));
        click(d, "AddButton");
    });
    click(*window, "InsertButton");
    EXPECT_EQ(texts(messages), (QStringList{"Пустое наименование.", "Необходимо указать полигон."}));
    EXPECT_EQ(verified, QDate::currentDate().addDays(365));
    // IND > 1 skips the seeded scale.
    EXPECT_EQ(stored("select POLIGON || ' ' || NAME || ' ' || cast(POVER as date) from VESY where IND > 1"),
              QStringLiteral("2 VA-60 N2 ") + verified.toString(Qt::ISODate));
    db::DataSet& list = window->list();
    ASSERT_EQ(list.recordCount(), 2);
    EXPECT_EQ(list.fieldValue(QStringLiteral("NAME")).toString(), QStringLiteral("VA-60 N2"));
    // Column 0 shows the landfill's name looked up from its id, and the new scale is the current
    // row.
    EXPECT_EQ(window->grid()->displayText(window->grid()->currentRow(), 0), QStringLiteral("Южный"));

    // Answering Yes deletes softly: the row leaves the list, leaving 1, and the table keeps it
    // with DEL=1.
    widgets::MessageInterceptor answers({QMessageBox::Yes});
    click(*window, "DeleteButton");
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("Удалить весы ?"));
    EXPECT_EQ(answers.requests()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(list.recordCount(), 1);
    EXPECT_EQ(stored("select count(*) from VESY where DEL = 1"), QStringLiteral("1"));
}

// Adding with the dialog's months (January to December of this year) and the current row's
// counterparty, landfill and limit stores twelve rows; editing fixes everything but the limit.
TEST_F(ReferenceWindows, LimitsAddAYearAndEditOnlyTheLimit) {
    auto window = open<refdata::TListLimitForm>();
    const int year = QDate::currentDate().year();
    QStringList months;
    // The preset norm 70 comes from the seeded limit, the current row when the window opens.
    widgets::DialogInterceptor add([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Весовой лимит"));
        // DT1 has the focus and shows its typed form; DT2 the month by name
        months << control<widgets::DateBox>(d, "DT1")->date().toString(Qt::ISODate)
               << control<widgets::DateBox>(d, "DT2")->text();
        EXPECT_EQ(control<QSpinBox>(d, "VesNormEdit")->value(), 70);
        click(d, "OkButton");
    });
    click(*window, "InsertButton");
    EXPECT_EQ(months,
              (QStringList{QStringLiteral("%1-01-01").arg(year), QStringLiteral("Декабрь %1").arg(year)}));
    // Twelve distinct months in the current year, all with counterparty 10, landfill 2 and norm 70
    // taken from the current row.
    EXPECT_EQ(stored(QStringLiteral(
                         "select count(distinct FMONTH) || ' ' || min(CARRIER) || ' ' || min(POLIGON) || ' ' "
                         "|| min(VES_NORM) from VES_LIMIT where FYEAR = %1")
                         .arg(year)),
              QStringLiteral("12 10 2 70"));
    db::DataSet& list = window->list();
    // 13 rows: the seeded one plus the twelve just added.
    EXPECT_EQ(list.recordCount(), 13);

    list.setCurrentRow(0); // March 2025: the list runs by year and month
    ASSERT_EQ(list.fieldValue(QStringLiteral("IND")).toInt(), 1);
    // In edit mode the months, counterparty and landfill are locked, the from label is hidden, and
    // the to label becomes "Месяц/год:" showing the row's own month.
    widgets::DialogInterceptor edit([&](QDialog& d) {
        for (const char* fixed : {"DT1", "DT2", "KontragentBox", "PoligonBox"})
            EXPECT_FALSE(control<QWidget>(d, fixed)->isEnabled()) << fixed;
        EXPECT_FALSE(control<QLabel>(d, "FromLabel")->isVisible());
        EXPECT_EQ(control<QLabel>(d, "ToLabel")->text(), QStringLiteral("Месяц/год:"));
        EXPECT_EQ(control<widgets::DateBox>(d, "DT2")->date(), QDate(2025, 3, 1));
        control<QSpinBox>(d, "VesNormEdit")->setValue(95);
        click(d, "OkButton");
    });
    click(*window, "UpdateButton");
    // Only the norm changed, from 70 to 95.
    EXPECT_EQ(
        stored("select CARRIER || ' ' || POLIGON || ' ' || FMONTH || ' ' || FYEAR || ' ' || VES_NORM from "
               "VES_LIMIT where IND = 1"),
        QStringLiteral("10 2 3 2025 95"));

    // Answering No keeps every row.
    widgets::MessageInterceptor answers({QMessageBox::No});
    click(*window, "DeleteButton");
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("Удалить лимит?"));
    EXPECT_EQ(list.recordCount(), 13);
}

TEST_F(ReferenceWindows, TheLimitDialogNeedsACounterpartyAndALandfill) {
    // A standalone dialog with no parent, checked without any window.
    refdata::TNewLimitForm dialog(nullptr);
    widgets::MessageInterceptor messages;
    dialog.show();
    // OK with nothing chosen, then OK with only the counterparty; each click shows one message,
    // and neither accepts the dialog.
    click(dialog, "OkButton");
    control<refdata::TCARRIERSSelectBox>(dialog, "KontragentBox")->Select(10, QStringLiteral("Перевозчик"));
    click(dialog, "OkButton");
    EXPECT_EQ(texts(messages), (QStringList{"Не выбран контрагент", "Не выбран полигон"}));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Closed periods: a new period needs the filter's landfill and runs from today to today; "Изменить"
// starts and posts an edit, the other commands following; Enter walks the columns and, past the last,
// starts a row, which without a landfill is refused; "&Закрыть" posts first.
TEST_F(ReferenceWindows, ClosedPeriodsEditInTheGrid) {
    auto window = open<refdata::TFCLOSEDPERIOD>();
    db::DataSet& list = window->list();
    // The seeded period for landfill 2 is listed while no landfill is chosen.
    EXPECT_EQ(list.recordCount(), 1);
    {
        widgets::MessageInterceptor messages;
        // Without a landfill in the filter, adding is refused with a message; the scope ends the
        // interceptor.
        click(*window, "InsertButton");
        EXPECT_EQ(texts(messages), QStringList{"Не выбран полигон"});
    }
    auto* poligon = control<refdata::TPoligonSelectBox>(*window, "PoligonBox");
    poligon->Select(1, QStringLiteral("Северный"));
    // Once the signal fires, the list is filtered to landfill 1, which has no periods yet.
    emit poligon->OnSelectChange();
    EXPECT_EQ(list.recordCount(), 0);
    click(*window, "InsertButton");
    // The new period takes the filter's landfill and today for both dates.
    EXPECT_EQ(stored("select poligon || ' ' || begindt || ' ' || enddt from closedperiod where ind > 1"),
              QStringLiteral("1 %1 %1").arg(QDate::currentDate().toString(Qt::ISODate)));
    EXPECT_EQ(window->grid()->displayText(0, 0), QStringLiteral("Северный"));

    QAbstractButton* add = control<QAbstractButton>(*window, "InsertButton");
    QAbstractButton* edit = control<QAbstractButton>(*window, "EditButton");
    // The first click starts an edit and disables adding; the second posts it and enables adding
    // again.
    click(*window, "EditButton");
    EXPECT_EQ(list.state(), db::DataSet::State::Edit);
    EXPECT_FALSE(add->isEnabled());
    list.setFieldValue(QStringLiteral("enddt"), QDate(2030, 1, 31));
    click(*window, "EditButton");
    EXPECT_FALSE(list.isEditing());
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(stored("select enddt from closedperiod where ind > 1"), QStringLiteral("2030-01-31"));

    QTableView* view = window->grid()->view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QList<int> columns;
    // Enter moves from column 0 to 1 to 2, and past the last column it starts a new row back at
    // column 0.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(view, Qt::Key_Return);
        columns << view->currentIndex().column();
    }
    EXPECT_EQ(columns, (QList<int>{1, 2, 0}));
    // While the new row is pending, Edit is disabled and Add stays enabled.
    EXPECT_EQ(list.state(), db::DataSet::State::Insert);
    EXPECT_EQ(list.recordCount(), 2);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(add->isEnabled());

    // Closing tries to post the row without a landfill: the first message reports the refusal and
    // is answered Ok, and the second is answered Yes, which gives the row up.
    widgets::MessageInterceptor messages({QMessageBox::Ok, QMessageBox::Yes});
    click(*window, "CloseButton");
    ASSERT_EQ(messages.requests().size(), 2);
    EXPECT_TRUE(messages.requests()[0].text.contains(QStringLiteral("Не выбран полигон")));
    EXPECT_FALSE(window->isVisible()) << "the row given up, the window closes";
    // Only the seeded period and the one added above are stored.
    EXPECT_EQ(stored("select count(*) from closedperiod"), QStringLiteral("2"));
}
