// print-act: prints the weighing act of one act to a PDF file with the template the program would
// choose, for checking templates by eye and for tests.
#include "cli/Commands.h"
#include "cli/SignalStop.h"

#include "acts/PrintMeasureAkt.h"
#include "db/DbError.h"
#include "reports/TemplateStore.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportOutput.h"
#include "session/Caches.h"
#include "session/TFDB.h"
#include "talons/TextHelpers.h"

#include <QFileInfo>
#include <cstdio>
#include <limits>
#include <optional>

namespace vorlan::cli {
namespace {

// `ind` stays 0 only until readOptions sets it, because --ind is required. `form` starts as the
// automatic choice, which is also the --form fallback.
struct PrintActOptions {
    QString db;
    qint64 ind = 0;
    QString out;
    int form = acts::PrintFormAuto;
};

PrintActOptions readOptions(const QCommandLineParser& parser) {
    PrintActOptions o;
    o.db = parser.value(QStringLiteral("db"));
    o.out = parser.value(QStringLiteral("out"));
    // Any whole number fits the full qint64 range, so an IND that matches no act is reported later
    // as not found rather than as a usage error.
    o.ind = integerOption(parser, QStringLiteral("ind"), std::numeric_limits<qint64>::min(),
                          std::numeric_limits<qint64>::max(), 0);
    // Values outside the range from PrintFormAuto to PrintForm2020 are a UsageError.
    o.form =
        int(integerOption(parser, QStringLiteral("form"), acts::PrintFormAuto, acts::PrintForm2020, o.form));
    return o;
}

int printAct(session::TFDB& fdb, const PrintActOptions& o) {
    // The stop hook is attached before any loading, so a signal at any later step asks the report
    // to stop.
    reports::Report report;
    SignalStop stopOnSignal;
    stopOnSignal.onSignal([&report] { report.requestStop(); });
    session::LoadCarrierCach(fdb);
    reports::TemplateStore store(fdb);
    store.LoadDocumentCache();
    // No act for this IND and form gives a message and status 1.
    const std::optional<acts::TMeasure> ms = acts::ReadMeasure(fdb, o.ind, o.form);
    if (!ms) {
        printErr(QStringLiteral("Акт %1 не найден").arg(o.ind));
        return 1;
    }
    QString error;
    // The signal is checked even when preparation succeeded, so an interrupted run never writes
    // the PDF. It then ends with SignalStop's message and status; any other failure prints the
    // error and gives 1.
    if (!acts::PrepareMeasureAkt(fdb, store, report, *ms, false, &error,
                                 talons::WorkstationDecimalSeparator()) ||
        stopOnSignal.signal()) {
        printErr(stopOnSignal.signal() ? stopOnSignal.message() : error);
        return stopOnSignal.signal() ? stopOnSignal.exitStatus() : 1;
    }
    const auto document = report.preparedDocument();
    if (!reports::exportPdf(*document, o.out, {}, &error)) {
        printErr(error);
        return 1;
    }
    // On success one stdout line gives the output path, the document's name and the key of the
    // template used.
    std::printf("%s: %s (%s)\n", qPrintable(o.out), qPrintable(document->name()),
                qPrintable(report.templateKey()));
    return 0;
}

std::function<int()> readPrintAct(const QCommandLineParser& parser) {
    // The options are checked at parse time; the database file must already exist, and only then
    // does printAct run.
    return [options = readOptions(parser)] {
        return runOnExistingDatabase(options.db, [&](session::TFDB& fdb) { return printAct(fdb, options); });
    };
}

} // namespace

// print-act is marked needsGui, and all of --db, --ind and --out are required.
CommandSpec printActCommand() {
    return {
        QStringLiteral("print-act"),
        QStringLiteral("Print the weighing act of one act to a PDF file."),
        {{QStringLiteral("db"), QStringLiteral("PATH"), QStringLiteral("The database file."),
          OptionSpec::Required},
         {QStringLiteral("ind"), QStringLiteral("N"), QStringLiteral("The act's IND."), OptionSpec::Required},
         {QStringLiteral("out"), QStringLiteral("OUT.pdf"), QStringLiteral("The PDF file to write."),
          OptionSpec::Required},
         {QStringLiteral("form"), QStringLiteral("0-3"),
          QStringLiteral("The form: 0 by the act's date (default), 1 of 01.01.2018, 2 of 01.11.2019, "
                         "3 of 01.01.2020.")}},
        {},
        true,
        readPrintAct};
}

} // namespace vorlan::cli
