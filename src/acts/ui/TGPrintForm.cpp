/*
 * A parameters dialog for printing or copying a group of acts. The constructor fills the filter
 * controls with defaults: the current month, a talon range up to 999999, "Учтено" for both
 * accounting choices, the first tariff checked, sorting undecided and the automatic form. Its two
 * buttons call `confirm` with the print or copy result. `confirm` builds the filter from
 * `settings()`, counts the matching acts and closes with the result only after the user agrees,
 * leaving the filter in `m_filter`. The caller reads `printForm()` and `renumberChosen()`, and
 * `presetFor` is meant to run before the dialog is shown.
 */
#include "acts/ui/TGPrintForm.h"

#include "acts/ActCodes.h"
#include "acts/ActReports.h"
#include "acts/PrintMeasureAkt.h"
#include "acts/Tarif.h"
#include "acts/ui/ActReportForms.h"
#include "frame/FormControls.h"
#include "frame/WindowFrame.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "session/TFDB.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace vorlan::acts {
namespace {

namespace controls = frame::controls;

using controls::dateBox;
using controls::listBox;
using controls::selectBox;
using controls::talonBox;

} // namespace

TGPrintForm::TGPrintForm(const frame::WindowContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("TGPrintForm"));
    setWindowTitle(QStringLiteral("Укажите параметры отчета"));
    session::TFDB& fdb = context.fdb;
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    m_dt1 = dateBox(this, "DT1", first);
    // From the first of this month to the day before the first of next month, so month length is
    // handled: a 28-day month gives days 1 to 28.
    m_dt2 = dateBox(this, "DT2", first.addMonths(1).addDays(-1));
    m_poligonBox = selectBox<refdata::TPoligonSelectBox>(this, "PoligonBox");
    m_kontragentBox = selectBox<refdata::TCARRIERSSelectBox>(this, "KontragentBox");
    m_kontragentLabel = new QLabel(QStringLiteral("По перевозчику"), this);
    m_kontragentLabel->setObjectName(QStringLiteral("KontragentLabel"));
    m_talonFrom = talonBox(this, "TalonFrom");
    m_talonTo = talonBox(this, "TalonTo");
    // The upper talon bound defaults to the largest six-digit number.
    m_talonTo->setValue(999999);
    m_gosNomer = new NameListBox(fdb, reportVehicleNames(), this);
    m_gosNomer->setObjectName(QStringLiteral("GOS_NOMER"));
    m_fio = new NameListBox(fdb, reportDriverNames(), this);
    m_fio->setObjectName(QStringLiteral("FIO"));
    m_garbageSource = listBox(this, "GARBAGE_SOURCE");
    // A copy of the cache is sorted by locale-aware name, so the session's cache keeps its order.
    refdata::arraySpravochnik sources = fdb.GarbageSourceCach;
    std::sort(sources.begin(), sources.end(),
              [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.name, b.name) < 0; });
    // "= ВСЕ =" carries -1 and is listed first; `settings` passes that value on unchanged.
    m_garbageSource->addItem(QStringLiteral("= ВСЕ ="), -1);
    for (const auto& source : sources)
        m_garbageSource->addItem(source.name, source.id);
    // The chosen index is converted straight to `AccountingChoice`, so the order of these three
    // items must match that type's values.
    const QStringList accounting{QStringLiteral("ВСЕ"), QStringLiteral("Учтено"),
                                 QStringLiteral("Отклонено")};
    m_noPoligon = listBox(this, "NoPoligon");
    m_noPoligon->addItems(accounting);
    m_noPoligon->setCurrentIndex(1);
    m_noCarrier = listBox(this, "NoCarrier");
    m_noCarrier->addItems(accounting);
    m_noCarrier->setCurrentIndex(1);
    m_gpsStatus = new widgets::TCheckedComboBox(this);
    m_gpsStatus->setObjectName(QStringLiteral("GPSStatus"));
    m_gpsStatus->setEmptyValue(QStringLiteral("<ВСЕ>"));
    for (int status : {33, 1, 2, 3})
        m_gpsStatus->AddInteger(GpsStatusCaption(status), status);
    m_tarifs = new widgets::TCheckedComboBox(this);
    m_tarifs->setObjectName(QStringLiteral("TARIF"));
    m_tarifs->setEmptyValue(QStringLiteral("<ВСЕ>"));
    AddTarif([this](const QString& caption, int code) { m_tarifs->AddInteger(caption, code); }, TarifTypeAll,
             fdb.CurrentUser.RIGHTS);
    // Only the first tariff is checked by default; the list itself depends on the user's rights.
    if (m_tarifs->Count() > 0) m_tarifs->SetChecked(0, true);
    m_checkBox4 = new QCheckBox(QStringLiteral("Сортировка"), this);
    m_checkBox4->setObjectName(QStringLiteral("CheckBox4"));
    // Three states; the partial state is the default, and `settings` passes whichever state is
    // set.
    m_checkBox4->setTristate(true);
    m_checkBox4->setCheckState(Qt::PartiallyChecked);
    m_printForm = listBox(this, "PrintForm");
    // The automatic form comes first, followed by the same form numbers 3, 2, 1 as the act card's
    // print menu.
    m_printForm->addItem(QStringLiteral("Авто"), PrintFormAuto);
    m_printForm->addItem(QStringLiteral("Форма от 01.01.2020"), 3);
    m_printForm->addItem(QStringLiteral("Форма от 01.11.2019"), 2);
    m_printForm->addItem(QStringLiteral("Форма от 01.01.2018"), 1);
    m_checkBox1 = new QCheckBox(QStringLiteral("Перенумеровать акты и создать талоны"), this);
    m_checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    m_button2 = new QPushButton(QStringLiteral("Распечатать все"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    m_button1 = new QPushButton(QStringLiteral("Копирование Свалок"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    // The copy button appears only for users allowed by `groupCopyAllowed`.
    m_button1->setVisible(groupCopyAllowed(fdb.CurrentUser.IND));

    controls::ParameterRows rows(this);
    rows.add(QStringLiteral("Построить отчет за период от"), m_dt1, QStringLiteral("до"), m_dt2);
    rows.add(QStringLiteral("По полигону"), m_poligonBox);
    rows.add(m_kontragentLabel, m_kontragentBox);
    rows.add(QStringLiteral("Номера талонов от"), m_talonFrom, QStringLiteral("до"), m_talonTo);
    rows.add(QStringLiteral("По машине"), m_gosNomer);
    rows.add(QStringLiteral("По водителю"), m_fio);
    rows.add(QStringLiteral("Источник отходов"), m_garbageSource);
    rows.add(QStringLiteral("Учет для полигона"), m_noPoligon);
    rows.add(QStringLiteral("Учет для перевозчика"), m_noCarrier);
    rows.add(QStringLiteral("Трек Wialon"), m_gpsStatus);
    rows.add(QStringLiteral("Тариф"), m_tarifs);
    rows.add(QString(), m_checkBox4);
    rows.add(QStringLiteral("Форма акта"), m_printForm);
    rows.add(QString(), m_checkBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button2);
    buttons->addWidget(m_button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addLayout(buttons);
    fixCarrier(fdb, m_kontragentBox, m_kontragentLabel); // a carrier-bound user chooses among its own acts
    refdata::SetPoligonInterface(*this, context.selection);
    connect(m_button2, &QPushButton::clicked, this, [this] { confirm(kResultPrint); });
    connect(m_button1, &QPushButton::clicked, this, [this] { confirm(kResultCopy); });
    // No callback on first show; only the rights for "tgprintform" are applied.
    frame::ApplyRightsOnFirstShow(*this, fdb, QStringLiteral("tgprintform"));
}

GroupPrintSettings TGPrintForm::settings() const {
    GroupPrintSettings s;
    s.from = m_dt1->date();
    s.to = m_dt2->date();
    // Landfills and carriers go in as SQL IN lists; vehicles and drivers are converted from the
    // boxes' SQL string lists.
    s.poligonList = m_poligonBox->Poligon().GetSQLINstring();
    s.carrierList = m_kontragentBox->CARRIERS().GetSQLINstring();
    s.vehicles = sqlStringListValues(m_gosNomer->SelectedStringsSql());
    s.drivers = sqlStringListValues(m_fio->SelectedStringsSql());
    s.garbageSource = m_garbageSource->currentData().toInt();
    s.sorting = m_checkBox4->checkState();
    s.noPoligon = AccountingChoice(m_noPoligon->currentIndex());
    s.noCarrier = AccountingChoice(m_noCarrier->currentIndex());
    s.tarifs = m_tarifs->checkedItemValues();
    s.gpsStates = m_gpsStatus->checkedItemValues();
    // Comes from `presetFor`, not from any control.
    s.deletedActs = m_deletedActs;
    return s;
}

int TGPrintForm::printForm() const {
    return m_printForm->currentData().toInt();
}

void TGPrintForm::confirm(int result) {
    session::TFDB& fdb = m_context.fdb;
    // Stored before counting, so the caller can read the same filter after the dialog closes. On a
    // database error the message is shown and the dialog stays open.
    m_filter = groupPrintFilter(settings(), fdb.CurrentUser, fdb.SubContractorVisible);
    int count = 0;
    try {
        count = fdb.readValue(groupPrintCountStatement(m_filter)).toInt();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
        return;
    }
    const QString verb = result == kResultCopy ? QStringLiteral("Будет скопировано актов ")
                                               : QStringLiteral("Будет распечатано актов ");
    // No is the default; only Yes closes the dialog with the print or copy result.
    if (widgets::AskYesNo(QStringLiteral("!  Внимание  !"),
                          verb + QStringLiteral("\r\n") + QString::number(count) +
                              QStringLiteral("\r\nПродолжить"),
                          QMessageBox::No, QMessageBox::Warning, this))
        done(result);
}

void TGPrintForm::presetFor(const QDate& from, const QDate& to, bool renumberAllowed, bool deletedActsShown) {
    m_dt1->setDate(from);
    m_dt2->setDate(to);
    // When deleted acts are shown, the copy button and the renumber option are hidden whatever
    // `renumberAllowed` says.
    m_checkBox1->setVisible(renumberAllowed);
    m_deletedActs = deletedActsShown;
    if (m_deletedActs) {
        m_button1->hide();
        m_checkBox1->hide();
    }
}

bool TGPrintForm::renumberChosen() const {
    // `isHidden` is used because `isVisible` is false whenever the dialog itself is not shown,
    // while `isHidden` is true only after the check box was explicitly hidden.
    return !m_checkBox1->isHidden() && m_checkBox1->isChecked();
}

} // namespace vorlan::acts
