/*
 * Carries out the act register's command flows. Each function asks the operator what it needs and
 * runs a logic command from the acts layer under a progress dialog or busy notice. It catches
 * exceptions and shows them through the message box helpers, so nothing is thrown back to the
 * register. A group job is built by chooseGroupJob and then run by runGroupJob, whose switch on
 * the job's kind picks the renumber, copy or print branch. storeEditedAct's outcome tells the
 * caller whether to reopen the card (Conflict). None of these functions reopens the register's
 * list.
 */
#include "acts/ui/RegisterCommands.h"

#include "acts/ActCommands.h"
#include "acts/ActDispatch.h"
#include "acts/ActRecord.h"
#include "acts/AktCardLogic.h"
#include "acts/GroupPrint.h"
#include "acts/ui/ShowMeasureAkt.h"
#include "acts/ui/TGPrintForm.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/SaveCheck.h"
#include "reports/ProgramReport.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/ReportPreview.h"
#include "session/TFDB.h"
#include "widgets/BusyNotice.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QProgressDialog>
#include <QScopeGuard>

#include <memory>

namespace vorlan::acts {

std::optional<GroupJob> chooseGroupJob(const frame::WindowContext& context, QWidget* parent,
                                       const QDate& from, const QDate& to, bool deletedActs) {
    TGPrintForm dialog(context, parent);
    // Renumbering is offered only when the current user's IND passes groupRenumberAllowed.
    dialog.presetFor(from, to, groupRenumberAllowed(context.fdb.CurrentUser.IND), deletedActs);
    const int result = widgets::ExecDialog(dialog);
    // Any other result, such as closing the window, gives no job.
    if (result != TGPrintForm::kResultPrint && result != TGPrintForm::kResultCopy) return std::nullopt;
    GroupJob job;
    job.filter = dialog.filter();
    // The copy button wins over the renumber choice: a copy result is always CopyDumps, and only a
    // print result looks at renumberChosen.
    job.kind = result == TGPrintForm::kResultCopy ? GroupJobKind::CopyDumps
               : dialog.renumberChosen()          ? GroupJobKind::Renumber
                                                  : GroupJobKind::Print;
    job.printForm = dialog.printForm();
    return job;
}

void runGroupJob(const frame::WindowContext& context, const GroupJob& job, db::DataSet& acts,
                 const QList<int>& rows, widgets::DataGrid& grid, QWidget* parent) {
    // Only renumbering asks first, and No is the default button.
    if (job.kind == GroupJobKind::Renumber &&
        !widgets::AskYesNo(QStringLiteral("!  Внимание  !"),
                           QStringLiteral("Будет запущен процесс перенумерации актов и создания "
                                          "талонов.\r\n\r\nВы уверены"),
                           QMessageBox::No, QMessageBox::Warning, parent))
        return;
    // Printing needs the loaded templates; this is checked before any busy notice or progress
    // appears.
    if (job.kind == GroupJobKind::Print && !context.templates) {
        widgets::ShowMessage(QStringLiteral("Шаблоны документов не загружены"), parent);
        return;
    }
    // Column 0 of each listed row is read as the act's IND. For example, rows {3, 7} give the two
    // INDs of those records. Renumber and copy work on these, while printing walks the rows
    // themselves.
    QList<qint64> inds;
    inds.reserve(rows.size());
    for (const int row : rows)
        inds << acts.value(row, 0).toLongLong();
    std::unique_ptr<reports::Report> document;
    QString stopMessage; // shown once the progress is gone
    {
        const widgets::BusyScope busy(grid.busyNotice(), QStringLiteral("Подождите идет обработка"));
        grid.setUpdatesEnabled(false);
        // Repaints stay off while printing moves the current row, and the guard turns them back on
        // however the block is left.
        const auto updates = qScopeGuard([&grid] { grid.setUpdatesEnabled(true); });
        QProgressDialog progress(QStringLiteral("Подождите идет обработка"), QStringLiteral("Отмена"), 0,
                                 int(inds.size()), parent);
        progress.setWindowModality(Qt::WindowModal);
        // Jobs shorter than 500 ms show no progress window.
        progress.setMinimumDuration(500);
        // Returns false once Cancel is pressed; the logic commands and the print loop stop on
        // false.
        const auto step = [&progress](int done) {
            progress.setValue(done);
            return !progress.wasCanceled();
        };
        try {
            switch (job.kind) {
            case GroupJobKind::Renumber:
                renumberActs(context.fdb, inds, step);
                break;
            case GroupJobKind::CopyDumps:
                // The copy's error text becomes the stop message; an empty text shows nothing.
                stopMessage = copyDumpActs(context.fdb, inds, step).error;
                break;
            case GroupJobKind::Print:
                document = std::make_unique<reports::Report>();
                reports::installReportServices(context.fdb, *document);
                for (int i = 0; i < rows.size(); ++i) {
                    // Moving the data set's row is what makes ActRecordOf read this act.
                    acts.setCurrentRow(rows[i]);
                    PrintMeasureAkt(context.fdb, *context.templates, *document,
                                    MeasureOf(ActRecordOf(acts), job.printForm), false, true, parent);
                    // The count passed is the number of acts done: step(1) after the first act.
                    if (!step(i + 1)) break;
                }
                break;
            }
        } catch (const std::exception& e) {
            stopMessage = db::operatorMessage(e);
            // A partly built document is dropped, so a failed print opens no preview.
            document.reset();
        }
        progress.setValue(int(inds.size()));
    }
    if (!stopMessage.isEmpty()) widgets::ShowError(widgets::ProgramCaption(), stopMessage, parent);
    // The preview opens only when the report produced a prepared document.
    if (document && document->preparedDocument()) {
        reports::ReportPreview preview(document->preparedDocument(), parent);
        widgets::ExecDialog(preview);
    }
}

bool alignColumn(session::TFDB& fdb, db::DataSet& acts, widgets::DataGrid& grid, int column,
                 QWidget* parent) {
    // Without a column or a current act, it returns false without asking.
    if (column < 0 || acts.currentRow() < 0) return false;
    // An empty mapped field means the column cannot be aligned.
    const QString field = AlignedField(grid.column(column).field);
    if (field.isEmpty() || acts.fieldIndex(field) < 0) return false;
    if (!widgets::AskYesNo(QStringLiteral("Внимание"),
                           QStringLiteral("Выровнять стобец - ( ") + grid.columnTitle(column) +
                               QStringLiteral(" )") + QStringLiteral("\r\n") +
                               QStringLiteral(" в соответствии с выделением ?"),
                           QMessageBox::No, QMessageBox::Question, parent))
        return false;
    const QVariant value = acts.fieldValue(field);
    // The current act's value is the one copied; ActsToAlign picks the INDs whose field will take
    // it.
    const QList<qint64> inds = ActsToAlign(acts, field, value);
    QProgressDialog progress(QStringLiteral("Выравнивание столбца..."), QStringLiteral("Отмена"), 0,
                             int(inds.size()), parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    try {
        AlignColumnValues(fdb, field, value, inds, [&progress](int done) {
            progress.setValue(done);
            return !progress.wasCanceled();
        });
        progress.setValue(int(inds.size()));
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, parent);
    }
    // True once the operator agreed, whether the run finished, was cancelled or failed.
    return true;
}

void sendActsToPoligon(session::TFDB& fdb, const db::DataSet& acts, const QList<int>& rows,
                       widgets::DataGrid& grid, QWidget* parent) {
    const int count = int(rows.size());
    // A refusal text for this count is shown instead of the question, and nothing is queued.
    if (const std::optional<QString> refusal = PoligonQueueRefusal(count)) {
        widgets::ShowMessage(*refusal, parent);
        return;
    }
    if (!widgets::AskYesNo(QStringLiteral("Внимание"), PoligonQueueQuestion(count), QMessageBox::No,
                           QMessageBox::Warning, parent))
        return;
    try {
        const widgets::BusyScope busy(grid.busyNotice()); // gone before an error is shown
        QueueActsToPoligon(fdb, ListedActs(acts, rows));
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, parent);
    }
    // The cursor goes back to the first row afterwards, even after an error.
    if (grid.rowCount() > 0) grid.setCurrentRow(0);
}

