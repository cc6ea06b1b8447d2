#include "acts/ui/TScanAktForm.h"

#include "frame/CommandBar.h"
#include "frame/WindowFrame.h"

#include "access/RightsString.h"
#include "access/ui/ApplyRights.h"
#include "acts/ActStatements.h"
#include "acts/Tarif.h"
#include "acts/ui/ActGrid.h"
#include "db/DataSet.h"
#include "db/Query.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/engine/Report.h"
#include "session/GridLayoutStore.h"
#include "session/TFDB.h"
#include "talons/DecodeError.h"
#include "widgets/BusyNotice.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/DataGrid.h"
#include "widgets/FilterDateEdit.h"
#include "widgets/FlowLayout.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorlan::acts {

namespace {

constexpr int kLayoutNumber = 1;
constexpr int kCarrierRepresentative = 2;
constexpr int kRegionWithoutDispatch = 27;

const char* const kKestraItems[] = {
    "необходимо отправить",        "отправлено удачно", "отправлено с ошибкой", "Список для отправки номер 1",
    "Список для отправки номер 2", "Список для BORVIN", "Список Предбоевой",    "Список Боевой",
};

const char* const kReportItems[] = {
    "Отчет по актам",   "Отчет по изменениям актов", "Отчет по нелегитимным рейсам ",
    "Отчет по лимитам", "Отчет по актам (ПРОМ)",
};

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, bool tristate) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setTristate(tristate);
    if (tristate) box->setCheckState(Qt::PartiallyChecked); // grayed: either value, no condition
    return box;
}

QDateEdit* DateBox(QWidget* parent, const char* name, const QDate& date) {
    auto* edit = new widgets::FilterDateEdit(date, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

widgets::TCheckedComboBox* CheckedList(QWidget* parent, const char* name) {
    auto* list = new widgets::TCheckedComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setEmptyValue(QStringLiteral("<ВСЕ>"));
    list->setMinimumWidth(150);
    return list;
}

// One group of the filter row: a widget of its own, so that the row can wrap between groups.
QWidget* AddGroup(QWidget* panel, QLayout* content, bool growing = false) {
    auto* group = new QWidget(panel);
    content->setContentsMargins(0, 0, 0, 0);
    group->setLayout(content);
    if (growing) group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    panel->layout()->addWidget(group);
    return group;
}

QList<int> CheckedValues(const widgets::TCheckedComboBox& list) {
    QList<int> values;
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetChecked(i)) values << list.ItemValue(i);
    return values;
}

ActGridLists ListsOf(const session::TFDB& fdb) {
    ActGridLists lists;
    for (const auto& source : fdb.GarbageSourceCach) {
        lists.garbageSourceIds << QString::number(source.id);
        lists.garbageSourceNames << source.name;
    }
    const refdata::arraySpravochnik& regions =
        fdb.RegionCach.isEmpty() ? refdata::RegionList() : fdb.RegionCach;
    for (const auto& region : regions) {
        lists.regionIds << QString::number(region.id);
        lists.regionNames << region.name;
    }
    return lists;
}

} // namespace

