// The report windows of the act register offscreen: the menu, the controls and their rules, the checks
// before building, and the variables that reach the report engine.
#include "RegisterFixture.h"

#include "acts/ui/ActReportForms.h"
#include "acts/ui/TAkt_Form.h"
#include "acts/ui/TGPrintForm.h"
#include "db/DefaultTemplates.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "refdata/ui/SelectForm1.h"
#include "reports/TemplateStore.h"
#include "reports/engine/PreparedDocument.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/ReportPreview.h"
#include "session/Caches.h"
#include "support/Controls.h"
#include "talons/ui/PrintNewTalonProm.h"
#include "talons/ui/PrintNewTalonTKO.h"
#include "talons/ui/TalonsPromList.h"
#include "talons/ui/TalonsTKOList.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>

using namespace vorlan;
using vorlan::testing::control;
using namespace vorlan::acts;

namespace {

// Adds a report template store to the register fixture. Only the tests that build a report call
// loadTemplates; the others never create a store.
class ActReportForms : public vorlan::testing::RegisterFixture {
protected:
    // Installs the default templates into the demo database and then loads them into a new store.
    // m_templates is left pointing at that store, so the windows under test read their templates
    // from it.
    void loadTemplates() {
        // Static, so the install into demo->db runs only on the first call in the process; later
        // tests reuse the rows already written.
        static bool installed = false;
        if (!installed) db::installDefaultTemplates(*demo->db, db::defaultTemplatesDir());
        installed = true;
        // Each test gets a new store built over m_fdb, because the previous test's store was reset
        // in TearDown.
        m_store = std::make_unique<reports::TemplateStore>(*m_fdb);
        m_store->LoadDocumentCache();
        m_templates = m_store.get();
    }
    // m_templates points into m_store, so it is cleared before the store is destroyed and before
    // the base fixture tears down.
    void TearDown() override {
        m_templates = nullptr;
        m_store.reset();
        RegisterFixture::TearDown();
    }
    std::unique_ptr<reports::TemplateStore> m_store;
};

// Checks the five menu captions in order. Each action opens its own window class modally, carrying
// the register's DT1/DT2 period. With interface type 2, only the limit report opens.
TEST_F(ActReportForms, MenuOpensEachWindowModallyWithTheRegistersPeriod) {
    auto form = open();
    // The actions keep the order of the captions and of classes[], so index i names the same
    // report in all three.
    const QList<QAction*> actions = form->findChild<QMenu*>("ReportsMenu")->actions();
    QStringList captions;
    for (QAction* a : actions)
        captions << a->text();
    EXPECT_EQ(captions,
              QStringList({"Отчет по актам", "Отчет по изменениям актов", "Отчет по нелегитимным рейсам ",
                           "Отчет по лимитам", "Отчет по актам (ПРОМ)"}));
    // The register's period, which each opened window is expected to copy.
    form->findChild<widgets::DateBox*>("DT1")->setDate(QDate(2024, 3, 5));
    form->findChild<widgets::DateBox*>("DT2")->setDate(QDate(2024, 4, 7));
    const char* const classes[] = {"vorlan::acts::TReportFrm", "vorlan::acts::TReportFrmIzmAct",
                                   "vorlan::acts::TReportLegitimateRoute", "vorlan::acts::TfmReportLimit",
                                   "vorlan::acts::TReportFrmProm"};
    // INTERFASEID is set on the current user before the actions fire; both types run the whole
    // menu.
    for (int interfaceType : {1, 2}) {
        m_fdb->CurrentUser.INTERFASEID = uint8_t(interfaceType);
        for (int i = 0; i < actions.size(); ++i) {
            QString opened;
            QDate from, to;
            // Created for each action, so count() is 0 or 1 for that trigger alone. The handler
            // records the dialog's class and period and checks that it is modal.
            widgets::DialogInterceptor seen([&](QDialog& d) {
                opened = QString::fromLatin1(d.metaObject()->className());
                from = d.findChild<widgets::DateBox*>("DT1")->date();
                to = d.findChild<widgets::DateBox*>("DT2")->date();
                EXPECT_TRUE(d.isModal());
            });
            actions[i]->trigger();
            // Under type 1 every action opens a window; under type 2 only the fourth one, the
            // limit report at i == 3.
            const bool available = interfaceType != 2 || i == 3;
            EXPECT_EQ(seen.count(), available ? 1 : 0) << i << " type " << interfaceType;
            if (!available) continue;
            EXPECT_EQ(opened, classes[i]);
            // The limit window keeps months: 5 March and 7 April arrive only as March and April,
            // so just the months are compared.
            if (i == 3) { // months only
                EXPECT_EQ(from.month(), 3);
                EXPECT_EQ(to.month(), 4);
            } else {
                EXPECT_EQ(from, QDate(2024, 3, 5));
                EXPECT_EQ(to, QDate(2024, 4, 7));
            }
        }
    }
}

// Default values and enable rules of each report window's controls, with each window built
// directly rather than through the menu.
TEST_F(ActReportForms, ControlsAndTheirRules) {
    TReportFrm acts(context());
    EXPECT_EQ(acts.windowTitle(), "Укажите параметры отчета");
    // Eight grouping choices, and the first, "Нет", is selected.
    EXPECT_EQ(control<QComboBox>(acts, "GroupBox")->count(), 8);
    EXPECT_EQ(control<QComboBox>(acts, "GroupBox")->currentText(), "Нет");
    EXPECT_EQ(control<QComboBox>(acts, "NoPoligon")->currentText(), "Учтено");
    EXPECT_EQ(control<QComboBox>(acts, "NoCarrier")->currentText(), "Учтено");
    EXPECT_EQ(control<QComboBox>(acts, "MassBoxBox")->currentText(), "ВСЕ");
    EXPECT_EQ(control<QComboBox>(acts, "SortBox")->currentText(), "Дата акта");
    // CheckBox4 starts in the partial third state.
    EXPECT_EQ(control<QCheckBox>(acts, "CheckBox4")->checkState(), Qt::PartiallyChecked);
    // The first tariff entry is ticked by default. GPSStatus has four entries with none ticked, so
    // CheckedValues is an empty string.
    EXPECT_TRUE(control<widgets::TCheckedComboBox>(acts, "TARIF")->GetChecked(0));
    EXPECT_EQ(control<widgets::TCheckedComboBox>(acts, "GPSStatus")->CheckedValues(), "");
    EXPECT_EQ(control<widgets::TCheckedComboBox>(acts, "GPSStatus")->Count(), 4);
    EXPECT_EQ(control<QSpinBox>(acts, "TalonTo")->maximum(), 999999);
    // CheckBox1 follows GroupBox: disabled at index 0, enabled once a grouping such as index 2 is
    // chosen, and disabled again on returning to 0.
    EXPECT_FALSE(control<QCheckBox>(acts, "CheckBox1")->isEnabled());
    control<QComboBox>(acts, "GroupBox")->setCurrentIndex(2);
    EXPECT_TRUE(control<QCheckBox>(acts, "CheckBox1")->isEnabled());
    control<QComboBox>(acts, "GroupBox")->setCurrentIndex(0);
    EXPECT_FALSE(control<QCheckBox>(acts, "CheckBox1")->isEnabled());
    // Only the act report shows Button1, captioned for form 2; the industrial and change windows
    // hide it.
    EXPECT_FALSE(control<QPushButton>(acts, "Button1")->isHidden());
    EXPECT_EQ(control<QPushButton>(acts, "Button1")->text(), "Форма №2");

    // The industrial window relabels the contractor box and sets its SType to 1. It replaces the
    // checked tariff combo with a Tarif select box that reads "Все".
    TReportFrmProm prom(context());
    EXPECT_TRUE(control<QPushButton>(prom, "Button1")->isHidden());
    EXPECT_EQ(control<QLabel>(prom, "KontragentLabel")->text(), "По контрагенту");
    EXPECT_EQ(control<refdata::TCARRIERSSelectBox>(prom, "KontragentBox")->SType(), 1);
    // Read with findChild, so the absent TARIF control comes back as nullptr.
    EXPECT_EQ(prom.findChild<widgets::TCheckedComboBox*>(QStringLiteral("TARIF")), nullptr);
    EXPECT_EQ(control<refdata::TSpravochikSelectBox>(prom, "Tarif")->text(), "Все");

    // The change report has its own title, hides Button1, CheckBox5 and CheckBox6, and adds
    // cbItsHistory and a user box.
    TReportFrmIzmAct changes(context());
    EXPECT_EQ(changes.windowTitle(), "Отчет по изменениям актов, параметры");
    EXPECT_TRUE(control<QPushButton>(changes, "Button1")->isHidden());
    EXPECT_TRUE(control<QCheckBox>(changes, "CheckBox5")->isHidden());
    EXPECT_TRUE(control<QCheckBox>(changes, "CheckBox6")->isHidden());
    ASSERT_NE(control<QCheckBox>(changes, "cbItsHistory"), nullptr);
    // cbItsHistory makes the period apply to the dates of the changes themselves, not to the acts.
    EXPECT_EQ(control<QCheckBox>(changes, "cbItsHistory")->text(), "это период самих изменений");
    ASSERT_NE(control<refdata::TSpravochikSelectBox>(changes, "UserBox"), nullptr);

    // Both limit period boxes are month boxes limited to January 2017 through December 2030.
    TfmReportLimit limit(context());
    for (widgets::DateBox* month :
         {control<widgets::DateBox>(limit, "DT1"),
          control<widgets::DateBox>(limit, "DT2")}) { // months, shown by name, typed as 12.2026
        EXPECT_EQ(month->kind(), widgets::DateBox::Kind::Month);
        EXPECT_EQ(month->minimumDate(), QDate(2017, 1, 1));
        EXPECT_EQ(month->maximumDate(), QDate(2030, 12, 31));
    }
    // A date inside a month snaps to its first day: 14 December 2026 reads back as 1 December 2026
    // and shows as "Декабрь 2026".
    control<widgets::DateBox>(limit, "DT1")->setDate(QDate(2026, 12, 14));
    EXPECT_EQ(control<widgets::DateBox>(limit, "DT1")->date(), QDate(2026, 12, 1));
    EXPECT_EQ(control<widgets::DateBox>(limit, "DT1")->text(), "Декабрь 2026");

    TReportLegitimateRoute route(context());
    // Srok starts with no choice at index -1, which settings() passes on as srok -1. ComboBox2
    // starts at "5".
    EXPECT_EQ(control<QComboBox>(route, "Srok")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>(route, "ComboBox2")->currentText(), "5");
    // The window is shown before the enable rule is checked.
    route.show();
    // ComboBox2 and Label5 follow CheckBox2: disabled while it is clear, enabled once it is
    // ticked.
    EXPECT_FALSE(control<QComboBox>(route, "ComboBox2")->isEnabled());
    control<QCheckBox>(route, "CheckBox2")->setChecked(true);
    EXPECT_TRUE(control<QComboBox>(route, "ComboBox2")->isEnabled());
    EXPECT_TRUE(control<QLabel>(route, "Label5")->isEnabled());
    EXPECT_EQ(route.settings().srok, -1);

    // The periods of the other windows: the shared date box, from 01.01.2000 to five years ahead.
    for (QDialog* window : std::initializer_list<QDialog*>{&acts, &prom, &changes, &route}) {
        for (const char* name : {"DT1", "DT2"}) {
            auto* box = window->findChild<widgets::DateBox*>(QLatin1String(name));
            ASSERT_NE(box, nullptr) << name;
            EXPECT_EQ(box->kind(), widgets::DateBox::Kind::Date);
            EXPECT_EQ(box->minimumDate(), QDate(2000, 1, 1));
            // The upper bound moves with today, so it is compared against the current date at run
            // time.
            EXPECT_EQ(box->maximumDate(), QDate::currentDate().addYears(5));
        }
    }
}

// CheckBox7 shows only when SubContractorVisible is set. A user bound to a carrier has that
// carrier put in carrierList and the carrier box hidden in the act and legitimacy windows, but not
// in the change window.
TEST_F(ActReportForms, SubContractorBoxAndCarrierUser) {
    m_fdb->SubContractorVisible = true;
    {
        TReportFrm form(context());
        // Shown so that isVisible can turn true; isHidden, used below, reads only the widget's own
        // flag.
        form.show();
        EXPECT_TRUE(control<QCheckBox>(form, "CheckBox7")->isVisible());
        control<QCheckBox>(form, "CheckBox7")->setChecked(true);
        // settings() reports both the box's visibility and its tick; the template tests show that
        // the pair includes the carrier's sub-contractors.
        EXPECT_TRUE(form.settings().subContractorBoxVisible && form.settings().subContractorBoxChecked);
    }
    // Cleared before the next window is built, so CheckBox7 is expected hidden there.
    m_fdb->SubContractorVisible = false;
    // The first non-deleted carrier, so the user's carrier is a real row.
    const int carrier = scalarInt("select first 1 IND from CARRIERS where DEL = 0 order by IND");
    m_fdb->CurrentUser.Carrier._id = carrier;
    m_fdb->CurrentUser.Carrier.Name = QStringLiteral("Перевозчик пользователя");
    TReportFrm form(context());
    form.show();
    EXPECT_FALSE(control<QCheckBox>(form, "CheckBox7")->isVisible());
    EXPECT_TRUE(control<refdata::TCARRIERSSelectBox>(form, "KontragentBox")->isHidden());
    EXPECT_FALSE(control<refdata::TCARRIERSSelectBox>(form, "KontragentBox")->isEnabled());
    EXPECT_TRUE(control<QLabel>(form, "KontragentLabel")->isHidden());
    // carrierList holds only the user's carrier id, as text.
    EXPECT_EQ(form.settings().carrierList, QString::number(carrier));
    TReportLegitimateRoute route(context());
    EXPECT_TRUE(control<refdata::TCARRIERSSelectBox>(route, "KontragentBox")->isHidden());
    EXPECT_EQ(route.settings().carrierList, QString::number(carrier));
    TReportFrmIzmAct changes(context());
    // The change report keeps the contractor box for a carrier-bound user.
    EXPECT_FALSE(control<refdata::TCARRIERSSelectBox>(changes, "KontragentBox")->isHidden());
}

// Each bad input gives exactly one message and never opens a preview.
TEST_F(ActReportForms, ChecksStopTheBuild) {
    loadTemplates();
    TReportFrm form(context());
    // Four cases: a trailing comma in the act numbers, a non-digit there, two landfills for form 2
    // (which wants one), and 1600 selected plates against the 1500 limit.
    const struct {
        const char* numbers;
        const char* poligonText;
        int form;
        const char* message;
        int plates = 0; // chosen in the vehicle box
    } cases[] = {
        {"12, 5,", "ВСЕ", kReportForm1, "Пожалуйста, уберите последнюю запятую в поле для номеров актов"},
        {"12, x5", "ВСЕ", kReportForm1, "Недопустимые символы в поле для номеров актов"},
        {"", "Полигон 1, Полигон 2", kReportForm2, "Выберите один полигон"},
        {"", "ВСЕ", kReportForm1,
         "В списке «Машины» выбрано слишком много значений: 1600, а отчет принимает не более 1500.\r\n"
         "Уменьшите список и постройте отчет снова.",
         1600},
    };
    for (const auto& c : cases) {
        // Every case sets all three inputs, so nothing from the previous case is carried over.
        control<QLineEdit>(form, "edNUMACT")->setText(QString::fromUtf8(c.numbers));
        control<refdata::TPoligonSelectBox>(form, "PoligonBox")->setText(QString::fromUtf8(c.poligonText));
        // plates is the shown list; quoted is the same plates in single quotes for SQL, e.g.
        // 'Х0ХХ','Х1ХХ'. With zero plates both joins are empty strings.
        QStringList plates, quoted;
        for (int i = 0; i < c.plates; ++i) {
            plates << QStringLiteral("Х%1ХХ").arg(i);
            quoted << u'\'' + plates.back() + u'\'';
        }
        control<NameListBox>(form, "GOS_NOMER")->setSelection(plates.join(u','), quoted.join(u','));
        // Both interceptors are new for each case, so their counts start at zero.
        widgets::MessageInterceptor messages;
        widgets::DialogInterceptor previews([](QDialog&) {});
        // Called with the form number directly, so form 2 can be chosen without a button.
        form.Button2Click(c.form);
        ASSERT_EQ(messages.requests().size(), 1) << c.message;
        EXPECT_EQ(messages.requests()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(previews.count(), 0) << c.message;
    }
}

// A form-2 build with a period, talon bound, grouping and act numbers shows one preview with
// pages. The report receives the summary text, the raw values and the SQL fragments. The limit and
// legitimacy windows then pass their own variables.
TEST_F(ActReportForms, BuildHandsTheVariablesToTheEngineAndShowsThePreview) {
    loadTemplates();
    TReportFrm form(context());
    // Twenty days back to today; DT1 later reaches the report as text in dd.MM.yyyy.
    control<widgets::DateBox>(form, "DT1")->setDate(QDate::currentDate().addDays(-20));
    control<widgets::DateBox>(form, "DT2")->setDate(QDate::currentDate());
    // Only the upper bound is set, so the summary shows talons from 0 to 500.
    control<QSpinBox>(form, "TalonTo")->setValue(500);
    control<QComboBox>(form, "GroupBox")->setCurrentIndex(5);
    control<QLineEdit>(form, "edNUMACT")->setText("1, 2");
    int pages = 0;
    widgets::MessageInterceptor messages;
    // The page count is read inside the handler, while the preview dialog is open.
    widgets::DialogInterceptor previews([&](QDialog& d) {
        if (auto* preview = qobject_cast<reports::ReportPreview*>(&d))
            pages = preview->document().pageCount();
    });
    // Button1 builds form 2, which uses the E_REP2 template.
    control<QPushButton>(form, "Button1")->click(); // form 2
    EXPECT_TRUE(messages.requests().isEmpty());
    ASSERT_EQ(previews.count(), 1);
    EXPECT_GT(pages, 0);
    const reports::Report& report = form.report();
    EXPECT_EQ(report.templateKey(), "E_REP2");
    const QString filters = report.variable("filters").toString();
    EXPECT_TRUE(filters.startsWith("<b>Группировка:</b> выключена;\r\n")) << filters.toStdString();
    EXPECT_TRUE(filters.contains("<b>Талоны:</b> от 0 до 500;\r\n"));
    // No landfill was chosen, so the summary has no landfill part.
    EXPECT_FALSE(filters.contains("<b>Полигоны:</b>"));
    EXPECT_EQ(report.variable("GroupBox"), QVariant(5));
    EXPECT_EQ(report.variable("notime"), QVariant(true));
    EXPECT_EQ(report.variable("CheckBox4"), QVariant(false));
    EXPECT_EQ(report.variable("EdNUMACT"), QVariant("1, 2"));
    // EdNUMACT goes in as a plain value, while NumActSQL and tarif_int are SQL fragments.
    // tarif_int is "0" because the first tariff entry is ticked by default.
    EXPECT_FALSE(report.isSqlFragment("EdNUMACT"));
    EXPECT_TRUE(report.isSqlFragment("NumActSQL"));
    EXPECT_TRUE(report.isSqlFragment("tarif_int"));
    EXPECT_EQ(report.variable("tarif_int"), QVariant("0"));
    EXPECT_EQ(report.variable("DT1"), QVariant(QDate::currentDate().addDays(-20).toString("dd.MM.yyyy")));

    // The limit report passes whole months as date-times.
    TfmReportLimit limit(context());
    // 10 March and 10 May widen to whole months: 1 March at 00:00 through 31 May at 23:59:59.999.
    control<widgets::DateBox>(limit, "DT1")->setDate(QDate(2024, 3, 10));
    control<widgets::DateBox>(limit, "DT2")->setDate(QDate(2024, 5, 10));
    control<QPushButton>(limit, "Button1")->click();
    // The same preview interceptor counts across all three windows, so it reads 2 here and 3 after
    // the legitimacy build.
    ASSERT_EQ(previews.count(), 2);
    EXPECT_EQ(limit.report().variable("DT1"), QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    EXPECT_EQ(limit.report().variable("DT2"),
              QVariant(QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59, 999))));

    TReportLegitimateRoute route(context());
    // Built with untouched controls: BadCar is -1 from the empty Srok, and MaxDuration is "5", the
    // text of ComboBox2.
    control<QPushButton>(route, "Button1")->click();
    ASSERT_EQ(previews.count(), 3);
    EXPECT_EQ(route.report().variable("BadCar"), QVariant(-1));
    EXPECT_EQ(route.report().variable("MaxDuration"), QVariant("5"));
    EXPECT_TRUE(messages.requests().isEmpty());
}

// The industrial report's waste types and the change report's users are chosen in the list dialog: the
// choice shows in the box, comes back ticked when the dialog opens again, and reaches the report as
// the id list and the filter summary.
TEST_F(ActReportForms, WasteTypesAndUsersAreChosenInTheListDialog) {
    // Templates are needed because both windows build a report.
    loadTemplates();
    // An F4 key press sent to the select box opens its list dialog.
    const auto openList = [](refdata::TSelectBox* box) {
        QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QApplication::sendEvent(box, &f4);
    };
    // What the handler saw: the grid's rows, how many were already ticked on opening, and the KOD
    // of each row it ticked.
    struct Chosen {
        int rows = 0, ticked = 0;
        QList<int> ids; // of the rows ticked here
    };
    // Ticks the first two rows (when `tick`) and chooses.
    const auto choose = [](bool tick, Chosen& seen) {
        return [tick, &seen](QDialog& d) {
            auto& list = dynamic_cast<refdata::TFormSelect1&>(d);
            widgets::DataGrid& grid = *list.grid();
            seen.rows = grid.rowCount();
            seen.ticked = grid.tickedCount();
            if (tick)
                for (int row = 0; row < 2 && row < grid.rowCount(); ++row) {
                    grid.setTicked(row, true);
                    seen.ids << grid.value(row, QStringLiteral("KOD")).toInt();
                }
            list.selectButton()->click();
        };
    };
    // Splits a comma list into ints and sorts them, so lists are compared regardless of order; an
    // empty string gives the single id 0.
    const auto sortedIds = [](const QString& list) {
        QList<int> ids;
        for (const QString& id : list.split(u','))
            ids << id.toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Reads ids[0] and ids[1], so it is used only after the size has been asserted to be 2.
    const auto listOf = [](const QList<int>& ids) { return QStringLiteral("%1,%2").arg(ids[0]).arg(ids[1]); };
    widgets::MessageInterceptor messages;
    widgets::DialogInterceptor previews([](QDialog&) {});

    // The Tarif box lists the FKKO cache, so its row count must equal the cache size.
    session::LoadFKKOCach(*m_fdb); // as the program does at login
    ASSERT_FALSE(m_fdb->FKKOCach.isEmpty());
    TReportFrmProm prom(context());
    ASSERT_NE(control<refdata::TSpravochikSelectBox>(prom, "Tarif"), nullptr);
    // The box text before any choice, kept to show that choosing changes it.
    const QString allTypes = control<refdata::TSpravochikSelectBox>(prom, "Tarif")->text();
    Chosen first, again;
    {
        widgets::DialogInterceptor list(choose(true, first));
        openList(control<refdata::TSpravochikSelectBox>(prom, "Tarif"));
    }
    EXPECT_EQ(first.rows, int(m_fdb->FKKOCach.size()));
    ASSERT_EQ(first.ids.size(), 2);
    EXPECT_EQ(control<refdata::TSpravochikSelectBox>(prom, "Tarif")->SelectedArray().size(), 2);
    EXPECT_NE(control<refdata::TSpravochikSelectBox>(prom, "Tarif")->text(), allTypes);
    {
        // Opened again without ticking, only to count the rows that come back ticked; pressing
        // select again keeps the same two.
        widgets::DialogInterceptor list(choose(false, again));
        openList(control<refdata::TSpravochikSelectBox>(prom, "Tarif"));
    }
    EXPECT_EQ(again.ticked, 2) << "the choice comes back ticked";
    // Button2 builds the industrial report.
    control<QPushButton>(prom, "Button2")->click();
    // (the dialog shows the ticked entries first, the last ticked on top: the order may turn round)
    EXPECT_EQ(sortedIds(prom.report().variable("tarif_int").toString()), sortedIds(listOf(first.ids)));
    EXPECT_TRUE(prom.report().variable("filters").toString().contains(
        QStringLiteral("<b>Тариф:</b> ") + control<refdata::TSpravochikSelectBox>(prom, "Tarif")->text()));

    TReportFrmIzmAct changes(context());
    ASSERT_NE(control<refdata::TSpravochikSelectBox>(changes, "UserBox"), nullptr);
    Chosen users;
    {
        widgets::DialogInterceptor list(choose(true, users));
        openList(control<refdata::TSpravochikSelectBox>(changes, "UserBox"));
    }
    // The user list shows every non-deleted row of USERS.
    EXPECT_EQ(users.rows, scalarInt(QStringLiteral("select count(*) from USERS where DEL=0")));
    ASSERT_EQ(users.ids.size(), 2);
    control<QPushButton>(changes, "Button2")->click();
    // UserSFilter carries the ticked ids; the summary lists the chosen users' names joined by
    // commas, in SelectedArray order.
    EXPECT_EQ(sortedIds(changes.report().variable("UserSFilter").toString()), sortedIds(listOf(users.ids)));
    QStringList names;
    for (const auto& entry : control<refdata::TSpravochikSelectBox>(changes, "UserBox")->SelectedArray())
        names << entry.name;
    EXPECT_TRUE(changes.report().variable("filters").toString().contains(
        QStringLiteral("<b>Пользователи:</b> ") + names.join(u',')));
    // One preview for each of the two builds, and no messages from either.
    EXPECT_EQ(previews.count(), 2);
    EXPECT_TRUE(messages.requests().isEmpty());
}

} // namespace

namespace {

// Every selection box of every window that has them opens its chooser on a real click (press and
// release) of its find button.
TEST_F(ActReportForms, EverySelectionBoxOpensItsChooser) {
    using Make = std::function<QWidget*()>;
    // A factory for each window, so each one is built fresh inside the loop and owned by a
    // unique_ptr.
    const QList<QPair<const char*, Make>> windows = {
        {"register", [&] { return new TScanAktForm(context()); }},
        {"group print", [&] { return new TGPrintForm(context()); }},
        {"act report", [&] { return new TReportFrm(context()); }},
        {"industrial act report", [&] { return new TReportFrmProm(context()); }},
        {"change report", [&] { return new TReportFrmIzmAct(context()); }},
        {"limit report", [&] { return new TfmReportLimit(context()); }},
        {"legitimacy report", [&] { return new TReportLegitimateRoute(context()); }},
        {"act card", [&] { return new TAkt_Form(context()); }},
        {"municipal talon issue", [&] { return new talons::TPrintTalonTKOForm(context()); }},
        {"industrial talon issue", [&] { return new talons::TPrintTalonPromForm(context()); }},
        {"municipal talon journal", [&] { return new talons::TTalonsTKOListForm(context()); }},
        {"industrial talon journal", [&] { return new talons::TTalonsPromListForm(context()); }},
    };
    // SCOPED_TRACE adds the window's name to every failure inside the loop.
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        const std::unique_ptr<QWidget> window(make());
        // A fixed size before showing, so the boxes are laid out and their find buttons have a
        // place to click.
        window->resize(1280, 800);
        window->show();
        int boxes = 0;
        for (refdata::TSelectBox* box : window->findChildren<refdata::TSelectBox*>()) {
            // Hidden or disabled boxes are skipped and not counted.
            if (!box->isVisible() || !box->isEnabled()) continue;
            ++boxes;
            widgets::MessageInterceptor messages;
            // The chooser handler rejects each dialog so none stays open. The message interceptor
            // catches any message a box shows instead of a chooser.
            widgets::DialogInterceptor chooser([](QDialog& d) { d.reject(); });
            // mouseClick sends both a press and a release at the centre of the find button.
            QTest::mouseClick(box, Qt::LeftButton, {}, box->findButtonRect().center());
            EXPECT_EQ(chooser.count(), 1) << box->objectName().toStdString();
        }
        // Every window must have at least one usable box.
        EXPECT_GT(boxes, 0);
    }
}

} // namespace
