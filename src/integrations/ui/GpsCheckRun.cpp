/*
 * Runs the GPS track check over an act register's listed acts under a modal progress dialog.
 * checkRegisterTracks collects the acts of the listed rows, builds the Wialon API object, whose
 * HTTP client polls the dialog's "Стоп", and passes checkGpsTracks a step callback that reloads
 * each checked row, updates the dialog and processes events. Exceptions of the check become
 * message boxes. The form is watched through a QPointer because it may close while events are
 * processed.
 */
#include "integrations/ui/GpsCheckRun.h"

#include "access/LoginConfig.h"
#include "acts/ActCodes.h"
#include "acts/ui/TScanAktForm.h"
#include "db/DataSet.h"
#include "integrations/API_Wialon.h"
#include "integrations/GpsCheck.h"
#include "session/TFDB.h"
#include "widgets/BusyNotice.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>

namespace vorlan::integrations {

namespace {

// After the head line comes one line per code, in the key order of the map.
QString countsText(const QString& head, const QMap<int, int>& counts) {
    QStringList lines{head};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        lines << QStringLiteral("%1: %2").arg(acts::GpsStatusCaption(it.key())).arg(it.value());
    return lines.join(u'\n');
}

} // namespace

QString gpsProgressText(int done, int total, const QMap<int, int>& counts) {
    return countsText(QStringLiteral("Акт %1 из %2").arg(done).arg(total), counts);
}

QString gpsSummaryText(int done, int total, const QMap<int, int>& counts) {
    return countsText(QStringLiteral("Проверено актов: %1 из %2").arg(done).arg(total), counts);
}

void checkRegisterTracks(acts::TScanAktForm& form, const WialonSettings& settings) {
    const QList<int> rows = form.listedRows();
    const QList<GpsAct> list = gpsActsOf(form.acts(), rows);
    const int total = int(list.size());
    // With nothing listed, the summary of 0 of 0 is shown and no dialog opens.
    if (list.isEmpty()) {
        widgets::ShowInformation(QString::fromUtf8(kGpsProgressCaption), gpsSummaryText(0, 0, {}), &form);
        return;
    }

    // processEvents in step can close the form, so each later use of it goes through alive.
    QPointer<acts::TScanAktForm> alive(&form);
    QProgressDialog progress(gpsProgressText(0, total, {}), QStringLiteral("Стоп"), 0, total, &form);
    progress.setObjectName(QStringLiteral("GpsCheckProgress"));
    progress.setWindowTitle(QString::fromUtf8(kGpsProgressCaption));
    progress.setWindowModality(Qt::ApplicationModal); // the register and the menu wait for the run
    progress.setMinimumDuration(0);
    // Without auto-close and auto-reset, the dialog stays until it is closed here, and wasCanceled
    // keeps its value when setValue reaches total.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);

    TAPI_Wialon api(settings);
    // "Стоп" also ends the request in progress.
    api.IdHTTP1->setStopCheck([&progress] { return progress.wasCanceled(); });
    // Each checked act's row is reloaded and the progress follows; "Стоп" ends the run there.
    const auto step = [&](const GpsCheckOutcome& o) {
        // A closed form ends the run.
        if (!alive) return false;
        // o.done counts checked acts from 1, so the row reloaded is rows at o.done - 1.
        form.reloadAct(rows.at(o.done - 1));
        progress.setLabelText(gpsProgressText(o.done, total, o.counts));
        progress.setValue(o.done);
        // Lets the dialog redraw and take a click on "Стоп"; returning false ends the run.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    try {
        const GpsCheckOutcome outcome = [&] {
            // The grid's busy notice lasts only while checkGpsTracks runs, and ends before the
            // summary box opens.
            const widgets::BusyScope busy(form.grid()->busyNotice());
            return checkGpsTracks(form.fdb(), api, list, form.fdb().CurrentUser.IND, step);
        }();
        progress.close();
        if (alive)
            widgets::ShowInformation(QString::fromUtf8(kGpsProgressCaption),
                                     gpsSummaryText(outcome.done, total, outcome.counts), alive.data());
    } catch (const GpsCheckRefused& e) {
        // Each branch closes the dialog before its box opens; a closed form leaves the box without
        // a parent.
        progress.close();
        widgets::ShowWarning(QStringLiteral("Внимание"), e.message(), alive ? alive.data() : nullptr);
    } catch (const std::exception& e) {
        progress.close();
        widgets::ShowDatabaseError(e, alive ? alive.data() : nullptr);
    }
}

void checkRegisterTracks(acts::TScanAktForm& form) {
    // The settings are read from config.ini again on each run, its path given by
    // access::ConfigFilePath for the program's directory.
    checkRegisterTracks(
        form, loadWialonSettings(access::ConfigFilePath(QCoreApplication::applicationDirPath() + u'/')));
}

} // namespace vorlan::integrations