TScanAktForm::TScanAktForm(const frame::WindowContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_fdb(context.fdb),
      m_acts(std::make_unique<db::DataSet>(m_fdb.database(), m_fdb.SelectTransaction(),
                                           m_fdb.EditTransaction())) {
    setObjectName(QStringLiteral("ScanAktForm"));
    setWindowTitle(QStringLiteral("Акты"));
    setFocusPolicy(Qt::ClickFocus); // takes the focus from the controls while a scanner types
    const session::TCurrentUser& user = m_fdb.CurrentUser;

    // The filters and the command buttons wrap onto a second line in a narrow window.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("FilterPanel"));
    auto* topLayout = new widgets::FlowLayout(top);
    topLayout->setContentsMargins(4, 4, 4, 0);
    buildFilters(top);
    buildButtons(top);
    buildGrid();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(top);
    layout->addWidget(DBGridEh1, 1);

    frame::KeepGridLayout(*this, *DBGridEh1, m_fdb, kLayoutNumber); // the user's arrangement of the columns
    SetActDisplayRules(*DBGridEh1);
    refdata::SetPoligonInterface(*this, context.selection);
    setDispatchShown(false);

    super_edit = access::HasRight(user.RIGHTS, QStringLiteral("super_edit.7"));

    if (user.Carrier._id.value_or(0) > 0) {
        KontragentBox->setEnabled(false);
        KontragentBox->hide();
        KontragentLabel->hide();
    }
    AddTarif([this](const QString& caption, int code) { TARIF->AddInteger(caption, code); }, TarifTypeAll,
             user.RIGHTS);
    if (TARIF->Count() > 0) TARIF->SetChecked(0, true);
    for (int status : GpsFilterStatuses())
        GPSStatus->AddInteger(GpsStatusCaption(status), status);

    m_acts->beforePost = [this](db::DataSet& data) {
        data.setFieldValue(QStringLiteral("USERID"), m_fdb.CurrentUser.IND);
    };
    connectFilters();
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QStringLiteral("ScanAktForm"), [this] { FormShow(); });
    qApp->installEventFilter(this);
}

void TScanAktForm::setDispatchShown(bool shown) {
    KestraLabel->setVisible(shown);
    chkKestra->setVisible(shown);
}

TScanAktForm::~TScanAktForm() {
    qApp->removeEventFilter(this);
}

void TScanAktForm::buildFilters(QWidget* panel) {
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    DT1 = DateBox(panel, "DT1", first);
    DT2 = DateBox(panel, "DT2", first.addMonths(1).addDays(-1));
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("с"), panel), 0, 0);
    dates->addWidget(DT1, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("по"), panel), 1, 0);
    dates->addWidget(DT2, 1, 1);
    AddGroup(panel, dates);

    PoligonBox = new refdata::TPoligonSelectBox(panel);
    PoligonBox->setObjectName(QStringLiteral("PoligonBox"));
    PoligonBox->setExtendetSelect(true);
    PoligonBox->setDefaultText(QStringLiteral("==ВСЕ=="));
    PoligonBox->clear_all();
    KontragentBox = new refdata::TCARRIERSSelectBox(panel);
    KontragentBox->setObjectName(QStringLiteral("KontragentBox"));
    KontragentBox->setExtendetSelect(true);
    KontragentBox->setDefaultText(QStringLiteral("==ВСЕ=="));
    KontragentBox->clear_all();
    KontragentLabel = new QLabel(QStringLiteral("По перевозчику"), panel);
    KontragentLabel->setObjectName(QStringLiteral("KontragentLabel"));
    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("По полигону"), panel), 0, 0);
    boxes->addWidget(PoligonBox, 0, 1);
    boxes->addWidget(KontragentLabel, 1, 0);
    boxes->addWidget(KontragentBox, 1, 1);
    boxes->setColumnMinimumWidth(1, 200);
    AddGroup(panel, boxes, true);

    GPSStatus = CheckedList(panel, "GPSStatus");
    TARIF = CheckedList(panel, "TARIF");
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Трек"), panel), 0, 0);
    lists->addWidget(GPSStatus, 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Тариф"), panel), 1, 0);
    lists->addWidget(TARIF, 1, 1);
    AddGroup(panel, lists);

    chk_NoPoligon = CheckBox(panel, "chk_NoPoligon", QStringLiteral("для полигона"), true);
    chk_NoCarrier = CheckBox(panel, "chk_NoCarrier", QStringLiteral("для перевозчика"), true);
    auto* notCounted = new QVBoxLayout;
    notCounted->setSpacing(0);
    notCounted->addWidget(new QLabel(QStringLiteral("Не учтено"), panel));
    notCounted->addWidget(chk_NoPoligon);
    notCounted->addWidget(chk_NoCarrier);
    AddGroup(panel, notCounted);

    CheckBox4 = CheckBox(panel, "CheckBox4", QStringLiteral("Сортировка"), true);
    chk_NewFIO = CheckBox(panel, "chk_NewFIO", QStringLiteral("Новый водитель"), false);
    auto* flags = new QVBoxLayout;
    flags->setSpacing(0);
    flags->addWidget(CheckBox4);
    flags->addWidget(chk_NewFIO);
    AddGroup(panel, flags);

    KestraLabel = new QLabel(QStringLiteral("KESTRA"), panel);
    KestraLabel->setObjectName(QStringLiteral("KestraLabel"));
    chkKestra = CheckedList(panel, "chkKestra");
    for (int i = 0; i < int(std::size(kKestraItems)); ++i)
        chkKestra->AddInteger(QString::fromUtf8(kKestraItems[i]), i + 1);
    auto* kestra = new QVBoxLayout;
    kestra->setSpacing(0);
    kestra->addWidget(KestraLabel);
    kestra->addWidget(chkKestra);
    AddGroup(panel, kestra);

    // Shown only by the rights.
    chk_ShowDeleted = CheckBox(panel, "chk_ShowDeleted", QStringLiteral("Показать удаленные"), false);
    chk_Dublicate = CheckBox(panel, "chk_Dublicate", QStringLiteral("Совпадения по талонам"), false);
    chk_ShowDeleted->hide();
    chk_Dublicate->hide();
    auto* special = new QVBoxLayout;
    special->setSpacing(0);
    special->addWidget(chk_ShowDeleted);
    special->addWidget(chk_Dublicate);
    AddGroup(panel, special);
}

