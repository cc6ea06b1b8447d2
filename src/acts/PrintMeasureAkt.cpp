/*
 * Builds the printed weighing act of one stored act. ReadMeasure or MeasureOf turns an act row
 * into a TMeasure. PrepareMeasureAkt then derives the printing key, the scales' name and
 * verification, and the fixed-width act code for the QR code. It picks a template by landfill,
 * tariff and form, and fills the report's variables. The Code*Field helpers keep every field of
 * the act code at its exact width, so a reader that finds fields by position stays in step even
 * when one value cannot be written.
 */
#include "acts/PrintMeasureAkt.h"

#include "acts/ActRecord.h"
#include "acts/Tarif.h"
#include "db/Query.h"
#include "refdata/Domain.h"
#include "refdata/Spravochnik.h"
#include "reports/TemplateStore.h"
#include "reports/engine/Report.h"
#include "session/TFDB.h"
#include "talons/DayCount.h"
#include "talons/TalonCodes.h"
#include "talons/TextHelpers.h"

#include <QLocale>
#include <cmath>

namespace vorlan::acts {
namespace {

// The padded talon number is compared with this; a talon that pads to it gets no talon code.
const QString kNoTalon = QStringLiteral("000000");
// Printed in place of the verification when the scales give none.
const QString kNoPover = QStringLiteral("__________");
const QString kShortDate = QStringLiteral("dd.MM.yyyy");

// Talon codes printed on acts carry this region.
constexpr qint16 kActTalonRegion = refdata::RegionSamara;

// Talon numbers are printed with six digits.
constexpr int kTalonWidth = 6;

// Widths of the act code's fields.
constexpr int kActNumWidth = 6;
// The format ddMMyyyyhhmm yields exactly 12 characters; CodeDateTimeField refuses any other
// length.
constexpr int kDateTimeWidth = 12;
constexpr int kDriverWidth = 20;
constexpr int kPlateWidth = 9;
// After the "#" the fields take 6 + 12 + 20 + 9 + 4 × 5 = 67 characters, then one landfill
// character or none.
constexpr int kNumberWidth = 5;

// A field whose value cannot be written at its width: the reader refuses it and stays in step.
QString unreadable(int width) {
    // Width 5, for example, gives "-----".
    return QString(width, u'-');
}

// Later than the given day's midnight, on the wall clock of the act.
bool laterThanMidnight(const QDateTime& dt, QDate day) {
    // Exactly midnight of the day does not count as later, so an act stamped at a cut-off's 00:00
    // gets the earlier form.
    return dt.date() > day || (dt.date() == day && dt.time() > QTime(0, 0));
}

// The decimals of a fixed-point text (0 without a point).
int decimalsOf(const QString& fixed) {
    const qsizetype point = fixed.indexOf(u'.');
    // In "12.345" the point is at index 2 and the size is 6, giving 3 decimals; "12" has no point
    // and gives 0.
    return point < 0 ? 0 : int(fixed.size() - point - 1);
}

// A value as the workstation shows it: a date-time in the short date form, with the time when it is
// not midnight; null as empty.
QString valueText(const QVariant& value) {
    if (value.isNull()) return {};
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString(kShortDate);
    // Anything that is neither a date nor a date-time is shown through QVariant's own text
    // conversion.
    if (value.typeId() != QMetaType::QDateTime) return value.toString();
    const QDateTime dt = value.toDateTime();
    // A date-time at exactly 00:00:00 shows as the date alone; any other time adds hh:mm:ss.
    return dt.time() == QTime(0, 0) ? dt.date().toString(kShortDate)
                                    : dt.toString(kShortDate + QStringLiteral(" hh:mm:ss"));
}

} // namespace

QString MeasurePrintingKey(const TMeasure& ms) {
    // A stored key wins; the talon code is built only for acts without one.
    if (!ms.DataKey.isEmpty()) return ms.DataKey;
    const QString talonNumber = talons::PadZeroLeft(ms.TALON, kTalonWidth);
    // An empty talon is "no talon" as well as "000000": a padded empty number would be talon 000000.
    if (talonNumber == kNoTalon) return {};
    talons::TNewTalonData talon;
    talon.clear();
    const QDate date = ms.DT.date();
    // The talon date is the first day of the act's month, as a day count. So acts of one month
    // with the same talon, carrier, landfill and tariff get the same key.
    talon.TalonDT = talons::DateToDayCount(QDate(date.year(), date.month(), 1));
    talon.KontragentID = ms.KontragentID;
    talon.PoligonID = ms.POLIGON;
    talon.Region = kActTalonRegion;
    talon.Talon = talonNumber;
    talon.TARIF = quint16(ms.Tarif);
    return talons::CheckedTalonCode(talon);
}

QString CodeTextField(const QString& text, int width) {
    // The text is cut first, then padded with blanks on the right, so the result has exactly
    // `width` characters; "AB" at width 4 becomes "AB  ".
    return talons::PadBlankRight(text.left(width), width);
}

QString CodeIntegerField(qint64 value, int width) {
    const QString text = QString::number(value);
    // At width 5, 1234 gives "01234" and 123456 gives "-----".
    return text.size() > width ? unreadable(width) : talons::PadZeroLeft(text, width);
}

QString CodeDecimalField(double value, int width, QChar decimalSeparator) {
    if (!std::isfinite(value)) return unreadable(width);
    // Comparing equal to zero also catches -0.0, and assigning 0 replaces it with positive zero
    // before formatting.
    if (value == 0) value = 0; // no "-0"
    // The shortest text that reads back to the same double. Tracing 12.3456 at width 5: decimals
    // go to 3, giving "12.346" (6 characters), then to 2, giving "12.35", which fits.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Too long: fewer decimals, rounded, while the whole part fits.
    for (int decimals = decimalsOf(text) - 1; text.size() > width && decimals >= 0; --decimals)
        text = QString::number(value, 'f', decimals);
    // A whole part too wide for the field fails even at 0 decimals. For example, 123456.7 is still
    // "123457", six characters, so it becomes "-----".
    if (text.size() > width) return unreadable(width);
    // The separator is swapped after the length check because it is one character either way;
    // "1.5" at width 5 becomes "001,5" with a comma.
    return talons::PadZeroLeft(text.replace(u'.', decimalSeparator), width);
}

QString CodeDateTimeField(const QDateTime& dt) {
    const QString text = dt.toString(QStringLiteral("ddMMyyyyhhmm"));
    // An invalid date-time formats to an empty text and so becomes twelve dashes.
    return text.size() == kDateTimeWidth ? text : unreadable(kDateTimeWidth);
}

QString CodeActNumberField(const QString& aktNum) {
    const QString padded = talons::PadZeroLeft(aktNum, kActNumWidth);
    // Any padded result not exactly six long becomes dashes rather than a shortened, wrong number;
    // "45" gives "000045".
    return padded.size() == kActNumWidth ? padded : unreadable(kActNumWidth);
}

QString CodeLandfillField(int poligon) {
    // The reader keeps the character's code as a 16-bit signed number.
    if (poligon < 0 || poligon > 0x7FFF) return {};
    // The id itself becomes the character's code, so landfill 65 is written as the character with
    // code 65.
    return QString(QChar(char16_t(poligon)));
}

QString MeasureActCode(const TMeasure& ms, const QString& printingKey, QChar decimalSeparator) {
    // The leading "3" and the "#" after the key frame the fixed fields. The key's length varies,
    // so a reader counts positions from the "#". Driver and plate are lower-cased and
    // transliterated before being cut to 20 and 9 characters.
    return QStringLiteral("3") + printingKey + u'#' + CodeActNumberField(ms.AKT_NUM) +
           CodeDateTimeField(ms.DT) + CodeTextField(talons::TranslitToCode(ms.FIO.toLower()), kDriverWidth) +
           CodeTextField(talons::TranslitToCode(ms.GOS_NOMER.toLower()), kPlateWidth) +
           CodeIntegerField(ms.Brutto, kNumberWidth) + CodeIntegerField(ms.TARA, kNumberWidth) +
           CodeDecimalField(ms.VOLUME, kNumberWidth, decimalSeparator) +
           CodeDecimalField(ms.COMPACT, kNumberWidth, decimalSeparator) + CodeLandfillField(ms.POLIGON);
}

int MeasureForm(int printForm, const QDateTime& dt) {
    // An explicit form is returned as given, even one outside the known forms.
    if (printForm != PrintFormAuto) return printForm;
    // The newest cut-off is checked first, so a date past both takes the later form.
    if (laterThanMidnight(dt, QDate(2020, 1, 1))) return PrintForm2020;
    if (laterThanMidnight(dt, QDate(2019, 11, 1))) return PrintForm2019;
    return PrintForm2018;
}

QString MeasureTemplateKey(int tarif, int form, int poligon) {
    // The test landfill overrides both tariff and form. Industrial classes 3 to 5 override the
    // form, while the plain industrial tariff falls through to the form-based keys.
    if (poligon == TestPoligonID) return QStringLiteral("E_AKT_TEST");
    if (tarif == TarifPromKl3 || tarif == TarifPromKl4 || tarif == TarifPromKl5)
        return QStringLiteral("E_AKT_PROM");
    if (form == PrintForm2020) return QStringLiteral("E_AKT_2020");
    if (form == PrintForm2019) return QStringLiteral("E_AKT_NEW");
    return QStringLiteral("E_AKT");
}

QString MeasureDocumentName(const TMeasure& ms) {
    // Here the act number is padded without the act code's length check, so a longer number prints
    // in full.
    return QStringLiteral("АКТ взвешивания № ") + talons::PadZeroLeft(ms.AKT_NUM, kActNumWidth) +
           QStringLiteral(" от ") + ms.DT.date().toString(kShortDate) + QStringLiteral(" г.");
}

QString PoverText(const QVariant& value) {
    const QString text = valueText(value);
    // Null and empty text both give the blank line.
    return text.isEmpty() ? kNoPover : text;
}

TScales ReadScales(session::TFDB& fdb, int vesyId) {
    // The scratch read query's transaction; the id is bound, not pasted.
    db::Query q(fdb.database(), fdb.SelectTransaction2(),
                QStringLiteral("Select NAME,POVER from VESY Where ind=:IND"));
    q.setAutoCommit(true);
    q.bind(QStringLiteral("IND"), vesyId);
    q.execute();
    TScales scales;
    QVariant pover;
    // Only the first row is read. Without a row NAME stays empty, and the null verification prints
    // as "__________".
    if (q.next()) {
        scales.NAME = q.value(0).toString();
        pover = q.value(1);
    }
    q.close();
    scales.POVER = PoverText(pover);
    return scales;
}

MeasureVariableList MeasureVariables(const TMeasure& ms, const QString& printingKey, const QString& actCode,
                                     const QString& carrierName, const TScales& scales) {
    // The names are the template's. FIO is passed twice, as FIO and VODITEL, and TALON uses the
    // same six-digit padding as the printing key.
    return {
        {QStringLiteral("FIO"), ms.FIO},
        {QStringLiteral("DATAKEY"), printingKey},
        {QStringLiteral("GOS_NOMER"), ms.GOS_NOMER},
        {QStringLiteral("AKT_NUM"), ms.AKT_NUM},
        {QStringLiteral("TARIF"), TarifName(ms.Tarif)},
        {QStringLiteral("TARIFINT"), ms.Tarif},
        {QStringLiteral("DT"), ms.DT},
        {QStringLiteral("BRUTTO"), ms.Brutto},
        {QStringLiteral("TARA"), ms.TARA},
        {QStringLiteral("VOLUME"), ms.VOLUME},
        {QStringLiteral("COMPACT"), ms.COMPACT},
        {QStringLiteral("VODITEL"), ms.FIO},
        {QStringLiteral("TALON"), talons::PadZeroLeft(ms.TALON, kTalonWidth)},
        {QStringLiteral("POLIGON"), ms.PoligonName},
        {QStringLiteral("OPERATOR"), ms.OperatorFIO},
        {QStringLiteral("AVG_VES"), ms.AVG_VES},
        {QStringLiteral("KANTRAGENT"), carrierName},
        {QStringLiteral("VES"), scales.NAME},
        {QStringLiteral("POVER"), scales.POVER},
        {QStringLiteral("QR_CODE"), actCode},
    };
}

TMeasure MeasureOf(const ActRecord& act, int printForm) {
    TMeasure ms;
    ms.DataKey = act.DATAKEY;
    ms.PrintForm = printForm;
    ms.AKT_NUM = act.AKT_NUM;
    ms.DT = act.FDATETIME;
    ms.FIO = act.FIO;
    ms.GOS_NOMER = act.GOS_NOMER;
    ms.Brutto = act.BRUTTO;
    ms.TARA = act.TARA;
    // A missing volume, compaction, landfill or carrier reads as 0.
    ms.VOLUME = act.VOLUME.value_or(0);
    ms.TALON = act.TALON;
    ms.COMPACT = act.COMPACTING.value_or(0);
    ms.POLIGON = act.POLIGON.value_or(0);
    ms.PoligonName = act.POLIGONName;
    ms.KontragentID = act.CARRIER.value_or(0);
    ms.AVG_VES = act.AVG_VES;
    ms.VESY_ID = act.VESY_ID;
    ms.OperatorFIO = act.USERNAME;
    ms.Tarif = act.TARIF;
    return ms;
}

std::optional<TMeasure> ReadMeasure(session::TFDB& fdb, qint64 actInd, int printForm) {
    // The landfill name comes from the register joined on UR_NAME_ID, and the operator from the
    // user joined on P_USERID. Left joins keep the act when either is missing, leaving that name
    // null.
    const db::Statement act{
        QStringLiteral("select D.DATAKEY,D.AKT_NUM,D.FDATETIME,D.FIO,D.GOS_NOMER,D.BRUTTO,D.TARA,D.VOLUME,"
                       "D.TALON,D.COMPACTING,D.POLIGON,P.FNAME as POLIGONName,D.CARRIER,D.AVG_VES,D.VESY_ID,"
                       "PU.USERNAME,D.TARIF from SCAN_DATA D left join POLIGONS_REG P on P.ind=D.UR_NAME_ID "
                       "left join USERS PU on PU.IND=D.P_USERID where D.IND=:IND"),
        {{QStringLiteral("IND"), actInd}}};
    std::optional<TMeasure> ms;
    fdb.read(act, [&](const db::Query& q) {
        // Only the first row is taken; with no row the optional stays empty.
        if (!ms) ms = MeasureOf(ActRecordOf(q), printForm);
    });
    return ms;
}

bool PrepareMeasureAkt(session::TFDB& fdb, reports::TemplateStore& store, reports::Report& report,
                       const TMeasure& ms, bool append, QString* error, QChar decimalSeparator) {
    // The key is worked out first because the act code embeds it.
    const QString printingKey = MeasurePrintingKey(ms);
    const TScales scales = ReadScales(fdb, ms.VESY_ID);
    const QString actCode = MeasureActCode(ms, printingKey, decimalSeparator);
    // Without append the report is emptied so the act starts a new document; with append the
    // earlier pages stay.
    if (!append) report.clear();
    const QString key = MeasureTemplateKey(ms.Tarif, MeasureForm(ms.PrintForm, ms.DT), ms.POLIGON);
    // The template version in force today is loaded, not the one at the act's date. On failure, a
    // non-append report has already been cleared.
    if (!store.LoadReport(key, report, QDate::currentDate(), error)) return false;
    // Variables left from an earlier act are dropped before this act's are set.
    report.clearVariables();
    // The carrier name is looked up in the session's carrier cache by the act's carrier id.
    const QString carrierName = refdata::CarrierNameByID(fdb.CarrierCach, ms.KontragentID, false);
    for (const auto& [name, value] : MeasureVariables(ms, printingKey, actCode, carrierName, scales))
        report.setVariable(name, value);
    if (!append) report.setDocumentName(MeasureDocumentName(ms));
    // prepare also gets append, so the pages follow earlier ones; on failure the engine's text
    // goes to error when a pointer is given.
    if (report.prepare(append)) return true;
    if (error) *error = report.errorString();
    return false;
}

} // namespace vorlan::acts
