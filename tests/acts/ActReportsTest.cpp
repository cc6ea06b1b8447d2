/*
 * Tests the free functions that turn act-report settings into what a report needs: a check and a
 * normalised form of the act-number field, the refusal of chosen lists that are too long, the HTML
 * summary of the chosen filters, and the named variables and template key a report template
 * receives. The last two tests cover the same for the limit report and the legitimate-route
 * report. Each test fills a settings struct, calls one function and compares the result with fixed
 * text or values, mostly through case tables. plainUser gives the variable tests one baseline
 * user, which a case may adjust before the call.
 */
#include "acts/ActReports.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vorlan;
using namespace vorlan::acts;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Baseline report user in region 63 with a fixed rights string; subContractors fills
// subContractorVisible and defaults to true. Each call returns a fresh copy, so a case can change
// it without affecting the others.
ReportUser plainUser(bool subContractors = true) {
    ReportUser u;
    u.user.IND = 5;
    u.user.REGION = 63;
    u.user.RIGHTS = QStringLiteral("scanakt(Button3.6)");
    u.subContractorVisible = subContractors;
    return u;
}

// The table shows how the last character is judged: a trailing comma, and also any trailing
// non-digit other than a space ("12,40a", "x"), gives LastComma. A bad character earlier in the
// text gives BadCharacters. Spaces and commas both separate numbers, a trailing space passes, and
// an empty field passes.
TEST(ActReportNumbers, CheckTable) {
    const struct {
        const char* text;
        NumActCheck expected;
    } cases[] = {
        {"", NumActCheck::Ok},
        {"12, 40 7", NumActCheck::Ok},
        {"12,40 ", NumActCheck::Ok},
        {"12,40,", NumActCheck::LastComma},
        {"12,4a0", NumActCheck::BadCharacters},
        {"a12", NumActCheck::BadCharacters},
        {"12;5", NumActCheck::BadCharacters},
        {"12,40a", NumActCheck::LastComma},
        {"7", NumActCheck::Ok},
        {",", NumActCheck::LastComma},
        {"x", NumActCheck::LastComma},
    };
    // The failing text is streamed so a failure names its case.
    for (const auto& c : cases)
        EXPECT_EQ(checkNumAct(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(numActMessage(NumActCheck::BadCharacters), "Недопустимые символы в поле для номеров актов");
    EXPECT_EQ(numActMessage(NumActCheck::LastComma),
              "Пожалуйста, уберите последнюю запятую в поле для номеров актов");
    // Normalisation trims spaces, treats runs of spaces as a separator, drops leading zeros and
    // the trailing comma: " 12, 040  7 ," becomes "12,40,7". An empty field gives an empty list.
    EXPECT_EQ(numActList(QStringLiteral(" 12, 040  7 ,")), "12,40,7");
    EXPECT_EQ(numActList(QString()), "");
}

// A template takes each chosen list into one IN list: a list longer than one takes refuses the report
// before it runs, naming the list; a list of exactly that many passes.
TEST(ActReportLists, ListLongerThanOneInListRefusesTheReport) {
    // Builds count distinct quoted names joined by commas, the shape of the vehicle and driver SQL
    // lists.
    const auto quoted = [](int count) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("'Х%1ХХ'").arg(i);
        return names.join(u',');
    };
    // Builds the numbers 1..count joined by separator; the act-number field gets ", " as typed,
    // while the id lists get a bare comma.
    const auto numbers = [](int count, const QString& separator) {
        QStringList ids;
        for (int i = 1; i <= count; ++i)
            ids << QString::number(i);
        return ids.join(separator);
    };
    struct Case {
        const char* list;
        std::function<void(ActReportSettings&, int count)> choose;
    };
    // Each case pairs the list's name, as the message quotes it, with a setter that fills only
    // that list.
    const Case cases[] = {
        {"Машины", [&](ActReportSettings& s, int n) { s.vehicleSql = quoted(n); }},
        {"Водители", [&](ActReportSettings& s, int n) { s.driverSql = quoted(n); }},
        {"Номера актов", [&](ActReportSettings& s, int n) { s.numAct = numbers(n, QStringLiteral(", ")); }},
        {"Перевозчики",
         [&](ActReportSettings& s, int n) { s.carrierList = numbers(n, QStringLiteral(",")); }},
        {"Полигоны", [&](ActReportSettings& s, int n) { s.poligonList = numbers(n, QStringLiteral(",")); }},
        {"Пользователи", [&](ActReportSettings& s, int n) { s.userList = numbers(n, QStringLiteral(",")); }},
    };
    // 1500 values are the most accepted; at 1501 the message gives the count, the limit and the
    // list's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ActReportSettings fits, tooLong;
        c.choose(fits, 1500);
        c.choose(tooLong, 1501);
        EXPECT_EQ(actReportListsMessage(fits), QString());
        EXPECT_EQ(
            actReportListsMessage(tooLong),
            QStringLiteral("В списке «%1» выбрано слишком много значений: 1501, а отчет принимает не более "
                           "1500.\r\nУменьшите список и постройте отчет снова.")
                .arg(QString::fromUtf8(c.list)));
    }
    // Default settings choose nothing, so there is no message.
    EXPECT_EQ(actReportListsMessage(ActReportSettings{}), QString());
}

