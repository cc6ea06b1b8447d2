/*
 * Keeps a cache of REPORT_TEMPLATE versions and loads their bodies into reports. LoadDocumentCache
 * must run first: it reads each version that has a start date, in start-date order, without its
 * body. FindReport picks the version for a name and date and reads its body on first use.
 * LoadReport then sets a report up with the store's query runner and counterparty lookup and loads
 * that body. The remaining methods read, write and replace a version's body and checksum directly
 * in the table.
 */
#include "reports/TemplateStore.h"

#include "db/DefaultTemplates.h"
#include "db/Query.h"
#include "reports/TemplateFile.h"
#include "reports/engine/Report.h"
#include "session/TFDB.h"

#include <QBuffer>
#include <QIODevice>

namespace vorlan::reports {
namespace {

const QString kNotFound = QStringLiteral("Документ не найден");

QDate dateOrDayZero(const QVariant& value) {
    const std::optional<QDate> date = db::toDate(value);
    // A null or unconvertible date becomes dayZero().
    return date ? *date : dayZero();
}

} // namespace

int chooseReportVersion(const DocumentCachArray& cache, const QString& reportName, const QDate& fdate) {
    // The first match in cache order wins; with the cache sorted by BEGINFROM this is the
    // earliest-starting version whose range holds fdate, both bounds inclusive. The result is an
    // index into the cache, not an ID, or -1 when none matches.
    for (size_t i = 0; i < cache.size(); ++i) {
        const TDocument& doc = cache[i];
        if (doc.Kodename != reportName) continue;
        if (doc.BeginFrom > fdate) continue;
        if (doc.ENDTO < fdate) continue;
        return int(i);
    }
    return -1;
}

TemplateStore::TemplateStore(session::TFDB& fdb) : m_fdb(fdb), m_runner(makeQueryRunner(fdb)) {}

void TemplateStore::LoadDocumentCache() {
    db::Query& q = m_fdb.TMPFIBQuery();
    q.setSql(QStringLiteral("select ID,KNAME,BEGINFROM,ENDTO,EXTPARAM from REPORT_TEMPLATE where (BEGINFROM "
                            "is not null) order by BEGINFROM"));
    q.execute();
    // Built aside and moved in at the end, so a failing query leaves the old cache in place; a
    // reload drops every body read so far.
    DocumentCachArray cache;
    while (q.next()) {
        TDocument doc;
        doc.IND = q.value(0).toInt();
        doc.Kodename = q.value(1).toString();
        doc.BeginFrom = dateOrDayZero(q.value(2));
        doc.ENDTO = dateOrDayZero(q.value(3));
        doc.EXTPARAM = q.value(4).toString();
        cache.push_back(std::move(doc));
    }
    q.close();
    m_cache = std::move(cache);
}

void TemplateStore::ClearDocumentCache() {
    for (TDocument& doc : m_cache)
        doc.Temlate.clear();
}

int TemplateStore::FindReport(const QString& reportName, const QDate& fdate) {
    const int index = chooseReportVersion(m_cache, reportName, fdate);
    if (index < 0) return -1;
    TDocument& doc = m_cache[size_t(index)];
    // Empty means not read yet; a version whose body is missing stays empty, is queried again on
    // each call, and its index is still returned.
    if (doc.Temlate.isEmpty()) {
        QBuffer buffer(&doc.Temlate);
        buffer.open(QIODevice::WriteOnly);
        GetFileFromReport_Template(doc.IND, buffer);
    }
    return index;
}

bool TemplateStore::LoadReport(const QString& reportName, Report& report, const QDate& fdate,
                               QString* error) {
    const int index = FindReport(reportName, fdate);
    if (index < 0) {
        if (error) *error = kNotFound;
        return false;
    }
    const TDocument& doc = m_cache[size_t(index)];
    // Services are installed before the body is loaded.
    SetupReport(report);
    if (!report.loadFromData(doc.Temlate, doc.Kodename)) {
        if (error) *error = report.errorString();
        return false;
    }
    // The tag carries the version's ID.
    report.setTag(doc.IND);
    return true;
}

bool TemplateStore::GetFileFromReport_Template(int id, QIODevice& stream) {
    db::Query& q = m_fdb.TMPFIBQuery();
    q.setSql(QStringLiteral("Select REPORT FROM REPORT_TEMPLATE WHERE (ID=") + QString::number(id) +
             QStringLiteral(")and(not REPORT is null)"));
    q.execute();
    QByteArray blob;
    int rows = 0;
    while (q.next()) {
        blob = q.value(0).toByteArray();
        ++rows;
    }
    q.close();
    // No row, or a null body, writes nothing and gives false.
    if (rows != 1) return false;
    stream.write(blob);
    return true;
}

void TemplateStore::SaveFileToReport_Template(int ind, QIODevice& stream) {
    stream.seek(0);
    const QByteArray bytes = stream.readAll();
    // Rewound again so the caller can reuse the stream from its start.
    stream.seek(0);
    // CRC32 is passed as qint64 so the unsigned 32-bit value stays non-negative.
    m_fdb.execEdit(QStringLiteral("Update REPORT_TEMPLATE SET REPORT=:REPORT,CRC32=:CRC32 WHERE ID=:ID"),
                   {{QStringLiteral("REPORT"), bytes},
                    {QStringLiteral("CRC32"), qint64(db::crc32Of(bytes))},
                    {QStringLiteral("ID"), ind}});
}

bool TemplateStore::LoadFileToReport_Template(int id, const QString& path, QString* error) {
    const std::optional<TemplateFileChange> change = readTemplateFile(path, error);
    // A refused file changes nothing; error was already set by readTemplateFile.
    if (!change) return false;
    // An existing file name stays: it names the first file loaded for the version.
    const QString keepName = QStringLiteral("FILENAME=coalesce(nullif(FILENAME,''),:FILENAME)");
    if (!change->replacesBytes) {
        // .php and .inc files set only the file name; body and checksum stay as stored.
        m_fdb.execEdit(QStringLiteral("update REPORT_TEMPLATE set ") + keepName +
                           QStringLiteral(" where ID=:ID"),
                       {{QStringLiteral("FILENAME"), change->fileName}, {QStringLiteral("ID"), id}});
        return true;
    }
    m_fdb.execEdit(QStringLiteral("update REPORT_TEMPLATE set REPORT=:REPORT,CRC32=:CRC32,") + keepName +
                       QStringLiteral(" where ID=:ID"),
                   {{QStringLiteral("REPORT"), change->bytes},
                    {QStringLiteral("CRC32"), qint64(change->crc32)},
                    {QStringLiteral("FILENAME"), change->fileName},
                    {QStringLiteral("ID"), id}});
    return true;
}

void TemplateStore::SetupReport(Report& report) const {
    report.setQueryRunner(m_runner);
    report.setCounterpartyLookup(makeCounterpartyLookup(m_fdb));
    // The observer factory is optional and is called once for each report set up.
    if (m_observers) report.setPreparationObserver(m_observers());
}

} // namespace vorlan::reports
