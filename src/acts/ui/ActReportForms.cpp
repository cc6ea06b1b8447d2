/*
 * Builds and runs the parameter dialogs of the act register's reports. Each dialog creates its
 * widgets, stacks them with ParameterRows and owns a fresh Report; its build button copies the
 * widget state into a settings struct, turns that into report variables and passes them with a
 * template key to showActReport, which loads, prepares and previews the template. TReportFrm
 * serves three kinds through ActReportKind, which picks the object name, title, carrier caption,
 * tariff widget and the extra change-report controls. openActReportWindow maps a menu index to one
 * of five windows, presets its period and runs it modally.
 */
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

// Shown by every landfill and carrier box in this file while nothing is chosen.
const QString kAllChosen = QStringLiteral("ВСЕ"); // the landfill and carrier boxes with nothing chosen

// Every landfill and carrier box here goes through this wrapper, so all of them share the same
// empty text.
template <typename Box> Box* selectBox(QWidget* parent, const char* name) {
    return controls::selectBox<Box>(parent, name, kAllChosen);
}

// The user data the act and legitimacy reports receive: the current user plus whether
// subcontractors are visible; the limit report takes neither.
ReportUser reportUser(const session::TFDB& fdb) {
    return {fdb.CurrentUser, fdb.SubContractorVisible};
}

// Each dialog gets its own report with the program's services installed before any template is
// loaded into it, and keeps it for as long as the window lives.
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

// A missing carrier id counts as 0, so only an id above zero fixes the box. For example, with id
// 17 the box selects 17 under the carrier's name, is disabled and is hidden with its caption, yet
// settings() still reads that carrier's text and SQL list.
void fixCarrier(const session::TFDB& fdb, refdata::TCARRIERSSelectBox* box, QLabel* label) {
    const auto& carrier = fdb.CurrentUser.Carrier;
    if (carrier._id.value_or(0) <= 0) return;
    box->Select(*carrier._id, carrier.Name);
    box->setEnabled(false);
    box->hide();
    label->hide();
}

// The empty default text leaves an unselected box blank, and clear_all starts both kept strings
// empty.
NameListBox::NameListBox(session::TFDB& fdb, db::Statement names, QWidget* parent)
    : refdata::TSelectBox(parent), m_fdb(fdb), m_statement(std::move(names)) {
    setDefaultText(QString());
    clear_all();
}

// Stores the shown names and their SQL form together, so the pair always describes one selection,
// then emits OnSelectChange for listeners.
void NameListBox::setSelection(const QString& names, const QString& sql) {
    m_names = names;
    m_sql = sql;
    setText(names);
    emit OnSelectChange();
}

// Clears the kept strings before the base box, so SelectedStrings and SelectedStringsSql never
// outlive the visible text.
void NameListBox::clear_all() {
    m_names.clear();
    m_sql.clear();
    refdata::TSelectBox::clear_all();
}

// The list dialog is parented to the top window and loaded with this box's statement; a cancelled
// dialog leaves the current selection untouched, while an accepted one replaces both strings.
void NameListBox::FindButtonClick() {
    refdata::TFormSelect dialog(m_fdb, window());
    dialog.SelectTable().setSelect(m_statement);
    if (widgets::ExecDialog(dialog) != QDialog::Accepted) return;
    setSelection(dialog.SelectedStrings, dialog.SelectedStringsSql);
}

// Steps run in this order: template check, load by key for today's date, set variables, prepare,
// preview. Any failure returns false; true is returned once the preview closes.
bool showActReport(const frame::WindowContext& context, reports::Report& report, const QString& key,
                   const ReportVariables& variables, QWidget* parent) {
    // Without loaded templates nothing can be looked up, so the user is told and no report is
    // touched.
    if (!context.templates) {
        widgets::ShowMessage(QStringLiteral("Шаблоны документов не загружены"), parent);
        return false;
    }
    // A failed lookup returns false here without a message of its own.
    if (!reports::GetReport(*context.templates, key, report, QDate::currentDate(), parent)) return false;
    // Variables are applied after the template is loaded and before preparation, so the prepared
    // document is built with them.
    applyReportVariables(report, variables);
    if (!report.prepare()) {
        widgets::ShowMessage(report.errorString(), parent);
        return false;
    }
    // The preview runs modally, so this returns only after the user closes it.
    reports::ReportPreview preview(report.preparedDocument(), parent);
    widgets::ExecDialog(preview);
    return true;
}