// With nothing chosen, every filter line reads "ВСЕ", in this fixed order, each ending in CRLF.
// The accounting marks share one line, each followed by a space. With tarifList set to "0", the
// tariff line shows tarifText.
TEST(actReportFilters, DefaultSummaryInOrder) {
    ActReportSettings s;
    s.tarifList = QStringLiteral("0");
    s.tarifText = QStringLiteral("ТКО");
    EXPECT_EQ(actReportFilters(s, ActReportKind::Acts, kReportForm1),
              "<b>Группировка:</b> выключена;\r\n<b>Масса:</b> ВСЕ;\r\n<b>Автомобили:</b> ВСЕ;\r\n"
              "<b>Водители:</b> ВСЕ;\r\n<b>Перевозчики:</b> ВСЕ;\r\n<b>Полигоны:</b> ВСЕ;\r\n"
              "<b>Талоны:</b> ВСЕ;\r\n<b>Учтены для перевозчика;</b> <b>Учтены для полигона;</b> \r\n"
              "<b>Тариф:</b> ТКО\r\n");
}

// Each case changes one setting and checks for one fragment that must appear and one that must
// not. An empty fragment skips that check.
TEST(actReportFilters, Lines) {
    struct Case {
        const char* name;
        std::function<void(ActReportSettings&)> set;
        ActReportKind kind;
        int form;
        QString contains;    // expected part
        QString notContains; // part that must be absent
    };
    const Case cases[] = {
        {"talons 0/500", [](ActReportSettings& s) { s.talonTo = 500; }, ActReportKind::Acts, kReportForm1,
         "<b>Талоны:</b> от 0 до 500;\r\n", "<b>Талоны:</b> ВСЕ"},
        {"form 2 landfill grouping", [](ActReportSettings& s) { s.groupIndex = 5; }, ActReportKind::Acts,
         kReportForm2, "<b>Группировка:</b> выключена;\r\n", "<b>Полигоны:</b>"},
        {"form 1 landfill grouping", [](ActReportSettings& s) { s.groupIndex = 5; }, ActReportKind::Acts,
         kReportForm1, "<b>Группировка:</b> Полигон;\r\n", "выключена"},
        {"carrier grouping", [](ActReportSettings& s) { s.groupIndex = 6; }, ActReportKind::Acts,
         kReportForm1, "<b>Группировка:</b> Перевозчик;\r\n", ""},
        {"vehicles",
         [](ActReportSettings& s) {
             // A vehicle choice fills both the displayed text and the quoted SQL list, the way a
             // real selection does.
             s.vehicleText = "А123АА163";
             s.vehicleSql = "'А123АА163'";
         },
         ActReportKind::Acts, kReportForm1, "<b>Автомобили:</b> А123АА163;\r\n", "<b>Автомобили:</b> ВСЕ"},
        {"rejected for both",
         [](ActReportSettings& s) {
             // A value of 2 for both marks turns them into the "not accounted" forms.
             s.noCarrier = 2;
             s.noPoligon = 2;
         },
         ActReportKind::Acts, kReportForm1,
         "<b>Не учтены для перевозчика;</b> <b>Не учтены для полигона;</b> \r\n", "<b>Учтены"},
        {"all accounting",
         [](ActReportSettings& s) {
             // A value of 0 for both removes the accounting line, so the talon line is followed
             // directly by an empty line.
             s.noCarrier = 0;
             s.noPoligon = 0;
         },
         ActReportKind::Acts, kReportForm1, "<b>Талоны:</b> ВСЕ;\r\n\r\n", "чтены"},
        {"sorting ticked", [](ActReportSettings& s) { s.sorting = Qt::Checked; }, ActReportKind::Acts,
         kReportForm1, "<b>Только Сортировка</b>\r\n", ""},
        {"sorting unticked", [](ActReportSettings& s) { s.sorting = Qt::Unchecked; }, ActReportKind::Acts,
         kReportForm1, "<b>Только без Сортировки</b>\r\n", ""},
        {"no gps ticked", [](ActReportSettings& s) { s.gpsText = "<ВСЕ>"; }, ActReportKind::Acts,
         kReportForm1, "", "Трек Wialon"},
        {"gps ticked",
         [](ActReportSettings& s) {
             // The GPS line appears only with a real choice; the "<ВСЕ>" text with no list leaves
             // it out.
             s.gpsText = "Пустой трек";
             s.gpsList = "2";
         },
         ActReportKind::Acts, kReportForm1, "<b>Трек Wialon:</b> Пустой трек\r\n", ""},
        {"changes period", [](ActReportSettings& s) { s.itsHistory = true; }, ActReportKind::Changes,
         kReportForm1, "(период изменений)\r\n<b>Группировка:</b>", ""},
        {"changes users",
         [](ActReportSettings& s) {
             // The Changes report on form 2 puts the users line between carriers and landfills.
             // Without itsHistory it adds no period note.
             s.userText = "ADMIN,OPER";
             s.userList = "1,2";
         },
         ActReportKind::Changes, kReportForm2,
         "<b>Перевозчики:</b> ВСЕ;\r\n<b>Пользователи:</b> ADMIN,OPER;\r\n<b>Полигоны:</b> ВСЕ;\r\n",
         "(период"},
        {"changes no users", [](ActReportSettings&) {}, ActReportKind::Changes, kReportForm1,
         "<b>Пользователи:</b> ВСЕ;\r\n", ""},
    };
    // Every case starts from default settings, so only its own change is tested.
    for (const Case& c : cases) {
        ActReportSettings s;
        c.set(s);
        const QString text = actReportFilters(s, c.kind, c.form);
        // The full summary is printed on failure to show where the fragment went wrong.
        if (!c.contains.isEmpty()) {
            EXPECT_TRUE(text.contains(c.contains)) << c.name << "\n" << text.toStdString();
        }
        if (!c.notContains.isEmpty()) {
            EXPECT_FALSE(text.contains(c.notContains)) << c.name << "\n" << text.toStdString();
        }
    }
}

