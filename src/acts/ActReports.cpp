/*
 * Turns what the act report windows hold into the filter summary text and the list of script
 * variables a template receives, and checks the typed act numbers and list sizes before a report
 * is built. actReportVariables builds its values with actReportFilters, actReportGroupSql and
 * numActList. applyReportVariables then hands the finished list to a loaded report. The limit and
 * route legitimacy reports follow the same pattern with shorter lists, and the three statements at
 * the end fill the pick lists of the parameter windows.
 */
#include "acts/ActReports.h"

#include "acts/GroupPrint.h"
#include "acts/Tarif.h"
#include "db/InList.h"
#include "reports/engine/Report.h"

#include <QStringList>

namespace vorlan::acts {
namespace {

// Every summary line ends with CR LF, so the template sees one filter per line.
const QString kCrLf = QStringLiteral("\r\n");
// Day, month, four-digit year: the text form of DT1 and DT2 for the act and route reports.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Time is printed unless the user's rights contain the exact entry "akt_date_time.0".
bool printTime(const session::TCurrentUser& user) {
    return !user.RIGHTS.contains(QStringLiteral("akt_date_time.0"));
}

// The choice is read from the SQL list, not the caption: an empty list shows "ВСЕ;" even when a
// caption is set.
QString listOrAll(const QString& value, const QString& text) {
    return value.isEmpty() ? QStringLiteral("ВСЕ;") : text + QLatin1Char(';');
}

// Index 0 and any index outside 1..7 read as grouping off.
QString groupingText(int groupIndex, int form) {
    switch (groupIndex) {
    case 1:
        return QStringLiteral("День;");
    case 2:
        return QStringLiteral("Месяц;");
    case 3:
        return QStringLiteral("ГОС номер;");
    case 4:
        return QStringLiteral("ФИО водителя;");
    case 5:
        // Form 2 reports a landfill grouping as off.
        return form == kReportForm2 ? QStringLiteral("выключена;") : QStringLiteral("Полигон;");
    case 6:
        return QStringLiteral("Перевозчик;");
    case 7:
        return QStringLiteral("источник отходов;");
    default:
        return QStringLiteral("выключена;");
    }
}

// Only 1 and 2 produce text; 0 ("ВСЕ") and any other value add nothing to the summary.
QString accountingText(int index, const QString& whom) {
    if (index == 1) return QStringLiteral("<b>Учтены для %1;</b> ").arg(whom);
    if (index == 2) return QStringLiteral("<b>Не учтены для %1;</b> ").arg(whom);
    return {};
}

} // namespace

// Values flagged as SQL fragments go through setSqlFragment as text; all others keep their
// QVariant type through setVariable.
void applyReportVariables(reports::Report& report, const ReportVariables& variables) {
    for (const ReportVariable& v : variables) {
        if (v.sqlFragment)
            report.setSqlFragment(v.name, v.value.toString());
        else
            report.setVariable(v.name, v.value);
    }
}

// Linear search; with duplicate names the first entry wins.
QVariant reportVariable(const ReportVariables& variables, const QString& name) {
    for (const ReportVariable& v : variables)
        if (v.name == name) return v.value;
    return {};
}

// Every character but the last must be a blank, a comma or an ASCII digit. Examples: "1;2" gives
// BadCharacters, "1,2," gives LastComma, and "1, 2 " is Ok.
NumActCheck checkNumAct(const QString& text) {
    if (text.isEmpty()) return NumActCheck::Ok;
    // The last character is left out here so a trailing comma is reported as LastComma rather than
    // accepted.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char(' ') && c != QLatin1Char(',') &&
            !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return NumActCheck::BadCharacters;
    }
    const QChar last = text.back();
    // Any last character other than a blank or digit, a letter included, yields LastComma.
    if (last != QLatin1Char(' ') && !(last >= QLatin1Char('0') && last <= QLatin1Char('9')))
        return NumActCheck::LastComma;
    return NumActCheck::Ok;
}

