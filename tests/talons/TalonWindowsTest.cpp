// The talon windows offscreen against a demo database: the issue window's checks (its period among
// them), generation with a stop between blocks and its preview; the journal's ranges and the range
// detail's deletion.
#include "refdata/ui/FDBPoligonInterface.h"
#include "support/DemoSession.h"

#include "db/DataSet.h"
#include "db/DefaultTemplates.h"
#include "frame/WindowContext.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/TemplateStore.h"
#include "reports/engine/PreparedDocument.h"
#include "reports/engine/ui/ReportPreview.h"
#include "support/Controls.h"
#include "talons/ui/ListAktInDetail.h"
#include "talons/ui/PrintNewTalonProm.h"
#include "talons/ui/PrintNewTalonTKO.h"
#include "talons/ui/TalonsPromList.h"
#include "talons/ui/TalonsTKOList.h"
#include "widgets/BalloonHint.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vorlan;
using vorlan::testing::control;
using namespace vorlan::talons;

namespace {

// Runs the talon journals and issue windows offscreen against a demo session database, and checks
// what they write to TALONS and what dialogs they open. SetUpTestSuite installs the default
// templates once, after the base suite setup has made the demo database. SetUp then gives each
// test a template store with its document cache loaded and a landfill selection object, and
// context() hands both, with the database, to every window. Dialogs and message boxes are caught
// by interceptors that answer or reject them, so no user is needed. The two template helpers hold
// the checks that the municipal (TKO) and industrial (Prom) cases share.
class TalonWindowsTest : public vorlan::testing::DemoSessionTest<TalonWindowsTest> {
public:
    static constexpr char kDemoName[] = "talonwindows";
    static constexpr int kDemoActs = 400;
    // Runs once per suite; the base setup must come first, because it is what makes demo->db
    // available.
    static void SetUpTestSuite() {
        DemoSessionTest::SetUpTestSuite();
        db::installDefaultTemplates(*demo->db, db::defaultTemplatesDir());
    }

protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        // Rebuilt for every test over the same database, so templates loaded here see whatever
        // earlier tests left in it.
        m_store = std::make_unique<reports::TemplateStore>(*m_fdb);
        m_store->LoadDocumentCache();
        m_selection = std::make_unique<refdata::FDBPoligonInterface>(*m_fdb);
    }
    void TearDown() override {
        // The selection, built over *m_fdb, is released ahead of the base teardown; m_store lives
        // on until the fixture object is destroyed.
        m_selection.reset();
        DemoSessionTest::TearDown();
    }
    // Every window built from this context shares this test's store and selection.
    frame::WindowContext context() { return {*m_fdb, m_store.get(), m_selection.get()}; }
    // Takes the first column of the first row of a query without parameters; a null result, such
    // as min() over no rows, becomes 0, which is why callers check their ids with ASSERT_GT.
    int count(const QString& sql) { return m_fdb->readValue({sql, {}}).toInt(); }

