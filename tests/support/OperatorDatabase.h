#pragma once
// An operator's database as the system this program replaces left it (tests/fixtures/db): its schema
// without the program's own objects, with two users (the administrator "admin" and "operator27"), a
// landfill, three acts, two talons and the operator's own version of the act template "E_AKT".
#include "db/Database.h"
#include "db/Schema.h"

#include <QFile>
#include <QString>

namespace vorlan::testing {

inline QString operatorSchemaScript() {
    QFile file(QStringLiteral(VORLAN_SOURCE_DIR "/tests/fixtures/db/operator_schema.sql"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The password digests of its users (getHash_U of the name and "secret"), for the automatic login.
inline constexpr char kOperatorAdminHash[] = "B0BB04D7194CA9CD9914B12830B5788E";
inline constexpr char kOperatorUserHash[] = "195A4D3C1683F5FA1C25CE9271E7D950";

// Fills an empty database.
inline void makeOperatorDatabase(db::Database& db) {
    db::runScript(db, operatorSchemaScript());
    db::runScript(
        db,
        QStringLiteral(
            "insert into USERS (IND, USERNAME, HASH, INTERFASEID, RIGHTS, DEL, REGION) values "
            "(1, 'admin', 'B0BB04D7194CA9CD9914B12830B5788E', 0, '', 0, 0);"
            "insert into USERS (IND, USERNAME, HASH, INTERFASEID, RIGHTS, DEL, REGION) values "
            "(2, 'operator27', '195A4D3C1683F5FA1C25CE9271E7D950', 1, 'akt(DBGridEh1.5)', 0, 27);"
            "insert into POLIGONS (IND, FNAME, REGION) values (3, 'Полигон', 27);"
            "insert into POLIGONS_REG (IND, FNAME, POLIGON, REGION) values (4, 'ООО Полигон', 3, 27);"
            // an act written by the landfill, one read from a scanned act code, one entered by hand
            "insert into SCAN_DATA (IND, DATAKEY, KEY_PART2, FDATETIME, GOS_NOMER, BRUTTO, TARA, AKT_NUM, "
            "CARRIER, POLIGON, UR_NAME_ID, REGION, OPTIONS, INFAFROM) values (10, 'K1', null, "
            "'2021-03-01 10:00:00', 'А123ВС27', 12000, 8000, '000123', 5, 3, 4, 27, 0, 0);"
            "insert into SCAN_DATA (IND, DATAKEY, KEY_PART2, FDATETIME, GOS_NOMER, BRUTTO, TARA, AKT_NUM, "
            "CARRIER, POLIGON, REGION, OPTIONS, INFAFROM) values (11, 'K2', 'PAYLOAD', "
            "'2021-03-02 11:00:00', 'В456ОР27', 15000, 9000, '124', 5, 3, 27, 8, 2);"
            "insert into SCAN_DATA (IND, DATAKEY, KEY_PART2, FDATETIME, GOS_NOMER, BRUTTO, TARA, AKT_NUM, "
            "CARRIER, POLIGON, REGION, OPTIONS, INFAFROM) values (12, 'K3', '', "
            "'2021-03-03 12:00:00', 'Е789КХ27', 9000, 7000, null, 5, 3, 27, 0, 1);"
            "insert into TALONS (IND, DATAKEY, FDATE, CARRIER, POLIGON, TALON, NOMER, REGION, TARIF) values "
            "(20, 'T1', '2021-03-01', 5, 3, '0000001', 1, 27, 0);"
            "insert into TALONS (IND, DATAKEY, FDATE, CARRIER, POLIGON, TALON, NOMER, REGION, TARIF) values "
            "(21, 'T2', '2021-03-01', 5, 3, '0000002', 2, 27, 0);"
            // the operator's own version of a key that also has a default template
            "insert into REPORT_TEMPLATE (ID, KNAME, INFO, REPORT, BEGINFROM, ENDTO) values "
            "(5, 'E_AKT', 'Свой акт', x'0102', '2019-01-01', '2099-12-31');"));
}

} // namespace vorlan::testing
