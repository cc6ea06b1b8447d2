#pragma once
// The printed weighing act ("АКТ взвешивания") of one act: the choice of its template by tariff, form
// and landfill, its script variables, the act code of its QR code and its preparation. The window side
// (printing or showing the prepared act) is acts/ui/ShowMeasureAkt.h.

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

namespace vorlan::session {
class TFDB;
}

namespace vorlan::reports {
class Report;
class TemplateStore;
} // namespace vorlan::reports

namespace vorlan::acts {

struct ActRecord;

// Act forms: 0 chooses by the act's date.
inline constexpr int PrintFormAuto = 0;
inline constexpr int PrintForm2018 = 1; // "Форма от 01.01.2018"
inline constexpr int PrintForm2019 = 2; // "Форма от 01.11.2019"
inline constexpr int PrintForm2020 = 3; // "Форма от 01.01.2020"

// Every act of this landfill prints on the test form.
inline constexpr int TestPoligonID = 101;

// The values of one printed weighing act, filled by the caller.
struct TMeasure {
    QString DataKey;     // the act's key; may be empty
    QString AKT_NUM;     // act number
    QString FIO;         // driver
    QString GOS_NOMER;   // registration plate
    QString TALON;       // talon number, "000000" when none
    QString OperatorFIO; // landfill operator
    QString PoligonName; // landfill name as shown
    QDateTime DT;        // date and time of weighing
    int PrintForm = PrintFormAuto;
    int Tarif = 0;
    int Brutto = 0; // kg
    int TARA = 0;   // kg
    int POLIGON = 0;
    int AVG_VES = 0;
    int KontragentID = 0;
    int VESY_ID = 0;
    double VOLUME = 0;
    double COMPACT = 0;
};

// The key printed as DATAKEY and in the act code: DataKey; without one, and with a talon, the talon
// code of that talon for the act's month, carrier, landfill and tariff in region 63 (empty when the
// code does not read back).
QString MeasurePrintingKey(const TMeasure& ms);

// The act code of the QR code: "3" + printing key + "#" + the fixed-width fields that the scanner
// input reads back (act number, date-time, driver, plate, gross, tare, volume, compaction, landfill).
// `decimalSeparator` is the workstation's, used for volume and compaction.
QString MeasureActCode(const TMeasure& ms, const QString& printingKey, QChar decimalSeparator);

// Fields of the act code at their width. A reader finds every field by its position, so a value is
// never written longer than its field:
// - a text (driver, plate) longer than its field is cut to its width;
// - a number or date that cannot be written in its width is written as that many "-": the reader
//   refuses the field (a scanning-error warning, the field left empty) and still reads the other
//   fields in place. A fraction is first rounded to fewer decimals when its whole part fits.
QString CodeTextField(const QString& text, int width);
QString CodeIntegerField(qint64 value, int width);
QString CodeDecimalField(double value, int width, QChar decimalSeparator);
QString CodeDateTimeField(const QDateTime& dt);
// The landfill as the one character of that code; an id no character can carry for the reader (below
// 0 or above 32767) is left out: the code ends one character early, and the reader reports a scanning
// error with the landfill left empty instead of reading another landfill.
QString CodeLandfillField(int poligon);
// The act number zero-padded to 6; a longer number is written as "------" (never cut to a wrong one).
QString CodeActNumberField(const QString& aktNum);

// The form printed: PrintForm, or for 0 by the date (form 3 after 01.01.2020 00:00, form 2 after
// 01.11.2019 00:00, else form 1).
int MeasureForm(int printForm, const QDateTime& dt);

// The template key for the tariff, the form and the landfill.
QString MeasureTemplateKey(int tarif, int form, int poligon);

// "АКТ взвешивания № 000045 от 15.03.2022 г."
QString MeasureDocumentName(const TMeasure& ms);

// The scales of the act as printed.
struct TScales {
    QString NAME;
    QString POVER; // verification date as text; "__________" when there is none
};

// A verification value as text: a date-time in the short date form (with the time when it is not
// midnight), any other value as it reads, null as empty; empty becomes "__________".
QString PoverText(const QVariant& value);

// Reads the scales' name and verification by id; a missing row gives an empty name.
TScales ReadScales(session::TFDB& fdb, int vesyId);

// The script variables of the act in the template's order.
using MeasureVariableList = QList<QPair<QString, QVariant>>;
MeasureVariableList MeasureVariables(const TMeasure& ms, const QString& printingKey, const QString& actCode,
                                     const QString& carrierName, const TScales& scales);

// An act row read the way the group print fills the record (operator = the weighing user's name,
// landfill name = its legal entity's name); nullopt when there is no such act.
// The printed values of a stored act (its joined landfill and operator names included).
TMeasure MeasureOf(const ActRecord& act, int printForm = PrintFormAuto);

std::optional<TMeasure> ReadMeasure(session::TFDB& fdb, qint64 actInd, int printForm = PrintFormAuto);

// Loads the act's template (the version in force today) into `report` and prepares it. With `append`
// the pages follow those prepared before; otherwise the component is cleared first and the document
// takes the act's name. False with the reason in `error` ("Документ не найден" or the engine's text).
bool PrepareMeasureAkt(session::TFDB& fdb, reports::TemplateStore& store, reports::Report& report,
                       const TMeasure& ms, bool append, QString* error, QChar decimalSeparator);

} // namespace vorlan::acts