void markActsForDispatch(session::TFDB& fdb, const db::DataSet& acts, const QList<int>& rows,
                         widgets::DataGrid& grid, QWidget* parent) {
    try {
        const widgets::BusyScope busy(grid.busyNotice()); // gone before an error is shown
        // The marking is made under the current user's IND.
        MarkActsForKestra(fdb, ListedActs(acts, rows), fdb.CurrentUser.IND);
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, parent);
    }
}

EditOutcome storeEditedAct(db::DataSet& acts, const ActRecord& act, QWidget* parent) {
    // With no current act nothing is written.
    if (acts.currentRow() < 0) return EditOutcome::Failed;
    try {
        StoreEditedAct(acts, act);
        return EditOutcome::Saved;
    } catch (const db::SaveConflict& e) {
        widgets::ShowDatabaseError(e, parent);
        // A deleted act cannot be re-read, so the caller gets Failed.
        if (e.kind() == db::SaveConflict::Kind::Deleted) return EditOutcome::Failed;
        try {
            // Re-reading gives the caller the act's new state to reopen the card over.
            acts.refreshRecord();
        } catch (const std::exception& refreshError) {
            widgets::ShowDatabaseError(refreshError, parent);
            return EditOutcome::Failed;
        }
        return EditOutcome::Conflict;
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, parent);
        return EditOutcome::Failed;
    }
}

// Errors are only shown; the caller cannot tell whether the re-read succeeded.
void refreshStoredAct(db::DataSet& acts, QWidget* parent) {
    try {
        acts.refreshRecord();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, parent);
    }
}

} // namespace vorlan::acts
