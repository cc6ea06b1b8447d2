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
#include <optional>

namespace vorlan::cli {
namespace {

const char kUsage[] = "usage: vorlan-cli print-act --db PATH --ind N --out OUT.pdf [--form 0|1|2|3]";

struct PrintActOptions {
    QString db;
    qint64 ind = 0;
    QString out;
    int form = acts::PrintFormAuto;
};

std::optional<PrintActOptions> parseOptions(const QStringList& args) {
    PrintActOptions o;
    bool haveInd = false;
    for (int i = 0; i < args.size(); ++i) {
        if (i + 1 >= args.size()) return std::nullopt;
        const QString& name = args[i];
        const QString& value = args[++i];
        bool ok = true;
        if (name == QLatin1String("--db")) {
            o.db = value;
        } else if (name == QLatin1String("--out")) {
            o.out = value;
        } else if (name == QLatin1String("--ind")) {
            o.ind = value.toLongLong(&ok);
            haveInd = ok;
        } else if (name == QLatin1String("--form")) {
            o.form = value.toInt(&ok);
            ok = ok && o.form >= acts::PrintFormAuto && o.form <= acts::PrintForm2020;
        } else {
            return std::nullopt;
        }
        if (!ok) return std::nullopt;
    }
    if (o.db.isEmpty() || o.out.isEmpty() || !haveInd) return std::nullopt;
    return o;
}

int printAct(session::TFDB& fdb, const PrintActOptions& o) {
    reports::Report report;
    SignalStop stopOnSignal;
    stopOnSignal.onSignal([&report] { report.requestStop(); });
    session::LoadCarrierCach(fdb);
    reports::TemplateStore store(fdb);
    store.LoadDocumentCache();
    const std::optional<acts::TMeasure> ms = acts::ReadMeasure(fdb, o.ind, o.form);
    if (!ms) {
        printErr(QStringLiteral("Акт %1 не найден").arg(o.ind));
        return 1;
    }
    QString error;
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
    std::printf("%s: %s (%s)\n", qPrintable(o.out), qPrintable(document->name()),
                qPrintable(report.templateKey()));
    return 0;
}

} // namespace

int runPrintAct(const QStringList& args) {
    const std::optional<PrintActOptions> options = parseOptions(args);
    if (!options) {
        printErr(QString::fromLatin1(kUsage));
        return 2;
    }
    return RunOnExistingDatabase(options->db, [&](session::TFDB& fdb) { return printAct(fdb, *options); });
}

} // namespace vorlan::cli
