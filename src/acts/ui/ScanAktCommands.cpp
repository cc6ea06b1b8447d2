// The act register's commands that store acts: entry by hand, editing, insertion from a key, copying,
// the card of a scanned act or talon, printing from the card and the alignment of a column.
#include "acts/ActCodes.h"
#include "acts/ActStatements.h"
#include "acts/ui/ShowMeasureAkt.h"
#include "acts/ui/TAkt_Form.h"
#include "acts/ui/TScanAktForm.h"
#include "talons/ui/TTalonTKOForm.h"
#include "db/DataSet.h"
#include "db/Query.h"
#include "db/SaveCheck.h"
#include "session/TFDB.h"
#include "talons/DecodeError.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/ProgramReport.h"
#include "reports/engine/Report.h"
#include "talons/DayCount.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QSpinBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

namespace vorlan::acts {

namespace {

QString nonNull(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// The key's values that entry and update write into the act's row.
void setActFields(db::DataSet& acts, const talons::TKeyData& key, int region) {
    acts.setFieldValue(QStringLiteral("FDATETIME"), talons::DayCountToDateTime(key.DTScan));
    acts.setFieldValue(QStringLiteral("FIO"), nonNull(key.Voditel));
    acts.setFieldValue(QStringLiteral("GOS_NOMER"), nonNull(key.GosNomer));
    acts.setFieldValue(QStringLiteral("BRUTTO"), key.Brutto);
    acts.setFieldValue(QStringLiteral("TARA"), key.Tara);
    acts.setFieldValue(QStringLiteral("AKT_NUM"), nonNull(key.AKT_NUM));
    acts.setFieldValue(QStringLiteral("TALON"), nonNull(key.Talon.Talon));
    acts.setFieldValue(QStringLiteral("CARRIER"), key.KontragentID);
    acts.setFieldValue(QStringLiteral("POLIGON"), int(key.Poligon));
    acts.setFieldValue(QStringLiteral("OPTIONS"), key.Options);
    acts.setFieldValue(QStringLiteral("INFO"), nonNull(key.INFO));
    acts.setFieldValue(QStringLiteral("TARIF"), int(key.Tarif));
    acts.setFieldValue(QStringLiteral("GARBAGE_SOURCE"), key.GARBAGE_SOURCE);
    acts.setFieldValue(QStringLiteral("REGION"), region);
}

enum class EditOutcome { Saved, Conflict, Failed };

// Stores the key's values into the current act. A save refused because another user changed the act
// since it was read leaves nothing written; the act is re-read so that the operator sees its new state.
EditOutcome storeEditedAct(db::DataSet& acts, const talons::TKeyData& key, int region, QWidget* parent) {
    if (acts.currentRow() < 0) return EditOutcome::Failed;
    try {
        acts.edit();
        setActFields(acts, key, region);
        acts.setFieldValue(QStringLiteral("P_USERID"), key.P_USERID);
        acts.setFieldValue(QStringLiteral("IS_SORT"), key.is_sort);
        acts.post();
        return EditOutcome::Saved;
    } catch (const db::SaveConflict& e) {
        acts.cancel();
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
        acts.cancel();
        widgets::ShowDatabaseError(e, parent);
        return EditOutcome::Failed;
    }
}

// Puts the operator's entries back into a card that was filled from the act.
void restoreCardEntries(TAkt_Form& card, const AktCardValues& entries) {
    card.setValues(entries);
    if (entries.poligon) card.PoligonBox->Select(*entries.poligon, QString()); // and its operators
    card.selectOperator(entries.operatorId);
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
        db::Query q(m_fdb.database(), m_fdb.SelectTransaction2(),
                    QStringLiteral("select first 1 QRCODE from REESTR_AVTO where (GOS_NOMER=:GOS)and(CARRIER=:CARRIER)"
                                   "and(:POLIGON in (POLIGON1,POLIGON2,POLIGON3,POLIGON4))"));
        q.bind(QStringLiteral("GOS"), gos);
        q.bind(QStringLiteral("CARRIER"), carrier);
        q.bind(QStringLiteral("POLIGON"), poligon);
        q.execute();
        const bool found = q.next();
        const QString code = found ? q.value(0).toString() : QString();
        q.close();
        m_fdb.SelectTransaction2().commit();
        if (found) return code;
    } catch (const std::exception& e) {
        m_fdb.SelectTransaction2().rollback();
        widgets::ShowDatabaseError(e, this);
    }
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

bool TScanAktForm::InsertAktFromKey(const talons::TKeyData& key, int source) {
    // The act already stored under the same identity, if any (never for copies).
    QVariant sameAct;
    if (const std::optional<Statement> same = SameActStatement(key)) {
        try {
            db::Query q(m_fdb.database(), m_fdb.SelectTransaction2(), same->sql);
            for (const auto& [name, value] : same->params) q.bind(name, value);
            q.execute();
            if (q.next()) sameAct = q.value(0);
            q.close();
            m_fdb.SelectTransaction2().commit();
        } catch (const std::exception& e) {
            m_fdb.SelectTransaction2().rollback();
            widgets::ShowDatabaseError(e, this);
            return false;
        }
    }
    m_acts->setInsertSql(ActInsertSql());
    if (!sameAct.isNull()) {
        if (!widgets::AskYesNo(QStringLiteral("Внимание"), QStringLiteral("Данный акт уже есть в базе.\r\nОбновить аднные ?"),
                               QMessageBox::Yes, QMessageBox::Question, this))
            return false;
        m_acts->setInsertSql(ActInsertOrUpdateSql()); // for this insertion only: updates exactly that act
    }
    const auto restore = qScopeGuard([this] { m_acts->setInsertSql(ActInsertSql()); });
    try {
        if (!m_acts->isActive()) m_acts->open();
        m_acts->append();
        if (!sameAct.isNull()) m_acts->setFieldValue(QStringLiteral("IND"), sameAct);
        setActFields(*m_acts, key, m_fdb.CurrentUser.REGION);
        m_acts->setFieldValue(QStringLiteral("DATAKEY"), nonNull(key.DataKey));
        m_acts->setFieldValue(QStringLiteral("KEY_PART2"), nonNull(key.KeyPart2));
        m_acts->setFieldValue(QStringLiteral("INFAFROM"), source);
        m_acts->post();
    } catch (const std::exception& e) {
        m_acts->cancel();
        if (QString::fromUtf8(e.what()).contains(QLatin1String("SCAN_DATA_IDX3")))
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
    return storeEditedAct(*m_acts, key, m_fdb.CurrentUser.REGION, this) == EditOutcome::Saved;
}

void TScanAktForm::ManualEntry() {
    TAkt_Form card(m_fdb, this);
    card.setPicture(TAkt_Form::Picture::Act);
    card.setWindowTitle(QStringLiteral("Ввод талона вручную"));
    card.setMainButton(QStringLiteral("Добавить"), true);
    card.setWeighingEditable(true);
    card.setMonthVisible(false);
    card.DT->setDateTime(QDateTime::currentDateTime());
    card.RegionBox->SelectFromID(m_fdb.CurrentUser.REGION, m_fdb.RegionCach);
    connect(&card, &TAkt_Form::printRequested, this, [this, &card](int form) { printCard(card, form); });
    if (widgets::ExecDialog(card) != TAkt_Form::Ok) return;
    const AktCardValues values = card.values();
    talons::TKeyData key = KeyFromCard(values);
    key.DataKey = FindCardQRCode(card.GOS_NOMER->text(), values.poligon.value_or(0), values.carrier.value_or(0));
    InsertAktFromKey(key, INFAFROM_MANUAL);
}

void TScanAktForm::fillCardFromCurrentAct(TAkt_Form& card) {
    const auto field = [this](const char* name) { return m_acts->fieldValue(QLatin1String(name)); };
    AktCardValues v;
    v.dt = field("FDATETIME").toDateTime();
    v.fio = field("FIO").toString();
    v.gosNomer = field("GOS_NOMER").toString();
    v.tara = field("TARA").toInt();
    v.brutto = field("BRUTTO").toInt();
    v.aktNum = field("AKT_NUM").toString();
    v.talon = field("TALON").toString();
    if (!field("CARRIER").isNull()) v.carrier = field("CARRIER").toInt();
    const int options = field("OPTIONS").toInt();
    v.noPoligon = HasOption(options, OPT_NO_POLIGON);
    v.noCarrier = HasOption(options, OPT_NO_CARRIER);
    v.info = field("INFO").toString();
    v.tarif = field("TARIF").toInt();
    v.garbageSource = field("GARBAGE_SOURCE");
    v.sorting = field("IS_SORT").toInt() == 1;
    card.setValues(v);
    if (!field("POLIGON").isNull())
        card.PoligonBox->Select(field("POLIGON").toInt(), field("POLIGONName").toString()); // and its operators
    if (HasOption(options, OPT_NEW_DRIVER)) {
        QPalette palette = card.FIO->palette();
        palette.setColor(QPalette::Text, Qt::red);
        card.FIO->setPalette(palette);
    }
    card.selectOperator(field("P_USERID"));
    card.OldPoligonName = field("POLIGONName").toString();
    card.RegionBox->SelectFromID(field("REGION").toInt(), m_fdb.RegionCach);
}

void TScanAktForm::EditCurrentAkt() {
    const int row = DBGridEh1->currentRow();
    if (row < 0 || m_acts->currentRow() < 0) return;
    if (!m_acts->fieldValue(QStringLiteral("KEY_PART2")).toString().isEmpty() && !super_edit) {
        widgets::ShowMessage(QStringLiteral("Данную запись редактировать нельзя"), this);
        return;
    }
    // When another user changed the act meanwhile, the card opens again over the act as it is now,
    // holding the operator's entries, so that he can compare and save them again or close the card.
    std::optional<AktCardValues> entries;
    for (;;) {
        TAkt_Form card(m_fdb, this);
        card.setPicture(TAkt_Form::Picture::Act);
        card.setWindowTitle(QStringLiteral("Редактирование талона вручную"));
        card.setMainButton(QStringLiteral("Сохранить"), true);
        card.setMonthVisible(false);
        card.DataKey = m_acts->fieldValue(QStringLiteral("DATAKEY")).toString();
        card.Vesy_ID = m_acts->fieldValue(QStringLiteral("VESY_ID")).toInt();
        // Acts that came automatically from a database keep their weighing data.
        card.setWeighingEditable(m_acts->fieldValue(QStringLiteral("INFAFROM")).toInt() != INFAFROM_DATABASE ||
                                 super_edit);
        fillCardFromCurrentAct(card);
        if (entries) restoreCardEntries(card, *entries);
        connect(&card, &TAkt_Form::printRequested, this, [this, &card](int form) { printCard(card, form); });
        const int result = widgets::ExecDialog(card);
        if (result != TAkt_Form::Ok && result != TAkt_Form::Copy) return;
        const AktCardValues values = card.values();
        talons::TKeyData key = KeyFromCard(values);
        key.DataKey = card.DataKey;
        key.is_sort = values.sorting ? 1 : 0;
        key.Options =
            EditedOptions(m_acts->fieldValue(QStringLiteral("OPTIONS")).toInt(), values.noPoligon, values.noCarrier);
        const EditOutcome outcome = storeEditedAct(*m_acts, key, m_fdb.CurrentUser.REGION, this);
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
    const auto field = [this](const char* name) { return m_acts->fieldValue(QLatin1String(name)); };
    ActRowValues act;
    act.IND = field("IND").toLongLong();
    act.FDATETIME = field("FDATETIME").toDateTime();
    act.FIO = field("FIO").toString();
    act.GOS_NOMER = field("GOS_NOMER").toString();
    act.TARA = field("TARA").toInt();
    act.BRUTTO = field("BRUTTO").toInt();
    act.AKT_NUM = field("AKT_NUM").toString();
    act.VOLUME = field("VOLUME").toDouble();
    act.COMPACTING = field("COMPACTING").toDouble();
    act.TALON = field("TALON").toString();
    act.KEY_PART2 = field("KEY_PART2").toString();
    act.CARRIER = field("CARRIER").toInt();
    act.POLIGON = field("POLIGON").toInt();
    act.TARIF = field("TARIF").toInt();
    act.GARBAGE_SOURCE = field("GARBAGE_SOURCE");
    act.P_USERID = field("P_USERID").toInt();
    const QString dataKey = FindCardQRCode(act.GOS_NOMER, act.POLIGON, act.CARRIER);
    const talons::TKeyData key = CopyKeyOf(act, dataKey, m_fdb.CurrentUser.USERNAME, QDateTime::currentDateTime());
    if (!InsertAktFromKey(key, int(act.IND))) return;
    EditCurrentAkt(); // the copy is the current act now
}

TAkt_Form* TScanAktForm::ShowAktCard(const talons::TKeyData& key) {
    auto* card = new TAkt_Form(m_fdb, this);
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->setWindowTitle(windowTitle());
    card->setPicture(TAkt_Form::Picture::Act);
    card->TalonEdit->setText(key.Talon.Talon);
    if (key.KontragentID) card->KontragentBox->Select(key.KontragentID, QString());
    if (key.Poligon) card->PoligonBox->Select(key.Poligon, QString());
    card->GOS_NOMER->setText(key.GosNomer);
    card->FIO->setText(key.Voditel);
    card->Brutto->setValue(key.Brutto);
    card->Tara->setValue(key.Tara);
    card->AKT_NUM->setText(key.AKT_NUM);
    card->DT->setDateTime(talons::DayCountToDateTime(key.DTScan));
    if (key.SmallError) card->SetSmallError();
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
    if (!m_templates) {
        widgets::ShowMessage(QStringLiteral("Шаблоны документов не загружены"), &card);
        return;
    }
    if (!m_report) {
        m_report = std::make_unique<reports::Report>();
        reports::InstallReportServices(m_fdb, *m_report);
    }
    const AktCardValues values = card.values();
    TMeasure ms;
    ms.DataKey = card.DataKey;
    ms.AKT_NUM = values.aktNum;
    ms.DT = values.dt;
    ms.FIO = values.fio;
    ms.GOS_NOMER = values.gosNomer;
    ms.Brutto = values.brutto;
    ms.TARA = values.tara;
    ms.TALON = values.talon;
    ms.POLIGON = values.poligon.value_or(0);
    ms.KontragentID = values.carrier.value_or(0);
    ms.Tarif = values.tarif;
    ms.OperatorFIO = card.cb_Operator->currentText();
    ms.AVG_VES = 0;
    ms.VESY_ID = card.Vesy_ID;
    ms.PoligonName = card.OldPoligonName.isEmpty() ? card.PoligonBox->text() : card.OldPoligonName;
    ms.PrintForm = form;
    PrintMeasureAkt(m_fdb, *m_templates, *m_report, ms, false, false, &card);
}

void TScanAktForm::AlignColumn(int column) {
    if (column < 0) column = DBGridEh1->currentColumn();
    if (column < 0 || m_acts->currentRow() < 0) return;
    const QString field = AlignedField(DBGridEh1->column(column).field);
    if (field.isEmpty() || m_acts->fieldIndex(field) < 0) return;
    if (!widgets::AskYesNo(QStringLiteral("Внимание"),
                           QStringLiteral("Выровнять стобец - ( ") + DBGridEh1->columnTitle(column) + QStringLiteral(" )") +
                               QStringLiteral("\r\n") + QStringLiteral(" в соответствии с выделением ?"),
                           QMessageBox::No, QMessageBox::Question, this))
        return;
    const QVariant value = m_acts->fieldValue(field);
    // Runs over the data set's own rows (every fetched act), posting only those that differ; the list is
    // reopened afterwards, also when a post fails or the operator stops the run.
    const auto reopen = qScopeGuard([this] {
        DBGridEh1->setUpdatesEnabled(true);
        m_acts->setRefreshAfterPost(false);
        RefreshAktList();
    });
    DBGridEh1->setUpdatesEnabled(false);
    m_acts->setRefreshAfterPost(false);
    const int count = m_acts->recordCount();
    QProgressDialog progress(QStringLiteral("Выравнивание столбца..."), QStringLiteral("Отмена"), 0, count, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const int fieldColumn = m_acts->fieldIndex(field);
    try {
        for (int row = 0; row < count; ++row) {
            if (row % 50 == 0) {
                progress.setValue(row);
                if (progress.wasCanceled()) break;
            }
            if (m_acts->value(row, fieldColumn) == value) continue;
            m_acts->setCurrentRow(row);
            m_acts->setFieldValue(field, value);
            m_acts->post();
        }
        progress.setValue(count);
    } catch (const std::exception& e) {
        m_acts->cancel();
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
        widgets::ShowWarning(QStringLiteral("Внимание"),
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
        widgets::ShowWarning(QStringLiteral("Внимание"),
                             QStringLiteral("В коде акта не прочитаны дата взвешивания или массы.\r\nАкт не сохранен."),
                             this);
        return;
    }
    InsertAktFromKey(key, INFAFROM_SCANNED);
}

} // namespace vorlan::acts