// Ok and any other value give an empty text, which callers can treat as no message.
QString numActMessage(NumActCheck check) {
    switch (check) {
    case NumActCheck::BadCharacters:
        return QStringLiteral("Недопустимые символы в поле для номеров актов");
    case NumActCheck::LastComma:
        return QStringLiteral("Пожалуйста, уберите последнюю запятую в поле для номеров актов");
    case NumActCheck::Ok:
        break;
    }
    return {};
}

// Commas become blanks, empty pieces are skipped, and each piece is reparsed as an integer.
// Example: "12, 007,,3" gives "12,7,3". Pieces that do not parse, including values past the
// qlonglong range, are dropped silently.
QString numActList(const QString& text) {
    QStringList numbers;
    const QStringList parts =
        QString(text).replace(QLatin1Char(','), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const qlonglong n = part.toLongLong(&ok);
        if (ok) numbers << QString::number(n);
    }
    return numbers.join(QLatin1Char(','));
}

QString actReportListsMessage(const ActReportSettings& s) {
    // Counts comma-separated non-empty pieces, so "" counts 0 and "4,,5" counts 2.
    const auto ids = [](const QString& list) { return int(list.split(u',', Qt::SkipEmptyParts).size()); };
    const struct {
        const char* caption;
        int count;
    } lists[] = {
        {"Машины", int(sqlStringListValues(s.vehicleSql).size())},
        {"Водители", int(sqlStringListValues(s.driverSql).size())},
        {"Номера актов", ids(numActList(s.numAct))},
        {"Перевозчики", ids(s.carrierList)},
        {"Полигоны", ids(s.poligonList)},
        {"Пользователи", ids(s.userList)},
    };
    // Lists are checked in the order above and only the first one over the limit is named. A count
    // equal to db::kMaxInListValues still passes.
    for (const auto& list : lists)
        if (list.count > db::kMaxInListValues)
            return QStringLiteral("В списке «%1» выбрано слишком много значений: %2, а отчет принимает не "
                                  "более %3.\r\nУменьшите список и постройте отчет снова.")
                .arg(QString::fromUtf8(list.caption))
                .arg(list.count)
                .arg(db::kMaxInListValues);
    return {};
}

// Any form other than kReportForm2 selects the form 1 template.
QString actReportTemplateKey(ActReportKind kind, int form) {
    switch (kind) {
    case ActReportKind::Acts:
        return form == kReportForm2 ? QStringLiteral("E_REP2") : QStringLiteral("E_REP1");
    case ActReportKind::Prom:
        return form == kReportForm2 ? QStringLiteral("E_REP2_PROM") : QStringLiteral("E_REP1_PROM");
    case ActReportKind::Changes:
        break;
    }
    // The change report uses one template whatever the form.
    return QStringLiteral("E_REPIZM");
}