void TScanAktForm::buildButtons(QWidget* panel) {
    auto* bar = new frame::CommandBar(panel, frame::CommandBar::Style::Pictures);
    bar->setObjectName(QStringLiteral("CommandButtons"));
    bar->layout()->setSpacing(0);
    Button3 = bar->add(frame::Command::Add, "Button3", QStringLiteral("Ввод акта вручную"));
    SpeedButton2 = bar->add(frame::Command::Edit, "SpeedButton2", QStringLiteral("Редактирование акта"));
    InfoButton =
        bar->addButton("InfoButton", QStringLiteral("Информация о записи"), QStyle::SP_MessageBoxInformation);
    HistoryButton = bar->addButton("HistoryButton", QStringLiteral("История действий"),
                                   QStyle::SP_FileDialogContentsView);
    SpeedButton1 =
        bar->addButton("SpeedButton1", QStringLiteral("Печать актов"), QStyle::SP_DialogSaveButton);
    Button2 = bar->add(frame::Command::Export, "Button2", QStringLiteral("Выгрузка в Excel"));
    SpeedButton4 = bar->addButton("SpeedButton4", QStringLiteral("Отчеты"), QStyle::SP_FileDialogListView);
    Button3->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    Button2->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    ReportsMenu = new QMenu(this);
    ReportsMenu->setObjectName(QStringLiteral("ReportsMenu"));
    for (const char* item : kReportItems)
        ReportsMenu->addAction(QString::fromUtf8(item))->setEnabled(false);
    connect(SpeedButton4, &QAbstractButton::clicked, this,
            [this] { ReportsMenu->popup(SpeedButton4->mapToGlobal(SpeedButton4->rect().bottomLeft())); });
    connect(Button3, &QAbstractButton::clicked, this, &TScanAktForm::ManualEntry);
    connect(SpeedButton2, &QAbstractButton::clicked, this, &TScanAktForm::EditCurrentAkt);
    // Commands whose windows are not part of the program yet stay disabled.
    for (QAbstractButton* b : {InfoButton, HistoryButton, SpeedButton1, Button2})
        b->setEnabled(false);
    panel->layout()->addWidget(bar);
    panel->layout()->setAlignment(bar, Qt::AlignRight | Qt::AlignVCenter);
}

void TScanAktForm::buildGrid() {
    DBGridEh1 = new widgets::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    AddActGridColumns(*DBGridEh1, ListsOf(m_fdb));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setAllowedOperations(widgets::Operations());
    DBGridEh1->setFilterRowVisible(true);
    DBGridEh1->setDataSet(m_acts.get());
    connect(DBGridEh1, &widgets::DataGrid::columnMoved, this,
            [this](int column, int, int toVisual) { onColumnMoved(column, toVisual); });
    connect(DBGridEh1, &widgets::DataGrid::cellDoubleClicked, this, &TScanAktForm::onRowDoubleClicked);
}

