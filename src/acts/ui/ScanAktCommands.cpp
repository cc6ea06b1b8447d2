// The act register's commands that store acts: entry by hand, editing, insertion from a key, copying,
// the card of a scanned act or talon, printing from the card and the alignment of a column.
#include "acts/ActCodes.h"
#include "acts/ActCommands.h"
#include "acts/ActRecord.h"
#include "acts/ui/ShowMeasureAkt.h"
#include "acts/ui/TAkt_Form.h"
#include "acts/ui/TScanAktForm.h"
#include "db/DataSet.h"
#include "db/Query.h"
#include "db/SaveCheck.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/ProgramReport.h"
#include "reports/engine/Report.h"
#include "session/TFDB.h"
#include "talons/DayCount.h"
#include "talons/DecodeError.h"
#include "talons/ui/TTalonTKOForm.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolButton>

namespace vorlan::acts {

namespace {

enum class EditOutcome { Saved, Conflict, Failed };

// Stores the edited act. A save refused because another user changed the act since it was read leaves
// nothing written; the act is re-read so that the operator sees its new state.
EditOutcome storeEditedAct(db::DataSet& acts, const ActRecord& act, QWidget* parent) {
    if (acts.currentRow() < 0) return EditOutcome::Failed;
    try {
        StoreEditedAct(acts, act);
        return EditOutcome::Saved;
    } catch (const db::SaveConflict& e) {
        widgets::ShowDatabaseError(e, parent);
        if (e.kind() == db::SaveConflict::Kind::Deleted) return EditOutcome::Failed;
        try {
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

// Re-reads the current act after it was stored, so that the list shows what the database made of it.
void refreshStoredAct(db::DataSet& acts, QWidget* parent) {
    try {
        acts.refreshRecord();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, parent);
    }
}

// Moves the grid's cursor to the data set's current act.
void showCurrentAct(const db::DataSet& acts, widgets::DataGrid& grid) {
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.sourceRow(row) == acts.currentRow()) grid.setCurrentRow(row);
}

// Makes the listed act with this IND the current one.
void selectAct(db::DataSet& acts, widgets::DataGrid& grid, const QVariant& ind) {
    for (int row = 0; row < acts.recordCount(); ++row)
        if (acts.value(row, 0) == ind) {
            acts.setCurrentRow(row);
            showCurrentAct(acts, grid);
            return;
        }
}

} // namespace

QString TScanAktForm::FindCardQRCode(const QString& gos, int poligon, int carrier) {
    try {
        if (const std::optional<QString> code = acts::FindCardQRCode(m_fdb, gos, poligon, carrier))
            return *code;
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
    return KeyWithoutCard(QDateTime::currentDateTime());
}

bool TScanAktForm::InsertAktFromKey(const talons::TKeyData& key, int source) {
    // The act already stored under the same identity, if any (never for copies).
    QVariant sameAct;
    try {
        sameAct = FindSameAct(m_fdb, key);
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
        return false;
    }
    if (!sameAct.isNull() &&
        !widgets::AskYesNo(QStringLiteral("Внимание"),
                           QStringLiteral("Данный акт уже есть в базе.\r\nОбновить аднные ?"),
                           QMessageBox::Yes, QMessageBox::Question, this))
        return false;
    ActRecord act = ActRecordFromKey(key, m_fdb.CurrentUser.REGION);
    act.INFAFROM = source;
    try {
        InsertAct(*m_acts, act, sameAct);
    } catch (const std::exception& e) {
        if (IsDuplicateAct(e))
            widgets::ShowError(widgets::ProgramCaption(), QStringLiteral("Данный акт уже есть в базе"), this);
        else
            widgets::ShowDatabaseError(e, this);
        return false;
    }
    // The stored row as the list shows it: the landfill and carrier names, the net mass.
    if (!sameAct.isNull()) {
        RefreshAktList(); // the updated act, listed once
        selectAct(*m_acts, *DBGridEh1, sameAct);
    } else {
        refreshStoredAct(*m_acts, this);
        showCurrentAct(*m_acts, *DBGridEh1);
    }
    return true;
}

bool TScanAktForm::UpdateAktFromKey(const talons::TKeyData& key) {
    return storeEditedAct(*m_acts, ActRecordFromKey(key, m_fdb.CurrentUser.REGION), this) ==
           EditOutcome::Saved;
}

void TScanAktForm::ManualEntry() {
    TAkt_Form card(m_context, this);
    card.setPicture(TAkt_Form::Picture::Act);
    card.setWindowTitle(QStringLiteral("Ввод талона вручную"));
    card.setMainButton(QStringLiteral("Добавить"), true);
    card.setWeighingEditable(true);
    card.setMonthVisible(false);
    card.startEntry(QDateTime::currentDateTime(), m_fdb.CurrentUser.REGION);
    connect(&card, &TAkt_Form::printRequested, this, [this, &card](int form) { printCard(card, form); });
    if (widgets::ExecDialog(card) != TAkt_Form::Ok) return;
    const AktCardValues values = card.values();
    talons::TKeyData key = KeyFromCard(values);
    key.DataKey = FindCardQRCode(values.gosNomer, values.poligon.value_or(0), values.carrier.value_or(0));
    InsertAktFromKey(key, INFAFROM_MANUAL);
}

void TScanAktForm::EditCurrentAkt() {
    const int row = DBGridEh1->currentRow();
    if (row < 0 || m_acts->currentRow() < 0) return;
    if (!ActRecordOf(*m_acts).KEY_PART2.isEmpty() && !super_edit) {
        widgets::ShowMessage(QStringLiteral("Данную запись редактировать нельзя"), this);
        return;
    }
    // When another user changed the act meanwhile, the card opens again over the act as it is now,
    // holding the operator's entries, so that he can compare and save them again or close the card.
    std::optional<AktCardValues> entries;
    for (;;) {
        TAkt_Form card(m_context, this);
        card.setPicture(TAkt_Form::Picture::Act);
        card.setWindowTitle(QStringLiteral("Редактирование талона вручную"));
        card.setMainButton(QStringLiteral("Сохранить"), true);
        card.setMonthVisible(false);
        const ActRecord act = ActRecordOf(*m_acts);
        card.DataKey = act.DATAKEY;
        card.Vesy_ID = act.VESY_ID;
        // Acts that came automatically from a database keep their weighing data.
        card.setWeighingEditable(act.INFAFROM != INFAFROM_DATABASE || super_edit);
        card.showAct(act);
        if (entries) card.restoreEntries(*entries);
        connect(&card, &TAkt_Form::printRequested, this, [this, &card](int form) { printCard(card, form); });
        const int result = widgets::ExecDialog(card);
        if (result != TAkt_Form::Ok && result != TAkt_Form::Copy) return;
        const AktCardValues values = card.values();
        talons::TKeyData key = KeyFromCard(values);
        key.DataKey = card.DataKey;
        key.is_sort = values.sorting ? 1 : 0;
        key.Options = EditedOptions(act.OPTIONS, values.noPoligon, values.noCarrier);
        const EditOutcome outcome =
            storeEditedAct(*m_acts, ActRecordFromKey(key, m_fdb.CurrentUser.REGION), this);
        if (outcome == EditOutcome::Conflict) {
            entries = values;
            continue;
        }
        if (outcome == EditOutcome::Saved && result == TAkt_Form::Copy) CopyAkt();
        return;
    }
}

void TScanAktForm::CopyAkt() {
    if (m_acts->currentRow() < 0) return;
    const ActRecord act = ActRecordOf(*m_acts);
    const QString dataKey = FindCardQRCode(act.GOS_NOMER, act.POLIGON.value_or(0), act.CARRIER.value_or(0));
    const talons::TKeyData key =
        CopyKeyOf(act, dataKey, m_fdb.CurrentUser.USERNAME, QDateTime::currentDateTime());
    if (!InsertAktFromKey(key, act.IND.toInt())) return;
    EditCurrentAkt(); // the copy is the current act now
}

TAkt_Form* TScanAktForm::ShowAktCard(const talons::TKeyData& key) {
    auto* card = new TAkt_Form(m_context, this);
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->setWindowTitle(windowTitle());
    card->setPicture(TAkt_Form::Picture::Act);
    card->showKey(key);
    card->setModal(false);
    card->show();
    return card;
}

TTalonTKOForm* TScanAktForm::ShowTalonCard(const talons::TKeyData& key) {
    auto* card = new TTalonTKOForm(this);
    card->setTalon(m_fdb, key.Talon);
    card->setModal(false);
    card->show();
    return card;
}

void TScanAktForm::printCard(TAkt_Form& card, int form) {
    if (!m_context.templates) {
        widgets::ShowMessage(QStringLiteral("Шаблоны документов не загружены"), &card);
        return;
    }
    if (!m_report) {
        m_report = std::make_unique<reports::Report>();
        reports::InstallReportServices(m_fdb, *m_report);
    }
    PrintMeasureAkt(m_fdb, *m_context.templates, *m_report, MeasureOf(card.printedAct(), form), false, false,
                    &card);
}

void TScanAktForm::AlignColumn(int column) {
    if (column < 0) column = DBGridEh1->currentColumn();
    if (column < 0 || m_acts->currentRow() < 0) return;
    const QString field = AlignedField(DBGridEh1->column(column).field);
    if (field.isEmpty() || m_acts->fieldIndex(field) < 0) return;
    if (!widgets::AskYesNo(QStringLiteral("Внимание"),
                           QStringLiteral("Выровнять стобец - ( ") + DBGridEh1->columnTitle(column) +
                               QStringLiteral(" )") + QStringLiteral("\r\n") +
                               QStringLiteral(" в соответствии с выделением ?"),
                           QMessageBox::No, QMessageBox::Question, this))
        return;
    const QVariant value = m_acts->fieldValue(field);
    const QList<qint64> inds = ActsToAlign(*m_acts, field, value);
    // The list is reopened afterwards, also when a statement fails or the operator stops the run.
    const auto reopen = qScopeGuard([this] { RefreshAktList(); });
    QProgressDialog progress(QStringLiteral("Выравнивание столбца..."), QStringLiteral("Отмена"), 0,
                             int(inds.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    try {
        AlignColumnValues(m_fdb, field, value, inds, [&progress](int done) {
            progress.setValue(done);
            return !progress.wasCanceled();
        });
        progress.setValue(int(inds.size()));
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

void TScanAktForm::onScanned() {
    const QString code = scanner.globalstring;
    if (code.size() > talons::kMaxScannedTextLength) {
        widgets::ShowWarning(QStringLiteral("Внимание"),
                             QStringLiteral("Отсканированный текст слишком длинный (%1 символов): "
                                            "коды актов и талонов не длиннее %2 символов")
                                 .arg(code.size())
                                 .arg(talons::kMaxScannedTextLength),
                             this);
        return;
    }
    talons::TKeyData key;
    try {
        key.ParseKey(code, 0);
    } catch (const talons::DecodeError& e) {
        widgets::ShowWarning(
            QStringLiteral("Внимание"),
            QStringLiteral("Отсканированный код не читается:\r\n") + QString::fromUtf8(e.what()), this);
        return;
    }
    m_lastScan = {ClassifyScannedCode(key), key};
    if (m_lastScan.kind == ScannedCode::Nothing) return;
    emit codeScanned(m_lastScan.kind, m_lastScan.key);
    if (m_lastScan.kind == ScannedCode::Talon) {
        ShowTalonCard(key);
        return;
    }
    ShowAktCard(key);
    // Storing a scanned act is entering an act: refused where the entry button is disabled (a carrier's
    // representative, or the rights).
    if (!Button3->isEnabled()) return;
    if (!ScannedActIsComplete(key)) {
        widgets::ShowWarning(
            QStringLiteral("Внимание"),
            QStringLiteral("В коде акта не прочитаны дата взвешивания или массы.\r\nАкт не сохранен."), this);
        return;
    }
    InsertAktFromKey(key, INFAFROM_SCANNED);
}

} // namespace vorlan::acts