QString actReportFilters(const ActReportSettings& s, ActReportKind kind, int form) {
    const bool changes = kind == ActReportKind::Changes;
    // The change report is always summarised as form 1, so its landfill line is always shown and
    // grouping 5 reads "Полигон".
    if (changes) form = kReportForm1;
    QString text;
    if (changes && s.itsHistory) text += QStringLiteral("(период изменений)") + kCrLf;
    text += QStringLiteral("<b>Группировка:</b> ") + groupingText(s.groupIndex, form) + kCrLf;
    text += QStringLiteral("<b>Масса:</b> ") + s.massText + QLatin1Char(';') + kCrLf;
    text += QStringLiteral("<b>Автомобили:</b> ") + listOrAll(s.vehicleSql, s.vehicleText) + kCrLf;
    text += QStringLiteral("<b>Водители:</b> ") + listOrAll(s.driverSql, s.driverText) + kCrLf;
    text += QStringLiteral("<b>Перевозчики:</b> ") + s.carrierText + QLatin1Char(';') + kCrLf;
    // The user line appears only in the change report; the landfill line only in form 1.
    if (changes) text += QStringLiteral("<b>Пользователи:</b> ") + listOrAll(s.userList, s.userText) + kCrLf;
    if (form == kReportForm1)
        text += QStringLiteral("<b>Полигоны:</b> ") + s.poligonText + QLatin1Char(';') + kCrLf;
    text += QStringLiteral("<b>Талоны:</b> ");
    // Either bound above zero prints both. For example, from 0 to 50 gives "от 0 до 50;".
    if (s.talonFrom > 0 || s.talonTo > 0)
        text += QStringLiteral("от %1 до %2;").arg(s.talonFrom).arg(s.talonTo) + kCrLf;
    else
        text += QStringLiteral("ВСЕ;") + kCrLf;
    text += accountingText(s.noCarrier, QStringLiteral("перевозчика"));
    text += accountingText(s.noPoligon, QStringLiteral("полигона"));
    if (s.sorting == Qt::Checked) text += QStringLiteral("<b>Только Сортировка</b>");
    if (s.sorting == Qt::Unchecked) text += QStringLiteral("<b>Только без Сортировки</b>");
    // This break is added even when no accounting or sorting text was written, leaving an empty
    // line. Partially checked sorting adds no text.
    text += kCrLf;
    if (!s.tarifList.isEmpty()) text += QStringLiteral("<b>Тариф:</b> ") + s.tarifText + kCrLf;
    if (!s.gpsList.isEmpty()) text += QStringLiteral("<b>Трек Wialon:</b> ") + s.gpsText + kCrLf;
    return text;
}

// The expressions use the aliases D, P, C and S, which the template's query must define.
QString actReportGroupSql(int groupIndex, bool subContractorVisible) {
    switch (groupIndex) {
    case 1:
        return QStringLiteral("EXTRACT(DAY FROM D.FDATETIME)");
    case 2:
        return QStringLiteral("EXTRACT(MONTH FROM D.FDATETIME)");
    case 3:
        return QStringLiteral("D.GOS_NOMER");
    case 4:
        return QStringLiteral("D.FIO");
    case 5:
        return QStringLiteral("P.FNAME");
    case 6:
        // With subcontractors shown, a non-empty SUB_FNAME replaces the carrier's own name.
        return subContractorVisible ? QStringLiteral("iif(C.SUB_FNAME>'',C.SUB_FNAME,C.FNAME)")
                                    : QStringLiteral("C.FNAME");
    case 7:
        return QStringLiteral("S.FNAME");
    default:
        // A constant literal puts every row in one group.
        return QStringLiteral("''");
    }
}