// --- act reports ---

TReportFrm::TReportFrm(const frame::WindowContext& context, QWidget* parent)
    : TReportFrm(context, parent, ActReportKind::Acts) {}

// build() must run first: the landfill interface, the carrier lock, the CheckBox4 state and
// groupBoxChange all touch widgets it creates. The change report skips fixCarrier, so its carrier
// box stays open. Group index 0 means CheckBox1 starts disabled. Rights are applied on first show
// under the lower-cased object name, such as "reportfrmizmact", and FormShow runs then.
TReportFrm::TReportFrm(const frame::WindowContext& context, QWidget* parent, ActReportKind kind)
    : QDialog(parent), m_context(context), m_kind(kind), m_report(programReport(context.fdb)) {
    // The object name depends on the kind and also serves as the key for the rights applied below.
    setObjectName(kind == ActReportKind::Acts   ? QStringLiteral("ReportFrm")
                  : kind == ActReportKind::Prom ? QStringLiteral("ReportFrmProm")
                                                : QStringLiteral("ReportFrmIzmAct"));
    setWindowTitle(kind == ActReportKind::Changes ? QStringLiteral("Отчет по изменениям актов, параметры")
                                                  : QStringLiteral("Укажите параметры отчета"));
    build();
    refdata::SetPoligonInterface(*this, context.selection);
    if (kind != ActReportKind::Changes) fixCarrier(context.fdb, m_kontragentBox, m_kontragentLabel);
    m_checkBox4->setCheckState(Qt::PartiallyChecked);
    groupBoxChange();
    frame::ApplyRightsOnFirstShow(*this, context.fdb, objectName().toLower(), [this] { FormShow(); });
}

TReportFrm::~TReportFrm() = default;

