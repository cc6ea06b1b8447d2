/*
 * Holds the vehicle registry's logic that needs no window. The SQL of the registry list and of the
 * one-row refresh, update, insert and delete is assembled into TableStatements. The list is
 * filtered by region, landfills, counterparties and the KESTRA bitmask. CardScanCapture cuts
 * scanned card text out of the key stream, and RfidFromScan turns that text into decimal RFID
 * text. CheckReestrEdit finds the first failing field of the edit dialog; PlateMessage explains
 * plate failures and RfidNumber converts accepted RFID text.
 */
#include "vehicles/VehicleRules.h"

#include "access/RightsString.h"
#include "db/InList.h"
#include "refdata/CarrierFilter.h"
#include "talons/TextHelpers.h"

namespace vorlan::vehicles {

using namespace refdata;

namespace {

std::optional<qint64> hexNumber(const QString& digits) {
    bool ok = false;
    // Parsed in base 16 with no prefix: an empty text or any non-hex character fails and gives
    // nullopt.
    const qint64 value = digits.toLongLong(&ok, 16);
    if (!ok) return std::nullopt;
    return value;
}

// The plate in capitals, with Latin letters replaced by the Cyrillic plate letters they look like.
QString cyrillicPlateLetters(const QString& plate) {
    static const QString latin = QStringLiteral("ABEKMHOPCTYX");
    static const QString cyrillic = QStringLiteral("АВЕКМНОРСТУХ");
    QString out = plate.toUpper();
    // Each letter is replaced by the Cyrillic letter at the same index, so the two strings must
    // stay equal in length and matching order.
    for (QChar& c : out)
        if (const qsizetype at = latin.indexOf(c); at >= 0) c = cyrillic[at];
    return out;
}

} // namespace

QString PlateMessage(const QString& plate) {
    QString message = QStringLiteral("Гос. номер указан неправильно!");
    const QString trimmed = plate.trimmed();
    const QString cyrillic = cyrillicPlateLetters(trimmed);
    // The hint is added only when the conversion changed something and the converted plate then
    // passes; a plate wrong in its digits gets only the first line.
    if (cyrillic != trimmed && VerifiGOSNomer(cyrillic))
        message += QStringLiteral("\r\nБуквы номера набираются заглавными русскими буквами (кириллицей): "
                                  "А В Е К М Н О Р С Т У Х");
    return message;
}

const char* const kReestrSelectBase =
    "select R.IND,R.CARRIER,R.POLIGON1,R.POLIGON2,R.POLIGON3,R.POLIGON4,R.GOS_NOMER,"
    "iif(C.SUB_FNAME>'',C.SUB_FNAME||' ('||C.FNAME||')',C.FNAME) as SUBCARRIERNAME,R.RFID,"
    "C.FNAME as CARRIER_NAME,P1.FNAME as PNAME1,P2.FNAME as PNAME2,P3.FNAME as PNAME3,P4.FNAME as PNAME4,"
    "R.ENDTO,R.QRCODE,R.BEGINFROM,R.RFID_ID,SEND_TO_KESTRA,R.REGION,R.TARIF,R.DATERELEASE "
    "from REESTR_AVTO R  left join CARRIERS C on C.IND=R.CARRIER  left join POLIGONS P1 on P1.IND=R.POLIGON1 "
    "left join POLIGONS P2 on P2.IND=R.POLIGON2 left join POLIGONS P3 on P3.IND=R.POLIGON3 "
    "left join POLIGONS P4 on P4.IND=R.POLIGON4 ";

// This update leaves REGION as stored, while the insert below writes it.
constexpr char kReestrUpdateSQL[] =
    "Update REESTR_AVTO SET CARRIER=:CARRIER,POLIGON1=:POLIGON1,POLIGON2=:POLIGON2,POLIGON3=:POLIGON3,"
    "POLIGON4=:POLIGON4,GOS_NOMER=:GOS_NOMER,RFID_ID=:RFID_ID,ENDTO=:ENDTO,QRCODE=:QRCODE,BEGINFROM=:"
    "BEGINFROM,"
    "SEND_TO_KESTRA=:SEND_TO_KESTRA,TARIF=:TARIF,DATERELEASE=:DATERELEASE where ind=:IND";

// RETURNING IND hands back the key the database assigned to the new row.
constexpr char kReestrInsertSQL[] =
    "INSERT INTO REESTR_AVTO (CARRIER,POLIGON1,POLIGON2,POLIGON3,POLIGON4,GOS_NOMER,RFID_ID,ENDTO,BEGINFROM,"
    "SEND_TO_KESTRA,REGION,TARIF,DATERELEASE) values (:CARRIER,:POLIGON1,:POLIGON2,:POLIGON3,:POLIGON4,"
    ":GOS_NOMER,:RFID_ID,:ENDTO,:BEGINFROM,:SEND_TO_KESTRA,:REGION,:TARIF,:DATERELEASE) RETURNING IND";

constexpr char kReestrDeleteSQL[] = "DELETE FROM REESTR_AVTO WHERE IND=:IND";

const db::TextColumns& reestrTextColumns() {
    // Built on the first call only; the edit dialog limits its plate field with the GOS_NOMER
    // length from here.
    static const db::TextColumns table{
        QStringLiteral("REESTR_AVTO"),
        {{QStringLiteral("GOS_NOMER"), 15}, {QStringLiteral("RFID"), 50}, {QStringLiteral("QRCODE"), 200}}};
    return table;
}

const QList<KestraList>& KestraLists() {
    // Each bit is a distinct power of two, so a mask is the sum of the ticked bits: ticking lists
    // 1 and 4 gives 5.
    static const QList<KestraList> lists = {
        {1, "Список для отправки номер 1"},
        {2, "Список для отправки номер 2"},
        {4, "Список для BORVIN"},
        {8, "Список Предбоевой"},
        {16, "Список Боевой"},
    };
    return lists;
}

QStringList KestraCaptions(int mask) {
    QStringList captions;
    // Mask 5 yields the captions of bits 1 and 4, in the order of the table.
    for (const KestraList& list : KestraLists())
        if (mask & list.bit) captions << QString::fromUtf8(list.caption);
    return captions;
}

db::TableStatements reestrStatements(const ReestrFilter& filter, int userRegion, bool subContractorVisible) {
    db::TableStatements s;
    s.select = ReestrListSQL(filter, userRegion, subContractorVisible);
    // The refresh reads one row back by key, using the same columns as the list.
    s.refresh = QString::fromUtf8(kReestrSelectBase) + QStringLiteral(" Where R.IND=:IND");
    s.update = QString::fromUtf8(kReestrUpdateSQL);
    s.insert = QString::fromUtf8(kReestrInsertSQL);
    s.remove = QString::fromUtf8(kReestrDeleteSQL);
    s.refreshAfterPost = true;
    return s;
}

db::Statement ReestrListSQL(const ReestrFilter& filter, int userRegion, bool subContractorVisible) {
    // "(1=1)" lets every later condition be appended with "and" without tracking whether it is the
    // first.
    QString sql = QString::fromUtf8(kReestrSelectBase) + QStringLiteral(" where (1=1)");
    // A region of 0 or less adds no region condition, so such a user sees every region.
    if (userRegion > 0) sql += QStringLiteral("and(R.REGION=%1)").arg(userRegion);
    const QString& poligons = filter.poligonList;
    // A vehicle matches when any of its four landfill columns is in the list.
    if (!poligons.isEmpty())
        sql += QStringLiteral(" and( (") + db::inIdListSql(QStringLiteral("R.POLIGON1"), poligons) +
               QStringLiteral(") or (") + db::inIdListSql(QStringLiteral("R.POLIGON2"), poligons) +
               QStringLiteral(") or (") + db::inIdListSql(QStringLiteral("R.POLIGON3"), poligons) +
               QStringLiteral(") or (") + db::inIdListSql(QStringLiteral("R.POLIGON4"), poligons) +
               QStringLiteral(") )");
    sql += CarrierFilterSQL(QStringLiteral("R"), filter.carrierList, subContractorVisible);
    // BIN_AND > 0 keeps vehicles in at least one ticked list; a mask of 0, or a hidden KESTRA
    // list, adds nothing.
    if (filter.kestraVisible && filter.kestraMask > 0)
        sql += QStringLiteral("and (BIN_AND(SEND_TO_KESTRA,%1)>0)").arg(filter.kestraMask);
    return {sql, {}};
}

std::optional<QString> RfidFromScan(const QString& captured) {
    const QString text = talons::FixKeyboardLayout(captured.trimmed());
    // Such text yields nullopt, so the caller leaves the RFID field as it was.
    if (text.startsWith(QLatin1Char('u'))) return std::nullopt;
    std::optional<qint64> number;
    // "IN" and "OUT" are followed by one separator character that mid skips: "IN:1A2B" gives hex
    // "1A2B", returned as "6699"; "OUT:FF" gives "255".
    if (text.startsWith(QLatin1String("IN")))
        number = hexNumber(text.mid(3));
    else if (text.startsWith(QLatin1String("OUT")))
        number = hexNumber(text.mid(4));
    // Text with neither prefix, or with bad hex digits, gives the text "0" rather than nullopt.
    return number ? QString::number(*number) : QStringLiteral("0");
}

CardScanCapture::Step CardScanCapture::key(const QString& text, bool enter) {
    // Either mark character both opens and closes a capture.
    const bool mark = text == QLatin1String("/") || text == QLatin1String("|");
    if (!m_capturing) {
        if (!mark) return {};
        m_capturing = true;
        m_buffer.clear();
        // The opening mark is swallowed and the buffer starts empty.
        return {true, std::nullopt};
    }
    if (enter || mark) {
        // An Enter or mark before any text is swallowed and the capture stays open, so a stray
        // terminator cannot end it empty.
        if (m_buffer.isEmpty()) return {true, std::nullopt};
        m_capturing = false;
        // exchange returns the collected text and leaves the buffer empty for the next capture.
        return {true, std::exchange(m_buffer, QString())};
    }
    // Keys with no text, such as Shift, add nothing but are still swallowed.
    m_buffer += text;
    return {true, std::nullopt};
}

ReestrEditCheck CheckReestrEdit(const ReestrEditValues& values) {
    // Checks run in field order and stop at the first failure, so only one message is shown.
    if (!values.carrier) return {ReestrEditField::Carrier, QStringLiteral("Не указан перевозчик")};
    // A landfill id of 0 counts as no landfill.
    if (!values.poligon1 || *values.poligon1 == 0)
        return {ReestrEditField::Poligon1, QStringLiteral("Не указан полигон 1")};
    // An empty RFID is allowed; only text that does not parse as a base-10 integer fails.
    if (!values.rfid.isEmpty() && !RfidNumber(values.rfid))
        return {ReestrEditField::Rfid, QStringLiteral("RFID ID указан не верно!")};
    // The plate is checked trimmed, while PlateMessage receives it as typed and trims it itself.
    if (!VerifiGOSNomer(values.gosNomer.trimmed()))
        return {ReestrEditField::GosNomer, PlateMessage(values.gosNomer)};
    return {};
}

std::optional<qint64> RfidNumber(const QString& rfid) {
    if (rfid.isEmpty()) return std::nullopt;
    bool ok = false;
    // Text that does not parse as a base-10 qint64 gives nullopt.
    const qint64 value = rfid.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace vorlan::vehicles