ReportVariables actReportVariables(const ActReportSettings& s, ActReportKind kind, int form,
                                   const ReportUser& user) {
    const bool changes = kind == ActReportKind::Changes;
    // Hiding details only takes effect while a grouping is chosen.
    const bool closeGroup = s.hideDetails && s.groupIndex > 0;
    // Form 2 of the act reports always hides the time; the change report follows only CheckBox3.
    const bool notime = changes ? s.showDate : (form == kReportForm2 || s.showDate);
    // A visible, ticked CheckBox7 turns subcontractor names off for this report, whatever the
    // user's setting.
    const bool subContractors =
        (s.subContractorBoxVisible && s.subContractorBoxChecked) ? false : user.subContractorVisible;
    // Entries whose third field is true are pasted by the template as SQL text, not bound as
    // values.
    ReportVariables v{
        {QStringLiteral("POLIGON"), QString()},
        {QStringLiteral("DT1"), s.from.toString(kDateFormat)},
        {QStringLiteral("DT2"), s.to.toString(kDateFormat)},
        {QStringLiteral("filters"), actReportFilters(s, kind, form)},
        {QStringLiteral("closegroup"), closeGroup},
        {QStringLiteral("notime"), notime},
        {QStringLiteral("PRINT_TIME"), printTime(user.user)},
        {QStringLiteral("GroupBox"), s.groupIndex},
        {QStringLiteral("SubContractorVisible"), subContractors},
        {QStringLiteral("RazbytPoUr"), s.splitByEntity},
        {QStringLiteral("GOS_NOMER"), s.vehicleSql, true},
        {QStringLiteral("FIO"), s.driverSql, true},
        {QStringLiteral("KontragentSFilter"), s.carrierList, true},
        {QStringLiteral("PoligonSFilter"), s.poligonList, true},
        {QStringLiteral("TalonFrom"), s.talonFrom},
        {QStringLiteral("TalonTo"), s.talonTo},
        {QStringLiteral("REGION"), int(user.user.REGION)},
        {QStringLiteral("TarifSQL"), GetTarifSQL(user.user.RIGHTS, QStringLiteral("D")), true},
        {QStringLiteral("NoCarrier"), s.noCarrier},
    };
    // The photo and bad-car filters are not sent to the change report.
    if (!changes) {
        v.append({QStringLiteral("OnlyBadCar"), s.onlyBadCar});
        v.append({QStringLiteral("WithoutFoto"), s.withoutFoto});
    }
    v.append({QStringLiteral("NoPoligon"), s.noPoligon});
    v.append({QStringLiteral("MassBoxBox"), s.massIndex});
    v.append({QStringLiteral("CheckBox4cbChecked"), s.sorting == Qt::Checked});
    v.append({QStringLiteral("CheckBox4cbUnchecked"), s.sorting == Qt::Unchecked});
    // Same value as CheckBox4cbChecked under a second name.
    v.append({QStringLiteral("CheckBox4"), s.sorting == Qt::Checked});
    v.append({QStringLiteral("EdNUMACT"), s.numAct});
    v.append({QStringLiteral("tarif_int"), s.tarifList, true});
    v.append({QStringLiteral("gpsstatus_int"), s.gpsList, true});
    v.append({QStringLiteral("SortBox"), s.sortIndex});
    if (changes) {
        v.append({QStringLiteral("ItsHistory"), s.itsHistory});
        // In the change report a subcontractor's name is shown with the carrier's own name in
        // parentheses.
        v.append({QStringLiteral("CARRIERName"),
                  user.subContractorVisible
                      ? QStringLiteral("iif(C.SUB_FNAME>'',C.SUB_FNAME||' ('||C.FNAME||')',C.FNAME)")
                      : QStringLiteral("C.FNAME"),
                  true});
        // Splitting by legal entity joins the entity register on UR_NAME_ID instead of landfills
        // on POLIGON.
        v.append({QStringLiteral("PoligonJoin"),
                  s.splitByEntity ? QStringLiteral("left join POLIGONS_REG P on P.ind=D.UR_NAME_ID")
                                  : QStringLiteral("left join POLIGONS P on P.ind=D.POLIGON"),
                  true});
        v.append({QStringLiteral("UserSFilter"), s.userList, true});
    }
    // Ours: the grouping as an SQL expression and the act numbers as a checked list of integers.
    v.append({QStringLiteral("GroupSQL"), actReportGroupSql(s.groupIndex, subContractors), true});
    // EdNUMACT keeps the text as typed; this variable gets the normalised integer list, empty when
    // no number parses.
    v.append({QStringLiteral("NumActSQL"), numActList(s.numAct), true});
    return v;
}

QString limitReportFilters(const LimitReportSettings& s) {
    return QStringLiteral("<b>Перевозчики:</b> ") + s.carrierText + QLatin1Char(';') + kCrLf +
           QStringLiteral("<b>Полигоны:</b> ") + s.poligonText + QLatin1Char(';') + kCrLf;
}

