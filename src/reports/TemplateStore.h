#pragma once

// Stored report templates: the catalogue of versions (key and validity dates)
// read once after login, the choice of the version in force on a date, the
// template bytes fetched on first use, and the blob reads and writes of
// REPORT_TEMPLATE that other windows reuse.

#include "reports/ProgramReport.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace vorlan::session {
class TFDB;
}

namespace vorlan::reports {

class Report;
class IPreparationObserver;

// One version of a template in the catalogue.
struct TDocument {
    int IND = 0;        // REPORT_TEMPLATE.ID
    QDate BeginFrom;    // first day of validity
    QDate ENDTO;        // last day of validity; an empty ENDTO reads as day zero
    QString Kodename;   // KNAME
    QString EXTPARAM;   // carried, not interpreted
    QByteArray Temlate; // the template bytes; empty until the version is first used
};
using DocumentCachArray = std::vector<TDocument>;

// Day zero of the date scale: what an empty ENDTO reads as, so it never covers a real date.
inline QDate dayZero() {
    return QDate(1899, 12, 30);
}

// Index of the version of `ReportName` (exact case) in force on `Fdate`: the
// first entry, in catalogue order, whose inclusive range covers the date; -1 when none.
int chooseReportVersion(const DocumentCachArray& cache, const QString& reportName, const QDate& fdate);

// The catalogue and the template operations on the program's connection. One
// lives as long as the data module.
class TemplateStore {
public:
    explicit TemplateStore(session::TFDB& fdb);

    // Reads the catalogue (versions with a BEGINFROM, in ascending BEGINFROM); bytes stay unread.
    void LoadDocumentCache();
    const DocumentCachArray& DocumentCach() const { return m_cache; }
    // Forgets the bytes read so far ("Очистить кеш"); the catalogue itself stays.
    void ClearDocumentCache();

    // Index of the version in force on `Fdate`, or -1. A chosen version whose bytes
    // are not in memory yet reads them; a version without bytes is read again next time.
    int FindReport(const QString& reportName, const QDate& fdate);

    // Loads the version in force on `Fdate` into `report` (with SetupReport's services) and sets
    // its tag to the version's ID. False, with the reason in `error` ("Документ не найден", or the
    // template's error when the stored bytes do not load).
    bool LoadReport(const QString& reportName, Report& report, const QDate& fdate, QString* error = nullptr);

    // Writes the REPORT blob of row `id` into `stream` at its position; false when the
    // row does not exist or has no blob.
    bool GetFileFromReport_Template(int id, QIODevice& stream);
    // Stores the whole content of `stream` as the REPORT blob of row `ind`, with its CRC-32.
    void SaveFileToReport_Template(int ind, QIODevice& stream);

    // Loads a template file into version `id`: the bytes and their CRC-32 (not for
    // ".php" and ".inc" files, and a ".vrt" file only when the engine reads it),
    // and the file name when the version has none yet. False, with the reason
    // in `error` and nothing written, when the file is refused or unreadable.
    bool LoadFileToReport_Template(int id, const QString& path, QString* error = nullptr);

    // Installs the program's query runner and counterparty lookup into `report`, and the observer
    // of long preparations when one is set.
    void SetupReport(Report& report) const;
    // What watches a long preparation: in the program with windows, the "Стоп" window.
    void setPreparationObservers(std::function<std::shared_ptr<IPreparationObserver>()> make) {
        m_observers = std::move(make);
    }

private:
    session::TFDB& m_fdb;
    DocumentCachArray m_cache;
    std::shared_ptr<FirebirdQueryRunner> m_runner;
    std::function<std::shared_ptr<IPreparationObserver>()> m_observers;
};

} // namespace vorlan::reports