void TScanAktForm::onRowDoubleClicked(int row, int column) {
    // The photo column belongs to the gate photos; elsewhere a double-click on an act opens its card
    // as the edit button does, and only while that button may be used.
    if (row < 0 || DBGridEh1->column(column).field == QLatin1String("AVTO_EXISTS")) return;
    if (SpeedButton2->isEnabled() && !SpeedButton2->isHidden()) SpeedButton2->click();
}

void TScanAktForm::connectFilters() {
    auto refresh = [this] { RefreshAktList(); };
    // A date being typed reopens the list once it is complete, not at every digit.
    for (QDateEdit* date : {DT1, DT2})
        connect(static_cast<widgets::FilterDateEdit*>(date), &widgets::FilterDateEdit::dateCommitted, this,
                refresh);
    connect(PoligonBox, &refdata::TSelectBox::OnSelectChange, this, refresh);
    connect(KontragentBox, &refdata::TSelectBox::OnSelectChange, this, refresh);
    for (widgets::TCheckedComboBox* list : {GPSStatus, TARIF, chkKestra})
        connect(list, &widgets::TCheckedComboBox::OnChange, this, refresh);
    for (QCheckBox* box :
         {chk_NoPoligon, chk_NoCarrier, CheckBox4, chk_NewFIO, chk_ShowDeleted, chk_Dublicate})
        connect(box, &QCheckBox::stateChanged, this, refresh);
}

ActFilter TScanAktForm::currentFilter() const {
    ActFilter f;
    f.from = DT1->date();
    f.to = DT2->date();
    f.poligonList = PoligonBox->Poligon().GetSQLINstring();
    f.carrierList = KontragentBox->CARRIERS().GetSQLINstring();
    f.noCarrier = chk_NoCarrier->checkState();
    f.noPoligon = chk_NoPoligon->checkState();
    f.sorting = CheckBox4->checkState();
    f.newDriver = chk_NewFIO->isChecked();
    f.showDeleted = chk_ShowDeleted->isChecked();
    f.matchingTalons = chk_Dublicate->isChecked();
    f.tarifs = CheckedValues(*TARIF);
    f.gpsStates = CheckedValues(*GPSStatus);
    // Region 27 has no dispatch: its list is hidden and filters nothing.
    if (m_fdb.CurrentUser.REGION != kRegionWithoutDispatch) f.kestraItems = CheckedValues(*chkKestra);
    f.printFilter = PrintFilter;
    return f;
}