    // What both talon journals do alike: the period at creation, the end kept from going before the
    // start, the list rebuilt on each change, the issue window opened on the period's whole months,
    // the reprint's message without a current row and its issue window preset from the current row.
    // `talons` counts the talons of the journal's kind valid in the period :D1..:D2; `numbers` are the
    // list's fields that preset the issue window's number boxes.
    template <typename Journal, typename Issue>
    void journalBasics(const QString& talons, const QString& noRowMessage, const QStringList& numbers,
                       bool reopensAfterIssue) {
        Journal form(context());
        const QDate today = QDate::currentDate();
        const QDate monthStart(today.year(), today.month(), 1);
        // The box that control() returns by name must be the first one findChild finds under that
        // name; `template` is needed because the form's type depends on Journal.
        for (widgets::DateBox* box :
             {control<widgets::DateBox>(form, "DT1"),
              control<widgets::DateBox>(form, "DT2")}) // the shared date box, as the rights find it
            EXPECT_EQ(form.template findChild<widgets::DateBox*>(box->objectName()), box);
        EXPECT_EQ(control<widgets::DateBox>(form, "DT1")->date(), monthStart);
        // The default period runs from the first of the current month to the last day of the next
        // one: two months on from the start, less a day.
        EXPECT_EQ(control<widgets::DateBox>(form, "DT2")->date(), monthStart.addMonths(2).addDays(-1));
        form.show(); // builds the list

        // A start after the end moves the end along; no talon is valid that late.
        const QDate late = monthStart.addMonths(6);
        // Moving the start six months ahead drags the end to the same day, and the list rebuilt
        // for that single day is empty.
        control<widgets::DateBox>(form, "DT1")->setDate(late);
        EXPECT_EQ(control<widgets::DateBox>(form, "DT2")->date(), late);
        EXPECT_EQ(form.grid()->rowCount(), 0);
        {
            // With no current row, a reprint gives exactly one message and opens no issue window;
            // the dialog interceptor would reject one if it did open, so a wrong open cannot block
            // the test.
            widgets::MessageInterceptor messages;
            widgets::DialogInterceptor issue([](QDialog& d) { d.reject(); });
            form.RePrintButtonClick();
            ASSERT_EQ(messages.requests().size(), 1);
            EXPECT_EQ(messages.requests()[0].text, noRowMessage);
            EXPECT_EQ(issue.count(), 0);
        }

        // Mid-month dates: the list holds the talons valid on some day of the period.
        const QDate from = monthStart.addMonths(-1).addDays(14), to = monthStart.addDays(9);
        control<widgets::DateBox>(form, "DT1")->setDate(from);
        control<widgets::DateBox>(form, "DT2")->setDate(to);
        const int valid =
            m_fdb->readValue({talons, {{QStringLiteral("D1"), from}, {QStringLiteral("D2"), to}}}).toInt();
        ASSERT_GT(valid, 0);
        widgets::DataGrid* grid = form.grid();
        // The industrial journal has one number field and one row per talon, so its row count is
        // compared. The municipal journal shows ranges, so its FCOUNT footer total is used
        // instead, with spaces stripped so that a grouped figure like "1 234" parses.
        const int shown =
            numbers.size() == 1
                ? grid->rowCount()
                : grid->footerText(grid->columnIndex(QStringLiteral("FCOUNT"))).remove(u' ').toInt();
        EXPECT_EQ(shown, valid);

        // From here on the spy counts resets of the journal's list, to tell whether closing the
        // issue window reopened it.
        QSignalSpy reopened(&form.list(), &db::DataSet::reset);
        QDate issueFrom, issueTo;
        {
            widgets::DialogInterceptor issue([&](QDialog& d) {
                auto* window = qobject_cast<Issue*>(&d);
                ASSERT_NE(window, nullptr);
                issueFrom = control<widgets::DateBox>(*window, "dtBeg")->date();
                issueTo = control<widgets::DateBox>(*window, "dtEnd")->date();
                d.reject();
            });
            form.PrintNewButtonClick();
            EXPECT_EQ(issue.count(), 1);
        }
        // The issue window widens the period to whole months: the 15th of the previous month
        // becomes its 1st, and the 10th of this month becomes this month's last day.
        EXPECT_EQ(issueFrom, QDate(from.year(), from.month(), 1));
        EXPECT_EQ(issueTo, monthStart.addMonths(1).addDays(-1));
        // Only the industrial case passes true here, so only that journal is expected to reopen
        // its list after the issue window closes.
        EXPECT_EQ(reopened.count() > 0, reopensAfterIssue);

        grid->setCurrentRow(0);
        QList<int> expected, preset;
        // Row 0's number fields, in the order given by `numbers`, are what the issue window's
        // number boxes must show.
        for (const QString& field : numbers)
            expected << grid->value(0, field).toInt();
        {
            widgets::DialogInterceptor issue([&](QDialog& d) {
                auto* window = qobject_cast<Issue*>(&d);
                ASSERT_NE(window, nullptr);
                // spinEdit2 is null for the industrial window, so `preset` collects one value
                // there and two for the municipal window, in the same order as `expected`.
                for (auto* box : {control<QSpinBox>(*window, "SpinEdit1"), spinEdit2(window)})
                    if (box) preset << box->value();
                d.reject();
            });
            form.RePrintButtonClick();
            EXPECT_EQ(issue.count(), 1);
        }
        EXPECT_EQ(preset, expected);
    }
    // Reprints the journal's first row of a region above 0 through "Распечатать" of its issue window;
    // `first` and `last` are the row's fields bounding its numbers.
    template <typename Journal, typename Issue>
    void reprintKeepsRegions(const char* first, const char* last) {
        // Precondition: the session user's REGION is 0.
        ASSERT_EQ(m_fdb->CurrentUser.REGION, 0);
        Journal form(context());
        // A period this wide lists every talon of the journal's kind.
        control<widgets::DateBox>(form, "DT1")->setDate(QDate(2000, 1, 1));
        control<widgets::DateBox>(form, "DT2")->setDate(QDate(2099, 12, 31));
        form.show();
        widgets::DataGrid* grid = form.grid();
        int row = -1;
        // Stops at the first row whose REGION is above 0.
        for (int r = 0; r < grid->rowCount() && row < 0; ++r)
            if (grid->value(r, QStringLiteral("REGION")).toInt() > 0) row = r;
        ASSERT_GE(row, 0) << "the demo has regional talons";
        grid->setCurrentRow(row);
        const auto v = [&](const char* field) { return grid->value(row, QLatin1String(field)); };
        // Selects the talons the row covers: same FDATE, carrier and landfill, with numbers from
        // `first` to `last`. It has no region filter, so a second copy of any number under another
        // region would raise the count read after the reprint.
        const db::Statement range{
            QStringLiteral("select NOMER, REGION, DATAKEY from TALONS where FDATE=:F and CARRIER=:C and "
                           "POLIGON=:P and NOMER between :A and :B order by NOMER"),
            {{QStringLiteral("F"), v("FDATE")},
             {QStringLiteral("C"), v("CARRIER")},
             {QStringLiteral("P"), v("POLIGON")},
             {QStringLiteral("A"), v(first)},
             {QStringLiteral("B"), v(last)}}};
        const auto read = [&] {
            QList<QStringList> rows;
            m_fdb->read(range, [&](const db::Query& q) {
                rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
            });
            return rows;
        };
        const QList<QStringList> before = read();
        // Numbers in a row are contiguous, with one talon each; for example MINN 1 and MAXN 50
        // give 50 rows. The industrial call passes NOMER twice, which gives one row.
        ASSERT_EQ(before.size(), v(last).toInt() - v(first).toInt() + 1);

        // Handles every dialog the reprint opens. Inside the issue window, Button1Click prints
        // without any message and opens the preview, which this same interceptor rejects; then the
        // issue window itself is rejected.
        widgets::DialogInterceptor dialogs([&](QDialog& d) {
            if (auto* issue = qobject_cast<Issue*>(&d)) {
                widgets::MessageInterceptor messages;
                issue->Button1Click();
                EXPECT_TRUE(messages.requests().isEmpty());
            }
            d.reject(); // the issue window after printing, and the preview
        });
        form.RePrintButtonClick();
        const QList<QStringList> after = read();
        ASSERT_EQ(after.size(), before.size());
        // After the reprint each talon keeps its number and region, but its DATAKEY has changed.
        for (int i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i][0], before[i][0]);
            EXPECT_EQ(after[i][1], before[i][1]) << "region of talon " << after[i][0].toStdString();
            EXPECT_NE(after[i][2], before[i][2]) << "code of talon " << after[i][0].toStdString();
        }
    }
    // Overload resolution on the Issue type picks the second box only for the municipal window.
    static QSpinBox* spinEdit2(TPrintTalonTKOForm* window) { return control<QSpinBox>(*window, "SpinEdit2"); }
    static QSpinBox* spinEdit2(TPrintTalonPromForm*) { return nullptr; }

    // Both are recreated in each SetUp.
    std::unique_ptr<reports::TemplateStore> m_store;
    std::unique_ptr<refdata::FDBPoligonInterface> m_selection;
};

