#include "acts/ui/ActReportForms.h"

#include "acts/ActCodes.h"
#include "acts/Tarif.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "frame/FormControls.h"
#include "frame/WindowFrame.h"
#include "refdata/Domain.h"
#include "refdata/PoligonInterface.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "refdata/ui/SelectForm.h"
#include "refdata/ui/SelectForm1.h"
#include "reports/ProgramReport.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/ui/GetReport.h"
#include "session/TFDB.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vorlan::acts {
namespace {

namespace controls = frame::controls;

using controls::checkBox;
using controls::dateBox;
using controls::listBox;
using controls::talonBox;

const QString kAllChosen = QStringLiteral("ВСЕ"); // the landfill and carrier boxes with nothing chosen

template <typename Box> Box* selectBox(QWidget* parent, const char* name) {
    return controls::selectBox<Box>(parent, name, kAllChosen);
}

ReportUser reportUser(const session::TFDB& fdb) {
    return {fdb.CurrentUser, fdb.SubContractorVisible};
}

std::unique_ptr<reports::Report> programReport(session::TFDB& fdb) {
    auto report = std::make_unique<reports::Report>();
    reports::installReportServices(fdb, *report);
    return report;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

void fixCarrier(const session::TFDB& fdb, refdata::TCARRIERSSelectBox* box, QLabel* label) {
    const auto& carrier = fdb.CurrentUser.Carrier;
    if (carrier._id.value_or(0) <= 0) return;
    box->Select(*carrier._id, carrier.Name);
    box->setEnabled(false);
    box->hide();
    label->hide();
}

NameListBox::NameListBox(session::TFDB& fdb, db::Statement names, QWidget* parent)
    : refdata::TSelectBox(parent), m_fdb(fdb), m_statement(std::move(names.sql)) {
    setDefaultText(QString());
    clear_all();
}

void NameListBox::setSelection(const QString& names, const QString& sql) {
    m_names = names;
    m_sql = sql;
    setText(names);
    emit OnSelectChange();
}

void NameListBox::clear_all() {
    m_names.clear();
    m_sql.clear();
    refdata::TSelectBox::clear_all();
}

void NameListBox::FindButtonClick() {
    refdata::TFormSelect dialog(m_fdb, window());
    dialog.SelectTable().setSelectSql(m_statement);
    if (widgets::ExecDialog(dialog) != QDialog::Accepted) return;
    setSelection(dialog.SelectedStrings, dialog.SelectedStringsSql);
}

bool showActReport(const frame::WindowContext& context, reports::Report& report, const QString& key,
                   const ReportVariables& variables, QWidget* parent) {
    if (!context.templates) {
        widgets::ShowMessage(QStringLiteral("Шаблоны документов не загружены"), parent);
        return false;
    }
    if (!reports::GetReport(*context.templates, key, report, QDate::currentDate(), parent)) return false;
    applyReportVariables(report, variables);
    if (!report.prepare()) {
        widgets::ShowMessage(report.errorString(), parent);
        return false;
    }
    reports::ReportPreview preview(report.preparedDocument(), parent);
    widgets::ExecDialog(preview);
    return true;
}

// --- act reports ---

TReportFrm::TReportFrm(const frame::WindowContext& context, QWidget* parent)
    : TReportFrm(context, parent, ActReportKind::Acts) {}

TReportFrm::TReportFrm(const frame::WindowContext& context, QWidget* parent, ActReportKind kind)
    : QDialog(parent), m_context(context), m_kind(kind), m_report(programReport(context.fdb)) {
    setObjectName(kind == ActReportKind::Acts   ? QStringLiteral("ReportFrm")
                  : kind == ActReportKind::Prom ? QStringLiteral("ReportFrmProm")
                                                : QStringLiteral("ReportFrmIzmAct"));
    setWindowTitle(kind == ActReportKind::Changes ? QStringLiteral("Отчет по изменениям актов, параметры")
                                                  : QStringLiteral("Укажите параметры отчета"));
    build();
    refdata::SetPoligonInterface(*this, context.selection);
    if (kind != ActReportKind::Changes) fixCarrier(context.fdb, KontragentBox, KontragentLabel);
    CheckBox4->setCheckState(Qt::PartiallyChecked);
    groupBoxChange();
    frame::ApplyRightsOnFirstShow(*this, context.fdb, objectName().toLower(), [this] { FormShow(); });
}

TReportFrm::~TReportFrm() = default;

void TReportFrm::build() {
    session::TFDB& fdb = m_context.fdb;
    const QDate first = widgets::monthStart(QDate::currentDate());
    DT1 = dateBox(this, "DT1", first);
    DT2 = dateBox(this, "DT2", first.addMonths(1).addDays(-1));
    PoligonBox = selectBox<refdata::TPoligonSelectBox>(this, "PoligonBox");
    KontragentBox = selectBox<refdata::TCARRIERSSelectBox>(this, "KontragentBox");
    if (m_kind == ActReportKind::Prom) KontragentBox->setSType(1);
    KontragentLabel = new QLabel(m_kind == ActReportKind::Prom ? QStringLiteral("По контрагенту")
                                                               : QStringLiteral("По перевозчику"),
                                 this);
    KontragentLabel->setObjectName(QStringLiteral("KontragentLabel"));
    TalonFrom = talonBox(this, "TalonFrom");
    TalonTo = talonBox(this, "TalonTo");
    GOS_NOMER = new NameListBox(fdb, reportVehicleNames(), this);
    GOS_NOMER->setObjectName(QStringLiteral("GOS_NOMER"));
    FIO = new NameListBox(fdb, reportDriverNames(), this);
    FIO->setObjectName(QStringLiteral("FIO"));
    edNUMACT = new QLineEdit(this);
    edNUMACT->setObjectName(QStringLiteral("edNUMACT"));
    const QStringList accounting{QStringLiteral("ВСЕ"), QStringLiteral("Учтено"),
                                 QStringLiteral("Отклонено")};
    MassBoxBox = listBox(this, "MassBoxBox",
                         {QStringLiteral("ВСЕ"), QStringLiteral("По взвешиванию"),
                          QStringLiteral("По объему"), QStringLiteral("По среднему")},
                         0);
    GroupBox = listBox(this, "GroupBox",
                       {QStringLiteral("Нет"), QStringLiteral("День"), QStringLiteral("Месяц"),
                        QStringLiteral("Машина"), QStringLiteral("Водитель"), QStringLiteral("Полигон"),
                        QStringLiteral("Перевозчик"), QStringLiteral("Источник отходов")},
                       0);
    SortBox = listBox(this, "SortBox",
                      {QStringLiteral("Дата акта"), QStringLiteral("Номер талона"), QStringLiteral("Нетто"),
                       QStringLiteral("Брутто"), QStringLiteral("Тара")},
                      0);
    NoPoligon = listBox(this, "NoPoligon", accounting, 1);
    NoCarrier = listBox(this, "NoCarrier", accounting, 1);
    GPSStatus = new widgets::TCheckedComboBox(this);
    GPSStatus->setObjectName(QStringLiteral("GPSStatus"));
    GPSStatus->setEmptyValue(QStringLiteral("<ВСЕ>"));
    for (int status : {33, 1, 2, 3})
        GPSStatus->AddInteger(GpsStatusCaption(status), status);
    QWidget* tarifWidget = nullptr;
    if (m_kind == ActReportKind::Prom) {
        Tarif = new refdata::TSpravochikSelectBox(this);
        Tarif->setObjectName(QStringLiteral("Tarif"));
        Tarif->setDefaultText(QStringLiteral("Все"));
        Tarif->clear_all();
        connect(Tarif, &refdata::TSelectBox::OnFindButtonClick, this, &TReportFrm::chooseWasteTypes);
        connect(Tarif, &refdata::TSelectBox::OnDeleteButtonClick, this, [this] { Tarif->clear_all(); });
        tarifWidget = Tarif;
    } else {
        TARIF = new widgets::TCheckedComboBox(this);
        TARIF->setObjectName(QStringLiteral("TARIF"));
        TARIF->setEmptyValue(QStringLiteral("<ВСЕ>"));
        AddTarif([this](const QString& caption, int code) { TARIF->AddInteger(caption, code); }, TarifTypeAll,
                 fdb.CurrentUser.RIGHTS);
        if (TARIF->Count() > 0) TARIF->SetChecked(0, true);
        tarifWidget = TARIF;
    }
    CheckBox1 = checkBox(this, "CheckBox1", QStringLiteral("Скрыть подробности"));
    CheckBox2 = checkBox(this, "CheckBox2", QStringLiteral("Разбить полигоны по юр. лицам"));
    CheckBox3 = checkBox(this, "CheckBox3", QStringLiteral("Показывать дату"));
    CheckBox4 = checkBox(this, "CheckBox4", QStringLiteral("Сортировка"));
    CheckBox4->setTristate(true);
    CheckBox5 = checkBox(this, "CheckBox5", QStringLiteral("Только не легитимные рейсы"));
    CheckBox6 = checkBox(this, "CheckBox6", QStringLiteral("Только с отсутствующими фотоматериалами"));
    CheckBox7 = checkBox(this, "CheckBox7", QStringLiteral("С учетом субподрядчиков"));
    CheckBox7->hide();
    Button2 = button(this, "Button2", QStringLiteral("Построить"));
    Button1 = button(this, "Button1", QStringLiteral("Форма №2"));

    controls::ParameterRows rows(this);
    rows.add(QStringLiteral("Построить отчет за период от"), DT1, QStringLiteral("до"), DT2);
    if (m_kind == ActReportKind::Changes) {
        cbItsHistory = checkBox(this, "cbItsHistory", QStringLiteral("это период самих изменений"));
        rows.add(QString(), cbItsHistory);
    }
    rows.add(QStringLiteral("По полигону"), PoligonBox);
    rows.add(KontragentLabel, KontragentBox);
    if (m_kind == ActReportKind::Changes) {
        UserBox = new refdata::TSpravochikSelectBox(this);
        UserBox->setObjectName(QStringLiteral("UserBox"));
        UserBox->setDefaultText(QStringLiteral("ВСЕ"));
        UserBox->clear_all();
        connect(UserBox, &refdata::TSelectBox::OnFindButtonClick, this, &TReportFrm::chooseUsers);
        connect(UserBox, &refdata::TSelectBox::OnDeleteButtonClick, this, [this] { UserBox->clear_all(); });
        rows.add(QStringLiteral("По пользователю"), UserBox);
    }
    rows.add(QStringLiteral("Номера талонов от"), TalonFrom, QStringLiteral("до"), TalonTo);
    rows.add(QStringLiteral("По машине"), GOS_NOMER);
    rows.add(QStringLiteral("По водителю"), FIO);
    rows.add(QStringLiteral("По номерам актов"), edNUMACT);
    rows.add(QStringLiteral("Показать данные массы"), MassBoxBox);
    rows.add(QStringLiteral("Группировка"), GroupBox);
    rows.add(QString(), CheckBox1);
    rows.add(QStringLiteral("Сортировка"), SortBox);
    rows.add(QStringLiteral("Учет для полигона"), NoPoligon);
    rows.add(QStringLiteral("Учет для перевозчика"), NoCarrier);
    rows.add(QStringLiteral("Трек Wialon"), GPSStatus);
    rows.add(QStringLiteral("Тариф"), tarifWidget);
    for (QCheckBox* box : {CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7})
        rows.add(QString(), box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addLayout(buttons);

    if (m_kind != ActReportKind::Acts) Button1->hide();
    if (m_kind == ActReportKind::Changes) {
        CheckBox5->hide();
        CheckBox6->hide();
    }
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(kReportForm1); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button2Click(kReportForm2); });
    for (QComboBox* box : {GroupBox, NoPoligon, NoCarrier, SortBox})
        connect(box, &QComboBox::currentIndexChanged, this, &TReportFrm::groupBoxChange);
}

void TReportFrm::FormShow() {
    CheckBox7->setVisible(m_context.fdb.SubContractorVisible);
}

void TReportFrm::groupBoxChange() {
    CheckBox1->setEnabled(GroupBox->currentIndex() > 0);
}

void TReportFrm::chooseWasteTypes() {
    refdata::arraySpravochnik list;
    for (const auto& entry : m_context.fdb.FKKOCach)
        list.append({int32_t(entry.IND), entry.Fname, {}});
    QStringList current;
    for (const auto& entry : Tarif->SelectedArray())
        current << QString::number(entry.id);
    refdata::arraySpravochnik chosen;
    refdata::SelectFromSpravochnik(list, current.join(QLatin1Char(',')), true, chosen, false, true, this);
    Tarif->setSelectedArray(chosen);
    if (chosen.isEmpty()) Tarif->clear_all();
}

void TReportFrm::chooseUsers() {
    refdata::arraySpravochnik list;
    m_context.fdb.read(reportUserList(), [&list](const db::Query& q) {
        list.append({q.value(0).toInt(), q.value(1).toString(), {}});
    });
    QStringList current;
    for (const auto& entry : UserBox->SelectedArray())
        current << QString::number(entry.id);
    refdata::arraySpravochnik chosen;
    refdata::SelectFromSpravochnik(list, current.join(QLatin1Char(',')), true, chosen, false, true, this);
    UserBox->setSelectedArray(chosen);
    if (chosen.isEmpty()) UserBox->clear_all();
}

ActReportSettings TReportFrm::settings() const {
    ActReportSettings s;
    s.from = DT1->date();
    s.to = DT2->date();
    s.poligonText = PoligonBox->text();
    s.poligonList = PoligonBox->Poligon().GetSQLINstring();
    s.carrierText = KontragentBox->text();
    s.carrierList = KontragentBox->CARRIERS().GetSQLINstring();
    s.talonFrom = TalonFrom->value();
    s.talonTo = TalonTo->value();
    s.vehicleText = GOS_NOMER->SelectedStrings();
    s.vehicleSql = GOS_NOMER->SelectedStringsSql();
    s.driverText = FIO->SelectedStrings();
    s.driverSql = FIO->SelectedStringsSql();
    s.numAct = edNUMACT->text();
    s.massIndex = MassBoxBox->currentIndex();
    s.massText = MassBoxBox->currentText();
    s.groupIndex = GroupBox->currentIndex();
    s.hideDetails = CheckBox1->isChecked() && CheckBox1->isEnabled();
    s.sortIndex = SortBox->currentIndex();
    s.noPoligon = NoPoligon->currentIndex();
    s.noCarrier = NoCarrier->currentIndex();
    s.gpsText = GPSStatus->Text();
    s.gpsList = GPSStatus->CheckedValues();
    if (TARIF) {
        s.tarifText = TARIF->Text();
        s.tarifList = TARIF->CheckedValues();
    } else if (Tarif) {
        QStringList ids;
        for (const auto& entry : Tarif->SelectedArray())
            ids << QString::number(entry.id);
        s.tarifList = ids.join(QLatin1Char(','));
        s.tarifText = Tarif->text();
    }
    s.splitByEntity = CheckBox2->isChecked();
    s.showDate = CheckBox3->isChecked();
    s.sorting = CheckBox4->checkState();
    s.onlyBadCar = CheckBox5->isChecked();
    s.withoutFoto = CheckBox6->isChecked();
    s.subContractorBoxVisible = !CheckBox7->isHidden();
    s.subContractorBoxChecked = CheckBox7->isChecked();
    if (cbItsHistory) s.itsHistory = cbItsHistory->isChecked();
    if (UserBox) {
        QStringList ids, names;
        for (const auto& entry : UserBox->SelectedArray()) {
            ids << QString::number(entry.id);
            names << entry.name;
        }
        s.userList = ids.join(QLatin1Char(','));
        s.userText = names.join(QLatin1Char(','));
    }
    return s;
}

void TReportFrm::Button2Click(int form) {
    if (form == kReportForm2 && PoligonBox->text().contains(QLatin1Char(','))) {
        widgets::ShowMessage(QStringLiteral("Выберите один полигон"), this);
        return;
    }
    const ActReportSettings s = settings();
    const NumActCheck check = checkNumAct(s.numAct);
    if (check != NumActCheck::Ok) {
        widgets::ShowMessage(numActMessage(check), this);
        return;
    }
    if (const QString tooLong = actReportListsMessage(s); !tooLong.isEmpty()) {
        widgets::ShowMessage(tooLong, this);
        return;
    }
    showActReport(m_context, *m_report, actReportTemplateKey(m_kind, form),
                  actReportVariables(s, m_kind, form, reportUser(m_context.fdb)), this);
}

TReportFrmProm::TReportFrmProm(const frame::WindowContext& context, QWidget* parent)
    : TReportFrm(context, parent, ActReportKind::Prom) {}

TReportFrmIzmAct::TReportFrmIzmAct(const frame::WindowContext& context, QWidget* parent)
    : TReportFrm(context, parent, ActReportKind::Changes) {}

// --- limit report ---

TfmReportLimit::TfmReportLimit(const frame::WindowContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_report(programReport(context.fdb)) {
    setObjectName(QStringLiteral("fmReportLimit"));
    setWindowTitle(QStringLiteral("Укажите параметры отчета"));
    const QDate first = widgets::monthStart(QDate::currentDate());
    DT1 = dateBox(this, "DT1", first, widgets::DateBox::Kind::Month);
    DT2 = dateBox(this, "DT2", first, widgets::DateBox::Kind::Month);
    for (widgets::DateBox* edit : {DT1, DT2})
        edit->setDateRange(QDate(2017, 1, 1), QDate(2030, 12, 31));
    PoligonBox = selectBox<refdata::TPoligonSelectBox>(this, "PoligonBox");
    KontragentBox = selectBox<refdata::TCARRIERSSelectBox>(this, "KontragentBox");
    Button1 = button(this, "Button1", QStringLiteral("Построить"));
    controls::ParameterRows rows(this);
    rows.add(QStringLiteral("Построить отчет за период от"), DT1, QStringLiteral("до"), DT2);
    rows.add(QStringLiteral("По полигону"), PoligonBox);
    rows.add(QStringLiteral("По перевозчику"), KontragentBox);
    rows.layout()->addWidget(Button1, rows.take(), 3);
    setLayout(rows.layout());
    refdata::SetPoligonInterface(*this, context.selection);
    connect(Button1, &QPushButton::clicked, this, &TfmReportLimit::Button1Click);
}

TfmReportLimit::~TfmReportLimit() = default;

LimitReportSettings TfmReportLimit::settings() const {
    LimitReportSettings s;
    s.fromMonth = DT1->date();
    s.toMonth = DT2->date();
    s.poligonText = PoligonBox->text();
    s.poligonList = PoligonBox->Poligon().GetSQLINstring();
    s.carrierText = KontragentBox->text();
    s.carrierList = KontragentBox->CARRIERS().GetSQLINstring();
    return s;
}

void TfmReportLimit::Button1Click() {
    showActReport(m_context, *m_report, QStringLiteral("E_REP_LIMIT"), limitReportVariables(settings()),
                  this);
}

// --- route legitimacy report ---

TReportLegitimateRoute::TReportLegitimateRoute(const frame::WindowContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_report(programReport(context.fdb)) {
    setObjectName(QStringLiteral("ReportLegitimateRoute"));
    setWindowTitle(QStringLiteral("Укажите параметры отчета"));
    const QDate first = widgets::monthStart(QDate::currentDate());
    DT1 = dateBox(this, "DT1", first);
    DT2 = dateBox(this, "DT2", first.addMonths(1).addDays(-1));
    PoligonBox = selectBox<refdata::TPoligonSelectBox>(this, "PoligonBox");
    KontragentBox = selectBox<refdata::TCARRIERSSelectBox>(this, "KontragentBox");
    KontragentLabel = new QLabel(QStringLiteral("По перевозчику"), this);
    KontragentLabel->setObjectName(QStringLiteral("KontragentLabel"));
    Srok = listBox(this, "Srok",
                   {QStringLiteral("Рейсы с неактуальным сроком карт"),
                    QStringLiteral("Рейсы с картами, у которых завершился срок"),
                    QStringLiteral("Рейсы с картами, у которых не начался срок")},
                   -1);
    CheckBox1 = checkBox(this, "CheckBox1", QStringLiteral("Только с отсутствующими фотоматериалами"));
    CheckBox2 = checkBox(this, "CheckBox2", QStringLiteral("Малое время заезда"));
    ComboBox2 =
        listBox(this, "ComboBox2", {"5", "10", "15", "20", "30", "40", "60", "90", "120", "180", "240"}, 0);
    Label5 = new QLabel(QStringLiteral("мин."), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    CheckBox3 = checkBox(this, "CheckBox3", QStringLiteral("Превышение лимитов"));
    Button1 = button(this, "Button1", QStringLiteral("Построить"));

    controls::ParameterRows rows(this);
    rows.add(QStringLiteral("Построить отчет за период от"), DT1, QStringLiteral("до"), DT2);
    rows.add(QStringLiteral("По полигону"), PoligonBox);
    rows.add(KontragentLabel, KontragentBox);
    rows.add(QStringLiteral("По сроку"), Srok);
    rows.addWide(CheckBox1);
    const int duration = rows.take();
    rows.layout()->addWidget(CheckBox2, duration, 0);
    rows.layout()->addWidget(ComboBox2, duration, 1);
    rows.layout()->addWidget(Label5, duration, 2);
    rows.addWide(CheckBox3);
    rows.layout()->addWidget(Button1, rows.take(), 3);
    setLayout(rows.layout());
    refdata::SetPoligonInterface(*this, context.selection);
    fixCarrier(context.fdb, KontragentBox, KontragentLabel);
    connect(CheckBox2, &QCheckBox::toggled, this, &TReportLegitimateRoute::CheckBox2Click);
    connect(Button1, &QPushButton::clicked, this, &TReportLegitimateRoute::Button1Click);
}

TReportLegitimateRoute::~TReportLegitimateRoute() = default;

void TReportLegitimateRoute::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CheckBox2Click();
}

void TReportLegitimateRoute::CheckBox2Click() {
    ComboBox2->setEnabled(CheckBox2->isChecked());
    Label5->setEnabled(CheckBox2->isChecked());
}

LegitimateRouteSettings TReportLegitimateRoute::settings() const {
    LegitimateRouteSettings s;
    s.from = DT1->date();
    s.to = DT2->date();
    s.poligonText = PoligonBox->text();
    s.poligonList = PoligonBox->Poligon().GetSQLINstring();
    s.carrierText = KontragentBox->text();
    s.carrierList = KontragentBox->CARRIERS().GetSQLINstring();
    s.srok = Srok->currentIndex();
    s.withoutFoto = CheckBox1->isChecked();
    s.checkDuration = CheckBox2->isChecked();
    s.minutes = ComboBox2->currentText();
    s.overLimit = CheckBox3->isChecked();
    return s;
}

void TReportLegitimateRoute::Button1Click() {
    showActReport(m_context, *m_report, QStringLiteral("E_REP_LegtimateRoute"),
                  legitimateRouteVariables(settings(), reportUser(m_context.fdb)), this);
}

// --- the register's menu ---

const QStringList& actReportMenuItems() {
    static const QStringList items{
        QStringLiteral("Отчет по актам"),
        QStringLiteral("Отчет по изменениям актов"),
        QStringLiteral("Отчет по нелегитимным рейсам "),
        QStringLiteral("Отчет по лимитам"),
        QStringLiteral("Отчет по актам (ПРОМ)"),
    };
    return items;
}

void openActReportWindow(int item, const frame::WindowContext& context, const QDate& from, const QDate& to,
                         QWidget* parent) {
    constexpr int kLimitItem = 3;
    if (item != kLimitItem && context.fdb.CurrentUser.INTERFASEID == refdata::InterfaceCarrierRepresentative)
        return;
    std::unique_ptr<QDialog> window;
    widgets::DateBox* dt1 = nullptr;
    widgets::DateBox* dt2 = nullptr;
    auto take = [&](auto* w) {
        dt1 = w->DT1;
        dt2 = w->DT2;
        window.reset(w);
    };
    switch (item) {
    case 0:
        take(new TReportFrm(context, parent));
        break;
    case 1:
        take(new TReportFrmIzmAct(context, parent));
        break;
    case 2:
        take(new TReportLegitimateRoute(context, parent));
        break;
    case kLimitItem:
        take(new TfmReportLimit(context, parent));
        break;
    case 4:
        take(new TReportFrmProm(context, parent));
        break;
    default:
        return;
    }
    dt1->setDate(from);
    dt2->setDate(to);
    window->setModal(true);
    widgets::ExecDialog(*window);
}

} // namespace vorlan::acts