void TReportFrm::build() {
    session::TFDB& fdb = m_context.fdb;
    // The default period is one whole month: day 1 through first.addMonths(1).addDays(-1), the
    // last day of that month, whatever its length.
    const QDate first = widgets::monthStart(QDate::currentDate());
    m_dt1 = dateBox(this, "DT1", first);
    m_dt2 = dateBox(this, "DT2", first.addMonths(1).addDays(-1));
    m_poligonBox = selectBox<refdata::TPoligonSelectBox>(this, "PoligonBox");
    m_kontragentBox = selectBox<refdata::TCARRIERSSelectBox>(this, "KontragentBox");
    // Only the industrial kind sets the box's SType to 1 and captions it as a counterparty instead
    // of a carrier.
    if (m_kind == ActReportKind::Prom) m_kontragentBox->setSType(1);
    m_kontragentLabel = new QLabel(m_kind == ActReportKind::Prom ? QStringLiteral("По контрагенту")
                                                                 : QStringLiteral("По перевозчику"),
                                   this);
    m_kontragentLabel->setObjectName(QStringLiteral("KontragentLabel"));
    m_talonFrom = talonBox(this, "TalonFrom");
    m_talonTo = talonBox(this, "TalonTo");
    // Vehicles and drivers are chosen through list dialogs over their name statements, and their
    // selection is read as text plus SQL.
    m_gosNomer = new NameListBox(fdb, reportVehicleNames(), this);
    m_gosNomer->setObjectName(QStringLiteral("GOS_NOMER"));
    m_fio = new NameListBox(fdb, reportDriverNames(), this);
    m_fio->setObjectName(QStringLiteral("FIO"));
    m_numAct = new QLineEdit(this);
    m_numAct->setObjectName(QStringLiteral("edNUMACT"));
    // Shared by the landfill and carrier accounting boxes, both of which start on index 1,
    // "Учтено".
    const QStringList accounting{QStringLiteral("ВСЕ"), QStringLiteral("Учтено"),
                                 QStringLiteral("Отклонено")};
    m_massBoxBox = listBox(this, "MassBoxBox",
                           {QStringLiteral("ВСЕ"), QStringLiteral("По взвешиванию"),
                            QStringLiteral("По объему"), QStringLiteral("По среднему")},
                           0);
    m_groupBox = listBox(this, "GroupBox",
                         {QStringLiteral("Нет"), QStringLiteral("День"), QStringLiteral("Месяц"),
                          QStringLiteral("Машина"), QStringLiteral("Водитель"), QStringLiteral("Полигон"),
                          QStringLiteral("Перевозчик"), QStringLiteral("Источник отходов")},
                         0);
    m_sortBox = listBox(this, "SortBox",
                        {QStringLiteral("Дата акта"), QStringLiteral("Номер талона"), QStringLiteral("Нетто"),
                         QStringLiteral("Брутто"), QStringLiteral("Тара")},
                        0);
    m_noPoligon = listBox(this, "NoPoligon", accounting, 1);
    m_noCarrier = listBox(this, "NoCarrier", accounting, 1);
    // Statuses are added in the order 33, 1, 2, 3 with their captions; with none checked the box
    // shows "<ВСЕ>".
    m_gpsStatus = new widgets::TCheckedComboBox(this);
    m_gpsStatus->setObjectName(QStringLiteral("GPSStatus"));
    m_gpsStatus->setEmptyValue(QStringLiteral("<ВСЕ>"));
    for (int status : {33, 1, 2, 3})
        m_gpsStatus->AddInteger(GpsStatusCaption(status), status);
    // Exactly one of m_wasteTypes and m_tarifs is created, depending on the kind; settings() tests
    // m_tarifs first.
    QWidget* tarifWidget = nullptr;
    if (m_kind == ActReportKind::Prom) {
        m_wasteTypes = new refdata::TSpravochikSelectBox(this);
        m_wasteTypes->setObjectName(QStringLiteral("Tarif"));
        m_wasteTypes->setDefaultText(QStringLiteral("Все"));
        m_wasteTypes->clear_all();
        // The find button opens the waste type choice, and the delete button resets the box to
        // "Все".
        connect(m_wasteTypes, &refdata::TSelectBox::OnFindButtonClick, this, &TReportFrm::chooseWasteTypes);
        connect(m_wasteTypes, &refdata::TSelectBox::OnDeleteButtonClick, this,
                [this] { m_wasteTypes->clear_all(); });
        tarifWidget = m_wasteTypes;
    } else {
        m_tarifs = new widgets::TCheckedComboBox(this);
        m_tarifs->setObjectName(QStringLiteral("TARIF"));
        m_tarifs->setEmptyValue(QStringLiteral("<ВСЕ>"));
        // Only tariffs the user's rights allow are offered; the first one, when any exist, starts
        // checked.
        AddTarif([this](const QString& caption, int code) { m_tarifs->AddInteger(caption, code); },
                 TarifTypeAll, fdb.CurrentUser.RIGHTS);
        if (m_tarifs->Count() > 0) m_tarifs->SetChecked(0, true);
        tarifWidget = m_tarifs;
    }
    m_checkBox1 = checkBox(this, "CheckBox1", QStringLiteral("Скрыть подробности"));
    m_checkBox2 = checkBox(this, "CheckBox2", QStringLiteral("Разбить полигоны по юр. лицам"));
    m_checkBox3 = checkBox(this, "CheckBox3", QStringLiteral("Показывать дату"));
    m_checkBox4 = checkBox(this, "CheckBox4", QStringLiteral("Сортировка"));
    // Tri-state on purpose: the constructor starts it partially checked, and settings() passes the
    // whole state as sorting.
    m_checkBox4->setTristate(true);
    m_checkBox5 = checkBox(this, "CheckBox5", QStringLiteral("Только не легитимные рейсы"));
    m_checkBox6 = checkBox(this, "CheckBox6", QStringLiteral("Только с отсутствующими фотоматериалами"));
    m_checkBox7 = checkBox(this, "CheckBox7", QStringLiteral("С учетом субподрядчиков"));
    // Stays hidden until FormShow shows it for users who see subcontractors.
    m_checkBox7->hide();
    m_button2 = button(this, "Button2", QStringLiteral("Построить"));
    m_button1 = button(this, "Button1", QStringLiteral("Форма №2"));

    // Rows appear in the order they are added; the change-report rows are inserted only for that
    // kind.
    controls::ParameterRows rows(this);
    rows.add(QStringLiteral("Построить отчет за период от"), m_dt1, QStringLiteral("до"), m_dt2);
    if (m_kind == ActReportKind::Changes) {
        m_itsHistory = checkBox(this, "cbItsHistory", QStringLiteral("это период самих изменений"));
        rows.add(QString(), m_itsHistory);
    }
    rows.add(QStringLiteral("По полигону"), m_poligonBox);
    rows.add(m_kontragentLabel, m_kontragentBox);
    if (m_kind == ActReportKind::Changes) {
        m_userBox = new refdata::TSpravochikSelectBox(this);
        m_userBox->setObjectName(QStringLiteral("UserBox"));
        m_userBox->setDefaultText(QStringLiteral("ВСЕ"));
        m_userBox->clear_all();
        connect(m_userBox, &refdata::TSelectBox::OnFindButtonClick, this, &TReportFrm::chooseUsers);
        connect(m_userBox, &refdata::TSelectBox::OnDeleteButtonClick, this,
                [this] { m_userBox->clear_all(); });
        rows.add(QStringLiteral("По пользователю"), m_userBox);
    }
    rows.add(QStringLiteral("Номера талонов от"), m_talonFrom, QStringLiteral("до"), m_talonTo);
    rows.add(QStringLiteral("По машине"), m_gosNomer);
    rows.add(QStringLiteral("По водителю"), m_fio);
    rows.add(QStringLiteral("По номерам актов"), m_numAct);
    rows.add(QStringLiteral("Показать данные массы"), m_massBoxBox);
    rows.add(QStringLiteral("Группировка"), m_groupBox);
    rows.add(QString(), m_checkBox1);
    rows.add(QStringLiteral("Сортировка"), m_sortBox);
    rows.add(QStringLiteral("Учет для полигона"), m_noPoligon);
    rows.add(QStringLiteral("Учет для перевозчика"), m_noCarrier);
    rows.add(QStringLiteral("Трек Wialon"), m_gpsStatus);
    rows.add(QStringLiteral("Тариф"), tarifWidget);
    for (QCheckBox* box : {m_checkBox2, m_checkBox3, m_checkBox4, m_checkBox5, m_checkBox6, m_checkBox7})
        rows.add(QString(), box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button2);
    buttons->addWidget(m_button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addLayout(buttons);

    // Form No. 2 exists only for the act report. The change report hides CheckBox5 and CheckBox6,
    // but settings() still reads their state.
    if (m_kind != ActReportKind::Acts) m_button1->hide();
    if (m_kind == ActReportKind::Changes) {
        m_checkBox5->hide();
        m_checkBox6->hide();
    }
    // Both buttons share one handler and differ only in the form constant, which picks the
    // template key.
    connect(m_button2, &QPushButton::clicked, this, [this] { Button2Click(kReportForm1); });
    connect(m_button1, &QPushButton::clicked, this, [this] { Button2Click(kReportForm2); });
    // Any of these four boxes changing re-runs the CheckBox1 check, even though only the grouping
    // box decides it.
    for (QComboBox* box : {m_groupBox, m_noPoligon, m_noCarrier, m_sortBox})
        connect(box, &QComboBox::currentIndexChanged, this, &TReportFrm::groupBoxChange);
}

void TReportFrm::FormShow() {
    m_checkBox7->setVisible(m_context.fdb.SubContractorVisible);
}

// Details can be hidden only under some grouping; index 0 is "Нет". settings() also requires the
// box to be enabled, so a tick left on after choosing no grouping is ignored.
void TReportFrm::groupBoxChange() {
    m_checkBox1->setEnabled(m_groupBox->currentIndex() > 0);
}

// Offers the FKKO cache, with IND as id and Fname as name. The current ids go in comma-joined,
// such as "3,8", so they start chosen; an empty choice falls back to the default text.
void TReportFrm::chooseWasteTypes() {
    refdata::arraySpravochnik list;
    for (const auto& entry : m_context.fdb.FKKOCach)
        list.append({int32_t(entry.IND), entry.Fname, {}});
    QStringList current;
    for (const auto& entry : m_wasteTypes->SelectedArray())
        current << QString::number(entry.id);
    refdata::arraySpravochnik chosen;
    refdata::SelectFromSpravochnik(list, current.join(QLatin1Char(',')), true, chosen, false, true, this);
    m_wasteTypes->setSelectedArray(chosen);
    if (chosen.isEmpty()) m_wasteTypes->clear_all();
}

// Same flow as the waste types, but the list is read from the user query: column 0 is the id,
// column 1 the name.
void TReportFrm::chooseUsers() {
    refdata::arraySpravochnik list;
    m_context.fdb.read(reportUserList(), [&list](const db::Query& q) {
        list.append({q.value(0).toInt(), q.value(1).toString(), {}});
    });
    QStringList current;
    for (const auto& entry : m_userBox->SelectedArray())
        current << QString::number(entry.id);
    refdata::arraySpravochnik chosen;
    refdata::SelectFromSpravochnik(list, current.join(QLatin1Char(',')), true, chosen, false, true, this);
    m_userBox->setSelectedArray(chosen);
    if (chosen.isEmpty()) m_userBox->clear_all();
}

// A snapshot of the window: lookup boxes yield both their shown text and an SQL IN string.
ActReportSettings TReportFrm::settings() const {
    ActReportSettings s;
    s.from = m_dt1->date();
    s.to = m_dt2->date();
    s.poligonText = m_poligonBox->text();
    s.poligonList = m_poligonBox->Poligon().GetSQLINstring();
    s.carrierText = m_kontragentBox->text();
    s.carrierList = m_kontragentBox->CARRIERS().GetSQLINstring();
    s.talonFrom = m_talonFrom->value();
    s.talonTo = m_talonTo->value();
    s.vehicleText = m_gosNomer->SelectedStrings();
    s.vehicleSql = m_gosNomer->SelectedStringsSql();
    s.driverText = m_fio->SelectedStrings();
    s.driverSql = m_fio->SelectedStringsSql();
    s.numAct = m_numAct->text();
    s.massIndex = m_massBoxBox->currentIndex();
    s.massText = m_massBoxBox->currentText();
    s.groupIndex = m_groupBox->currentIndex();
    s.hideDetails = m_checkBox1->isChecked() && m_checkBox1->isEnabled();
    s.sortIndex = m_sortBox->currentIndex();
    s.noPoligon = m_noPoligon->currentIndex();
    s.noCarrier = m_noCarrier->currentIndex();
    s.gpsText = m_gpsStatus->Text();
    s.gpsList = m_gpsStatus->CheckedValues();
    // The industrial kind has no checked combo, so its tariff list is the comma-joined waste type
    // ids and its text is the box's text.
    if (m_tarifs) {
        s.tarifText = m_tarifs->Text();
        s.tarifList = m_tarifs->CheckedValues();
    } else if (m_wasteTypes) {
        QStringList ids;
        for (const auto& entry : m_wasteTypes->SelectedArray())
            ids << QString::number(entry.id);
        s.tarifList = ids.join(QLatin1Char(','));
        s.tarifText = m_wasteTypes->text();
    }
    s.splitByEntity = m_checkBox2->isChecked();
    s.showDate = m_checkBox3->isChecked();
    s.sorting = m_checkBox4->checkState();
    s.onlyBadCar = m_checkBox5->isChecked();
    s.withoutFoto = m_checkBox6->isChecked();
    // isHidden reflects an explicit hide and does not depend on the dialog being on screen, so the
    // flag is right before the first show as well.
    s.subContractorBoxVisible = !m_checkBox7->isHidden();
    s.subContractorBoxChecked = m_checkBox7->isChecked();
    // Set only in the change report; the other kinds leave the struct's own defaults.
    if (m_itsHistory) s.itsHistory = m_itsHistory->isChecked();
    // User ids and names are joined in the same order, so the n-th id matches the n-th name.
    if (m_userBox) {
        QStringList ids, names;
        for (const auto& entry : m_userBox->SelectedArray()) {
            ids << QString::number(entry.id);
            names << entry.name;
        }
        s.userList = ids.join(QLatin1Char(','));
        s.userText = names.join(QLatin1Char(','));
    }
    return s;
}

// Checks run in order and the first failure stops with a message: form 2 needs one landfill, the
// act numbers must pass checkNumAct, and actReportListsMessage must return nothing.
void TReportFrm::Button2Click(int form) {
    // A comma in the landfill text marks several landfills, for example "A, B", and form 2 refuses
    // that.
    if (form == kReportForm2 && m_poligonBox->text().contains(QLatin1Char(','))) {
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
    // The template key comes from the kind and the form, so one dialog class drives all of its
    // templates.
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
    // The limit report works in whole months: both boxes are month pickers that start on the
    // current month, within a fixed range. Its carrier box is never locked.
    setObjectName(QStringLiteral("fmReportLimit"));
    setWindowTitle(QStringLiteral("Укажите параметры отчета"));
    const QDate first = widgets::monthStart(QDate::currentDate());
    m_dt1 = dateBox(this, "DT1", first, widgets::DateBox::Kind::Month);
    m_dt2 = dateBox(this, "DT2", first, widgets::DateBox::Kind::Month);
    for (widgets::DateBox* edit : {m_dt1, m_dt2})
        edit->setDateRange(QDate(2017, 1, 1), QDate(2030, 12, 31));
    m_poligonBox = selectBox<refdata::TPoligonSelectBox>(this, "PoligonBox");
    m_kontragentBox = selectBox<refdata::TCARRIERSSelectBox>(this, "KontragentBox");
    m_button1 = button(this, "Button1", QStringLiteral("Построить"));
    controls::ParameterRows rows(this);
    rows.add(QStringLiteral("Построить отчет за период от"), m_dt1, QStringLiteral("до"), m_dt2);
    rows.add(QStringLiteral("По полигону"), m_poligonBox);
    rows.add(QStringLiteral("По перевозчику"), m_kontragentBox);
    // The build button sits in column 3 of the row that take() reserves beneath the last parameter
    // row.
    rows.layout()->addWidget(m_button1, rows.take(), 3);
    setLayout(rows.layout());
    refdata::SetPoligonInterface(*this, context.selection);
    connect(m_button1, &QPushButton::clicked, this, &TfmReportLimit::Button1Click);
}

TfmReportLimit::~TfmReportLimit() = default;

LimitReportSettings TfmReportLimit::settings() const {
    LimitReportSettings s;
    s.fromMonth = m_dt1->date();
    s.toMonth = m_dt2->date();
    s.poligonText = m_poligonBox->text();
    s.poligonList = m_poligonBox->Poligon().GetSQLINstring();
    s.carrierText = m_kontragentBox->text();
    s.carrierList = m_kontragentBox->CARRIERS().GetSQLINstring();
    return s;
}

// A fixed template key, with variables built from the settings alone and no user data.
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
    m_dt1 = dateBox(this, "DT1", first);
    m_dt2 = dateBox(this, "DT2", first.addMonths(1).addDays(-1));
    m_poligonBox = selectBox<refdata::TPoligonSelectBox>(this, "PoligonBox");
    m_kontragentBox = selectBox<refdata::TCARRIERSSelectBox>(this, "KontragentBox");
    m_kontragentLabel = new QLabel(QStringLiteral("По перевозчику"), this);
    m_kontragentLabel->setObjectName(QStringLiteral("KontragentLabel"));
    // Index -1 opens with no choice selected, and settings() then passes -1 as srok.
    m_srok = listBox(this, "Srok",
                     {QStringLiteral("Рейсы с неактуальным сроком карт"),
                      QStringLiteral("Рейсы с картами, у которых завершился срок"),
                      QStringLiteral("Рейсы с картами, у которых не начался срок")},
                     -1);
    m_checkBox1 = checkBox(this, "CheckBox1", QStringLiteral("Только с отсутствующими фотоматериалами"));
    m_checkBox2 = checkBox(this, "CheckBox2", QStringLiteral("Малое время заезда"));
    // Minute values are kept as text and sent as the chosen string, for example "15".
    m_comboBox2 =
        listBox(this, "ComboBox2", {"5", "10", "15", "20", "30", "40", "60", "90", "120", "180", "240"}, 0);
    m_label5 = new QLabel(QStringLiteral("мин."), this);
    m_label5->setObjectName(QStringLiteral("Label5"));
    m_checkBox3 = checkBox(this, "CheckBox3", QStringLiteral("Превышение лимитов"));
    m_button1 = button(this, "Button1", QStringLiteral("Построить"));

    controls::ParameterRows rows(this);
    rows.add(QStringLiteral("Построить отчет за период от"), m_dt1, QStringLiteral("до"), m_dt2);
    rows.add(QStringLiteral("По полигону"), m_poligonBox);
    rows.add(m_kontragentLabel, m_kontragentBox);
    rows.add(QStringLiteral("По сроку"), m_srok);
    rows.addWide(m_checkBox1);
    // One reserved row holds the check box, the minutes list and the "мин." label in columns 0 to
    // 2.
    const int duration = rows.take();
    rows.layout()->addWidget(m_checkBox2, duration, 0);
    rows.layout()->addWidget(m_comboBox2, duration, 1);
    rows.layout()->addWidget(m_label5, duration, 2);
    rows.addWide(m_checkBox3);
    rows.layout()->addWidget(m_button1, rows.take(), 3);
    setLayout(rows.layout());
    refdata::SetPoligonInterface(*this, context.selection);
    // As in the act report, a carrier-bound user only gets their own carrier here.
    fixCarrier(context.fdb, m_kontragentBox, m_kontragentLabel);
    connect(m_checkBox2, &QCheckBox::toggled, this, &TReportLegitimateRoute::CheckBox2Click);
    connect(m_button1, &QPushButton::clicked, this, &TReportLegitimateRoute::Button1Click);
}

TReportLegitimateRoute::~TReportLegitimateRoute() = default;

// toggled fires only on a change, so the enabled state of the minutes controls is synced again on
// every show.
void TReportLegitimateRoute::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CheckBox2Click();
}