TEST_F(TalonWindowsTest, IssueWindowChecksInOrder) {
    // A fresh window with no preset, so no carrier or landfill is chosen yet.
    TPrintTalonTKOForm form(context());
    struct Case {
        int from, to;
        bool carrier, poligon;
        const char* message;
    };
    // Each case passes the checks listed before it, so the single message it gets shows where the
    // checks stop: number 0 first, then from above to, then no carrier, then a carrier but no
    // landfill. The landfill message's trailing space is compared as it is.
    const Case cases[] = {
        {0, 5, false, false, "Номер должен быть больше нуля."},
        {5, 3, false, false, "Значение ОТ должно быть меньше значения ДО."},
        {1, 3, false, false, "Выбери Контрагента !"},
        {1, 3, true, false, "Выбери Полигон ! "},
    };
    // None of the refused presses may write a talon.
    const int before = count(QStringLiteral("select count(*) from TALONS"));
    for (const Case& c : cases) {
        control<QSpinBox>(form, "SpinEdit1")->setValue(c.from);
        control<QSpinBox>(form, "SpinEdit2")->setValue(c.to);
        if (c.carrier)
            control<refdata::TCARRIERSSelectBox>(form, "KontragentBox")
                ->Select(1, QStringLiteral("Перевозчик"));
        widgets::MessageInterceptor messages;
        form.Button1Click();
        ASSERT_EQ(messages.requests().size(), 1) << c.message;
        EXPECT_EQ(messages.requests()[0].text, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from TALONS")), before);
}

// "Стоп" pressed while the first block is written: that block stays and is printed, the rest is not
// written.
TEST_F(TalonWindowsTest, GenerationStopsBetweenBlocksAndPrintsWhatWasWritten) {
    TPrintTalonTKOForm form(context());
    const QDate beg(2030, 1, 1), end(2030, 1, 31);
    // Asks for numbers 1 to 120 starting on `beg`; only 50 of them are expected to be written.
    form.presetRange(1, 120, beg, end, 2, QStringLiteral("Полигон"), 3, QStringLiteral("Перевозчик"), 0);
    QStringList captions;
    // A zero timer fires only when the event loop runs. That happens while Button1Click is
    // generating, between blocks, and there the timer records the button caption and presses Stop.
    QTimer::singleShot(0, control<QPushButton>(form, "StopButton"), [&] {
        captions << control<QPushButton>(form, "Button1")->text();
        control<QPushButton>(form, "StopButton")->click();
    });
    QString documentName;
    widgets::DialogInterceptor previews([&](QDialog& d) {
        auto* preview = qobject_cast<reports::ReportPreview*>(&d);
        ASSERT_NE(preview, nullptr);
        documentName = preview->document().name();
        d.reject();
    });
    widgets::MessageInterceptor messages;
    form.Button1Click();
    EXPECT_TRUE(messages.requests().isEmpty());
    // One caption means the timer fired once, and "50" shows the first block held 50 talons by
    // then.
    EXPECT_EQ(captions, QStringList{QStringLiteral("Генерируем талоны: 50")});
    EXPECT_TRUE(form.lastOutcome().stopped);
    EXPECT_EQ(previews.count(), 1);
    // The preview covers only what was written, numbers 1 to 50.
    EXPECT_EQ(documentName, QStringLiteral("Талоны с № 1 по 50"));
    // After the stop the window switches to printing: Button1 is enabled with the print caption,
    // and Stop is disabled.
    EXPECT_EQ(control<QPushButton>(form, "Button1")->text(), QStringLiteral("Распечатать"));
    EXPECT_TRUE(control<QPushButton>(form, "Button1")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(form, "StopButton")->isEnabled());
    EXPECT_EQ(count(QStringLiteral("select count(*) from TALONS where FDATE='2030-01-01'")), 50);
}

// The industrial issue window: its checks in order, an issue of new talons numbered on from the
// landfill's year and printed, and the reprint of one of them with every field locked.
TEST_F(TalonWindowsTest, IndustrialIssueChecksIssuesAndReprints) {
    // Takes the lowest carrier of FTYPE 1, then the lowest landfill in that carrier's region;
    // either id is 0 if none exists.
    const int carrier = count(QStringLiteral("select min(IND) from CARRIERS where FTYPE=1"));
    const int poligon =
        count(QStringLiteral(
                  "select min(P.IND) from POLIGONS P join CARRIERS C on C.REGION=P.REGION where C.IND=%1")
                  .arg(carrier));
    ASSERT_GT(carrier, 0);
    ASSERT_GT(poligon, 0);
    session::LoadFKKOCach(*m_fdb); // the program loads the waste types at start-up
    ASSERT_FALSE(m_fdb->FKKOCach.isEmpty());
    // The first cached waste type is used to fill the waste-class box.
    const refdata::TFKKO& waste = m_fdb->FKKOCach.first();
    const QDate beg(2031, 3, 1), end(2031, 3, 31);
    // TARIF 7, the landfill and the period's start date together pick out only this test's talons.
    const QString issued =
        QStringLiteral("select count(*) from TALONS where FDATE='2031-03-01' and TARIF=7 and POLIGON=%1")
            .arg(poligon);

    TPrintTalonPromForm form(context());
    form.presetPeriod(beg, end);
    struct Case {
        int number;
        bool carrier, poligon;
        const char* message;
    };
    // The same order as the municipal checks, with a single number box; these messages differ from
    // the municipal ones in spacing and punctuation, and they are compared exactly.
    const Case cases[] = {
        {0, true, true, "Номер должен быть больше нуля."},
        {2, false, false, "Выбери Контрагента!"},
        {2, true, false, "Выбери Полигон!"},
        {2, true, true, "Укажите класс отходов!"},
    };
    for (const Case& c : cases) {
        // A separate window for each case, so selections made for one case do not carry over to
        // the next.
        TPrintTalonPromForm window(context());
        control<QSpinBox>(window, "SpinEdit1")->setValue(c.number);
        if (c.carrier)
            control<refdata::TCARRIERSSelectBox>(window, "KontragentBox")
                ->Select(carrier, QStringLiteral("Контрагент"));
        if (c.poligon)
            control<refdata::TPoligonSelectBox>(window, "PoligonBox")
                ->Select(poligon, QStringLiteral("Полигон"));
        widgets::MessageInterceptor messages;
        window.Button1Click();
        ASSERT_EQ(messages.requests().size(), 1) << c.message;
        EXPECT_EQ(messages.requests()[0].text, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(count(issued), 0);

    int pages = -1;
    // Stays active for the reprint too, so previews.count() counts both prints and `pages` holds
    // the last one's page count.
    widgets::DialogInterceptor previews([&](QDialog& d) {
        auto* preview = qobject_cast<reports::ReportPreview*>(&d);
        ASSERT_NE(preview, nullptr);
        pages = preview->document().pageCount();
        d.reject();
    });
    control<refdata::TCARRIERSSelectBox>(form, "KontragentBox")
        ->Select(carrier, QStringLiteral("Контрагент"));
    control<refdata::TPoligonSelectBox>(form, "PoligonBox")->Select(poligon, QStringLiteral("Полигон"));
    control<refdata::TSpravochikSelectBox>(form, "KlassPromSpr")
        ->setSelectedArray({{qint32(waste.IND), waste.Fname, QString::number(waste.CLASSOP)}});
    control<QSpinBox>(form, "SpinEdit1")->setValue(2);
    {
        widgets::MessageInterceptor messages;
        form.Button1Click();
        EXPECT_TRUE(messages.requests().isEmpty());
    }
    EXPECT_EQ(form.lastOutcome().written, 2);
    // The two talons are numbered one after the other.
    EXPECT_EQ(form.lastOutcome().maxNom, form.lastOutcome().minNom + 1);
    EXPECT_EQ(count(issued), 2);
    EXPECT_EQ(previews.count(), 1);
    EXPECT_GT(pages, 0);

    // The reprint of the first: same number, every field locked, nothing new written.
    TPrintTalonPromForm reprint(context());
    // Finds the IND of the first issued talon by its number.
    const qint64 ind =
        m_fdb
            ->readValue({QStringLiteral("select IND from TALONS where FDATE='2031-03-01' and "
                                        "TARIF=7 and POLIGON=:P and NOMER=:N"),
                         {{QStringLiteral("P"), poligon}, {QStringLiteral("N"), form.lastOutcome().minNom}}})
            .toLongLong();
    ASSERT_GT(ind, 0);
    // The waste ids are passed as a comma-wrapped list, ",id,".
    reprint.presetTalon(ind, form.lastOutcome().minNom, beg, end, poligon, QStringLiteral("Полигон"), carrier,
                        QStringLiteral("Контрагент"), 0 /* issued above by the administrator */,
                        QStringLiteral(",%1,").arg(waste.IND));
    reprint.show();
    // In reprint mode the number box is labelled for a single number.
    EXPECT_EQ(control<QLabel>(reprint, "NumberLabel")->text(), QStringLiteral("Номер"));
    // Every input is locked; only Button1 stays enabled, to print.
    for (QWidget* w : std::initializer_list<QWidget*>{
             control<widgets::DateBox>(reprint, "dtBeg"), control<widgets::DateBox>(reprint, "dtEnd"),
             control<refdata::TCARRIERSSelectBox>(reprint, "KontragentBox"),
             control<refdata::TPoligonSelectBox>(reprint, "PoligonBox"),
             control<refdata::TSpravochikSelectBox>(reprint, "KlassPromSpr"),
             control<QSpinBox>(reprint, "SpinEdit1")})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(control<QPushButton>(reprint, "Button1")->isEnabled());
    reprint.Button1Click();
    // The reprint keeps the talon's number, writes nothing new, and opens a second preview.
    EXPECT_EQ(reprint.lastOutcome().minNom, form.lastOutcome().minNom);
    EXPECT_EQ(count(issued), 2);
    EXPECT_EQ(previews.count(), 2);
}

// The issue windows take the period in the shared date box; the end may be typed from the start to a
// year after it. A period beyond that (a reprint's stored one, say) is refused at printing with a
// message, and no talon is written.
TEST_F(TalonWindowsTest, IssueWindowsRefuseAnEndMoreThanAYearAfterTheStart) {
    const int carrier = count(QStringLiteral("select min(IND) from CARRIERS where FTYPE=1"));
    const int poligon =
        count(QStringLiteral(
                  "select min(P.IND) from POLIGONS P join CARRIERS C on C.REGION=P.REGION where C.IND=%1")
                  .arg(carrier));
    session::LoadFKKOCach(*m_fdb);
    ASSERT_FALSE(m_fdb->FKKOCach.isEmpty());
    const refdata::TFKKO& waste = m_fdb->FKKOCach.first();
    // With this start the latest allowed end is exactly a year later, 01.02.2028; 02.02.2028 is a
    // day past it.
    const QDate beg(2027, 2, 1);
    struct Case {
        const char* name;
        QDate end;
        const char* message;
    };
    const Case cases[] = {
        {"a year and a day", QDate(2028, 2, 2),
         "Талоны выдаются не больше чем на год: конец периода 02.02.2028 позже 01.02.2028."},
        {"the end slipped into 2202", QDate(2202, 11, 3),
         "Талоны выдаются не больше чем на год: конец периода 03.11.2202 позже 01.02.2028."},
        {"the end before the start", QDate(2027, 1, 31),
         "Конец периода 31.01.2027 раньше его начала 01.02.2027."},
    };
    const QString all = QStringLiteral("select count(*) from TALONS");
    const int before = count(all);
    // Every print here is refused, so this interceptor should never see a preview.
    widgets::DialogInterceptor previews([](QDialog& d) { d.reject(); });
    // An ASSERT inside this lambda returns only from the lambda, so the loop goes on with the
    // other window and cases. The end is expected exactly as preset, even 2202, so refusing it is
    // left to the print.
    const auto refused = [&](const Case& c, TalonIssueWindow& window, const std::function<void()>& print) {
        // The rights find the date boxes by these names.
        ASSERT_NE(control<widgets::DateBox>(window, "dtBeg"), nullptr);
        EXPECT_EQ(control<widgets::DateBox>(window, "dtEnd")->date(), c.end)
            << c.name << ": the program's date is taken as it is";
        widgets::MessageInterceptor messages;
        print();
        ASSERT_EQ(messages.requests().size(), 1) << c.name;
        EXPECT_EQ(messages.requests()[0].text, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(count(all), before) << c.name;
    };
    for (const Case& c : cases) {
        TPrintTalonTKOForm tko(context());
        tko.presetRange(1, 3, beg, c.end, poligon, QStringLiteral("Полигон"), carrier,
                        QStringLiteral("Контрагент"), 0);
        refused(c, tko, [&] { tko.Button1Click(); });
        // The industrial window gets carrier, landfill and waste filled first, so that the period
        // check is the one that produces the message.
        TPrintTalonPromForm prom(context());
        prom.presetPeriod(beg, c.end);
        control<refdata::TCARRIERSSelectBox>(prom, "KontragentBox")
            ->Select(carrier, QStringLiteral("Контрагент"));
        control<refdata::TPoligonSelectBox>(prom, "PoligonBox")->Select(poligon, QStringLiteral("Полигон"));
        control<refdata::TSpravochikSelectBox>(prom, "KlassPromSpr")
            ->setSelectedArray({{qint32(waste.IND), waste.Fname, QString::number(waste.CLASSOP)}});
        refused(c, prom, [&] { prom.Button1Click(); });
    }
    EXPECT_EQ(previews.count(), 0);

    // Typed: an end past a year after the start is refused at once, the end a year after it is taken,
    // and a new start moves the end's range along.
    TPrintTalonTKOForm window(context());
    // presetPeriod limits the end box to the range from the start to a year after it.
    window.presetPeriod(beg, QDate(2027, 2, 28));
    EXPECT_EQ(control<widgets::DateBox>(window, "dtEnd")->minimumDate(), beg);
    EXPECT_EQ(control<widgets::DateBox>(window, "dtEnd")->maximumDate(), QDate(2028, 2, 1));
    window.show();
    // Typing a date one day past the maximum leaves the previous end in place and shows a balloon
    // hint on the box.
    control<widgets::DateBox>(window, "dtEnd")->selectAll();
    QTest::keyClicks(control<widgets::DateBox>(window, "dtEnd"), QStringLiteral("02022028"));
    EXPECT_EQ(control<widgets::DateBox>(window, "dtEnd")->date(), QDate(2027, 2, 28));
    EXPECT_NE(widgets::BalloonHintOf(control<widgets::DateBox>(window, "dtEnd")), nullptr);
    control<widgets::DateBox>(window, "dtEnd")->selectAll();
    // The maximum itself is accepted.
    QTest::keyClicks(control<widgets::DateBox>(window, "dtEnd"), QStringLiteral("01022028"));
    EXPECT_EQ(control<widgets::DateBox>(window, "dtEnd")->date(), QDate(2028, 2, 1));
    control<widgets::DateBox>(window, "dtBeg")->selectAll();
    // A new start moves both limits of the end box: its minimum becomes the new start and its
    // maximum a year after it.
    QTest::keyClicks(control<widgets::DateBox>(window, "dtBeg"), QStringLiteral("01062027"));
    EXPECT_EQ(control<widgets::DateBox>(window, "dtBeg")->date(), QDate(2027, 6, 1));
    EXPECT_EQ(control<widgets::DateBox>(window, "dtEnd")->minimumDate(), QDate(2027, 6, 1));
    EXPECT_EQ(control<widgets::DateBox>(window, "dtEnd")->maximumDate(), QDate(2028, 6, 1));
}

TEST_F(TalonWindowsTest, MunicipalJournalFiltersAndButtons) {
    // Municipal talons have TARIF below 4, are shown as ranges and preset two number boxes;
    // closing the issue window does not reopen the list.
    journalBasics<TTalonsTKOListForm, TPrintTalonTKOForm>(
        QStringLiteral("select count(*) from TALONS where TARIF<4 and FDATE<=:D2 and FDATE_END>=:D1"),
        QStringLiteral("Укажите даипазон который надо распечатать"),
        {QStringLiteral("MINN"), QStringLiteral("MAXN")}, false);
}

TEST_F(TalonWindowsTest, IndustrialJournalFiltersAndButtons) {
    // Industrial talons have TARIF above 3, one NOMER per row; closing the issue window reopens
    // the list.
    journalBasics<TTalonsPromListForm, TPrintTalonPromForm>(
        QStringLiteral("select count(*) from TALONS where TARIF>3 and FDATE<=:D2 and FDATE_END>=:D1"),
        QStringLiteral("Укажите талон, который необходимо распечатать"), {QStringLiteral("NOMER")}, true);
}

// A user of all regions (the demo administrator) reprints regional talons from each journal: they get
// new codes under their own region, and no second set of the numbers appears under region 0.
TEST_F(TalonWindowsTest, MunicipalRangeReprintByAUserOfAllRegionsReplacesTheCodes) {
    // The range's bounds are the row's MINN and MAXN fields.
    reprintKeepsRegions<TTalonsTKOListForm, TPrintTalonTKOForm>("MINN", "MAXN");
}

TEST_F(TalonWindowsTest, IndustrialReprintByAUserOfAllRegionsReplacesTheCode) {
    // A single number is both bounds, so the range holds one talon.
    reprintKeepsRegions<TTalonsPromListForm, TPrintTalonPromForm>("NOMER", "NOMER");
}

TEST_F(TalonWindowsTest, JournalRangesAndDetailDeletion) {
    TTalonsTKOListForm form(context());
    control<widgets::DateBox>(form, "DT1")->setDate(QDate(2000, 1, 1));
    control<widgets::DateBox>(form, "DT2")->setDate(QDate(2099, 12, 31));
    form.show();
    // Rebuilds the list again after show(), over the wide period.
    form.refresh();
    widgets::DataGrid* grid = form.grid();
    ASSERT_GT(grid->rowCount(), 0);
    // Column 6 has a two-level header joined with '|', and its footer totals every municipal talon
    // in the database.
    EXPECT_EQ(grid->columnTitle(6), QStringLiteral("Номера талонов|Итого, шт."));
    EXPECT_FALSE(control<QAbstractButton>(form, "PrintNewButton")->isEnabled()); // the rights enable it
    const int talons = count(QStringLiteral("select count(*) from TALONS where TARIF<4"));
    EXPECT_EQ(grid->footerText(6).remove(u' ').toInt(), talons);

    grid->setCurrentRow(0);
    const int minN = grid->value(0, QStringLiteral("MINN")).toInt();
    const int maxN = grid->value(0, QStringLiteral("MAXN")).toInt();
    int shown = -1, afterDelete = -1;
    QString month;
    // The detail shows one row per talon of the range. Ctrl+Delete on its grid view asks for
    // confirmation once, the interceptor answers Yes, and the row count drops by one.
    widgets::DialogInterceptor details([&](QDialog& d) {
        auto* detail = qobject_cast<TListAktInDetailForm*>(&d);
        ASSERT_NE(detail, nullptr);
        month = control<QLabel>(*detail, "Label1")->text();
        shown = detail->grid()->rowCount();
        detail->grid()->setCurrentRow(0);
        widgets::MessageInterceptor answers({QMessageBox::Yes});
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        QCoreApplication::sendEvent(detail->grid()->view(), &press);
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(answers.requests()[0].text, QStringLiteral("Удалить запись ?"));
        EXPECT_EQ(answers.requests()[0].caption, QStringLiteral("Внимание"));
        afterDelete = detail->grid()->rowCount();
        d.reject();
    });
    // The double click opens the detail of the current row as a dialog, which the interceptor
    // above handles.
    form.DBGridEh1DblClick();
    const QDate fdate = grid->value(0, QStringLiteral("FDATE")).toDate();
    // The month in the label is not zero-padded, since QString::arg formats the ints as they are.
    EXPECT_EQ(month, QStringLiteral("Месяц %1.%2").arg(fdate.month()).arg(fdate.year()));
    EXPECT_EQ(shown, maxN - minN + 1);
    EXPECT_EQ(afterDelete, shown - 1);
    // The deletion reaches the database: one fewer municipal talon.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TALONS where TARIF<4")), talons - 1);
}

} // namespace
