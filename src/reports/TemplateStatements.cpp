/*
 * Builds the REPORT_TEMPLATE statements of the template window: one shared column list for the
 * list and the row refresh, plus fixed insert, update-by-id and delete-by-id statements.
 */
#include "reports/TemplateStatements.h"

namespace vorlan::reports {
namespace {

const QString kSelect = QStringLiteral(
    "SELECT R.ID,R.VERSIONS,R.KNAME,R.INFO,R.REPORT,R.BEGINFROM,R.ENDTO,R.CRC32,R.FILENAME, "
    "R.EDITDATE,R.VERIFI_IDS,R.EXTPARAM,R.EXTPARAM_INFO,R.FILENAME as FILENAME_T FROM REPORT_TEMPLATE R  ");

const QString kInsert = QStringLiteral(
    "INSERT INTO REPORT_TEMPLATE (EXTPARAM,EXTPARAM_INFO,KNAME,BEGINFROM,ENDTO,VERIFI_IDS) VALUES "
    "(:EXTPARAM,:EXTPARAM_INFO,:KNAME,:BEGINFROM,:ENDTO,:VERIFI_IDS) RETURNING ID");

const QString kUpdate = QStringLiteral("Update REPORT_TEMPLATE set\n"
                                       "EXTPARAM=:EXTPARAM,EXTPARAM_INFO=:EXTPARAM_INFO,\n"
                                       "KNAME=:KNAME,INFO=:INFO,REPORT=:REPORT,BEGINFROM=:BEGINFROM,ENDTO=:"
                                       "ENDTO,CRC32=:CRC32,FILENAME=:FILENAME,\n"
                                       "VERSIONS=:VERSIONS,VERIFI_IDS=:VERIFI_IDS where id=:id");

const QString kDelete = QStringLiteral("DELETE FROM REPORT_TEMPLATE where id=:id");

} // namespace

db::TableStatements buildTemplateListStatement(const std::optional<QDate>& date, const QString& search) {
    db::TableStatements s;
    // The refresh rereads one row by :ID; with refreshAfterPost each posted row is read back
    // through it.
    s.refresh = kSelect + QStringLiteral(" where R.ID=:ID");
    s.insert = kInsert;
    s.update = kUpdate;
    s.remove = kDelete;
    s.refreshAfterPost = true;
    // An always-true base condition, so that each optional filter can be appended with "and".
    s.select.sql = kSelect + QStringLiteral("\nwhere (R.id>=0)");
    if (date) {
        s.select.sql += QStringLiteral(
            "\nand((:DT1 between R.BEGINFROM and R.ENDTO)or(R.BEGINFROM is null)or(R.ENDTO is null))");
        s.select.params.append({QStringLiteral("DT1"), *date});
    }
    if (!search.isEmpty()) {
        // Bound as text: a binary parameter finds no text beyond Latin letters in the binary column.
        s.select.sql +=
            QStringLiteral("\nand(R.REPORT CONTAINING cast(:SEARCH as varchar(8191) character set UTF8))");
        s.select.params.append({QStringLiteral("SEARCH"), search});
    }
    return s;
}

} // namespace vorlan::reports