// The minutes list and its label follow the check box, yet settings() sends the minutes even when
// it is off.
void TReportLegitimateRoute::CheckBox2Click() {
    m_comboBox2->setEnabled(m_checkBox2->isChecked());
    m_label5->setEnabled(m_checkBox2->isChecked());
}

LegitimateRouteSettings TReportLegitimateRoute::settings() const {
    LegitimateRouteSettings s;
    s.from = m_dt1->date();
    s.to = m_dt2->date();
    s.poligonText = m_poligonBox->text();
    s.poligonList = m_poligonBox->Poligon().GetSQLINstring();
    s.carrierText = m_kontragentBox->text();
    s.carrierList = m_kontragentBox->CARRIERS().GetSQLINstring();
    s.srok = m_srok->currentIndex();
    s.withoutFoto = m_checkBox1->isChecked();
    s.checkDuration = m_checkBox2->isChecked();
    s.minutes = m_comboBox2->currentText();
    s.overLimit = m_checkBox3->isChecked();
    return s;
}

void TReportLegitimateRoute::Button1Click() {
    showActReport(m_context, *m_report, QStringLiteral("E_REP_LegtimateRoute"),
                  legitimateRouteVariables(settings(), reportUser(m_context.fdb)), this);
}

// --- the register's menu ---