// Templates look variables up by name, so the first thirty names must keep exactly this order and
// spelling. DT1 is a dd.MM.yyyy string, GroupBox an int, REGION comes from the user, and
// PRINT_TIME is true for the baseline rights.
TEST(actReportVariables, NamesTypesAndOrder) {
    ActReportSettings s;
    s.from = QDate(2024, 3, 1);
    s.to = QDate(2024, 3, 31);
    const ReportVariables v = actReportVariables(s, ActReportKind::Acts, kReportForm1, plainUser());
    QStringList names;
    for (const auto& x : v)
        names << x.name;
    EXPECT_EQ(names.mid(0, 30).join(','),
              "POLIGON,DT1,DT2,filters,closegroup,notime,PRINT_TIME,GroupBox,SubContractorVisible,RazbytPoUr,"
              "GOS_NOMER,FIO,KontragentSFilter,PoligonSFilter,TalonFrom,TalonTo,REGION,TarifSQL,NoCarrier,"
              "OnlyBadCar,WithoutFoto,NoPoligon,MassBoxBox,CheckBox4cbChecked,CheckBox4cbUnchecked,CheckBox4,"
              "EdNUMACT,tarif_int,gpsstatus_int,SortBox");
    EXPECT_EQ(reportVariable(v, "DT1"), QVariant("01.03.2024"));
    EXPECT_EQ(reportVariable(v, "DT2").typeId(), QMetaType::QString);
    EXPECT_EQ(reportVariable(v, "GroupBox").typeId(), QMetaType::Int);
    EXPECT_EQ(reportVariable(v, "REGION"), QVariant(63));
    EXPECT_EQ(reportVariable(v, "PRINT_TIME"), QVariant(true));
    // Under the default sorting state, none of the three sorting flags is set, yet each keeps the
    // Bool type.
    for (const char* b : {"CheckBox4cbChecked", "CheckBox4cbUnchecked", "CheckBox4"}) {
        EXPECT_EQ(reportVariable(v, b).typeId(), QMetaType::Bool) << b;
        EXPECT_FALSE(reportVariable(v, b).toBool()) << b; // grey
    }
    // User text stays ordinary; program-built lists are fragments.
    for (const auto& x : v) {
        const bool fragment =
            QStringList{"GOS_NOMER", "FIO",           "KontragentSFilter", "PoligonSFilter", "TarifSQL",
                        "tarif_int", "gpsstatus_int", "GroupSQL",          "NumActSQL"}
                .contains(x.name);
        EXPECT_EQ(x.sqlFragment, fragment) << x.name.toStdString();
    }
}