ReportVariables limitReportVariables(const LimitReportSettings& s) {
    // The range runs from the first day of fromMonth at 00:00 to the last day of toMonth at
    // 23:59:59.999. Here DT1 and DT2 are date-times, not the text dates the other reports use.
    const QDate first(s.fromMonth.year(), s.fromMonth.month(), 1);
    // daysInMonth covers short months: any day of February in a leap year ends the range on the
    // 29th.
    const QDate last(s.toMonth.year(), s.toMonth.month(), s.toMonth.daysInMonth());
    return {
        {QStringLiteral("DT1"), QDateTime(first, QTime(0, 0))},
        {QStringLiteral("DT2"), QDateTime(last, QTime(23, 59, 59, 999))},
        {QStringLiteral("filters"), limitReportFilters(s)},
        {QStringLiteral("KontragentSFilter"), s.carrierList, true},
        {QStringLiteral("PoligonSFilter"), s.poligonList, true},
    };
}

QString legitimateRouteFilters(const LegitimateRouteSettings& s) {
    QString text = QStringLiteral("<b>Перевозчики:</b> ") + s.carrierText + QLatin1Char(';') + kCrLf +
                   QStringLiteral("<b>Полигоны:</b> ") + s.poligonText + QLatin1Char(';') + kCrLf;
    // srok -1 adds no card-term line.
    if (s.srok == 0) text += QStringLiteral("<b>Неактуальный срок карт</b>") + kCrLf;
    if (s.srok == 1) text += QStringLiteral("<b>Рейсы с картами, у которых завершился срок</b>") + kCrLf;
    if (s.srok == 2) text += QStringLiteral("<b>Рейсы с картами, у которых не начался срок</b>") + kCrLf;
    if (s.withoutFoto) text += QStringLiteral("<b>С отсутствующими фотоматериалами</b>") + kCrLf;
    // The minutes text is pasted as typed.
    if (s.checkDuration)
        text += QStringLiteral("<b>Малое время заезда:</b> ") + s.minutes + QStringLiteral(" мин.") + kCrLf;
    if (s.overLimit) text += QStringLiteral("<b>Превышение лимитов</b>") + kCrLf;
    // The summary ends with an extra empty line.
    return text + kCrLf;
}

ReportVariables legitimateRouteVariables(const LegitimateRouteSettings& s, const ReportUser& user) {
    return {
        {QStringLiteral("POLIGON"), QString()},
        {QStringLiteral("DT1"), s.from.toString(kDateFormat)},
        {QStringLiteral("DT2"), s.to.toString(kDateFormat)},
        {QStringLiteral("filters"), legitimateRouteFilters(s)},
        {QStringLiteral("PRINT_TIME"), printTime(user.user)},
        {QStringLiteral("SubContractorVisible"), user.subContractorVisible},
        {QStringLiteral("KontragentSFilter"), s.carrierList, true},
        {QStringLiteral("PoligonSFilter"), s.poligonList, true},
        {QStringLiteral("REGION"), int(user.user.REGION)},
        {QStringLiteral("TarifSQL"), GetTarifSQL(user.user.RIGHTS, QStringLiteral("D")), true},
        {QStringLiteral("BadCar"), s.srok},
        {QStringLiteral("WithoutFoto"), s.withoutFoto},
        {QStringLiteral("CheckDuration"), s.checkDuration},
        {QStringLiteral("MaxDuration"), s.minutes},
    };
}

} // namespace vorlan::acts

#include "db/Statement.h"

namespace vorlan::acts {

// Distinct plates in sort order, taken only from acts with a non-empty FIO; a null FIO also fails
// the comparison.
db::Statement reportVehicleNames() {
    return {QStringLiteral("SELECT DISTINCT GOS_NOMER as NAME FROM SCAN_DATA where FIO<>'' order by 1"), {}};
}

// Distinct driver names in sort order; empty and null names are left out.
db::Statement reportDriverNames() {
    return {QStringLiteral("SELECT DISTINCT FIO as NAME FROM SCAN_DATA where FIO<>'' order by 1"), {}};
}

// Only users not marked deleted, ordered by name.
db::Statement reportUserList() {
    return {QStringLiteral("Select IND, USERNAME from USERS where DEL=0 order by USERNAME"), {}};
}

} // namespace vorlan::acts