void TScanAktForm::RefreshAktList() {
    if (!m_shown || m_refreshing) return;
    const QScopedValueRollback guard(m_refreshing, true);
    const ActFilter filter = currentFilter();
    const bool matching = filter.matchingTalons && filter.printFilter.isEmpty() && findMatchingTalons(filter);
    const ActListStatements statements =
        RefreshAktListStatement(filter, m_fdb.CurrentUser, m_fdb.SubContractorVisible, matching);
    m_acts->close();
    m_acts->setSelectSql(statements.select.sql);
    for (const auto& [name, value] : statements.select.params)
        m_acts->setParam(name, value);
    m_acts->setRefreshSql(statements.refresh);
    const widgets::BusyScope busy(DBGridEh1->busyNotice());
    try {
        m_acts->open();
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

// Whether any acts share month, year, talon, carrier and landfill. The list itself selects them
// (without a limit on their number); a failure turns the filter off with the message.
bool TScanAktForm::findMatchingTalons(const ActFilter& filter) {
    const widgets::BusyScope busy(DBGridEh1->busyNotice(), QStringLiteral("Поиск совпадений..."));
    try {
        bool found = false;
        m_fdb.read(MatchingTalonsProbe(filter, m_fdb.CurrentUser, m_fdb.SubContractorVisible),
                   [&found](const db::Query&) { found = true; });
        return found;
    } catch (const std::exception&) {
        const QSignalBlocker quiet(chk_Dublicate);
        chk_Dublicate->setChecked(false);
        widgets::ShowMessage(
            QStringLiteral("Не удалось включить фильтр по совпадающим талонам\r\nПопробуйте фильтрами "
                           "уменьшить кол-во выбранных записей"),
            this);
        return false;
    }
}

void TScanAktForm::FormShow() {
    m_shown = true;
    const session::TCurrentUser& user = m_fdb.CurrentUser;
    m_acts->setDeleteSql(ActDeleteSql());
    m_acts->setUpdateSql(ActUpdateSql());
    m_acts->setInsertSql(ActInsertSql());
    RefreshAktList();
    if (user.INTERFASEID == kCarrierRepresentative) {
        for (QAbstractButton* b : {Button3, SpeedButton2}) {
            b->setEnabled(false);
            disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        }
    }
    if (access::HasRight(user.RIGHTS, QStringLiteral("massive_record_upate.6"))) {
        TitleMenu = new QMenu(this);
        TitleMenu->setObjectName(QStringLiteral("TitleMenu"));
        QAction* align = TitleMenu->addAction(QStringLiteral("Сровнять столбец"));
        align->setObjectName(QStringLiteral("AlignColumnItem"));
        connect(align, &QAction::triggered, this, [this] { AlignColumn(m_titleMenuColumn); });
        connect(DBGridEh1, &widgets::DataGrid::titleContextMenuRequested, this,
                [this](int column, const QPoint& pos) { onTitleMenu(column, pos); });
    }
    if (user.REGION == kRegionWithoutDispatch) {
        KestraLabel->hide();
        chkKestra->hide();
        const int column = DBGridEh1->columnIndex(QStringLiteral("SEND_TO_KESTRA"));
        if (column >= 0) DBGridEh1->setColumnVisible(column, false);
    }
    // The main window shows its landfill dispatch item while a register is the active child.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QMdiArea*>(w)) {
            connect(area, &QMdiArea::subWindowActivated, this, &TScanAktForm::onSubWindowActivated);
            onSubWindowActivated(area->activeSubWindow());
            break;
        }
}

void TScanAktForm::onTitleMenu(int column, const QPoint& globalPos) {
    if (!TitleMenu || !AlignableActFields().contains(DBGridEh1->column(column).field)) return;
    m_titleMenuColumn = column;
    TitleMenu->popup(globalPos);
}

void TScanAktForm::onColumnMoved(int column, int toVisual) {
    // The marker columns stay in front: a column dropped among them goes right after them, and a marker
    // column dragged away returns to its place.
    if (column < kPinnedColumns) {
        if (toVisual != column) DBGridEh1->moveColumn(column, column);
        return;
    }
    if (toVisual < kPinnedColumns) DBGridEh1->moveColumn(column, kPinnedColumns);
}

void TScanAktForm::onSubWindowActivated(QMdiSubWindow* window) {
    // Whichever register it is.
    emit registerActiveChanged(window && qobject_cast<TScanAktForm*>(window->widget()));
}

void TScanAktForm::closeEvent(QCloseEvent* event) {
    emit registerActiveChanged(false);
    event->accept();
}

bool TScanAktForm::ownsKeyEvent(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == this || isAncestorOf(widget));
}

bool TScanAktForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !ownsKeyEvent(watched))
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!scanner.PlanPerehvat && key->key() == Qt::Key_Delete &&
        key->modifiers().testFlag(Qt::ControlModifier)) {
        DeleteCurrentAkt();
        return true;
    }
    switch (scanner.key(key->key(), key->text())) {
    case ScannerCapture::Action::PassOn:
        return false;
    case ScannerCapture::Action::Swallow:
        if (focusWidget() != this) setFocus(Qt::OtherFocusReason); // no control keeps the focus
        return true;
    case ScannerCapture::Action::Complete:
        onScanned();
        return true;
    }
    return false;
}

void TScanAktForm::DeleteCurrentAkt() {
    const int row = DBGridEh1->currentRow();
    if (row < 0 || !m_acts->isActive()) return;
    if (!widgets::ConfirmDelete(this)) return;
    try {
        DBGridEh1->source()->deleteRow(DBGridEh1->sourceRow(row));
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

} // namespace vorlan::acts