// Each case adjusts the settings and/or the user, then reads one variable and expects an exact
// QVariant, including its type.
TEST(actReportVariables, SettingsTable) {
    struct Case {
        const char* name;
        std::function<void(ActReportSettings&, ReportUser&)> set;
        ActReportKind kind;
        int form;
        const char* variable;
        QVariant expected;
    };
    // Leaves the defaults and the baseline user untouched.
    const auto none = [](ActReportSettings&, ReportUser&) {};
    const Case cases[] = {
        {"CheckBox7 ticked",
         [](ActReportSettings& s, ReportUser&) {
             // A visible, ticked sub-contractor box turns SubContractorVisible off. When the box
             // is hidden, its tick is ignored and the user's right decides.
             s.subContractorBoxVisible = s.subContractorBoxChecked = true;
         },
         ActReportKind::Acts, kReportForm1, "SubContractorVisible", false},
        {"CheckBox7 hidden", [](ActReportSettings& s, ReportUser&) { s.subContractorBoxChecked = true; },
         ActReportKind::Acts, kReportForm1, "SubContractorVisible", true},
        {"no sub-contractor right", [](ActReportSettings&, ReportUser& u) { u.subContractorVisible = false; },
         ActReportKind::Acts, kReportForm1, "SubContractorVisible", false},
        {"form 2 no time", none, ActReportKind::Acts, kReportForm2, "notime", true},
        {"form 1 date box", none, ActReportKind::Acts, kReportForm1, "notime", false},
        {"form 1 date ticked", [](ActReportSettings& s, ReportUser&) { s.showDate = true; },
         ActReportKind::Acts, kReportForm1, "notime", true},
        {"changes ignore form", none, ActReportKind::Changes, kReportForm2, "notime", false},
        {"time hidden by rights",
         [](ActReportSettings&, ReportUser& u) { u.user.RIGHTS += ",akt_date_time.0"; }, ActReportKind::Acts,
         kReportForm1, "PRINT_TIME", false},
        {"closegroup without grouping", [](ActReportSettings& s, ReportUser&) { s.hideDetails = true; },
         ActReportKind::Acts, kReportForm1, "closegroup", false},
        {"closegroup with grouping",
         [](ActReportSettings& s, ReportUser&) {
             s.hideDetails = true;
             // closegroup needs both hideDetails and a non-zero groupIndex; hideDetails alone
             // gives false.
             s.groupIndex = 1;
         },
         ActReportKind::Acts, kReportForm1, "closegroup", true},
        {"landfill grouping form 2", [](ActReportSettings& s, ReportUser&) { s.groupIndex = 5; },
         ActReportKind::Acts, kReportForm2, "GroupBox", 5},
        {"sorting ticked", [](ActReportSettings& s, ReportUser&) { s.sorting = Qt::Checked; },
         ActReportKind::Acts, kReportForm1, "CheckBox4cbChecked", true},
        {"sorting unticked", [](ActReportSettings& s, ReportUser&) { s.sorting = Qt::Unchecked; },
         ActReportKind::Acts, kReportForm1, "CheckBox4cbUnchecked", true},
        {"no gps", none, ActReportKind::Acts, kReportForm1, "gpsstatus_int", QString()},
        {"carrier user", [](ActReportSettings& s, ReportUser&) { s.carrierList = "7"; }, ActReportKind::Acts,
         kReportForm1, "KontragentSFilter", "7"},
        {"act numbers", [](ActReportSettings& s, ReportUser&) { s.numAct = "5, 6"; }, ActReportKind::Acts,
         kReportForm1, "NumActSQL", "5,6"},
        {"grouping expression", [](ActReportSettings& s, ReportUser&) { s.groupIndex = 6; },
         ActReportKind::Acts, kReportForm1, "GroupSQL", "iif(C.SUB_FNAME>'',C.SUB_FNAME,C.FNAME)"},
        {"changes carrier name", [](ActReportSettings&, ReportUser& u) { u.subContractorVisible = false; },
         ActReportKind::Changes, kReportForm1, "CARRIERName", "C.FNAME"},
        {"changes split", [](ActReportSettings& s, ReportUser&) { s.splitByEntity = true; },
         ActReportKind::Changes, kReportForm1, "PoligonJoin",
         "left join POLIGONS_REG P on P.ind=D.UR_NAME_ID"},
        {"changes plain", none, ActReportKind::Changes, kReportForm1, "PoligonJoin",
         "left join POLIGONS P on P.ind=D.POLIGON"},
        {"changes users",
         [](ActReportSettings& s, ReportUser&) {
             s.userList = "1,4";
             s.itsHistory = true;
         },
         ActReportKind::Changes, kReportForm1, "UserSFilter", "1,4"},
        {"changes without bad-car", [](ActReportSettings& s, ReportUser&) { s.onlyBadCar = true; },
         ActReportKind::Changes, kReportForm1, "OnlyBadCar", QVariant()},
    };
    // A fresh settings struct and baseline user per case keep the cases independent.
    for (const Case& c : cases) {
        ActReportSettings s;
        ReportUser u = plainUser();
        c.set(s, u);
        const ReportVariables v = actReportVariables(s, c.kind, c.form, u);
        EXPECT_EQ(reportVariable(v, c.variable), c.expected) << c.name;
    }
    // The template key follows kind and form; Changes uses E_REPIZM whatever the form.
    EXPECT_EQ(actReportTemplateKey(ActReportKind::Acts, kReportForm2), "E_REP2");
    EXPECT_EQ(actReportTemplateKey(ActReportKind::Prom, kReportForm1), "E_REP1_PROM");
    EXPECT_EQ(actReportTemplateKey(ActReportKind::Changes, kReportForm2), "E_REPIZM");
}

