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
    DT1 = dateBox(this, "DT1", first);
    DT2 = dateBox(this, "DT2", first.addMonths(1).addDays(-1));
    PoligonBox = selectBox<refdata::TPoligonSelectBox>(this, "PoligonBox");
    KontragentBox = selectBox<refdata::TCARRIERSSelectBox>(this, "KontragentBox");
    KontragentLabel = new QLabel(QStringLiteral("По перевозчику"), this);
    KontragentLabel->setObjectName(QStringLiteral("KontragentLabel"));
    TalonFrom = talonBox(this, "TalonFrom");
    TalonTo = talonBox(this, "TalonTo");
    TalonTo->setValue(999999);
    GOS_NOMER = new NameListBox(fdb, reportVehicleNames(), this);
    GOS_NOMER->setObjectName(QStringLiteral("GOS_NOMER"));
    FIO = new NameListBox(fdb, reportDriverNames(), this);
    FIO->setObjectName(QStringLiteral("FIO"));
    GARBAGE_SOURCE = listBox(this, "GARBAGE_SOURCE");
    refdata::arraySpravochnik sources = fdb.GarbageSourceCach;
    std::sort(sources.begin(), sources.end(),
              [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.name, b.name) < 0; });
    GARBAGE_SOURCE->addItem(QStringLiteral("= ВСЕ ="), -1);
    for (const auto& source : sources)
        GARBAGE_SOURCE->addItem(source.name, source.id);
    const QStringList accounting{QStringLiteral("ВСЕ"), QStringLiteral("Учтено"),
                                 QStringLiteral("Отклонено")};
    NoPoligon = listBox(this, "NoPoligon");
    NoPoligon->addItems(accounting);
    NoPoligon->setCurrentIndex(1);
    NoCarrier = listBox(this, "NoCarrier");
    NoCarrier->addItems(accounting);
    NoCarrier->setCurrentIndex(1);
    GPSStatus = new widgets::TCheckedComboBox(this);
    GPSStatus->setObjectName(QStringLiteral("GPSStatus"));
    GPSStatus->setEmptyValue(QStringLiteral("<ВСЕ>"));
    for (int status : {33, 1, 2, 3})
        GPSStatus->AddInteger(GpsStatusCaption(status), status);
    TARIF = new widgets::TCheckedComboBox(this);
    TARIF->setObjectName(QStringLiteral("TARIF"));
    TARIF->setEmptyValue(QStringLiteral("<ВСЕ>"));
    AddTarif([this](const QString& caption, int code) { TARIF->AddInteger(caption, code); }, TarifTypeAll,
             fdb.CurrentUser.RIGHTS);
    if (TARIF->Count() > 0) TARIF->SetChecked(0, true);
    CheckBox4 = new QCheckBox(QStringLiteral("Сортировка"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    CheckBox4->setTristate(true);
    CheckBox4->setCheckState(Qt::PartiallyChecked);
    PrintForm = listBox(this, "PrintForm");
    PrintForm->addItem(QStringLiteral("Авто"), PrintFormAuto);
    PrintForm->addItem(QStringLiteral("Форма от 01.01.2020"), 3);
    PrintForm->addItem(QStringLiteral("Форма от 01.11.2019"), 2);
    PrintForm->addItem(QStringLiteral("Форма от 01.01.2018"), 1);
    CheckBox1 = new QCheckBox(QStringLiteral("Перенумеровать акты и создать талоны"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button2 = new QPushButton(QStringLiteral("Распечатать все"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Копирование Свалок"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setVisible(groupCopyAllowed(fdb.CurrentUser.IND));

    controls::ParameterRows rows(this);
    rows.add(QStringLiteral("Построить отчет за период от"), DT1, QStringLiteral("до"), DT2);
    rows.add(QStringLiteral("По полигону"), PoligonBox);
    rows.add(KontragentLabel, KontragentBox);
    rows.add(QStringLiteral("Номера талонов от"), TalonFrom, QStringLiteral("до"), TalonTo);
    rows.add(QStringLiteral("По машине"), GOS_NOMER);
    rows.add(QStringLiteral("По водителю"), FIO);
    rows.add(QStringLiteral("Источник отходов"), GARBAGE_SOURCE);
    rows.add(QStringLiteral("Учет для полигона"), NoPoligon);
    rows.add(QStringLiteral("Учет для перевозчика"), NoCarrier);
    rows.add(QStringLiteral("Трек Wialon"), GPSStatus);
    rows.add(QStringLiteral("Тариф"), TARIF);
    rows.add(QString(), CheckBox4);
    rows.add(QStringLiteral("Форма акта"), PrintForm);
    rows.add(QString(), CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addLayout(buttons);
    fixCarrier(fdb, KontragentBox, KontragentLabel); // a carrier-bound user chooses among its own acts
    refdata::SetPoligonInterface(*this, context.selection);
    connect(Button2, &QPushButton::clicked, this, [this] { confirm(kResultPrint); });
    connect(Button1, &QPushButton::clicked, this, [this] { confirm(kResultCopy); });
    frame::ApplyRightsOnFirstShow(*this, fdb, QStringLiteral("tgprintform"));
}

GroupPrintSettings TGPrintForm::settings() const {
    GroupPrintSettings s;
    s.from = DT1->date();
    s.to = DT2->date();
    s.poligonList = PoligonBox->Poligon().GetSQLINstring();
    s.carrierList = KontragentBox->CARRIERS().GetSQLINstring();
    s.vehicles = sqlStringListValues(GOS_NOMER->SelectedStringsSql());
    s.drivers = sqlStringListValues(FIO->SelectedStringsSql());
    s.garbageSource = GARBAGE_SOURCE->currentData().toInt();
    s.sorting = CheckBox4->checkState();
    s.noPoligon = AccountingChoice(NoPoligon->currentIndex());
    s.noCarrier = AccountingChoice(NoCarrier->currentIndex());
    s.tarifs = TARIF->checkedItemValues();
    s.gpsStates = GPSStatus->checkedItemValues();
    s.deletedActs = deletedActs;
    return s;
}

int TGPrintForm::printForm() const {
    return PrintForm->currentData().toInt();
}

void TGPrintForm::confirm(int result) {
    session::TFDB& fdb = m_context.fdb;
    Filter = groupPrintFilter(settings(), fdb.CurrentUser, fdb.SubContractorVisible);
    int count = 0;
    try {
        count = fdb.readValue(groupPrintCountStatement(Filter)).toInt();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
        return;
    }
    const QString verb = result == kResultCopy ? QStringLiteral("Будет скопировано актов ")
                                               : QStringLiteral("Будет распечатано актов ");
    if (widgets::AskYesNo(QStringLiteral("!  Внимание  !"),
                          verb + QStringLiteral("\r\n") + QString::number(count) +
                              QStringLiteral("\r\nПродолжить"),
                          QMessageBox::No, QMessageBox::Warning, this))
        done(result);
}

void TGPrintForm::presetFor(const QDate& from, const QDate& to, bool renumberAllowed, bool deletedActsShown) {
    DT1->setDate(from);
    DT2->setDate(to);
    CheckBox1->setVisible(renumberAllowed);
    deletedActs = deletedActsShown;
    if (deletedActs) {
        Button1->hide();
        CheckBox1->hide();
    }
}

bool TGPrintForm::renumberChosen() const {
    return !CheckBox1->isHidden() && CheckBox1->isChecked();
}

} // namespace vorlan::acts
