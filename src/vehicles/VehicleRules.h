#pragma once
// The rules of the vehicle registry that need no window: the plate check, the registry's statements
// and its list filter, the external lists of SEND_TO_KESTRA, the RFID number read from a scanned card
// text and the order in which the edit dialog checks its fields.

#include "db/TableStatements.h"
#include "db/TextColumns.h"
#include "refdata/GosNomer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vorlan::vehicles {

// The head of the registry's select, which the list and the refresh of one row share.
extern const char* const kReestrSelectBase;
// The lengths of the registry's stored text columns (REESTR_AVTO), for the fields that write them.
const db::TextColumns& reestrTextColumns();

// One external list of SEND_TO_KESTRA: its bit and caption, in the order of the check lists.
struct KestraList {
    int bit;
    const char* caption;
};
const QList<KestraList>& KestraLists();
// Captions of the lists whose bits are set, in list order.
QStringList KestraCaptions(int mask);

// What the registry's filters hold.
struct ReestrFilter {
    QString poligonList;       // GetSQLINstring of "По полигону"
    QString carrierList;       // GetSQLINstring of "По перевозчику"
    bool kestraVisible = true; // the "KESTRA" list is shown (not for region 27)
    int kestraMask = 0;        // sum of the ticked bits
};

// The list statement: the select head, " where (1=1)", the user's region, a landfill in any of the
// four columns, the counterparty rule on alias R (no user binding) and the external lists (vehicles
// in any ticked list). Every value in it is an integer the program built; nothing typed is pasted in.
db::Statement ReestrListSQL(const ReestrFilter& filter, int userRegion, bool subContractorVisible);
// The registry list's statements: ReestrListSQL, the refresh, update, insert and delete of one row,
// each posted row read back.
db::TableStatements reestrStatements(const ReestrFilter& filter, int userRegion, bool subContractorVisible);

// The "RFID" text of a scanned card text: trimmed and repaired from the Russian layout; a text
// beginning "u" is ignored (nullopt); "IN" is followed by a separator and hexadecimal digits from
// the fourth character, "OUT" likewise from the fifth; the number in decimal, or "0" when there is
// none.
std::optional<QString> RfidFromScan(const QString& captured);

// The keyboard watch of the edit dialog: "/" or "|" starts a capture, and Enter, "/" or "|" ends it
// once something was captured. While capturing every key is swallowed.
class CardScanCapture {
public:
    struct Step {
        bool swallow = false;
        std::optional<QString> captured; // a finished capture
    };
    // One key press: its text (empty for keys without one) and whether it is Enter.
    Step key(const QString& text, bool enter);
    bool capturing() const { return m_capturing; }

private:
    bool m_capturing = false;
    QString m_buffer;
};

// The fields the edit dialog checks on "OK", in the order it checks them.
enum class ReestrEditField { None, Carrier, Poligon1, Rfid, GosNomer };
struct ReestrEditValues {
    std::optional<int> carrier;
    std::optional<int> poligon1;
    QString rfid;
    QString gosNomer; // as typed; checked trimmed
};
struct ReestrEditCheck {
    ReestrEditField field = ReestrEditField::None;
    QString message;
    bool ok() const { return field == ReestrEditField::None; }
};
// The message of a plate that fails VerifiGOSNomer: "Гос. номер указан неправильно!", and a second
// line on the letters when the plate would pass with them typed as Cyrillic capitals (Latin look-alikes
// such as A, B, C, lower case).
QString PlateMessage(const QString& plate);
// The first failure: no counterparty, no landfill 1 (or landfill 0), an RFID that is not an
// integer, a plate that fails VerifiGOSNomer.
ReestrEditCheck CheckReestrEdit(const ReestrEditValues& values);
// The "RFID" text as RFID_ID: null when empty, the number otherwise (call after CheckReestrEdit).
std::optional<qint64> RfidNumber(const QString& rfid);

} // namespace vorlan::vehicles