// Both dates are widened to whole months. 17 March becomes 1 March at 00:00, and 2 May becomes 31
// May at 23:59:59.999. Unlike the act report, both are QDateTime values. The summary holds only
// the carrier and landfill lines.
TEST(LimitReport, MonthsAndSummary) {
    LimitReportSettings s;
    s.fromMonth = QDate(2024, 3, 17);
    s.toMonth = QDate(2024, 5, 2);
    s.carrierText = "ООО Вектор";
    s.carrierList = "3";
    const ReportVariables v = limitReportVariables(s);
    EXPECT_EQ(reportVariable(v, "DT1"), QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    EXPECT_EQ(reportVariable(v, "DT2"), QVariant(QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59, 999))));
    EXPECT_EQ(reportVariable(v, "filters"), "<b>Перевозчики:</b> ООО Вектор;\r\n<b>Полигоны:</b> ВСЕ;\r\n");
    EXPECT_EQ(reportVariable(v, "KontragentSFilter"), "3");
}

// srok -1 adds no card line, while 0, 1 and 2 each add their own line. The photo, short-stay and
// over-limit lines follow in that order, and the summary ends with an empty line.
TEST(LegitimateRoute, SummaryAndVariables) {
    const struct {
        int srok;
        bool foto, duration, limit;
        const char* summaryTail;
    } cases[] = {
        {-1, false, false, false, "<b>Полигоны:</b> ВСЕ;\r\n\r\n"},
        {0, false, false, false, "<b>Неактуальный срок карт</b>\r\n\r\n"},
        {1, true, false, false,
         "<b>Рейсы с картами, у которых завершился срок</b>\r\n<b>С отсутствующими "
         "фотоматериалами</b>\r\n\r\n"},
        {2, false, true, true,
         "<b>Рейсы с картами, у которых не начался срок</b>\r\n<b>Малое время заезда:</b> 15 "
         "мин.\r\n<b>Превышение лимитов</b>\r\n\r\n"},
    };
    for (const auto& c : cases) {
        LegitimateRouteSettings s;
        s.from = QDate(2024, 3, 1);
        s.to = QDate(2024, 3, 31);
        s.srok = c.srok;
        s.withoutFoto = c.foto;
        s.checkDuration = c.duration;
        s.minutes = "15";
        s.overLimit = c.limit;
        const ReportVariables v = legitimateRouteVariables(s, plainUser());
        EXPECT_TRUE(reportVariable(v, "filters").toString().endsWith(QString::fromUtf8(c.summaryTail)))
            << c.srok;
        // BadCar carries srok unchanged, MaxDuration is the minutes text, and DT2 is a dd.MM.yyyy
        // string.
        EXPECT_EQ(reportVariable(v, "BadCar"), QVariant(c.srok));
        EXPECT_EQ(reportVariable(v, "CheckDuration"), QVariant(c.duration));
        EXPECT_EQ(reportVariable(v, "MaxDuration"), QVariant("15"));
        EXPECT_EQ(reportVariable(v, "DT2"), QVariant("31.03.2024"));
    }
}

} // namespace