void TReportFrm::presetPeriod(const QDate& from, const QDate& to) {
    // Overrides the default month set in the constructor; openActReportWindow calls it after
    // construction and before the window runs.
    m_dt1->setDate(from);
    m_dt2->setDate(to);
}

void TfmReportLimit::presetPeriod(const QDate& from, const QDate& to) {
    m_dt1->setDate(from);
    m_dt2->setDate(to);
}

void TReportLegitimateRoute::presetPeriod(const QDate& from, const QDate& to) {
    m_dt1->setDate(from);
    m_dt2->setDate(to);
}

// The captions must stay in the index order that openActReportWindow switches on; item 2 keeps its
// trailing space.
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

// A carrier representative gets only item 3; every other item, like an unknown index, returns
// without opening anything.
void openActReportWindow(int item, const frame::WindowContext& context, const QDate& from, const QDate& to,
                         QWidget* parent) {
    constexpr int kLimitItem = 3;
    if (item != kLimitItem && context.fdb.CurrentUser.INTERFASEID == refdata::InterfaceCarrierRepresentative)
        return;
    std::unique_ptr<QDialog> window;
    // Presets the period and hands the window to the unique_ptr, so it is deleted when this
    // function returns after the modal run.
    auto take = [&](auto* w) {
        w->presetPeriod(from, to);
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
    // The window is made modal and run; ExecDialog returns only after it closes.
    window->setModal(true);
    widgets::ExecDialog(*window);
}

} // namespace vorlan::acts
