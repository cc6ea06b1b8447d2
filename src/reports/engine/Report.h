#pragma once

// The report component callers use: load a template (from the bytes of a
// stored version or from a file), set variables, hand in data sets and
// pictures, prepare, then preview, print or export the prepared document.
//
//   Report report;
//   report.setQueryRunner(runner);                       // once: template queries
//   report.setCounterpartyLookup(nameById);              // once: GetKontragent
//   if (!report.loadFromData(bytes, "E_AKT")) ... report.errorString()
//   report.setVariable("AKT_NUM", QStringLiteral("45"));
//   report.setSqlFragment("TarifSQL", GetTarifSQL(rights, "D")); // only SQL the program builds
//   report.setDataSource("Report", rows);
//   if (!report.prepare()) ... report.errorString()
//   exportPdf(*report.preparedDocument(), "act.pdf");

#include "reports/engine/DataSource.h"
#include "reports/engine/ExpressionEngine.h"
#include "reports/engine/PreparationObserver.h"
#include "reports/engine/PreparedDocument.h"
#include "reports/engine/QuerySql.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportLimits.h"
#include "reports/engine/ReportTemplate.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QVariantMap>

#include <map>
#include <memory>

namespace vorlan::reports {

struct CompiledReport;
class RunGuard;

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Loads a template; `key` names it in error messages. The variables return
    // to the template's declared values and the pictures are dropped; data
    // sources, services and prepared pages stay. Loading the bytes already
    // loaded reuses the compiled template. A template larger than the limit, or
    // whose script runs past its limits, is refused.
    bool loadFromData(const QByteArray& bytes, const QString& key = {});
    bool isLoaded() const { return m_compiled != nullptr; }
    QString templateKey() const { return m_key; }
    const ReportTemplate* reportTemplate() const;
    // Drops the template, variables, data sources, pictures and prepared pages;
    // the services, limits and observer stay.
    void clear();

    // Variables are ordinary values: expressions read them and queries bind them
    // as :PARAM, but a {NAME} placeholder in a template query refuses them, since
    // their text may come from a user or from scanned or stored data.
    void setVariable(const QString& name, const QVariant& value);
    void setVariable(const QString& name, const QString& value) { setVariable(name, QVariant(value)); }
    void setVariable(const QString& name, const char* value) {
        setVariable(name, QVariant(QString::fromUtf8(value)));
    }
    void setVariable(const QString& name, qint64 value) { setVariable(name, QVariant(qlonglong(value))); }
    void setVariable(const QString& name, int value) { setVariable(name, QVariant(value)); }
    void setVariable(const QString& name, double value) { setVariable(name, QVariant(value)); }
    void setVariable(const QString& name, bool value) { setVariable(name, QVariant(value)); }
    void setVariable(const QString& name, const QDateTime& value) { setVariable(name, QVariant(value)); }
    // A piece of SQL that the program itself built (an identifier list, a quoted
    // name list of a list dialog, a tariff condition): the one kind of variable a
    // {NAME} placeholder pastes into a template query as it is. Never pass text
    // that a user typed or scanned here. A later setVariable() of the name makes
    // it ordinary again. The template's own declared values paste too, until
    // replaced.
    void setSqlFragment(const QString& name, const QString& sql);
    bool isSqlFragment(const QString& name) const { return m_fragments.contains(name); }
    // Back to the values the template declares.
    void clearVariables();
    QVariant variable(const QString& name) const { return m_variables.value(name); }

    // A data set the template reads as `name` (for example "Report"). It wins
    // over a template query of the same name.
    void setDataSource(const QString& name, std::shared_ptr<IReportDataSource> source);

    void setQueryRunner(std::shared_ptr<IQueryRunner> runner) { m_queryRunner = std::move(runner); }
    void setCounterpartyLookup(CounterpartyLookup lookup);

    // Picture for the picture object of that name; false (and nothing kept)
    // when the template has no such object.
    bool setPicture(const QString& objectName, const QImage& image);
    void clearPictures() { m_pictures.clear(); }

    // Name of the prepared document (print job name, PDF title, preview caption).
    void setDocumentName(const QString& name) { m_documentName = name; }
    QString documentName() const { return m_documentName; }

    // Free number for the caller: the template store puts the version's ID here.
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    // Prepares the document; with `append` the pages follow the pages already
    // prepared (each preparation numbers its own pages). On failure nothing is
    // added and lastError() tells where.
    bool prepare(bool append = false);
    std::shared_ptr<const PreparedDocument> preparedDocument() const { return m_document; }
    void clearPrepared();

    const ReportError& lastError() const { return m_error; }
    QString errorString() const { return m_error.toString(); }
    // Objects that printed empty (a barcode that cannot encode its data, an unreadable picture).
    QStringList warnings() const { return m_warnings; }

    // Clock used for Date, Time and Now; the current time when not set.
    void setPrintTime(const QDateTime& now) { m_printTime = now; }

    // Bounds on the work of a load and of a preparation (ReportLimits.h); tests
    // lower them to reach them quickly.
    void setLimits(const ReportLimits& limits) { m_limits = limits; }
    const ReportLimits& limits() const { return m_limits; }

    // Stops the load or preparation in progress, or the next one when none runs:
    // it fails with "подготовка документа остановлена", and the stop is used up.
    // Safe from any thread (the "Стоп" window, a signal handler's thread).
    void requestStop();
    void clearStop();
    bool stopRequested() const;

    // Shown every preparation while it runs (the "Стоп" window); may be null.
    void setPreparationObserver(std::shared_ptr<IPreparationObserver> observer) {
        m_observer = std::move(observer);
    }

private:
    bool fail(ReportError error);
    void applyDeclaredVariables();
    PlaceholderText placeholderText(const QString& name) const;
    void runPreparation(PreparedDocument& document);

    std::unique_ptr<RunGuard> m_guard;
    std::unique_ptr<ExpressionEngine> m_engine;
    std::unique_ptr<CompiledReport> m_compiled;
    QByteArray m_bytes;
    QString m_key;
    QVariantMap m_variables;
    QSet<QString> m_fragments; // variables a {NAME} placeholder may paste
    std::map<QString, std::shared_ptr<IReportDataSource>> m_sources;
    QHash<QString, QImage> m_pictures;
    std::shared_ptr<IQueryRunner> m_queryRunner;
    CounterpartyLookup m_counterparty;
    std::shared_ptr<IPreparationObserver> m_observer;
    ReportLimits m_limits;
    std::shared_ptr<PreparedDocument> m_document;
    QString m_documentName;
    int m_tag = 0;
    QDateTime m_printTime;
    ReportError m_error;
    QStringList m_warnings;
};

} // namespace vorlan::reports
